// The page's bytes: head and style, summary, legend, the pictures as inline
// SVG, then the tables of groups and persons.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture.h"

namespace quorvane {
namespace {

constexpr std::string_view kEnd = "\r\n";

// Twelve fills that colour-blind readers can tell apart in most pairs (Paul
// Tol's muted scheme and three of his light one). Beyond twelve groups the
// colours repeat with white stripes, then with white dots; the groups are
// also apart on the map and captioned.
constexpr std::string_view kPalette[] = {"#88CCEE", "#CC6677", "#DDCC77", "#117733",
                                         "#332288", "#AA4499", "#44AA99", "#999933",
                                         "#882255", "#EE8866", "#6699CC", "#BBCC33"};
constexpr std::size_t kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);
constexpr std::string_view kNoGroupFill = "#BBBBBB";

constexpr std::string_view kStyle =
    "body{font-family:Verdana,'DejaVu Sans',sans-serif;margin:1.5em;color:#222;"
    "line-height:1.4}\r\n"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}\r\n"
    "svg.map{display:block;width:100%;height:auto;margin:0.6em 0 1.2em}\r\n"
    ".each{display:flex;flex-wrap:wrap;align-items:flex-start;gap:0 1.2em}\r\n"
    ".each svg.map{width:auto;max-width:100%;height:auto}\r\n"
    "svg text{font-family:Verdana,'DejaVu Sans',sans-serif}\r\n"
    "svg .label,svg .grouplabel{font-size:11px;fill:#222}\r\n"
    "svg .caption{font-size:13px;font-weight:bold;fill:#444}\r\n"
    "svg .frame{fill:#f7f7f7;stroke:#dddddd;stroke-width:1}\r\n"
    "line.tie{stroke:#444;stroke-opacity:0.55;stroke-linecap:round}\r\n"
    "line.legacy{stroke:#666;stroke-dasharray:4 3;display:none}\r\n"
    "#show-legacy:checked~.figure line.legacy{display:inline}\r\n"
    "circle.nuclear{stroke:#111;stroke-width:3}\r\n"
    "circle.secondary{stroke:#111;stroke-width:2;stroke-dasharray:5 3}\r\n"
    "circle.peripheral{stroke:#111;stroke-width:1.2;stroke-dasharray:1.5 2}\r\n"
    "circle.unclassed{stroke:#555;stroke-width:0.8}\r\n"
    "circle.bubble{stroke:#333;stroke-width:1}\r\n"
    "table{border-collapse:collapse;margin:0.4em 0 1.2em}\r\n"
    "th,td{border:1px solid #cccccc;padding:2px 8px;text-align:left;vertical-align:top}\r\n"
    "td.n{text-align:right}\r\n"
    ".legend svg{vertical-align:middle}.legend span{margin-right:1.4em;white-space:nowrap}\r\n";

struct Page {
  std::string out;
  void add(std::string_view text) { out.append(text); }
  void line(std::string_view text) {
    out.append(text);
    out.append(kEnd);
  }
};

std::string tenthsText(std::int64_t tenths) {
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

std::string_view className(MapCentrality c) {
  switch (c) {
    case MapCentrality::kNuclear:
      return "nuclear";
    case MapCentrality::kSecondary:
      return "secondary";
    case MapCentrality::kPeripheral:
      return "peripheral";
    default:
      return "unclassed";
  }
}

std::string_view classText(MapCentrality c) {
  return c == MapCentrality::kNone ? "" : className(c);
}

// Index of the group number among the groups present, for its fill.
std::size_t groupRank(const std::vector<std::int32_t>& numbers, std::int32_t group) {
  return static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), group) -
                                  numbers.begin());
}

std::string fillOf(const std::vector<std::int32_t>& numbers, std::int32_t group) {
  if (group == 0) return std::string(kNoGroupFill);
  std::size_t rank = groupRank(numbers, group);
  if (rank < kPaletteSize) return std::string(kPalette[rank]);
  return "url(#fill-" + std::to_string(rank) + ")";
}

