// The page's bytes: the title with the run's settings, the one-line result,
// the pictures as inline SVG (class by class in a school file, behind a
// table of contents), the summary beside the false-positive check's
// histograms, the settings, the tables of groups and persons, and the small
// script that sorts and filters them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture.h"
#include "text/name_forms.h"

namespace quorvane {
namespace {

// Builds the whole page as one string: mapPageText appends head, pictures and tables to a Page
// buffer in reading order. It calls censusOf first, because the later writers take group ranks,
// member lists and partner lists from that one Census, which keeps fills, tooltips and tables in
// agreement. Layout positions arrive as whole tenths of a pixel and become text in tenthsText.
// Input text goes through escapeHtml or isolated before it is appended, while helpers such as cell
// and numberHead expect finished HTML. Markup, style sheet and script are tied together by class
// names, ids and data-key values, so these must change together.
constexpr std::string_view kEnd = "\r\n";

// Twelve fills that colour-blind readers can tell apart in most pairs (Paul
// Tol's muted scheme and three of his light one). Beyond twelve groups the
// colours repeat with white stripes, then with white dots; the groups are
// also apart on the map and captioned.
constexpr std::string_view kPalette[] = {"#88CCEE", "#CC6677", "#DDCC77", "#117733",
                                         "#332288", "#AA4499", "#44AA99", "#999933",
                                         "#882255", "#EE8866", "#6699CC", "#BBCC33"};
// Taken from the array itself, so that adding or removing a fill moves the point where fillOf
// switches to patterns and the point where writePatterns starts defining them by the same amount.
constexpr std::size_t kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);
// The fill for group number 0, which throughout this code means "in no group". It lies outside the
// palette, so it never uses up a rank.
constexpr std::string_view kNoGroupFill = "#BBBBBB";

// The centrality classes differ in outline width and pattern, and nuclear
// persons carry a dark dot with a white ring at the centre, which still shows
// on the smallest circle (radius 3.5) and on dark fills.
constexpr std::string_view kStyle =
    "body{font-family:Verdana,'DejaVu Sans',sans-serif;margin:1em 1.5em;color:#222;"
    "line-height:1.4}\r\n"
    "h1{font-size:1.35em;margin:0.2em 0}h2{font-size:1.15em;margin-top:1.6em}\r\n"
    "p.settings{margin:0.1em 0;color:#555}p.result{font-size:1.1em;margin:0.3em 0 0.5em}\r\n"
    "svg.map{display:block;width:100%;height:auto;margin:0.4em 0 1.2em}\r\n"
    "svg.map.overview{width:auto;max-width:100%}\r\n"
    ".each{display:flex;flex-wrap:wrap;align-items:flex-start;gap:0 1.2em}\r\n"
    ".each svg.map{width:auto;max-width:100%;height:auto}\r\n"
    "svg text{font-family:Verdana,'DejaVu Sans',sans-serif}\r\n"
    "svg .label,svg .grouplabel{font-size:11px;fill:#222;unicode-bidi:isolate}\r\n"
    "svg .caption{font-size:13px;font-weight:bold;fill:#333}\r\n"
    "svg .figures{font-size:13px;fill:#333}\r\n"
    "svg .frame{fill-opacity:0.13;stroke-opacity:0.7;stroke-width:1.5}\r\n"
    ".tie{stroke:#444;stroke-opacity:0.55;stroke-linecap:round;stroke-linejoin:round;fill:none}\r\n"
    ".tie.between{stroke:#222;stroke-opacity:0.7}\r\n"
    ".tie.legacy{stroke:#666;stroke-dasharray:4 3;display:none}\r\n"
    "#show-legacy:checked~.figure .tie.legacy{display:inline}\r\n"
    "path.arc{fill:none;stroke:#555;stroke-opacity:0.6}\r\n"
    "svg a rect.bar:hover{stroke:#000;stroke-width:1.5}\r\n"
    "p.verdict{margin:0.2em 0 0.5em}\r\n"
    "circle.nuclear{stroke:#111;stroke-width:2.6}\r\n"
    "circle.secondary{stroke:#111;stroke-width:1.6;stroke-dasharray:4 2}\r\n"
    "circle.peripheral{stroke:#111;stroke-width:0.9;stroke-dasharray:1 1.6}\r\n"
    "circle.unclassed{stroke:#666;stroke-width:0.6}\r\n"
    "circle.marker{fill:#111;stroke:#fff;stroke-width:0.7;pointer-events:none}\r\n"
    "table{border-collapse:collapse;margin:0.4em 0 1.2em}\r\n"
    "th,td{border:1px solid #cccccc;padding:2px 8px;text-align:left;vertical-align:top}\r\n"
    "td.n,th.n{text-align:right}\r\n"
    "th.sorter{cursor:pointer;text-decoration:underline dotted}\r\n"
    ".contents{display:inline-block;max-height:15em;overflow-y:auto;margin-bottom:0.6em}\r\n"
    "th[aria-sort=ascending]::after{content:' \\25B2'}"
    "th[aria-sort=descending]::after{content:' \\25BC'}\r\n"
    ".legend{margin:0.2em 0}.legend svg{vertical-align:middle}"
    ".legend span{margin-right:1.2em;white-space:nowrap}\r\n"
    ".check{display:flex;flex-wrap:wrap;gap:1em 2em;align-items:flex-start}"
    ".check .sentences{flex:1 1 30em}.check .charts{flex:0 0 auto}\r\n"
    ".charts svg{display:block;margin-bottom:0.6em}\r\n"
    "svg .chart{font-size:11px;fill:#333}svg .charttitle{font-size:12px;font-weight:bold}\r\n"
    "rect.sample{fill:#9bb7d4}line.observed{stroke:#b22222;stroke-width:2}\r\n"
    "text.observed{fill:#b22222}\r\n";

// The output buffer that the writers share. It only grows, so the order of the calls is the order
// of the page, and a writer that opens an element must also close it.
struct Page {
  std::string out;
  void add(std::string_view text) { out.append(text); }
  void line(std::string_view text) {
    out.append(text);
    out.append(kEnd);
  }
};

// Writes a length held in tenths as a decimal, leaving out a zero decimal place: 125 gives "12.5",
// 120 gives "12". Working in integers keeps the text independent of locale and floating-point
// rounding.
std::string tenthsText(std::int64_t tenths) {
  // The sign is written on its own because integer division would lose it for small values: -5 has
  // the whole part 0 and must still come out as "-0.5".
  std::string out = tenths < 0 ? "-" : "";
  std::uint64_t magnitude =
      tenths < 0 ? static_cast<std::uint64_t>(-tenths) : static_cast<std::uint64_t>(tenths);
  out += std::to_string(magnitude / 10);
  if (magnitude % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + magnitude % 10);
  }
  return out;
}

// A name in the page's HTML: escaped, in an element of its own that keeps
// its writing direction from the text around it.
std::string isolated(std::string_view name) {
  return "<bdi>" + escapeHtml(name) + "</bdi>";
}

