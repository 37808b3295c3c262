// The map page: names as text, the same bytes every time, the layout's
// geometry on a classroom and on generated schools, and the page in a real
// browser (headless Chromium, when installed).
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "run/map_input.h"
#include "support/picture_from_data.h"
#include "support/picture_sample.h"
#include "support/reference_scripts.h"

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
      // Bidirectional embeddings, overrides and isolates, and the two
      // non-characters, show as U+FFFD; their neighbours stay.
      {"a\xE2\x80\xAE"
       "b",
       "a" + r + "b"},                      // U+202E
      {"\xE2\x80\xAA\xE2\x80\xAD", r + r},  // U+202A, U+202D
      {"\xE2\x81\xA6\xE2\x81\xA9", r + r},  // U+2066, U+2069
      {"\xEF\xBF\xBE\xEF\xBF\xBF", r + r},  // U+FFFE, U+FFFF
      {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xEF\xBF\xBD\xE2\x80\x8F",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xEF\xBF\xBD\xE2\x80\x8F"},  // next to them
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
  EXPECT_EQ(fixedDecimalText(2.5, 0), "2");         // half to even, as every number of the program
  EXPECT_EQ(fixedDecimalText(-0.125, 2), "-0.12");  // exactly representable: a tie
  EXPECT_EQ(fixedDecimalText(12.0, 3), "12.000");
  EXPECT_EQ(fixedDecimalText(0.0004, 3), "0.000");
  EXPECT_EQ(fixedDecimalText(1.0 / 0.0, 2), "n/a");
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(PicturePage, NamesAreTextAndThePageDeclaresUtf8) {
  MapPageInput input = classroomMapInput();
  input.persons[27].name = "Yu\xE2\x80\xAEsuf";  // a right-to-left override
  std::string page = mapPageText(input);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_EQ(page.find("<b>x"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;b&gt;x&#10;3 nominations \xC2\xB7 group 2"), std::string::npos);
  EXPECT_NE(page.find(">&quot;&amp;</text>"), std::string::npos);
  EXPECT_NE(page.find("Tom\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(page.find('\xFF'), std::string::npos);
  EXPECT_NE(page.find("O&#39;Brien"), std::string::npos);
  EXPECT_EQ(page.find("\xE2\x80\xAE"), std::string::npos);
  // Each name in the HTML stands in an element of its own: the persons
  // table, the groups' member lists.
  EXPECT_NE(page.find("<td class=\"names\"><bdi data-search=\"yu\xEF\xBF\xBDsuf\">Yu\xEF\xBF\xBDsuf"
                      "</bdi></td>"),
            std::string::npos);
  EXPECT_NE(
      page.find("<bdi data-search=\"ida\">Ida</bdi>, <bdi data-search=\"&lt;b&gt;x\">&lt;b&gt;x"
                "</bdi>, <bdi data-search=\"jonas\">Jonas</bdi>"),
      std::string::npos);
  // Nothing loaded from anywhere: one inline script, no link, no remote
  // address other than the SVG namespace.
  EXPECT_EQ(occurrences(page, "<script"), 1u);
  EXPECT_NE(page.find("<script>\r\n"), std::string::npos);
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
  EXPECT_NE(page.find("<tr><td class=\"names\"><bdi data-search=\"clara\">Clara</bdi></td>"
                      "<td class=\"n\">9</td>"
                      "<td class=\"n\">1</td><td>secondary</td><td class=\"n\">0.692</td>"
                      "<td class=\"n\">3</td></tr>"),
            std::string::npos);
  // Clara's tooltip: her figures, then her backbone partners (Anna, David
  // and Emil) in roster order.
  EXPECT_NE(page.find("<title>Clara&#10;9 nominations \xC2\xB7 group 1 \xC2\xB7 secondary "
                      "\xC2\xB7 relative centrality 0.692&#10;backbone partners: Anna, David, "
                      "Emil</title>"),
            std::string::npos);
}

// With an attribute file the persons table gains, per attribute, the value
// and the partners' and group mates' means with 2 decimals (empty where not
// finite or not given); without one the table is as before.
TEST(PicturePage, PersonsTableShowsAttributesAndTheirContexts) {
  MapPageInput input = classroomMapInput();
  const std::string plain = mapPageText(input);
  input.attributes = {"motivation", "<grade>"};
  input.persons[2].attributes = {{3.5, 2.125, std::nan("")}, {1, 10.0 / 3.0, 0.005}};
  const std::string page = mapPageText(input);
  EXPECT_NE(page.find("<th class=\"n\" data-key=\"attribute-2-partners\"><bdi>&lt;grade&gt;</bdi> "
                      "(partners)</th>"),
            std::string::npos);
  // Clara: her figures, then 3.50, 2.12 (half to even on the exact 2.125), an
  // empty cell, 1.00, 3.33 and 0.01 (0.005 is a little above the half).
  EXPECT_NE(page.find("<td class=\"n\">0.692</td><td class=\"n\">3</td>"
                      "<td class=\"n\">3.50</td><td class=\"n\">2.12</td><td class=\"n\"></td>"
                      "<td class=\"n\">1.00</td><td class=\"n\">3.33</td><td class=\"n\">0.01</td>"
                      "</tr>"),
            std::string::npos);
  // Anna has no values: six empty cells.
  EXPECT_NE(page.find(">Anna</bdi></td>"), std::string::npos);
  EXPECT_EQ(occurrences(page,
                        "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td>"
                        "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td></tr>"),
            input.persons.size() - 1);
  input.attributes.clear();
  EXPECT_EQ(mapPageText(input), plain);
}

// The title names the settings, the one-line result comes next, and the
// false-positive check is drawn as one histogram per figure, its observed
// value marked; without samples nothing is drawn.
TEST(PicturePage, TitleResultAndTheCheckAsHistograms) {
  MapPageInput input = classroomMapInput();
  input.classes = {MapClass{"CLASS4B"}};
  input.correction = "Holm";
  input.model = "fixedrow";
  input.hasSeed = true;
  input.seed = 20091;
  input.nullCheck.samples = 5;
  input.nullCheck.groupsOfThree = {5, {0, 1, 0, 2, 1}, 0.8, 2};
  input.nullCheck.ties = {27, {3, 9, 4, 40, 4}, 12.0, 40};
  std::string page = mapPageText(input);
  EXPECT_NE(page.find("<h1>Map of <bdi>class4b.dat</bdi> \xC2\xB7 <bdi>CLASS4B</bdi></h1>"),
            std::string::npos);
  EXPECT_NE(page.find("level 5 \xC2\xB7 criterion E \xC2\xB7 correction Holm \xC2\xB7 random "
                      "model fixedrow \xC2\xB7 5 random samples \xC2\xB7 seed 20091"),
            std::string::npos);
  // Five groups of 3 or more (sizes 6, 6, 5, 4, 5); 26 of 30 in a group.
  std::size_t result = page.find(
      "<p class=\"result\"><strong>5 peer groups of 3 or more, 26 of 30 persons in a group; "
      "random data with the same margins give 0.8 (95th percentile 2)</strong></p>");
  ASSERT_NE(result, std::string::npos);
  EXPECT_LT(result, page.find("<svg class=\"map"));
  EXPECT_GT(page.find("<p class=\"summary\">"), page.find("<svg class=\"map"));
  EXPECT_EQ(occurrences(page, "<svg class=\"nullchart\""), 2u);
  EXPECT_EQ(occurrences(page, "<line class=\"observed\""), 2u);
  // Groups of three: values 0, 1, 2 and the observed 5 in bins of one;
  // ties: 3 to 40 in bins of two (3-4 holds three samples, 9-10 one,
  // 39-40 one).
  EXPECT_NE(page.find("<title>0: 2 samples</title>"), std::string::npos);
  EXPECT_NE(page.find("<title>2: 1 sample</title>"), std::string::npos);
  EXPECT_NE(page.find("<title>3\xE2\x80\x93"
                      "4: 3 samples</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<title>39\xE2\x80\x93"
                      "40: 1 sample</title>"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, "<rect class=\"sample\""), 6u);
  EXPECT_NE(page.find(">observed 5</text>"), std::string::npos);

  input.nullCheck = MapNullCheck{};
  page = mapPageText(input);
  EXPECT_EQ(page.find("nullchart"), std::string::npos);
  EXPECT_NE(page.find("in a group; the false-positive check was not run</strong>"),
            std::string::npos);
}

// After split halves the groups table has a stability column and each
// member's tooltip the group's stability; a roster person nobody names is
// in no group and says so; the verdict lines stand below the result and
// under their class's heading.
TEST(PicturePage, ShowsStabilityVerdictsAndRosterPersons) {
  MapPageInput input = classroomMapInput();
  const std::string plain = mapPageText(input);
  EXPECT_EQ(plain.find("Stability"), std::string::npos);
  EXPECT_EQ(plain.find("class=\"verdict\""), std::string::npos);
  // The split halves' figures: group k's at k - 1, none where not finite.
  addPageStability(input, {0.875, 0.75, std::nan(""), 0.5, 0.375, 0.25});
  for (const MapGroup& group : input.groups) {
    EXPECT_EQ(group.hasStability, group.number != 3) << group.number;
  }
  MapPerson nobody;
  nobody.name = "Romy";
  nobody.rosterOnly = true;
  input.persons.push_back(nobody);
  input.verdict = "More groups than random data give: <not by chance>.";
  std::string page = mapPageText(input);
  EXPECT_NE(page.find("<th data-key=\"centrality\">Centrality</th><th class=\"n\" "
                      "data-key=\"stability\">Stability</th>"),
            std::string::npos);
  // Group 1: 0.875; group 3 has none: an empty cell.
  EXPECT_NE(page.find("<td>nuclear</td><td class=\"n\">0.875</td><td class=\"names\">"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"n\">3</td><td class=\"n\">5</td>"), std::string::npos);
  EXPECT_NE(page.find("</td><td class=\"n\"></td><td class=\"names\"><bdi data-search=\"leon\">"),
            std::string::npos);
  EXPECT_NE(page.find("<title>Clara&#10;9 nominations \xC2\xB7 group 1 \xC2\xB7 group stability "
                      "0.875 \xC2\xB7 secondary"),
            std::string::npos);
  EXPECT_NE(page.find("<title>Romy&#10;0 nominations \xC2\xB7 on the roster, named by nobody "
                      "\xC2\xB7 in no group&#10;"),
            std::string::npos);
  EXPECT_NE(page.find("In no group \xC2\xB7 5 persons"), std::string::npos);
  EXPECT_LT(page.find("<p class=\"result\">"),
            page.find("<p class=\"verdict\">More groups than random data give: &lt;not by "
                      "chance&gt;.</p>"));

  input = generatedSchoolMapInput(60, 2);
  input.classes = {MapClass{"5A", "No more groups than random data give."}, MapClass{"5B"}};
  for (std::size_t i = 0; i < input.persons.size(); ++i) {
    input.persons[i].classIndex = i < 30 ? 0 : 1;
  }
  page = mapPageText(input);
  const std::size_t verdict =
      page.find("<p class=\"verdict\">No more groups than random data give.</p>");
  ASSERT_NE(verdict, std::string::npos);
  EXPECT_LT(page.find("<h2 id=\"class-1\">"), verdict);
  EXPECT_LT(verdict, page.find("<h2 id=\"class-2\">"));
  EXPECT_EQ(occurrences(page, "class=\"verdict\""), 1u);
}

// The filter compares names without case and accents, typographic quotes as
// ASCII ones: each name carries that form, and the script folds what is
// typed the same way.
TEST(PicturePage, FilterFindsNamesButForCaseAndAccents) {
  MapPageInput input = classroomMapInput();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xC3\x89mile", "emile"},  // É
      {"ZO\xC3\x8B", "zoe"},      // Ë
      {"Jose\xCC\x81", "jose"},   // e and a combining acute
      {"O\xE2\x80\x99"
       "Brien",
       "o&#39;brien"},                     // a typographic apostrophe
      {"\xC5\x81ukasz", "\xC5\x82ukasz"},  // Ł has no accent to drop: small ł
      {"\xC8\x98tefan", "stefan"},         // Ș, comma below
  };
  for (std::size_t k = 0; k < cases.size(); ++k) input.persons[k].name = cases[k].first;
  const std::string page = mapPageText(input);
  for (const auto& [name, form] : cases) {
    EXPECT_NE(page.find("<td class=\"names\"><bdi data-search=\"" + form + "\">" +
                        escapeHtml(name) + "</bdi></td>"),
              std::string::npos)
        << name;
  }
  EXPECT_NE(page.find("var q = searchForm(query);"), std::string::npos);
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

// The segments of a drawn line: one, or two through its bend.
std::vector<std::array<double, 4>> segmentsOf(const std::vector<PlacedCircle>& circles,
                                              const PlacedLine& line) {
  const PlacedCircle& a = circles[static_cast<std::size_t>(line.from)];
  const PlacedCircle& b = circles[static_cast<std::size_t>(line.to)];
  auto d = [](std::int64_t v) { return static_cast<double>(v); };
  if (!line.bent) return {{d(a.cx), d(a.cy), d(b.cx), d(b.cy)}};
  return {{d(a.cx), d(a.cy), d(line.bendX), d(line.bendY)},
          {d(line.bendX), d(line.bendY), d(b.cx), d(b.cy)}};
}

// How far the line's centre passes from the circle's edge, in tenths.
double lineGap(const std::vector<PlacedCircle>& circles, const PlacedLine& line,
               const PlacedCircle& c) {
  double gap = 1e300;
  for (const auto& [ax, ay, bx, by] : segmentsOf(circles, line)) {
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    const double cx = static_cast<double>(c.cx), cy = static_cast<double>(c.cy);
    double t = length2 == 0 ? 0 : ((cx - ax) * dx + (cy - ay) * dy) / length2;
    t = std::max(0.0, std::min(1.0, t));
    gap = std::min(gap, std::hypot(ax + t * dx - cx, ay + t * dy - cy) - static_cast<double>(c.r));
  }
  return gap;
}

// Whether a segment comes within room of the box: sampled finely enough
// (every tenth of a unit) to be exact on the integer grid.
bool segmentNearBox(const std::array<double, 4>& s, const MapBox& box, double room) {
  const double length = std::hypot(s[2] - s[0], s[3] - s[1]);
  const int steps = std::max(1, static_cast<int>(length));
  for (int k = 0; k <= steps; ++k) {
    const double x = s[0] + (s[2] - s[0]) * k / steps, y = s[1] + (s[3] - s[1]) * k / steps;
    auto d = [](std::int64_t v) { return static_cast<double>(v); };
    if (x >= d(box.left) - room && x <= d(box.right) + room && y >= d(box.top) - room &&
        y <= d(box.bottom) + room)
      return true;
  }
  return false;
}

// No label crosses a line whose two ends are in the label's own group (the
// line's half width included).
void expectLabelsOffTheirGroupsLines(const MapLayout& layout) {
  for (std::size_t p = 0; p < layout.pictures.size(); ++p) {
    const std::vector<PlacedCircle>& circles = layout.pictures[p].circles;
    for (const PlacedLine& line : layout.pictures[p].lines) {
      const std::int32_t group = circles[static_cast<std::size_t>(line.from)].group;
      if (group == 0 || circles[static_cast<std::size_t>(line.to)].group != group) continue;
      for (const PlacedCircle& c : circles) {
        if (c.group != group) continue;
        for (const auto& segment : segmentsOf(circles, line)) {
          ASSERT_FALSE(segmentNearBox(segment, c.label.box, static_cast<double>(line.width) / 2))
              << "label " << c.label.text << " on line " << line.from << "-" << line.to
              << " of picture " << p;
        }
      }
    }
  }
}

// The regions of a whole picture leave no gap wider than their spacing
// (a region's margin, 10 units) but where ties pull them apart: each has a
// neighbour that far, and together they fill most of their bounding box.
void expectPackedRegions(const MapPicture& picture, double least) {
  const std::vector<PlacedFrame>& frames = picture.frames;
  if (frames.size() < 2) return;
  MapBox whole = frames[0].box;
  double area = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const MapBox& a = frames[i].box;
    whole = {std::min(whole.left, a.left), std::min(whole.top, a.top),
             std::max(whole.right, a.right), std::max(whole.bottom, a.bottom)};
    area +=
        static_cast<double>(a.right - a.left + 100) * static_cast<double>(a.bottom - a.top + 100);
    std::int64_t nearest = INT64_MAX;
    for (std::size_t j = 0; j < frames.size(); ++j) {
      if (j == i) continue;
      const MapBox& b = frames[j].box;
      const std::int64_t gapX = std::max(b.left - a.right, a.left - b.right);
      const std::int64_t gapY = std::max(b.top - a.bottom, a.top - b.bottom);
      nearest = std::min(nearest, std::max(gapX, gapY));
    }
    EXPECT_LE(nearest, 100) << "frame " << i;
  }
  const double box = static_cast<double>(whole.right - whole.left + 100) *
                     static_cast<double>(whole.bottom - whole.top + 100);
  EXPECT_GE(area / box, least);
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
      if (line.bent) {
        ASSERT_TRUE(boxInside({line.bendX, line.bendY, line.bendX, line.bendY}, picture));
      }
      for (std::size_t k = 0; k < circles.size(); ++k) {
        if (k == static_cast<std::size_t>(line.from) || k == static_cast<std::size_t>(line.to))
          continue;
        ASSERT_GE(lineGap(circles, line, circles[k]), static_cast<double>(line.width) / 2 + 10)
            << "line " << line.from << "-" << line.to << " and circle " << k << " of picture " << p;
      }
    }
    const std::vector<PlacedFrame>& frames = picture.frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      ASSERT_TRUE(boxInside(frames[i].box, picture)) << "frame " << i << " of picture " << p;
      for (std::size_t j = i + 1; j < frames.size(); ++j) {
        const MapBox &a = frames[i].box, &b = frames[j].box;
        ASSERT_TRUE(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top)
            << "frames " << i << " and " << j << " of picture " << p;
      }
    }
  }
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "person " << i;
}