void writePatterns(Page& page, std::size_t groups) {
  if (groups <= kPaletteSize) return;
  page.line(
      "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\"><defs>");
  for (std::size_t rank = kPaletteSize; rank < groups; ++rank) {
    std::string id = std::to_string(rank);
    std::string colour(kPalette[rank % kPaletteSize]);
    bool stripes = (rank / kPaletteSize) % 2 == 1;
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

void writeLine(Page& page, const MapPicture& picture, const PlacedLine& line) {
  const PlacedCircle& a = picture.circles[static_cast<std::size_t>(line.from)];
  const PlacedCircle& b = picture.circles[static_cast<std::size_t>(line.to)];
  page.add(line.backbone ? "<line class=\"tie backbone\"" : "<line class=\"tie legacy\"");
  page.add(" x1=\"" + tenthsText(a.cx) + "\" y1=\"" + tenthsText(a.cy) + "\" x2=\"" +
           tenthsText(b.cx) + "\" y2=\"" + tenthsText(b.cy) + "\" stroke-width=\"" +
           tenthsText(line.width) + "\"/>");
  page.add(kEnd);
}

void writeLabel(Page& page, const PlacedCircle& circle) {
  const PlacedLabel& label = circle.label;
  std::string_view anchor = label.anchor == LabelAnchor::kStart ? "start"
                            : label.anchor == LabelAnchor::kEnd ? "end"
                                                                : "middle";
  // A person's label is "label"; a group bubble's is not, so that every
  // "label" of a page names a person.
  page.add(circle.person >= 0 ? "<text class=\"label\"" : "<text class=\"grouplabel\"");
  page.add(" x=\"" + tenthsText(label.x) + "\" y=\"" + tenthsText(label.y) + "\" text-anchor=\"");
  page.add(anchor);
  page.add("\">" + escapeHtml(label.text) + "</text>");
  page.add(kEnd);
}

void writeCircle(Page& page, const MapPageInput& input, const std::vector<std::int32_t>& numbers,
                 const PlacedCircle& c) {
  std::string geometry = "\" cx=\"" + tenthsText(c.cx) + "\" cy=\"" + tenthsText(c.cy) + "\" r=\"" +
                         tenthsText(c.r) + "\" fill=\"" + fillOf(numbers, c.group);
  if (c.person < 0) {
    page.add("<circle class=\"bubble" + geometry + "\"><title>" + escapeHtml(c.label.text) +
             "</title></circle>");
  } else {
    const MapPerson& p = input.persons[static_cast<std::size_t>(c.person)];
    page.add("<circle class=\"person ");
    page.add(className(p.centrality));
    page.add(geometry + "\"><title>" + escapeHtml(p.name) + "</title></circle>");
  }
  page.add(kEnd);
}

void writePicture(Page& page, const MapPageInput& input, const std::vector<std::int32_t>& numbers,
                  const MapPicture& picture) {
  std::string width = tenthsText(picture.width), height = tenthsText(picture.height);
  // Never wider than the page; small maps at most a little above natural size.
  std::string most = tenthsText(picture.width * 13 / 10 / 10 * 10);
  std::string_view kind = picture.kind == PictureKind::kWholeMap   ? "whole"
                          : picture.kind == PictureKind::kOverview ? "overview"
                          : picture.kind == PictureKind::kGroup    ? "group"
                                                                   : "nogroup";
  page.add("<svg class=\"map ");
  page.add(kind);
  page.add("\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + width + " " + height + "\"");
  if (picture.kind == PictureKind::kGroup) {
    // At natural size beside the others, shrunk only to the page's width.
    page.line(" width=\"" + width + "\" height=\"" + height + "\" role=\"img\">");
  } else {
    page.line(" width=\"100%\" style=\"max-width:" + most + "px\" role=\"img\">");
  }
  for (const MapBox& f : picture.frames) {
    page.line("<rect class=\"frame\" x=\"" + tenthsText(f.left) + "\" y=\"" + tenthsText(f.top) +
              "\" width=\"" + tenthsText(f.right - f.left) + "\" height=\"" +
              tenthsText(f.bottom - f.top) + "\" rx=\"8\"/>");
  }
  for (const PlacedCaption& caption : picture.captions) {
    page.line("<text class=\"caption\" x=\"" + tenthsText(caption.x) + "\" y=\"" +
              tenthsText(caption.y) + "\">" + escapeHtml(caption.text) + "</text>");
  }
  // Legacy-only ties first, so that the backbone is drawn over them.
  for (const PlacedLine& line : picture.lines) {
    if (!line.backbone) writeLine(page, picture, line);
  }
  for (const PlacedLine& line : picture.lines) {
    if (line.backbone) writeLine(page, picture, line);
  }
  for (const PlacedCircle& c : picture.circles) writeCircle(page, input, numbers, c);
  for (const PlacedCircle& c : picture.circles) writeLabel(page, c);
  page.line("</svg>");
}

void writeLegend(Page& page) {
  page.add("<p class=\"legend\">");
  const char* classes[] = {"nuclear", "secondary", "peripheral", "unclassed"};
  const char* texts[] = {"nuclear", "secondary", "peripheral", "in no group"};
  for (int i = 0; i < 4; ++i) {
    page.add("<span><svg width=\"22\" height=\"22\" viewBox=\"0 0 22 22\"><circle class=\"");
    page.add(classes[i]);
    page.add(std::string("\" cx=\"11\" cy=\"11\" r=\"8\" fill=\"") +
             (i == 3 ? std::string(kNoGroupFill) : std::string(kPalette[0])) + "\"/></svg> ");
    page.add(texts[i]);
    page.add("</span>");
  }
  page.add(
      "<span><svg width=\"34\" height=\"12\" viewBox=\"0 0 34 12\"><line class=\"tie\" x1=\"2\" "
      "y1=\"6\" x2=\"32\" y2=\"6\" stroke-width=\"3\"/></svg> backbone tie (wider: more "
      "co-occurrences)</span>");
  page.add(
      "<span><svg width=\"34\" height=\"12\" viewBox=\"0 0 34 12\"><line x1=\"2\" y1=\"6\" "
      "x2=\"32\" y2=\"6\" stroke=\"#666\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/></svg> "
      "legacy-only tie</span>");
  page.line("</p>");
  page.line("<p>Circle area grows with the nominations; the fill shows the group.</p>");
}

std::string cell(std::string_view text) {
  return "<td>" + std::string(text) + "</td>";
}
std::string numberCell(std::string_view text) {
  return "<td class=\"n\">" + std::string(text) + "</td>";
}

void writeGroupTable(Page& page, const MapPageInput& input,
                     const std::vector<std::int32_t>& numbers) {
  std::vector<std::vector<std::int32_t>> members(numbers.size());
  for (std::size_t i = 0; i < input.persons.size(); ++i) {
    std::int32_t group = input.persons[i].group;
    if (group != 0) members[groupRank(numbers, group)].push_back(static_cast<std::int32_t>(i));
  }
  std::vector<const MapGroup*> figures(numbers.size(), nullptr);
  for (const MapGroup& g : input.groups) {
    std::size_t rank = groupRank(numbers, g.number);
    if (rank < numbers.size() && numbers[rank] == g.number) figures[rank] = &g;
  }
  page.line("<h2>Groups</h2>");
  if (numbers.empty()) {
    page.line("<p>No groups were found.</p>");
    return;
  }
  page.line(
      "<table class=\"groups\"><thead><tr><th>Group</th><th>Size</th><th>Base</th>"
      "<th>Centrality value</th><th>Centrality</th><th>Members</th></tr></thead><tbody>");
  for (std::size_t g = 0; g < numbers.size(); ++g) {
    const MapGroup* f = figures[g];
    std::string row = "<tr>" + numberCell(std::to_string(numbers[g])) +
                      numberCell(std::to_string(members[g].size())) +
                      numberCell(f ? fixedDecimalText(f->base, 2) : "") +
                      numberCell(f ? fixedDecimalText(f->centralityValue, 3) : "") +
                      cell(f ? classText(f->centrality) : "") + "<td>";
    for (std::size_t m = 0; m < members[g].size(); ++m) {
      if (m > 0) row += ", ";
      row += escapeHtml(input.persons[static_cast<std::size_t>(members[g][m])].name);
    }
    page.line(row + "</td></tr>");
  }
  page.line("</tbody></table>");
}

void writePersonTable(Page& page, const MapPageInput& input) {
  page.line("<h2>Persons</h2>");
  page.line(
      "<table class=\"persons\"><thead><tr><th>Name</th><th>Nominations</th><th>Group</th>"
      "<th>Centrality</th><th>Relative centrality</th><th>Backbone ties</th></tr></thead>"
      "<tbody>");
  for (const MapPerson& p : input.persons) {
    page.line("<tr>" + cell(escapeHtml(p.name)) + numberCell(std::to_string(p.nominations)) +
              numberCell(p.group == 0 ? "" : std::to_string(p.group)) +
              cell(classText(p.centrality)) +
              numberCell(p.hasRelativeCentrality ? fixedDecimalText(p.relativeCentrality, 3) : "") +
              numberCell(std::to_string(p.backboneTies)) + "</tr>");
  }
  page.line("</tbody></table>");
}

std::string titleText(const MapPageInput& input) {
  return "Map of " + escapeHtml(input.dataFileName) + ", level " + escapeHtml(input.level) +
         ", criterion " + escapeHtml(input.criterion);
}

}  // namespace

std::string mapPageText(const MapPageInput& input) {
  MapLayout layout = layoutMap(input);
  std::vector<std::int32_t> numbers;
  for (const MapPerson& p : input.persons) {
    if (p.group != 0) numbers.push_back(p.group);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

  Page page;
  page.out.reserve(4096 + input.persons.size() * 700 + input.ties.size() * 120);
  page.line("<!DOCTYPE html>");
  page.line("<html lang=\"en\">");
  page.line("<head>");
  page.line("<meta charset=\"utf-8\">");
  page.line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  page.line("<title>" + titleText(input) + "</title>");
  page.add("<style>\r\n");
  page.add(kStyle);
  page.line("</style>");
  page.line("</head>");
  page.line("<body>");
  page.line("<h1>" + titleText(input) + "</h1>");
  for (const std::string& sentence : input.summary) {
    page.line("<p class=\"summary\">" + escapeHtml(sentence) + "</p>");
  }
  writeLegend(page);
  writePatterns(page, numbers.size());
  page.line("<input type=\"checkbox\" id=\"show-legacy\">");
  page.line("<label for=\"show-legacy\">Show the legacy-only ties as dashed lines</label>");
  page.line("<div class=\"figure\">");
  bool inGroups = false;
  for (const MapPicture& picture : layout.pictures) {
    bool group = picture.kind == PictureKind::kGroup;
    if (inGroups && !group) {
      page.line("</div>");
      inGroups = false;
    }
    if (picture.kind == PictureKind::kOverview) {
      page.line("<h2>The groups</h2>");
      page.line(
          "<p>One bubble per group, area by its size; lines are the backbone ties between "
          "groups, wider for more ties. Each group follows as its own picture.</p>");
    } else if (group && !inGroups) {
      // The small pictures of the groups flow side by side, as many as the
      // page's width takes.
      page.line("<h2>Each group</h2>");
      page.line("<div class=\"each\">");
      inGroups = true;
    } else if (picture.kind == PictureKind::kNoGroup) {
      page.line("<h2>Persons in no group</h2>");
    }
    writePicture(page, input, numbers, picture);
  }
  if (inGroups) page.line("</div>");
  page.line("</div>");
  writeGroupTable(page, input, numbers);
  writePersonTable(page, input);
  page.line("</body>");
  page.line("</html>");
  return std::move(page.out);
}

void writeMapPage(OutputFile& file, const MapPageInput& input) {
  writeText(file, mapPageText(input));
}

}  // namespace quorvane