// The form of a name the filter compares: its letters without their accents
// and in small letters, typographic quotes as ASCII ones, by the folds the
// data check compares names with.
std::string searchForm(std::string_view name) {
  const std::string decomposed = foldLetterCase(decomposeLatin(foldQuotes(repairUtf8(name))));
  std::string form;
  form.reserve(decomposed.size());
  for (std::size_t i = 0; i < decomposed.size();) {
    const Utf8Sequence sequence = decodeUtf8(std::string_view(decomposed).substr(i));
    const bool mark =
        sequence.wellFormed && sequence.character >= 0x0300 && sequence.character <= 0x036F;
    if (!mark) form.append(decomposed, i, sequence.length);
    i += sequence.length;
  }
  return form;
}

// A name in a table's names cell: isolated, with the form the filter finds
// it by.
std::string searchable(std::string_view name) {
  return "<bdi data-search=\"" + escapeHtml(searchForm(name)) + "\">" + escapeHtml(name) + "</bdi>";
}

// These words serve twice: as the CSS classes that select the circle outlines in kStyle, and as
// readable text in the tooltips and table cells. Renaming one changes both, and the legend repeats
// them in its own list.
std::string_view className(MapCentrality c) {
  switch (c) {
    case MapCentrality::kNuclear:
      return "nuclear";
    case MapCentrality::kSecondary:
      return "secondary";
    case MapCentrality::kPeripheral:
      return "peripheral";
    // Persons without a centrality class still need a CSS class for their thin outline, so the
    // fallback is a real name and not an empty string.
    default:
      return "unclassed";
  }
}

// For table cells, where a missing class has to be blank: the script sorts empty cells last, and
// "unclassed" would be sorted among the real classes.
std::string_view classText(MapCentrality c) {
  return c == MapCentrality::kNone ? "" : className(c);
}

// The figures the page states about its input: its groups and classes.
struct Census {
  std::vector<std::int32_t> numbers;  // group numbers present, ascending
  std::vector<std::vector<std::int32_t>> members;
  std::size_t classes = 0;  // 0 unless the input has two classes or more
  std::vector<std::vector<std::int32_t>> classMembers;
  std::vector<std::vector<std::int32_t>> partners;  // backbone partners per person
  std::vector<const MapGroup*> figures;             // per group present, or null
  bool stability = false;                           // some group has its stability
};

// Index of the group number among the groups present, for its fill.
std::size_t groupRank(const std::vector<std::int32_t>& numbers, std::int32_t group) {
  return static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), group) -
                                  numbers.begin());
}

// Guards each use of classIndex as an index. It is also false for everyone when the input has a
// single class, since census.classes is then 0; this is why tooltips and the person table name no
// class in that case.
bool hasClass(const Census& census, const MapPerson& p) {
  return census.classes > 0 && p.classIndex >= 0 &&
         static_cast<std::size_t>(p.classIndex) < census.classes;
}

Census censusOf(const MapPageInput& input) {
  Census c;
  for (const MapPerson& p : input.persons) {
    if (p.group != 0) c.numbers.push_back(p.group);
  }
  std::sort(c.numbers.begin(), c.numbers.end());
  c.numbers.erase(std::unique(c.numbers.begin(), c.numbers.end()), c.numbers.end());
  c.members.resize(c.numbers.size());
  c.classes = input.classes.size() >= 2 ? input.classes.size() : 0;
  c.classMembers.resize(c.classes);
  for (std::size_t i = 0; i < input.persons.size(); ++i) {
    const MapPerson& p = input.persons[i];
    std::int32_t person = static_cast<std::int32_t>(i);
    if (p.group != 0) c.members[groupRank(c.numbers, p.group)].push_back(person);
    if (hasClass(c, p)) c.classMembers[static_cast<std::size_t>(p.classIndex)].push_back(person);
  }
  c.figures.assign(c.numbers.size(), nullptr);
  for (const MapGroup& g : input.groups) {
    std::size_t rank = groupRank(c.numbers, g.number);
    if (rank < c.numbers.size() && c.numbers[rank] == g.number) {
      c.figures[rank] = &g;
      c.stability = c.stability || g.hasStability;
    }
  }
  c.partners.resize(input.persons.size());
  const std::int64_t n = static_cast<std::int64_t>(input.persons.size());
  for (const MapTie& tie : input.ties) {
    if (!tie.backbone || tie.first == tie.second || tie.first < 0 || tie.second < 0 ||
        tie.first >= n || tie.second >= n)
      continue;
    c.partners[static_cast<std::size_t>(tie.first)].push_back(tie.second);
    c.partners[static_cast<std::size_t>(tie.second)].push_back(tie.first);
  }
  for (std::vector<std::int32_t>& list : c.partners) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return c;
}

// The plain colour without stripes or dots, for the frames, whose fill is faint and whose outline
// uses the same colour. Ranks 0, 12 and 24 all give the first colour here, where fillOf tells them
// apart.
std::string_view paletteColour(const std::vector<std::int32_t>& numbers, std::int32_t group) {
  if (group == 0) return kNoGroupFill;
  return kPalette[groupRank(numbers, group) % kPaletteSize];
}

// The first twelve ranks get a plain colour, later ones a reference to a pattern: rank 14 gives
// "url(#fill-14)". The id must match the one writePatterns defines, and both count by rank, not by
// group number.
std::string fillOf(const std::vector<std::int32_t>& numbers, std::int32_t group) {
  if (group == 0) return std::string(kNoGroupFill);
  std::size_t rank = groupRank(numbers, group);
  if (rank < kPaletteSize) return std::string(kPalette[rank]);
  return "url(#fill-" + std::to_string(rank) + ")";
}

// Defines a pattern for each rank that fillOf can refer to beyond the plain colours. Called once
// per page, since ids are shared by the whole document and one definition serves all the pictures.
// The svg has no size and is out of the flow, so it leaves no gap.
void writePatterns(Page& page, std::size_t groups) {
  if (groups <= kPaletteSize) return;
  page.line(
      "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\"><defs>");
  for (std::size_t rank = kPaletteSize; rank < groups; ++rank) {
    std::string id = std::to_string(rank);
    std::string colour(kPalette[rank % kPaletteSize]);
    // Odd rounds through the palette get stripes, even ones dots: ranks 12 to 23 are striped, 24
    // to 35 dotted, and rank 36 is striped again and looks like rank 12.
    bool stripes = (rank / kPaletteSize) % 2 == 1;
    // userSpaceOnUse fixes the tile at 6 by 6 units, so stripes and dots keep the same size on
    // small and large circles instead of scaling with the shape.
    page.add("<pattern id=\"fill-" + id +
             "\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\"" +
             (stripes ? " patternTransform=\"rotate(45)\"" : "") + "><rect width=\"6\" " +
             "height=\"6\" fill=\"" + colour + "\"/>");
    page.add(stripes ? "<rect width=\"2\" height=\"6\" fill=\"#ffffff\" fill-opacity=\"0.7\"/>"
                     : "<circle cx=\"3\" cy=\"3\" r=\"1.3\" fill=\"#ffffff\" "
                       "fill-opacity=\"0.8\"/>");
    page.line("</pattern>");
  }
  page.line("</defs></svg>");
}

// ---- Pictures ------------------------------------------------------------------

