#include <algorithm>
#include <string_view>
#include <vector>

#include "tables/tables.h"

namespace quorvane {
namespace {

// The widest string SPSS and PSPP hold; a longer members list is cut there.
constexpr std::size_t kLongestString = 32767;

// The kinds of column and the format each is read with. A count or flag is
// a whole number; a statistic keeps every digit it is written with (the
// width of a delimited field does not cut numbers), the format only says how
// it is shown.
enum class ColumnKind { Count, Flag, Fraction, Probability, Word, Name, Classes, Members };

struct ColumnType {
  std::string_view name;
  ColumnKind kind;
};

constexpr ColumnType kColumnTypes[] = {
    {"slot", ColumnKind::Count},
    {"name", ColumnKind::Name},
    {"nominations", ColumnKind::Count},
    {"cooccurrences", ColumnKind::Count},
    {"group", ColumnKind::Count},
    {"relative_centrality", ColumnKind::Fraction},
    {"centrality", ColumnKind::Word},
    {"network_centrality", ColumnKind::Word},
    {"class", ColumnKind::Classes},
    {"informant", ColumnKind::Flag},
    {"on_roster", ColumnKind::Flag},
    {"x", ColumnKind::Name},
    {"y", ColumnKind::Name},
    {"together", ColumnKind::Count},
    {"x_nominations", ColumnKind::Count},
    {"y_nominations", ColumnKind::Count},
    {"groups", ColumnKind::Count},
    {"cp", ColumnKind::Fraction},
    {"ex", ColumnKind::Fraction},
    {"z", ColumnKind::Fraction},
    {"pj", ColumnKind::Fraction},
    {"pb", ColumnKind::Probability},
    {"z_significant", ColumnKind::Flag},
    {"p_significant", ColumnKind::Flag},
    {"exact_p", ColumnKind::Probability},
    {"q_value", ColumnKind::Probability},
    {"holm_p", ColumnKind::Probability},
    {"backbone", ColumnKind::Flag},
    {"size", ColumnKind::Count},
    {"base", ColumnKind::Fraction},
    {"centrality_value", ColumnKind::Fraction},
    {"members", ColumnKind::Members},
    {"stability", ColumnKind::Fraction},
    {"class_p", ColumnKind::Probability},
    {"class_q", ColumnKind::Probability},
    {"file", ColumnKind::Name},
    {"persons", ColumnKind::Count},
    {"informants", ColumnKind::Count},
    {"group_records", ColumnKind::Count},
    {"backbone_ties", ColumnKind::Count},
    {"groups_of_3", ColumnKind::Count},
    {"grouped_share", ColumnKind::Fraction},
    {"modularity", ColumnKind::Fraction},
    {"null_samples", ColumnKind::Count},
    {"null_ties_p95", ColumnKind::Fraction},
    {"null_groups_of_3_p95", ColumnKind::Fraction},
    {"null_modularity_p95", ColumnKind::Fraction},
    {"split_half_ari_mean", ColumnKind::Fraction},
    {"model_fit", ColumnKind::Probability},
};

// The longest values of the text columns, in bytes (at least 1).
struct TextWidths {
  std::size_t name = 1;
  std::size_t classes = 1;
  std::size_t members = 1;
};

TextWidths textWidthsOf(const Population& population, const BackboneRun* backbone,
                        const std::vector<std::string>* classWords, const Roster* roster) {
  TextWidths widths;
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    widths.name = std::max(widths.name, population.name(p).size());
  }
  if (classWords != nullptr) {
    for (const std::string& words : *classWords) {
      widths.classes = std::max(widths.classes, words.size());
    }
  }
  if (roster != nullptr) {
    for (const Roster::Entry& entry : roster->entries) {
      widths.name = std::max(widths.name, entry.name.size());
      widths.classes = std::max(widths.classes, entry.className.size());
    }
  }
  widths.classes = std::min(widths.classes, kLongestString);
  if (backbone == nullptr) return widths;
  // A group's members: its names, one blank between two.
  const PeerGroups& groups = backbone->analysis.groups;
  std::vector<std::size_t> length(static_cast<std::size_t>(groups.groupCount), 0);
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    const std::int32_t group = groups.groupOf[slotOf(p)];
    if (group <= 0) continue;
    std::size_t& text = length[static_cast<std::size_t>(group - 1)];
    text += (text > 0 ? 1 : 0) + population.name(p).size();
  }
  for (std::size_t text : length) widths.members = std::max(widths.members, text);
  widths.members = std::min(widths.members, kLongestString);
  return widths;
}