TEST(PictureLayout, ClassroomIsSoundAndOnePicture) {
  MapPageInput input = classroomMapInput();
  MapLayout layout = layoutMap(input);
  ASSERT_EQ(layout.pictures.size(), 1u);
  expectSoundGeometry(input, layout);
  expectLabelsOffTheirGroupsLines(layout);
  const MapPicture& map = layout.pictures[0];
  EXPECT_EQ(map.frames.size(), 5u);
  expectPackedRegions(map, 0.8);
  // Every tie is drawn, the legacy-only ones marked.
  std::size_t legacy = 0;
  for (const PlacedLine& line : map.lines) legacy += line.backbone ? 0 : 1;
  EXPECT_EQ(map.lines.size(), input.ties.size());
  EXPECT_EQ(legacy, 5u);
  // Persons in no group sit below every group.
  std::int64_t lowestFrame = 0;
  for (const PlacedFrame& frame : map.frames) lowestFrame = std::max(lowestFrame, frame.box.bottom);
  for (const PlacedCircle& c : map.circles) {
    bool grouped = input.persons[static_cast<std::size_t>(c.person)].group != 0;
    if (!grouped) {
      EXPECT_GT(c.cy - c.r, lowestFrame) << c.person;
    }
  }
  // Groups sit apart: every circle lies inside its own group's frame only.
  for (const PlacedCircle& c : map.circles) {
    int frames = 0;
    for (const PlacedFrame& frame : map.frames) {
      const MapBox& f = frame.box;
      frames += c.cx >= f.left && c.cx <= f.right && c.cy >= f.top && c.cy <= f.bottom;
    }
    EXPECT_EQ(frames, c.group == 0 ? 0 : 1) << c.person;
  }
}