void writeLine(Page& page, const MapPicture& picture, const PlacedLine& line) {
  const PlacedCircle& a = picture.circles[static_cast<std::size_t>(line.from)];
  const PlacedCircle& b = picture.circles[static_cast<std::size_t>(line.to)];
  // A bent line is a polyline through its bend point; a straight one a line.
  page.add(line.bent ? "<polyline class=\"tie " : "<line class=\"tie ");
  page.add(line.backbone ? "backbone" : "legacy");
  page.add(line.betweenGroups ? " between\"" : "\"");
  if (line.bent) {
    page.add(" points=\"" + tenthsText(a.cx) + "," + tenthsText(a.cy) + " " +
             tenthsText(line.bendX) + "," + tenthsText(line.bendY) + " " + tenthsText(b.cx) + "," +
             tenthsText(b.cy) + "\"");
  } else {
    page.add(" x1=\"" + tenthsText(a.cx) + "\" y1=\"" + tenthsText(a.cy) + "\" x2=\"" +
             tenthsText(b.cx) + "\" y2=\"" + tenthsText(b.cy) + "\"");
  }
  page.add(" stroke-width=\"" + tenthsText(line.width) + "\"/>");
  page.add(kEnd);
}

std::string_view anchorText(LabelAnchor anchor) {
  return anchor == LabelAnchor::kStart ? "start" : anchor == LabelAnchor::kEnd ? "end" : "middle";
}

void writeLabel(Page& page, const PlacedCircle& circle) {
  const PlacedLabel& label = circle.label;
  // A person's label is "label"; a group bubble's is not, so that every
  // "label" of a page names a person.
  page.add(circle.person >= 0 ? "<text class=\"label\"" : "<text class=\"grouplabel\"");
  page.add(" x=\"" + tenthsText(label.x) + "\" y=\"" + tenthsText(label.y) + "\" text-anchor=\"");
  page.add(anchorText(label.anchor));
  page.add("\">" + escapeHtml(label.text) + "</text>");
  page.add(kEnd);
}

// The tooltip: the name on its first line, then the person's figures, then
// the backbone partners (at most a dozen named).
std::string tooltipOf(const MapPageInput& input, const Census& census, std::int32_t person) {
  const MapPerson& p = input.persons[static_cast<std::size_t>(person)];
  constexpr std::string_view kBreak = "&#10;";
  std::string text = escapeHtml(p.name);
  text += kBreak;
  text += std::to_string(p.nominations) + (p.nominations == 1 ? " nomination" : " nominations");
  if (p.rosterOnly) text += " \xC2\xB7 on the roster, named by nobody";
  text += p.group == 0 ? std::string(" \xC2\xB7 in no group")
                       : " \xC2\xB7 group " + std::to_string(p.group);
  if (p.group != 0) {
    const MapGroup* group = census.figures[groupRank(census.numbers, p.group)];
    if (group != nullptr && group->hasStability) {
      text += " \xC2\xB7 group stability " + fixedDecimalText(group->stability, 3);
    }
  }
  if (p.centrality != MapCentrality::kNone) {
    text += " \xC2\xB7 ";
    text += className(p.centrality);
  }
  if (p.hasRelativeCentrality) {
    text += " \xC2\xB7 relative centrality " + fixedDecimalText(p.relativeCentrality, 3);
  }
  if (hasClass(census, p)) {
    text += " \xC2\xB7 class " +
            escapeHtml(input.classes[static_cast<std::size_t>(p.classIndex)].header);
  }
  text += kBreak;
  const std::vector<std::int32_t>& partners = census.partners[static_cast<std::size_t>(person)];
  if (partners.empty()) return text + "no backbone partner";
  text += "backbone partners: ";
  constexpr std::size_t kNamed = 12;
  for (std::size_t k = 0; k < partners.size() && k < kNamed; ++k) {
    if (k > 0) text += ", ";
    text += escapeHtml(input.persons[static_cast<std::size_t>(partners[k])].name);
  }
  if (partners.size() > kNamed) {
    text += " and " + std::to_string(partners.size() - kNamed) + " more";
  }
  return text;
}

// The dot's radius is three tenths of the circle's, but at least 1.2: a circle of radius 3.5 would
// give 1.0 and gets 1.2, one of radius 10 gets 3. The style sheet turns off pointer events on it,
// so the tooltip of the circle beneath still shows.
void writeMarker(Page& page, const PlacedCircle& c) {
  page.line("<circle class=\"marker\" cx=\"" + tenthsText(c.cx) + "\" cy=\"" + tenthsText(c.cy) +
            "\" r=\"" + tenthsText(std::max<std::int64_t>(12, c.r * 3 / 10)) + "\"/>");
}

void writeCircle(Page& page, const MapPageInput& input, const Census& census,
                 const PlacedCircle& c) {
  const MapPerson& p = input.persons[static_cast<std::size_t>(c.person)];
  page.add("<circle class=\"person ");
  page.add(className(p.centrality));
  page.add("\" cx=\"" + tenthsText(c.cx) + "\" cy=\"" + tenthsText(c.cy) + "\" r=\"" +
           tenthsText(c.r) + "\" fill=\"" + fillOf(census.numbers, c.group) + "\"><title>" +
           tooltipOf(input, census, c.person) + "</title></circle>");
  page.add(kEnd);
  // Written after its circle because SVG paints in document order; the other way round the circle
  // would cover the dot.
  if (p.centrality == MapCentrality::kNuclear) writeMarker(page, c);
}

// kind becomes the CSS class as it stands and is not escaped, so it has to be a fixed word such as
// "caption" or "figures". The text comes from the layout and is escaped.
void writeCaption(Page& page, const PlacedCaption& caption, std::string_view kind) {
  page.add("<text class=\"");
  page.add(kind);
  page.line("\" x=\"" + tenthsText(caption.x) + "\" y=\"" + tenthsText(caption.y) + "\">" +
            escapeHtml(caption.text) + "</text>");
}

// The anchor of a group's own picture, by class in a school by class (a
// group may have members in two classes).
std::string groupAnchor(std::int32_t classIndex, std::int32_t group) {
  std::string anchor = classIndex >= 0 ? "class-" + std::to_string(classIndex + 1) + "-" : "";
  return anchor + "group-" + std::to_string(group);
}

// A column of the groups chart, linked to the group's picture; its tooltip
// names the groups it has backbone ties with.
void writeBar(Page& page, const Census& census, const MapPicture& picture, const PlacedBar& bar) {
  const MapBox& b = bar.bar;
  std::string partners;
  for (const PlacedArc& arc : picture.arcs) {
    if (arc.first != bar.group && arc.second != bar.group) continue;
    const std::int32_t other = arc.first == bar.group ? arc.second : arc.first;
    partners += (partners.empty() ? "; backbone ties with group " : ", group ") +
                std::to_string(other) + " (" + std::to_string(arc.ties) + ")";
  }
  page.line("<a href=\"#" + groupAnchor(picture.classIndex, bar.group) + "\">");
  page.line("<rect class=\"bar\" x=\"" + tenthsText(b.left) + "\" y=\"" + tenthsText(b.top) +
            "\" width=\"" + tenthsText(b.right - b.left) + "\" height=\"" +
            tenthsText(b.bottom - b.top) + "\" fill=\"" + fillOf(census.numbers, bar.group) +
            "\" stroke=\"#555\" stroke-width=\"0.6\"><title>Group " + std::to_string(bar.group) +
            ": " + std::to_string(bar.size) + (bar.size == 1 ? " person" : " persons") + partners +
            "</title></rect>");
  writeCaption(page, bar.figures, "figures");
  writeCaption(page, bar.name, "caption");
  page.line("</a>");
}