// unknown: the kind of a column not listed above (text in a run's tables, a
// number in the study's context table).
std::string formatOf(std::string_view column, const TextWidths& widths,
                     ColumnKind unknown = ColumnKind::Name) {
  ColumnKind kind = unknown;
  for (const ColumnType& type : kColumnTypes) {
    if (type.name == column) kind = type.kind;
  }
  switch (kind) {
    case ColumnKind::Count:
      return "F10.0";
    case ColumnKind::Flag:
      return "F1.0";
    case ColumnKind::Fraction:
      return "F12.6";
    case ColumnKind::Probability:
      return "E12.4";
    case ColumnKind::Word:
      return "A10";
    case ColumnKind::Name:
      return "A" + std::to_string(widths.name);
    case ColumnKind::Classes:
      return "A" + std::to_string(widths.classes);
    case ColumnKind::Members:
      return "A" + std::to_string(widths.members);
  }
  return "A" + std::to_string(widths.name);
}

// GET DATA for one table whose header is `header`, then its dataset's name.
// GET DATA replaces the active dataset, so each table but the last is kept as
// a copy of its name.
void appendReading(std::string& out, const std::string& fileName, const std::string& header,
                   std::string_view dataset, bool last, const TextWidths& widths,
                   ColumnKind unknown = ColumnKind::Name) {
  out += "GET DATA /TYPE=TXT /FILE=" + spssQuotedText(fileName) + " /ENCODING='UTF-8'\r\n";
  out += "  /ARRANGEMENT=DELIMITED /DELCASE=LINE /FIRSTCASE=2\r\n";
  out += "  /DELIMITERS=\",\" /QUALIFIER='\"'\r\n";
  out += "  /VARIABLES=";
  std::size_t start = 0;
  std::size_t onLine = 0;
  for (;;) {
    const std::size_t comma = header.find(',', start);
    const std::string_view column =
        std::string_view(header).substr(start, comma == std::string::npos ? comma : comma - start);
    // Four columns a line keep the lines short.
    if (onLine == 4) {
      out += "\r\n    ";
      onLine = 0;
    } else if (onLine > 0) {
      out.push_back(' ');
    }
    out.append(column);
    out += " " + formatOf(column, widths, unknown);
    ++onLine;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  out += ".\r\n";
  out += (last ? "DATASET NAME " : "DATASET COPY ") + std::string(dataset) + ".\r\n";
}

}  // namespace

void writeTablesSyntax(OutputFile& file, const TableNames& names, const Population& population,
                       const BackboneRun* backbone, const std::vector<std::string>* classWords,
                       const Roster* roster, bool groupStability) {
  const TextWidths widths = textWidthsOf(population, backbone, classWords, roster);
  std::string out =
      "* The tables of one run. Run this syntax from the folder it is in: the\r\n"
      "* tables are named relative to it.\r\n";
  std::string header;
  appendPersonsHeader(header);
  if (roster != nullptr) header.append(",informant,on_roster");
  appendReading(out, names.persons, header, "persons", backbone == nullptr, widths);
  if (backbone != nullptr) {
    header.clear();
    appendPairsHeader(header);
    appendReading(out, names.pairs, header, "pairs", false, widths);
    header.clear();
    appendGroupsHeader(header, groupStability);
    appendReading(out, names.groups, header, "groups", true, widths);
    out += "DATASET ACTIVATE persons.\r\n";
  }
  writeText(file, out);
}

void writeStudySyntax(OutputFile& file, const std::vector<StudySyntaxTable>& tables) {
  std::string out =
      "* The study tables. Run this syntax from the folder it is in: the\r\n"
      "* tables are named relative to it.\r\n";
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const StudySyntaxTable& table = tables[k];
    TextWidths widths;
    widths.name = widths.classes = widths.members =
        std::min(std::max<std::size_t>(1, table.longestRow), kLongestString);
    appendReading(out, table.fileName, table.header, table.dataset, k + 1 == tables.size(), widths,
                  ColumnKind::Fraction);
  }
  if (tables.size() > 1) out += "DATASET ACTIVATE " + tables.front().dataset + ".\r\n";
  writeText(file, out);
}

}  // namespace quorvane
