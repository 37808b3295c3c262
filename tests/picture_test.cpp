// The map page: names as text, the same bytes every time, the layout's
// geometry on a classroom and on generated schools, and the page in a real
// browser (headless Chromium, when installed).
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/picture_from_data.h"
#include "support/picture_sample.h"

namespace quorvane::testing {
namespace {

TEST(PictureText, RepairsUtf8ByMaximalSubparts) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},                                      // valid two-byte
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE2\x82\xAC\xF0\x9F\x98\x80"},  // three and four
      {"a\xFF"
       "b",
       "a" + r + "b"},  // a byte no sequence starts with
      {"\xC3", r},      // cut short at the end
      {"\xE2\x82"
       "x",
       r + "x"},                                // a truncated sequence is one U+FFFD
      {"\xC0\xAF", r + r},                      // overlong: each byte
      {"\xED\xA0\x80", r + r + r},              // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},      // above U+10FFFF
      {"\xF0\x9F\x98", r},                      // four-byte lead cut short
      {"\x80\xBF", r + r},                      // lone continuation bytes
      {std::string("a\0b", 3), "a" + r + "b"},  // controls are not shown
      {"a\tb\x7F", "a" + r + "b" + r},
      {"\xC2\x85", r},  // a C1 control
      {"\xC2\xA0", "\xC2\xA0"},
  };
  for (const Case& c : cases) EXPECT_EQ(repairUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(PictureText, EscapesMarkupCharactersAfterRepair) {
  EXPECT_EQ(escapeHtml("<b>x"), "&lt;b&gt;x");
  EXPECT_EQ(escapeHtml("\"&'"), "&quot;&amp;&#39;");
  EXPECT_EQ(escapeHtml("&amp;"), "&amp;amp;");
  EXPECT_EQ(escapeHtml("<\xFF>"), "&lt;\xEF\xBF\xBD&gt;");
}

TEST(PictureText, FixedDecimalsUseAPointAndRoundHalfAwayFromZero) {
  EXPECT_EQ(fixedDecimalText(0.7, 2), "0.70");
  EXPECT_EQ(fixedDecimalText(2.5, 0), "3");
  EXPECT_EQ(fixedDecimalText(-0.125, 2), "-0.13");  // exactly representable
  EXPECT_EQ(fixedDecimalText(12.0, 3), "12.000");
  EXPECT_EQ(fixedDecimalText(0.0004, 3), "0.000");
  EXPECT_EQ(fixedDecimalText(1.0 / 0.0, 2), "n/a");
}

TEST(PicturePage, NamesAreTextAndThePageDeclaresUtf8) {
  MapPageInput input = classroomMapInput();
  std::string page = mapPageText(input);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_EQ(page.find("<b>x"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;b&gt;x</title>"), std::string::npos);
  EXPECT_NE(page.find(">&quot;&amp;</text>"), std::string::npos);
  EXPECT_NE(page.find("Tom\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(page.find('\xFF'), std::string::npos);
  EXPECT_NE(page.find("O&#39;Brien"), std::string::npos);
  // Nothing loaded from anywhere: no script, no link, no remote address
  // other than the SVG namespace.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);
  std::string rest = page;
  for (std::size_t at;
       (at = rest.find("xmlns=\"http://www.w3.org/2000/svg\"")) != std::string::npos;) {
    rest.erase(at, 34);
  }
  EXPECT_EQ(rest.find("http"), std::string::npos);
  // The person table's row of Clara: 9 nominations, group 1; the base of
  // group 1 is (15 + 14) / 2... no: its two most nominated are Anna (14) and
  // Fatima (12), base 13, so Clara's relative centrality is 9 / 13.
  EXPECT_NE(page.find("<tr><td>Clara</td><td class=\"n\">9</td><td class=\"n\">1</td>"
                      "<td>secondary</td><td class=\"n\">0.692</td><td class=\"n\">3</td></tr>"),
            std::string::npos);
}

TEST(PicturePage, SameInputGivesTheSameBytes) {
  for (std::size_t persons : {30u, 400u}) {
    MapPageInput input = persons == 30 ? classroomMapInput() : generatedSchoolMapInput(persons, 3);
    std::string first = mapPageText(input);
    EXPECT_EQ(first, mapPageText(input)) << persons;
    EXPECT_EQ(first, mapPageText(MapPageInput(input))) << persons;
  }
}

// ---- Geometry --------------------------------------------------------------

bool boxInside(const MapBox& box, const MapPicture& picture) {
  return box.left >= 0 && box.top >= 0 && box.right <= picture.width &&
         box.bottom <= picture.height;
}

bool boxMeetsCircle(const MapBox& box, const PlacedCircle& c) {
  std::int64_t qx = std::min(std::max(c.cx, box.left), box.right);
  std::int64_t qy = std::min(std::max(c.cy, box.top), box.bottom);
  std::int64_t dx = c.cx - qx, dy = c.cy - qy;
  return dx * dx + dy * dy < c.r * c.r;
}

// Every invariant the header promises, by brute force over all pairs; a
// failure names the first offender.
void expectSoundGeometry(const MapPageInput& input, const MapLayout& layout) {
  std::vector<int> seen(input.persons.size(), 0);
  for (std::size_t p = 0; p < layout.pictures.size(); ++p) {
    const MapPicture& picture = layout.pictures[p];
    const std::vector<PlacedCircle>& circles = picture.circles;
    for (std::size_t i = 0; i < circles.size(); ++i) {
      const PlacedCircle& c = circles[i];
      if (c.person >= 0) ++seen[static_cast<std::size_t>(c.person)];
      ASSERT_TRUE(boxInside({c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r}, picture))
          << "circle " << i << " of picture " << p;
      ASSERT_TRUE(boxInside(c.label.box, picture)) << "label " << i << " of picture " << p;
      ASSERT_FALSE(c.label.text.empty()) << "label " << i << " of picture " << p;
      for (std::size_t j = 0; j < circles.size(); ++j) {
        const PlacedCircle& o = circles[j];
        ASSERT_FALSE(boxMeetsCircle(c.label.box, o))
            << "label " << i << " on circle " << j << " of picture " << p;
        if (j <= i) continue;
        std::int64_t dx = c.cx - o.cx, dy = c.cy - o.cy, reach = c.r + o.r;
        ASSERT_GE(dx * dx + dy * dy, reach * reach)
            << "circles " << i << " and " << j << " of picture " << p;
      }
    }
    for (const PlacedLine& line : picture.lines) {
      ASSERT_LT(static_cast<std::size_t>(line.from), circles.size());
      ASSERT_LT(static_cast<std::size_t>(line.to), circles.size());
    }
  }
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "person " << i;
}

TEST(PictureLayout, ClassroomIsSoundAndOnePicture) {
  MapPageInput input = classroomMapInput();
  MapLayout layout = layoutMap(input);
  ASSERT_EQ(layout.pictures.size(), 1u);
  expectSoundGeometry(input, layout);
  const MapPicture& map = layout.pictures[0];
  EXPECT_EQ(map.frames.size(), 5u);
  // Every tie is drawn, the legacy-only ones marked.
  std::size_t legacy = 0;
  for (const PlacedLine& line : map.lines) legacy += line.backbone ? 0 : 1;
  EXPECT_EQ(map.lines.size(), input.ties.size());
  EXPECT_EQ(legacy, 5u);
  // Persons in no group sit below every group.
  std::int64_t lowestFrame = 0;
  for (const MapBox& frame : map.frames) lowestFrame = std::max(lowestFrame, frame.bottom);
  for (const PlacedCircle& c : map.circles) {
    bool grouped = input.persons[static_cast<std::size_t>(c.person)].group != 0;
    if (!grouped) {
      EXPECT_GT(c.cy - c.r, lowestFrame) << c.person;
    }
  }
  // Groups sit apart: every circle lies inside its own group's frame only.
  for (const PlacedCircle& c : map.circles) {
    int frames = 0;
    for (const MapBox& f : map.frames) {
      frames += c.cx >= f.left && c.cx <= f.right && c.cy >= f.top && c.cy <= f.bottom;
    }
    EXPECT_EQ(frames, c.group == 0 ? 0 : 1) << c.person;
  }
}

TEST(PictureLayout, GeneratedSchoolsAreSound) {
  for (std::size_t persons : {1u, 2u, 30u, 151u, 1000u}) {
    SCOPED_TRACE(persons);
    MapPageInput input = generatedSchoolMapInput(persons, persons);
    expectSoundGeometry(input, layoutMap(input));
  }
}

TEST(PictureLayout, LargeMapIsAnOverviewThenEachGroupThenTheUngrouped) {
  MapPageInput input = generatedSchoolMapInput(400, 5);
  std::vector<std::int32_t> groups;
  std::size_t ungrouped = 0;
  for (const MapPerson& p : input.persons) {
    if (p.group == 0) ++ungrouped;
    if (p.group != 0 && (groups.empty() || groups.back() != p.group)) groups.push_back(p.group);
  }
  ASSERT_GT(ungrouped, 0u);
  MapLayout layout = layoutMap(input);
  ASSERT_EQ(layout.pictures.size(), groups.size() + 2);
  const MapPicture& overview = layout.pictures.front();
  EXPECT_EQ(overview.kind, PictureKind::kOverview);
  EXPECT_EQ(overview.circles.size(), groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const MapPicture& picture = layout.pictures[g + 1];
    EXPECT_EQ(picture.kind, PictureKind::kGroup);
    EXPECT_EQ(picture.group, groups[g]);
    for (const PlacedCircle& c : picture.circles) EXPECT_EQ(c.group, groups[g]);
  }
  EXPECT_EQ(layout.pictures.back().kind, PictureKind::kNoGroup);
  EXPECT_EQ(layout.pictures.back().circles.size(), ungrouped);
}

TEST(PictureLayout, HardCasesStaySound) {
  // One large group with every pair tied, identical nominations and long
  // names; nobody nominated; everyone in no group; ties that name no one.
  MapPageInput dense;
  for (int i = 0; i < 60; ++i) {
    MapPerson p;
    p.name = "A rather long name for a person number " + std::to_string(i);
    p.nominations = 9;
    p.group = 4;
    dense.persons.push_back(p);
  }
  for (int i = 0; i < 60; ++i) {
    for (int j = i + 1; j < 60; ++j) dense.ties.push_back({i, j, 3, true});
  }
  dense.ties.push_back({0, 0, 1, true});
  dense.ties.push_back({-1, 3, 1, true});
  dense.ties.push_back({2, 60, 1, false});
  MapPageInput nobody;
  for (int i = 0; i < 40; ++i) {
    MapPerson p;
    p.name = std::string(static_cast<std::size_t>(i % 7 + 1), 'W');
    p.group = i % 3 == 0 ? 0 : 1 + i % 2;
    nobody.persons.push_back(p);
  }
  MapPageInput ungrouped = nobody;
  for (MapPerson& p : ungrouped.persons) p.group = 0;
  MapPageInput empty;
  for (const MapPageInput* input : {&dense, &nobody, &ungrouped, &empty}) {
    MapLayout layout = layoutMap(*input);
    expectSoundGeometry(*input, layout);
    EXPECT_FALSE(mapPageText(*input).empty());
  }
}

// ---- In a browser ------------------------------------------------------------

// The hand-made classroom (hostile names), the class 4b example, the
// realistic classroom of examples/ and a seeded 300-person school, each
// page checked by tests/browser/check_map_page.py; pages, dumped DOMs and
// screenshots stay in the build folder's tests/map-pages.
TEST(PictureBrowser, PagesRenderInChromium) {
#ifdef _WIN32
  GTEST_SKIP() << "the browser check runs on the Linux build";
#else
  if (std::system("test -x /usr/bin/chromium && test -x /usr/bin/python3") != 0) {
    GTEST_SKIP() << "no /usr/bin/chromium: the browser check is skipped";
  }
  const std::string folder = QUORVANE_PICTURE_ARTEFACTS_DIR;
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string school = folder + "/school-300.dat";
  std::string generate =
      "/usr/bin/python3 '" + std::string(QUORVANE_SAMPLE_GENERATOR) + "' 300 13 '" + school + "'";
  ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
  struct Page {
    std::string name;
    MapPageInput input;
  };
  std::vector<Page> pages = {{"classroom-sample", classroomMapInput()}};
  const std::string examples = QUORVANE_EXAMPLES_DIR;
  for (const std::string& path : {examples + "/class4b.dat", examples + "/class3a.dat", school}) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path.substr(path.rfind('/') + 1);
    Page page{name.substr(0, name.rfind('.')), {}};
    std::string error;
    ASSERT_TRUE(mapPageInputFromData(name, bytes, page.input, error)) << path << ": " << error;
    pages.push_back(std::move(page));
  }
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    // The layout's own guarantees first: a failure here names the circle.
    expectSoundGeometry(page.input, layoutMap(page.input));
    std::string path = folder + "/" + page.name + ".html";
    std::ofstream(path, std::ios::binary) << mapPageText(page.input);
    std::string command = "/usr/bin/python3 '" + std::string(QUORVANE_PICTURE_CHECKER) + "' '" +
                          path + "' '" + folder + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the checker found no chromium";
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
  }
#endif
}

}  // namespace
}  // namespace quorvane::testing