void writeArc(Page& page, const PlacedArc& arc) {
  // A quadratic curve whose middle reaches depth below its ends: its
  // control point lies twice as deep.
  const std::int64_t middle = (arc.x1 + arc.x2) / 2;
  page.line("<path class=\"arc\" d=\"M" + tenthsText(arc.x1) + " " + tenthsText(arc.y) + " Q" +
            tenthsText(middle) + " " + tenthsText(arc.y + 2 * arc.depth) + " " +
            tenthsText(arc.x2) + " " + tenthsText(arc.y) + "\" stroke-width=\"" +
            tenthsText(arc.width) + "\"><title>Groups " + std::to_string(arc.first) + " and " +
            std::to_string(arc.second) + ": " + std::to_string(arc.ties) +
            (arc.ties == 1 ? " backbone tie" : " backbone ties") + "</title></path>");
}

void writePicture(Page& page, const MapPageInput& input, const Census& census,
                  const MapPicture& picture) {
  std::string width = tenthsText(picture.width), height = tenthsText(picture.height);
  std::string_view kind = picture.kind == PictureKind::kWholeMap   ? "whole"
                          : picture.kind == PictureKind::kOverview ? "overview"
                          : picture.kind == PictureKind::kGroup    ? "group"
                                                                   : "nogroup";
  page.add("<svg class=\"map ");
  page.add(kind);
  if (picture.kind == PictureKind::kGroup) {
    page.add("\" id=\"" + groupAnchor(picture.classIndex, picture.group));
  }
  page.add("\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + width + " " + height + "\"");
  if (picture.kind == PictureKind::kWholeMap) {
    // The page's full width, but a small class no more than twice its size;
    // the classes of a school at most a little above it, so that they
    // compare.
    std::int64_t most = picture.classIndex >= 0 ? picture.width * 13 / 10 : picture.width * 2;
    // Grown no taller than kGrownHeight pixels, so that a classroom's groups
    // all show on the first screen; never shrunk below its natural size
    // but by the page's width.
    constexpr std::int64_t kGrownHeight = 760;
    if (picture.height > 0) {
      most = std::min(most,
                      std::max(picture.width, picture.width * kGrownHeight * 10 / picture.height));
    }
    page.line(" width=\"100%\" style=\"max-width:" + tenthsText(most / 10 * 10) +
              "px\" role=\"img\">");
  } else {
    // At natural size, shrunk only to the page's width.
    page.line(" width=\"" + width + "\" height=\"" + height + "\" role=\"img\">");
  }
  for (const PlacedFrame& f : picture.frames) {
    std::string_view colour = paletteColour(census.numbers, f.group);
    page.add("<rect class=\"frame\" x=\"" + tenthsText(f.box.left) + "\" y=\"" +
             tenthsText(f.box.top) + "\" width=\"" + tenthsText(f.box.right - f.box.left) +
             "\" height=\"" + tenthsText(f.box.bottom - f.box.top) + "\" rx=\"10\" fill=\"");
    page.add(colour);
    page.add("\" stroke=\"");
    page.add(colour);
    page.line("\"/>");
  }
  for (const PlacedCaption& caption : picture.captions) writeCaption(page, caption, "caption");
  for (const PlacedArc& arc : picture.arcs) writeArc(page, arc);
  for (const PlacedBar& bar : picture.bars) writeBar(page, census, picture, bar);
  // Legacy-only ties first, so that the backbone is drawn over them.
  for (const PlacedLine& line : picture.lines) {
    if (!line.backbone) writeLine(page, picture, line);
  }
  for (const PlacedLine& line : picture.lines) {
    if (line.backbone) writeLine(page, picture, line);
  }
  for (const PlacedCircle& c : picture.circles) writeCircle(page, input, census, c);
  for (const PlacedCircle& c : picture.circles) writeLabel(page, c);
  page.line("</svg>");
}

// The pictures of one section (a class, or the whole file) with their
// headings; [first, last) of the layout's pictures.
void writeSection(Page& page, const MapPageInput& input, const Census& census,
                  const std::vector<MapPicture>& pictures, std::size_t first, std::size_t last) {
  bool inGroups = false;
  for (std::size_t k = first; k < last; ++k) {
    const MapPicture& picture = pictures[k];
    bool group = picture.kind == PictureKind::kGroup;
    if (inGroups && !group) {
      page.line("</div>");
      inGroups = false;
    }
    if (picture.kind == PictureKind::kOverview) {
      page.line("<h3>The groups by size</h3>");
      page.line(
          "<p>One column per group, largest first: its height and the number above it give the "
          "group's size, the number below it is the group's. An arc below joins two groups "
          "whose members have backbone ties with each other, wider for more ties. A column "
          "leads to its group's picture.</p>");
    } else if (group && !inGroups) {
      // The small pictures of the groups flow side by side, as many as the
      // page's width takes.
      page.line("<h3>Each group</h3>");
      page.line("<div class=\"each\">");
      inGroups = true;
    } else if (picture.kind == PictureKind::kNoGroup) {
      page.line("<h3>Persons in no group</h3>");
    }
    writePicture(page, input, census, picture);
  }
  if (inGroups) page.line("</div>");
}

// The samples reuse the CSS classes of the real circles and ties, so a change of outline in kStyle
// shows up here by itself.
void writeLegend(Page& page) {
  page.add("<p class=\"legend\">");
  // Two parallel lists: CSS class and wording. They differ only in the last entry, which is also
  // the one drawn in the no-group fill.
  const char* classes[] = {"nuclear", "secondary", "peripheral", "unclassed"};
  const char* texts[] = {"nuclear", "secondary", "peripheral", "in no group"};
  for (int i = 0; i < 4; ++i) {
    page.add("<span><svg width=\"20\" height=\"20\" viewBox=\"0 0 20 20\"><circle class=\"");
    page.add(classes[i]);
    page.add(std::string("\" cx=\"10\" cy=\"10\" r=\"6\" fill=\"") +
             (i == 3 ? std::string(kNoGroupFill) : std::string(kPalette[0])) + "\"/>");
    if (i == 0) page.add("<circle class=\"marker\" cx=\"10\" cy=\"10\" r=\"1.8\"/>");
    page.add("</svg> ");
    page.add(texts[i]);
    page.add("</span>");
  }
  page.add(
      "<span><svg width=\"34\" height=\"12\" viewBox=\"0 0 34 12\"><line class=\"tie\" x1=\"2\" "
      "y1=\"6\" x2=\"32\" y2=\"6\" stroke-width=\"3\"/></svg> backbone tie (wider: more "
      "co-occurrences)</span>");
  // This sample sets its stroke directly and does not use the class "legacy", because the style
  // sheet hides lines of that class and the sample has to stay visible.
  page.add(
      "<span><svg width=\"34\" height=\"12\" viewBox=\"0 0 34 12\"><line x1=\"2\" y1=\"6\" "
      "x2=\"32\" y2=\"6\" stroke=\"#666\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/></svg> "
      "legacy-only tie</span>");
  page.add("<span>circle area: nominations; fill and region: the group</span>");
  page.line("</p>");
}

// ---- The false-positive check as histograms -------------------------------------