std::int64_t squaredDistance(const MapBox& a, const MapBox& b) {
  std::int64_t dx = (a.left + a.right) / 2 - (b.left + b.right) / 2;
  std::int64_t dy = (a.top + a.bottom) / 2 - (b.top + b.bottom) / 2;
  return dx * dx + dy * dy;
}

// Anna, Ben and Fatima of group 1 have backbone ties with Paul and Quentin
// of group 4: the lines between the two groups are drawn and marked, as are
// the legacy-only ties between groups (not those to persons in no group),
// and group 4's region sits nearer group 1's than any other group's.
TEST(PictureLayout, TiesBetweenGroupsAreDrawnAndTheirGroupsSitTogether) {
  MapPageInput input = classroomMapInput();
  input.ties.push_back({0, 17, 3, true});
  input.ties.push_back({1, 18, 2, true});
  input.ties.push_back({5, 17, 2, true});
  MapLayout layout = layoutMap(input);
  expectSoundGeometry(input, layout);
  expectLabelsOffTheirGroupsLines(layout);
  const MapPicture& map = layout.pictures[0];
  expectPackedRegions(map, 0.7);
  std::size_t backbone = 0, legacy = 0;
  for (const PlacedLine& line : map.lines) {
    if (!line.betweenGroups) continue;
    const PlacedCircle& a = map.circles[static_cast<std::size_t>(line.from)];
    const PlacedCircle& b = map.circles[static_cast<std::size_t>(line.to)];
    EXPECT_NE(a.group, b.group);
    EXPECT_NE(a.group * b.group, 0);
    (line.backbone ? backbone : legacy) += 1;
  }
  EXPECT_EQ(backbone, 3u);
  EXPECT_EQ(legacy, 3u);  // 5-6, 3-12, 16-21
  std::vector<MapBox> frame(6);
  for (const PlacedFrame& f : map.frames) frame[static_cast<std::size_t>(f.group)] = f.box;
  for (std::size_t other : {2u, 3u, 5u}) {
    EXPECT_LT(squaredDistance(frame[4], frame[1]), squaredDistance(frame[4], frame[other]))
        << other;
  }
}