// A decimal with at most one place, "0.4", "3", as a reader says it.
std::string shortDecimal(double value) {
  std::string text = fixedDecimalText(value, 1);
  // Cuts a trailing ".0": 3.0 becomes "3" while 0.4 stays "0.4". The size test keeps at least one
  // character in front of the part removed.
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

// The samples' values in at most 20 bins of whole numbers, the observed
// value's bin marked by a line. Integer geometry throughout.
void writeNullChart(Page& page, std::string_view title, const MapNullFigure& figure) {
  if (figure.samples.empty()) return;
  // Starting from the observed value keeps it within the range even when it lies beyond all the
  // samples, so its line falls on the chart and its bin number is valid.
  std::int64_t low = figure.observed, high = figure.observed;
  for (std::int64_t v : figure.samples) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  constexpr std::int64_t kMostBins = 20;
  // The smallest whole width that keeps to the limit. A range of 19 gives width 1 and 20 bins, a
  // range of 20 gives width 2 and 11 bins, a range of 45 gives width 3 and 16 bins. Adding 1 also
  // keeps the width above zero when all values are equal.
  std::int64_t binWidth = (high - low) / kMostBins + 1;
  std::int64_t bins = (high - low) / binWidth + 1;
  std::vector<std::int64_t> counts(static_cast<std::size_t>(bins), 0);
  // Subtracting low first makes the lowest value fall into bin 0, also when low isn't zero.
  for (std::int64_t v : figure.samples) ++counts[static_cast<std::size_t>((v - low) / binWidth)];
  // At least 1, as there is at least one sample, so the bar heights below can be divided by it.
  // The fullest bin reaches the full height from kTop to kBottom.
  std::int64_t most = *std::max_element(counts.begin(), counts.end());
  constexpr std::int64_t kWidth = 3000, kHeight = 1400;
  constexpr std::int64_t kLeft = 100, kRight = 2900, kTop = 420, kBottom = 1080;
  // Rounded down, so the bars may end slightly before the right end of the axis but never beyond
  // it: 15 bins get 186 tenths each and fill 2790 of the 2800.
  std::int64_t barWidth = (kRight - kLeft) / bins;
  std::string label(title);
  page.line("<svg class=\"nullchart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
            tenthsText(kWidth) + " " + tenthsText(kHeight) + "\" width=\"" + tenthsText(kWidth) +
            "\" height=\"" + tenthsText(kHeight) + "\" role=\"img\" aria-label=\"" + label + "\">");
  page.line("<text class=\"chart charttitle\" x=\"10\" y=\"14\">" + label + "</text>");
  page.line("<text class=\"chart\" x=\"10\" y=\"30\">" + std::to_string(figure.samples.size()) +
            " random samples: mean " + shortDecimal(figure.mean) + ", 95th percentile " +
            shortDecimal(figure.percentile95) + "</text>");
  for (std::int64_t b = 0; b < bins; ++b) {
    std::int64_t count = counts[static_cast<std::size_t>(b)];
    if (count == 0) continue;
    std::int64_t height = (kBottom - kTop) * count / most;
    // The whole numbers the bin covers, both ends included, for its tooltip: with low 0 and width
    // 3, bin 2 reads 6 to 8. The last bin's range may reach past the highest value.
    std::int64_t from = low + b * binWidth, to = from + binWidth - 1;
    std::string range = binWidth == 1 ? std::to_string(from)
                                      : std::to_string(from) + "\xE2\x80\x93" + std::to_string(to);
    // Each bar starts 0.5 units inside its bin and is 1 unit narrower, which leaves a gap between
    // neighbours. The height is taken off kBottom because y grows downwards.
    page.line("<rect class=\"sample\" x=\"" + tenthsText(kLeft + b * barWidth + 5) + "\" y=\"" +
              tenthsText(kBottom - height) + "\" width=\"" + tenthsText(barWidth - 10) +
              "\" height=\"" + tenthsText(height) + "\"><title>" + range + ": " +
              std::to_string(count) + (count == 1 ? " sample" : " samples") + "</title></rect>");
  }
  page.line("<line x1=\"" + tenthsText(kLeft) + "\" y1=\"" + tenthsText(kBottom) + "\" x2=\"" +
            tenthsText(kRight) + "\" y2=\"" + tenthsText(kBottom) +
            "\" stroke=\"#555\" stroke-width=\"1\"/>");
  // The middle of the observed value's bin, not its exact place within it. With low 0, width 3 and
  // 16 bins of 175 tenths, an observed 10 is in bin 3, so x is 100 + 525 + 87 = 712, or 71.2
  // units. Dividing before multiplying is what snaps it to the bin.
  std::int64_t x = kLeft + (figure.observed - low) / binWidth * barWidth + barWidth / 2;
  page.line("<line class=\"observed\" x1=\"" + tenthsText(x) + "\" y1=\"" + tenthsText(kTop - 60) +
            "\" x2=\"" + tenthsText(x) + "\" y2=\"" + tenthsText(kBottom) + "\"/>");
  // The text runs from the line towards the wider side of the chart, so that it isn't cut off when
  // the observed value is near either end.
  std::string_view anchor = x < kWidth / 2 ? "start" : "end";
  std::int64_t textX = x < kWidth / 2 ? x + 40 : x - 40;
  page.add("<text class=\"chart observed\" x=\"" + tenthsText(textX) + "\" y=\"" +
           tenthsText(kTop - 10) + "\" text-anchor=\"");
  page.add(anchor);
  page.line("\">observed " + std::to_string(figure.observed) + "</text>");
  // The two numbers under the axis are the lowest and highest values in the data, the observed one
  // included, not the edges of the first and last bins.
  page.line("<text class=\"chart\" x=\"" + tenthsText(kLeft) + "\" y=\"" +
            tenthsText(kBottom + 160) + "\">" + std::to_string(low) + "</text>");
  page.line("<text class=\"chart\" x=\"" + tenthsText(kRight) + "\" y=\"" +
            tenthsText(kBottom + 160) + "\" text-anchor=\"end\">" + std::to_string(high) +
            "</text>");
  page.line("</svg>");
}

void writeSummary(Page& page, const MapPageInput& input) {
  page.line("<h2>Summary</h2>");
  page.line("<div class=\"check\"><div class=\"sentences\">");
  for (const std::string& sentence : input.summary) {
    page.line("<p class=\"summary\">" + escapeHtml(sentence) + "</p>");
  }
  page.line("</div>");
  // Without a run of the check the sentences stand alone and take the full width; the outer div is
  // closed in either case.
  if (input.nullCheck.samples > 0) {
    page.line("<div class=\"charts\">");
    writeNullChart(page, "Groups of 3 or more", input.nullCheck.groupsOfThree);
    writeNullChart(page, "Backbone ties", input.nullCheck.ties);
    page.line("</div>");
  }
  page.line("</div>");
}

// ---- Title, result, contents and settings -----------------------------------

// The groups with at least 3 members in the class (classIndex >= 0) or in
// the whole file (classIndex < 0).
std::size_t groupsOfThree(const MapPageInput& input, const Census& census,
                          std::int32_t classIndex) {
  std::size_t count = 0;
  for (const std::vector<std::int32_t>& members : census.members) {
    std::size_t here = 0;
    for (std::int32_t m : members) {
      here += classIndex < 0 || input.persons[static_cast<std::size_t>(m)].classIndex == classIndex;
    }
    count += here >= 3;
  }
  return count;
}

std::string oneLineResult(const MapPageInput& input, const Census& census) {
  std::size_t grouped = 0;
  for (const MapPerson& p : input.persons) grouped += p.group != 0;
  std::size_t three = groupsOfThree(input, census, -1);
  std::string text =
      three == 0
          ? std::string("No peer group of 3 or more")
          : std::to_string(three) + (three == 1 ? " peer group" : " peer groups") + " of 3 or more";
  text += ", " + std::to_string(grouped) + " of " + std::to_string(input.persons.size()) +
          (input.persons.size() == 1 ? " person" : " persons") + " in a group; ";
  const MapNullCheck& check = input.nullCheck;
  if (check.samples <= 0) return text + "the false-positive check was not run";
  if (check.classesTested > 0) {
    return text + "group structure beyond the margins in " +
           std::to_string(check.classesWithGroups) + " of " + std::to_string(check.classesTested) +
           (check.classesTested == 1 ? " class" : " classes") + " tested";
  }
  return text + "random data with the same margins give " + shortDecimal(check.groupsOfThree.mean) +
         " (95th percentile " + shortDecimal(check.groupsOfThree.percentile95) + ")";
}

// The class header words for the title: all of a few, else the first and
// the last with the count.
std::string classesForTitle(const MapPageInput& input, bool html) {
  auto word = [&](std::size_t k) {
    return html ? isolated(input.classes[k].header) : escapeHtml(input.classes[k].header);
  };
  std::size_t n = input.classes.size();
  std::string text;
  // Up to four classes are listed in full. Five or more are shortened to the pattern "1a to 1e (5
  // classes)", which relies on the input's order of classes. With no classes the result is empty,
  // and titleText leaves the part out.
  if (n <= 4) {
    for (std::size_t k = 0; k < n; ++k) text += (k > 0 ? ", " : "") + word(k);
  } else {
    text = word(0) + " to " + word(n - 1) + " (" + std::to_string(n) + " classes)";
  }
  return text;
}

std::string titleText(const MapPageInput& input, bool html) {
  std::string title =
      "Map of " + (html ? isolated(input.dataFileName) : escapeHtml(input.dataFileName));
  if (!input.classes.empty()) title += " \xC2\xB7 " + classesForTitle(input, html);
  return title;
}

// Settings without a value are left out together with their word, so no separator is left
// dangling. If none is known the result is empty, and mapPageText then writes no paragraph.
std::string settingsLine(const MapPageInput& input) {
  std::vector<std::string> parts;
  if (!input.level.empty()) parts.push_back("level " + escapeHtml(input.level));
  if (!input.criterion.empty()) parts.push_back("criterion " + escapeHtml(input.criterion));
  if (!input.correction.empty()) parts.push_back("correction " + escapeHtml(input.correction));
  if (!input.model.empty()) parts.push_back("random model " + escapeHtml(input.model));
  if (input.nullCheck.samples > 0) {
    parts.push_back(std::to_string(input.nullCheck.samples) + " random samples");
  }
  if (input.hasSeed) parts.push_back("seed " + std::to_string(input.seed));
  std::string line;
  for (std::size_t k = 0; k < parts.size(); ++k) line += (k > 0 ? " \xC2\xB7 " : "") + parts[k];
  return line;
}

// Rounds to the nearest whole percent, halves upwards, in integers: 1 of 8 is (200 + 8) / 16 = 13,
// and 2 of 3 is 403 / 6 = 67. An empty class gives an empty text, which avoids a division by zero
// and sorts last in its column.
std::string percentText(std::size_t part, std::size_t whole) {
  if (whole == 0) return "";
  return std::to_string((200 * part + whole) / (2 * whole)) + " %";
}

// The class "n" aligns the column to the right and also makes the script compare its cells with
// parseFloat, so it belongs only on columns whose cells begin with a number. The key names the
// column in the page's address and must be unique within its table.
std::string numberHead(std::string_view key, std::string_view text) {
  return "<th class=\"n\" data-key=\"" + std::string(key) + "\">" + std::string(text) + "</th>";
}
std::string textHead(std::string_view key, std::string_view text) {
  return "<th data-key=\"" + std::string(key) + "\">" + std::string(text) + "</th>";
}
// Takes finished HTML, not plain text: callers have to escape or isolate input text first, and
// doing it here again would show the tags of names.
std::string cell(std::string_view text) {
  return "<td>" + std::string(text) + "</td>";
}
std::string numberCell(std::string_view text) {
  return "<td class=\"n\">" + std::string(text) + "</td>";
}

// Numbered by position from 1, as headers may hold characters unsuited to an id. The contents
// table links to it and the class headings carry it, so both must use this function.
std::string classAnchor(std::size_t k) {
  return "class-" + std::to_string(k + 1);
}

void writeContents(Page& page, const MapPageInput& input, const Census& census) {
  page.line("<h2 id=\"contents\">Classes</h2>");
  // Scrolls on its own, so that the first class's picture starts on the
  // first screen however many classes there are.
  page.line("<div class=\"contents\"><table class=\"toc sortable\" id=\"classes\"><thead><tr>" +
            textHead("class", "Class") + numberHead("persons", "Persons") +
            numberHead("groups", "Groups") + numberHead("share", "Share in a group") +
            "</tr></thead><tbody>");
  // One row per class. Groups here are all the different groups that have a member in the class,
  // whatever their size, unlike the count of 3 or more under the class's heading. Members in
  // groups 2, 2, 5 and none give 2 groups and a share of 75 %.
  for (std::size_t k = 0; k < census.classes; ++k) {
    const std::vector<std::int32_t>& members = census.classMembers[k];
    std::vector<std::int32_t> groups;
    std::size_t grouped = 0;
    for (std::int32_t m : members) {
      std::int32_t group = input.persons[static_cast<std::size_t>(m)].group;
      if (group == 0) continue;
      ++grouped;
      groups.push_back(group);
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    page.line("<tr><td><a href=\"#" + classAnchor(k) + "\">" + isolated(input.classes[k].header) +
              "</a></td>" + numberCell(std::to_string(members.size())) +
              numberCell(std::to_string(groups.size())) +
              numberCell(percentText(grouped, members.size())) + "</tr>");
  }
  page.line("</tbody></table></div>");
}

void writeSettings(Page& page, const MapPageInput& input) {
  page.line("<h2>Settings</h2>");
  page.line("<table class=\"settings\"><tbody>");
  // Drops the row when the value is empty, so callers can pass settings without testing them. The
  // value must already be HTML, because cell inserts it as it is.
  auto row = [&](std::string_view name, const std::string& value) {
    if (!value.empty()) page.line("<tr><th>" + std::string(name) + "</th>" + cell(value) + "</tr>");
  };
  row("Data file", isolated(input.dataFileName));
  std::string headers;
  for (std::size_t k = 0; k < input.classes.size(); ++k) {
    headers += (k > 0 ? ", " : "") + isolated(input.classes[k].header);
  }
  row(input.classes.size() == 1 ? "Class" : "Classes", headers);
  row("Level", escapeHtml(input.level));
  row("Criterion", escapeHtml(input.criterion));
  row("Correction", escapeHtml(input.correction));
  row("Random model", escapeHtml(input.model));
  // Written as "none" and not left empty, so the row always appears and says that no check was
  // made.
  row("Random samples",
      input.nullCheck.samples > 0 ? std::to_string(input.nullCheck.samples) : "none");
  row("Seed", input.hasSeed ? std::to_string(input.seed) : "");
  page.line("</tbody></table>");
}

// ---- Tables --------------------------------------------------------------------

// The groups' figures; after split halves also their stability.
void writeGroupTable(Page& page, const MapPageInput& input, const Census& census) {
  const std::vector<std::int32_t>& numbers = census.numbers;
  page.line("<h2>Groups</h2>");
  if (numbers.empty()) {
    page.line("<p>No groups were found.</p>");
    return;
  }
  page.line("<table class=\"groups sortable filterable\" id=\"groups\"><thead><tr>" +
            numberHead("group", "Group") + numberHead("size", "Size") + numberHead("base", "Base") +
            numberHead("value", "Centrality value") + textHead("centrality", "Centrality") +
            (census.stability ? numberHead("stability", "Stability") : "") +
            textHead("members", "Members") + "</tr></thead><tbody>");
  for (std::size_t g = 0; g < numbers.size(); ++g) {
    const MapGroup* f = census.figures[g];
    std::string stability;
    if (census.stability) {
      stability = numberCell(f && f->hasStability ? fixedDecimalText(f->stability, 3) : "");
    }
    std::string row = "<tr>" + numberCell(std::to_string(numbers[g])) +
                      numberCell(std::to_string(census.members[g].size())) +
                      numberCell(f ? fixedDecimalText(f->base, 2) : "") +
                      numberCell(f ? fixedDecimalText(f->centralityValue, 3) : "") +
                      cell(f ? classText(f->centrality) : "") + stability + "<td class=\"names\">";
    for (std::size_t m = 0; m < census.members[g].size(); ++m) {
      if (m > 0) row += ", ";
      row += searchable(input.persons[static_cast<std::size_t>(census.members[g][m])].name);
    }
    page.line(row + "</td></tr>");
  }
  page.line("</tbody></table>");
}

// Three columns per attribute: the value, the partners' mean, the group
// mates' mean. The keys are numbered, as attribute names may be any text.
std::string attributeHeads(const std::vector<std::string>& attributes) {
  std::string heads;
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    // The key also goes into the fragment, where colons separate table, column and direction. A
    // number avoids clashes with that, and keeps two attributes of the same name apart.
    const std::string key = "attribute-" + std::to_string(k + 1);
    const std::string name = isolated(attributes[k]);
    heads += numberHead(key, name) + numberHead(key + "-partners", name + " (partners)") +
             numberHead(key + "-group", name + " (group)");
  }
  return heads;
}

// A value that isn't finite, such as NaN, becomes an empty cell, which the script sorts after all
// the numbers in both directions.
std::string attributeCell(double value) {
  return numberCell(std::isfinite(value) ? fixedDecimalsText(value, 2) : "");
}

std::string attributeCells(const MapPerson& p, std::size_t attributes) {
  std::string cells;
  for (std::size_t k = 0; k < attributes; ++k) {
    // A person with fewer values than there are attributes gets three blanks for each missing one.
    // The script finds cells by the position of their header, so every row needs the same number
    // of cells.
    if (k >= p.attributes.size()) {
      cells += numberCell("") + numberCell("") + numberCell("");
      continue;
    }
    const MapAttributeValues& values = p.attributes[k];
    cells +=
        attributeCell(values.own) + attributeCell(values.partners) + attributeCell(values.group);
  }
  return cells;
}

void writePersonTable(Page& page, const MapPageInput& input, const Census& census) {
  page.line("<h2>Persons</h2>");
  // Shown by the script: with scripts off there is nothing to type into.
  page.line(
      "<p class=\"filter\" hidden><label>Show only the names containing "
      "<input type=\"search\" id=\"name-filter\" autocomplete=\"off\"></label></p>");
  bool classes = census.classes > 0;
  page.line("<table class=\"persons sortable filterable\" id=\"persons\"><thead><tr>" +
            textHead("name", "Name") + (classes ? textHead("class", "Class") : "") +
            numberHead("nominations", "Nominations") + numberHead("group", "Group") +
            textHead("centrality", "Centrality") + numberHead("relative", "Relative centrality") +
            numberHead("ties", "Backbone ties") + attributeHeads(input.attributes) +
            "</tr></thead><tbody>");
  for (const MapPerson& p : input.persons) {
    std::string classCell;
    if (classes) {
      classCell = cell(hasClass(census, p)
                           ? isolated(input.classes[static_cast<std::size_t>(p.classIndex)].header)
                           : "");
    }
    page.line("<tr><td class=\"names\">" + searchable(p.name) + "</td>" + classCell +
              numberCell(std::to_string(p.nominations)) +
              numberCell(p.group == 0 ? "" : std::to_string(p.group)) +
              cell(classText(p.centrality)) +
              numberCell(p.hasRelativeCentrality ? fixedDecimalText(p.relativeCentrality, 3) : "") +
              numberCell(std::to_string(p.backboneTies)) +
              attributeCells(p, input.attributes.size()) + "</tr>");
  }
  page.line("</tbody></table>");
}

// Sorting by a click on a column's header (again: the other way), filtering
// by names, both also asked for in the address's fragment, for example
// #sort=persons:nominations:desc&filter=ann. Numbers sort as numbers, empty
// cells last either way, equal cells in their first order. Without scripts
// none of it runs and the tables stay as written.
constexpr std::string_view kScript =
    "(function () {\r\n"
    "  \"use strict\";\r\n"
    "  var state = {sort: \"\", filter: \"\"};\r\n"
    "  function each(list, f) { Array.prototype.forEach.call(list, f); }\r\n"
    "  function sortTable(table, key, descending) {\r\n"
    "    var heads = table.tHead.rows[0].cells, column = -1;\r\n"
    "    each(heads, function (head, i) {\r\n"
    "      head.removeAttribute(\"aria-sort\");\r\n"
    "      if (head.getAttribute(\"data-key\") === key) column = i;\r\n"
    "    });\r\n"
    "    if (column < 0) return false;\r\n"
    "    var numeric = heads[column].classList.contains(\"n\");\r\n"
    "    heads[column].setAttribute(\"aria-sort\", descending ? \"descending\" : "
    "\"ascending\");\r\n"
    "    var body = table.tBodies[0], rows = Array.prototype.slice.call(body.rows);\r\n"
    "    rows.sort(function (a, b) {\r\n"
    "      var x = a.cells[column].textContent, y = b.cells[column].textContent;\r\n"
    "      var empty = (x === \"\" ? 1 : 0) - (y === \"\" ? 1 : 0);\r\n"
    "      if (empty !== 0) return empty;\r\n"
    "      var order = numeric ? parseFloat(x) - parseFloat(y) : x.localeCompare(y);\r\n"
    "      return (descending ? -order : order) || a.firstOrder - b.firstOrder;\r\n"
    "    });\r\n"
    "    each(rows, function (row) { body.appendChild(row); });\r\n"
    "    return true;\r\n"
    "  }\r\n"
    "  function searchForm(text) {\r\n"
    "    return text.normalize(\"NFD\").replace(/[\\u0300-\\u036f]/g, \"\")\r\n"
    "        .replace(/[\\u2018\\u2019\\u201a\\u201b\\u2032\\u02bc\\u00b4\\uff07]/g, \"'\")\r\n"
    "        .replace(/[\\u201c\\u201d\\u201e\\u201f\\u2033\\uff02]/g, '\"').toLowerCase();\r\n"
    "  }\r\n"
    "  function filterRows(query) {\r\n"
    "    var q = searchForm(query);\r\n"
    "    each(document.querySelectorAll(\"table.filterable tbody tr\"), function (row) {\r\n"
    "      var shown = q === \"\";\r\n"
    "      each(row.querySelectorAll(\".names bdi\"), function (name) {\r\n"
    "        var form = name.getAttribute(\"data-search\") || searchForm(name.textContent);\r\n"
    "        if (form.indexOf(q) >= 0) shown = true;\r\n"
    "      });\r\n"
    "      row.hidden = !shown;\r\n"
    "    });\r\n"
    "  }\r\n"
    "  function writeFragment() {\r\n"
    "    var parts = [];\r\n"
    "    if (state.sort) parts.push(\"sort=\" + state.sort);\r\n"
    "    if (state.filter) parts.push(\"filter=\" + encodeURIComponent(state.filter));\r\n"
    "    try {\r\n"
    "      history.replaceState(null, \"\", parts.length ? \"#\" + parts.join(\"&\") :\r\n"
    "                           location.pathname + location.search);\r\n"
    "    } catch (e) { /* a page opened from a file may not change its address */ }\r\n"
    "  }\r\n"
    "  each(document.querySelectorAll(\"table.sortable\"), function (table) {\r\n"
    "    each(table.tBodies[0].rows, function (row, i) { row.firstOrder = i; });\r\n"
    "    each(table.tHead.rows[0].cells, function (head) {\r\n"
    "      var key = head.getAttribute(\"data-key\");\r\n"
    "      if (!key) return;\r\n"
    "      head.tabIndex = 0;\r\n"
    "      head.classList.add(\"sorter\");\r\n"
    "      head.title = \"Sort by this column\";\r\n"
    "      function activate() {\r\n"
    "        var descending = head.getAttribute(\"aria-sort\") === \"ascending\";\r\n"
    "        sortTable(table, key, descending);\r\n"
    "        state.sort = table.id + \":\" + key + \":\" + (descending ? \"desc\" : \"asc\");\r\n"
    "        writeFragment();\r\n"
    "      }\r\n"
    "      head.addEventListener(\"click\", activate);\r\n"
    "      head.addEventListener(\"keydown\", function (event) {\r\n"
    "        if (event.key === \"Enter\" || event.key === \" \") {\r\n"
    "          event.preventDefault();\r\n"
    "          activate();\r\n"
    "        }\r\n"
    "      });\r\n"
    "    });\r\n"
    "  });\r\n"
    "  var box = document.getElementById(\"name-filter\");\r\n"
    "  box.closest(\"p\").hidden = false;\r\n"
    "  box.addEventListener(\"input\", function () {\r\n"
    "    state.filter = box.value;\r\n"
    "    filterRows(box.value);\r\n"
    "    writeFragment();\r\n"
    "  });\r\n"
    "  each(location.hash.replace(/^#/, \"\").split(\"&\"), function (part) {\r\n"
    "    var at = part.indexOf(\"=\"), value;\r\n"
    "    if (at < 0) return;\r\n"
    "    try { value = decodeURIComponent(part.slice(at + 1)); } catch (e) { return; }\r\n"
    "    var name = part.slice(0, at);\r\n"
    "    if (name === \"sort\") {\r\n"
    "      var fields = value.split(\":\"), table = document.getElementById(fields[0]);\r\n"
    "      if (table && table.classList.contains(\"sortable\") &&\r\n"
    "          sortTable(table, fields[1], fields[2] === \"desc\")) state.sort = value;\r\n"
    "    } else if (name === \"filter\") {\r\n"
    "      box.value = value;\r\n"
    "      state.filter = value;\r\n"
    "      filterRows(value);\r\n"
    "    }\r\n"
    "  });\r\n"
    "}());\r\n";

}  // namespace

// For callers that have no layout of their own: computes one from the input and passes it on.
std::string mapPageText(const MapPageInput& input) {
  return mapPageText(input, layoutMap(input));
}

std::string mapPageText(const MapPageInput& input, const MapLayout& layout) {
  Census census = censusOf(input);

  Page page;
  page.out.reserve(8192 + input.persons.size() * 900 + input.ties.size() * 120);
  page.line("<!DOCTYPE html>");
  page.line("<html lang=\"en\">");
  page.line("<head>");
  page.line("<meta charset=\"utf-8\">");
  page.line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  page.line("<title>" + titleText(input, false) + "</title>");
  page.add("<style>\r\n");
  page.add(kStyle);
  page.line("</style>");
  page.line("</head>");
  page.line("<body>");
  page.line("<h1>" + titleText(input, true) + "</h1>");
  std::string settings = settingsLine(input);
  if (!settings.empty()) page.line("<p class=\"settings\">" + settings + "</p>");
  page.line("<p class=\"result\"><strong>" + oneLineResult(input, census) + "</strong></p>");
  if (!input.verdict.empty())
    page.line("<p class=\"verdict\">" + escapeHtml(input.verdict) + "</p>");
  if (census.classes > 0) writeContents(page, input, census);
  writeLegend(page);
  writePatterns(page, census.numbers.size());
  page.line("<input type=\"checkbox\" id=\"show-legacy\">");
  page.line("<label for=\"show-legacy\">Show the legacy-only ties as dashed lines</label>");
  page.line("<div class=\"figure\">");
  const std::vector<MapPicture>& pictures = layout.pictures;
  std::size_t at = 0;
  if (census.classes == 0) {
    writeSection(page, input, census, pictures, 0, pictures.size());
    at = pictures.size();
  }
  for (std::size_t k = 0; k < census.classes; ++k) {
    const std::vector<std::int32_t>& members = census.classMembers[k];
    std::size_t grouped = 0;
    for (std::int32_t m : members) grouped += input.persons[static_cast<std::size_t>(m)].group != 0;
    page.line("<h2 id=\"" + classAnchor(k) + "\">Class " + isolated(input.classes[k].header) +
              "</h2>");
    page.line("<p>" + std::to_string(members.size()) +
              (members.size() == 1 ? " person" : " persons") + ", " + std::to_string(grouped) +
              " in a group; " +
              std::to_string(groupsOfThree(input, census, static_cast<std::int32_t>(k))) +
              " groups of 3 or more. <a href=\"#contents\">Back to the classes</a></p>");
    if (!input.classes[k].verdict.empty()) {
      page.line("<p class=\"verdict\">" + escapeHtml(input.classes[k].verdict) + "</p>");
    }
    std::size_t end = at;
    while (end < pictures.size() && pictures[end].classIndex == static_cast<std::int32_t>(k)) {
      ++end;
    }
    writeSection(page, input, census, pictures, at, end);
    at = end;
  }
  if (at < pictures.size()) {
    page.line("<h2>Persons in no class</h2>");
    writeSection(page, input, census, pictures, at, pictures.size());
  }
  page.line("</div>");
  writeSummary(page, input);
  writeSettings(page, input);
  writeGroupTable(page, input, census);
  writePersonTable(page, input, census);
  page.add("<script>\r\n");
  page.add(kScript);
  page.line("</script>");
  page.line("</body>");
  page.line("</html>");
  return std::move(page.out);
}

}  // namespace quorvane