// A school by class: the pictures come class by class, each holding its
// class's persons only; a class above the whole-map limit gets the chart of
// its groups; the page has a table of contents linking to every class.
TEST(PictureLayout, SchoolByClassHasOneSectionPerClassInHeaderOrder) {
  MapPageInput input = generatedSchoolMapInput(460, 9);
  input.classes = {MapClass{"3A"}, MapClass{"<3B>"}, MapClass{"3C"}};
  for (std::size_t i = 0; i < input.persons.size(); ++i) {
    // 120, 200 and 120 persons, the last 20 in no class.
    input.persons[i].classIndex = i < 120 ? 0 : i < 320 ? 1 : i < 440 ? 2 : -1;
  }
  MapLayout layout = layoutMap(input);
  expectSoundGeometry(input, layout);
  std::vector<std::int32_t> sections;
  for (const MapPicture& picture : layout.pictures) {
    if (sections.empty() || sections.back() != picture.classIndex) {
      sections.push_back(picture.classIndex);
    }
    for (const PlacedCircle& c : picture.circles) {
      EXPECT_EQ(input.persons[static_cast<std::size_t>(c.person)].classIndex, picture.classIndex);
    }
  }
  EXPECT_EQ(sections, (std::vector<std::int32_t>{0, 1, 2, -1}));
  EXPECT_EQ(layout.pictures[0].kind, PictureKind::kWholeMap);
  EXPECT_EQ(layout.pictures[1].kind, PictureKind::kOverview);
  std::string page = mapPageText(input);
  for (const char* entry :
       {"<a href=\"#class-1\"><bdi>3A</bdi></a>", "<a href=\"#class-2\"><bdi>&lt;3B&gt;</bdi></a>",
        "<h2 id=\"class-3\">Class <bdi>3C</bdi></h2>", "<h2>Persons in no class</h2>"}) {
    EXPECT_NE(page.find(entry), std::string::npos) << entry;
  }
  EXPECT_EQ(page.find("<3B>"), std::string::npos);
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
  // The chart: one column per group, largest first, taller for larger
  // groups, side by side on one foot, its size above it and its number
  // below it as the only words.
  const MapPicture& overview = layout.pictures.front();
  EXPECT_EQ(overview.kind, PictureKind::kOverview);
  EXPECT_TRUE(overview.circles.empty());
  ASSERT_EQ(overview.bars.size(), groups.size());
  std::vector<std::size_t> sizes(static_cast<std::size_t>(groups.back()) + 1, 0);
  for (const MapPerson& p : input.persons) ++sizes[static_cast<std::size_t>(p.group)];
  for (std::size_t b = 0; b < overview.bars.size(); ++b) {
    const PlacedBar& bar = overview.bars[b];
    EXPECT_EQ(bar.figures.text, std::to_string(sizes[static_cast<std::size_t>(bar.group)]));
    EXPECT_EQ(bar.name.text, std::to_string(bar.group));
    EXPECT_LT(bar.figures.y, bar.bar.top);
    EXPECT_GT(bar.name.y, bar.bar.bottom);
    if (b == 0) continue;
    const PlacedBar& before = overview.bars[b - 1];
    EXPECT_EQ(before.bar.bottom, bar.bar.bottom);
    EXPECT_LT(before.bar.right, bar.bar.left);
    std::size_t first = sizes[static_cast<std::size_t>(before.group)];
    std::size_t second = sizes[static_cast<std::size_t>(bar.group)];
    EXPECT_GE(first, second);
    if (first > second) {
      EXPECT_LT(before.bar.top, bar.bar.top);
    } else {
      EXPECT_LT(before.group, bar.group);
    }
  }
  // An arc for each two groups that backbone ties join, from one column's
  // middle to the other's, below the numbers; none for legacy-only ties.
  std::vector<std::pair<std::int32_t, std::int32_t>> joined;
  for (const MapTie& tie : input.ties) {
    const std::int32_t a = input.persons[static_cast<std::size_t>(tie.first)].group;
    const std::int32_t b = input.persons[static_cast<std::size_t>(tie.second)].group;
    if (tie.backbone && a != 0 && b != 0 && a != b)
      joined.push_back({std::min(a, b), std::max(a, b)});
  }
  std::sort(joined.begin(), joined.end());
  joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
  ASSERT_FALSE(joined.empty());
  std::vector<std::pair<std::int32_t, std::int32_t>> arcs;
  for (const PlacedArc& arc : overview.arcs) {
    arcs.push_back({std::min(arc.first, arc.second), std::max(arc.first, arc.second)});
    auto middle = [&](std::int32_t group) {
      for (const PlacedBar& bar : overview.bars) {
        if (bar.group == group) return (bar.bar.left + bar.bar.right) / 2;
      }
      return std::int64_t{-1};
    };
    EXPECT_EQ(std::min(middle(arc.first), middle(arc.second)), arc.x1);
    EXPECT_EQ(std::max(middle(arc.first), middle(arc.second)), arc.x2);
    EXPECT_GT(arc.y, overview.bars.front().name.y);
    EXPECT_LE(arc.y + arc.depth + arc.width, overview.height);
  }
  std::sort(arcs.begin(), arcs.end());
  EXPECT_EQ(arcs, joined);
  // Each column leads to its group's picture.
  const std::string page = mapPageText(input);
  for (std::int32_t group : groups) {
    const std::string anchor = "group-" + std::to_string(group) + "\"";
    EXPECT_NE(page.find("<a href=\"#" + anchor + ">"), std::string::npos) << group;
    EXPECT_NE(page.find("<svg class=\"map group\" id=\"" + anchor), std::string::npos) << group;
  }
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

#ifndef _WIN32
// The ties the page draws between two groups: both persons in one picture
// of a whole section (a class, or the file without classes, of at most
// kWholeMapLimit persons) and in two different groups.
std::size_t tiesBetweenGroups(const MapPageInput& input) {
  bool classes = input.classes.size() >= 2;
  auto section = [&](const MapPerson& p) {
    bool classed = classes && p.classIndex >= 0 &&
                   static_cast<std::size_t>(p.classIndex) < input.classes.size();
    return classed ? p.classIndex : -1;
  };
  std::vector<std::size_t> sizes(input.classes.size() + 1, 0);
  for (const MapPerson& p : input.persons) ++sizes[static_cast<std::size_t>(section(p) + 1)];
  std::size_t count = 0;
  std::int32_t n = static_cast<std::int32_t>(input.persons.size());
  for (const MapTie& tie : input.ties) {
    if (tie.first < 0 || tie.second < 0 || tie.first >= n || tie.second >= n) continue;
    const MapPerson& a = input.persons[static_cast<std::size_t>(tie.first)];
    const MapPerson& b = input.persons[static_cast<std::size_t>(tie.second)];
    if (section(a) != section(b) ||
        sizes[static_cast<std::size_t>(section(a) + 1)] > kWholeMapLimit)
      continue;
    count += a.group != 0 && b.group != 0 && a.group != b.group;
  }
  return count;
}
#endif

// The hand-made classroom of 30 (hostile names, six groups, ties between
// groups, a name with an accent), the class 4b example, the realistic
// classroom of examples/, a class whose groups are joined by a tie that a
// straight line would draw through a third person (tests/browser/class5c.dat:
// six informants report "G Karim Chloé Greta" and "G José Zoë", every one
// "G Jonas Greta"), a seeded school of 40 classes with a header record each
// and a seeded 300-person school without classes, each page checked by
// tests/browser/check_map_page.py: lines off third circles, labels off
// their group's lines, everything inside the view box, the classrooms'
// groups on the first screen, sorting and filtering with scripts on and off.
// Pages, dumped DOMs and screenshots stay in the build folder's
// tests/map-pages.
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
  const std::string classes = folder + "/school-40-classes.dat";
  for (const auto& [arguments, file] :
       {std::pair{"300 13", school}, std::pair{"--class-headers 1120 23", classes}}) {
    ASSERT_EQ(writeGeneratedSample(arguments, file), 0) << arguments;
  }
  struct Page {
    std::string name;
    MapPageInput input;
    std::string checks;  // the checker's options beyond --between
  };
  MapPageInput sample = classroomMapInput();
  sample.ties.push_back({0, 17, 3, true});
  sample.ties.push_back({1, 18, 2, true});
  sample.persons[4].name = "\xC3\x89mile";  // Émile
  for (std::size_t k = 25; k < 28; ++k) sample.persons[k].group = 6;
  sample.ties.push_back({25, 26, 2, true});
  sample.ties.push_back({26, 27, 1, true});
  sample.groups.clear();
  for (MapPerson& person : sample.persons) person.backboneTies = 0;
  classifyByNominations(sample);
  const std::string classroomChecks = " --first-screen --sort-check";
  std::vector<Page> pages = {
      {"classroom-sample", sample, classroomChecks + " --filter emile=\xC3\x89mile"}};
  const std::string examples = QUORVANE_EXAMPLES_DIR;
  const std::string here = QUORVANE_BROWSER_DIR;
  for (const std::string& path : {examples + "/class4b.dat", examples + "/class3a.dat",
                                  here + "/class5c.dat", classes, school}) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path.substr(path.rfind('/') + 1);
    const bool classroom =
        path.find("class3a") != std::string::npos || path.find("class5c") != std::string::npos;
    Page page{name.substr(0, name.rfind('.')), {}, classroom ? classroomChecks : ""};
    std::string error;
    ASSERT_TRUE(mapPageInputFromData(name, bytes, page.input, error)) << path << ": " << error;
    pages.push_back(std::move(page));
  }
  ASSERT_EQ(pages[4].input.classes.size(), 40u);
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    // The layout's own guarantees first: a failure here names the circle.
    const MapLayout layout = layoutMap(page.input);
    expectSoundGeometry(page.input, layout);
    expectLabelsOffTheirGroupsLines(layout);
    std::string path = folder + "/" + page.name + ".html";
    std::ofstream(path, std::ios::binary) << mapPageText(page.input);
    std::string command = "/usr/bin/python3 '" + std::string(QUORVANE_PICTURE_CHECKER) + "' '" +
                          path + "' '" + folder + "' --between " +
                          std::to_string(tiesBetweenGroups(page.input)) + page.checks;
    if (page.input.classes.size() >= 2) {
      command += " --classes " + std::to_string(page.input.classes.size());
    }
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the checker found no chromium";
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
  }
#endif
}

}  // namespace
}  // namespace quorvane::testing
