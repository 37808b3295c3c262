#include "tables/compare_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <unordered_map>

#include "tables/table_text.h"

namespace quorvane {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

void appendCount(std::string& out, std::int64_t value) {
  out += std::to_string(value);
}

// A mean, or nothing for a mean of no values.
void appendMean(std::string& out, double value) {
  // NaN adds no characters, but the caller has already written the comma, so the field is present
  // and empty and the later columns keep their places.
  if (!std::isnan(value)) appendShortestDouble(out, value);
}

// A figure of the sentences with `decimals` digits after the point; "not
// defined" for NaN (kappa of no ties, say).
std::string figureText(double value, int decimals) {
  if (std::isnan(value)) return "not defined";
  return fixedDecimalsText(value, decimals);
}

std::string percentText(std::int64_t part, std::int64_t whole) {
  // Guards the division: with nobody to count, the sentence reads "0.0 %" instead of carrying a
  // NaN into figureText. Otherwise 1 of 3 gives "33.3 %".
  if (whole == 0) return "0.0 %";
  return figureText(100.0 * static_cast<double>(part) / static_cast<double>(whole), 1) + " %";
}

std::string matchSentence(const GroupMatch& match, std::string_view nameA, std::string_view nameB) {
  std::string line = "Group " + std::to_string(match.groupA) + " of " + std::string(nameA) + " (" +
                     plural(match.membersA, "common member", "common members") + ")";
  // Group 0 on the other side means no match, so the sentence ends here and the shared count and
  // Jaccard figure are not read.
  if (match.groupB == 0)
    return line + ": none of them is in a group of " + std::string(nameB) + ".";
  // The closing percentage is taken over the members of A's group alone, so it differs from the
  // Jaccard figure: 6 shared out of 8 members reads "75.0 %", however large B's group is.
  return line + " matches group " + std::to_string(match.groupB) + " of " + std::string(nameB) +
         " (" + plural(match.membersB, "common member", "common members") +
         "): " + std::to_string(match.shared) + " shared, Jaccard " + figureText(match.jaccard, 4) +
         ", " + percentText(match.shared, match.membersA) + " of the group kept together.";
}

std::string spreadSentence(const SpreadSummary& spread) {
  return "mean " + figureText(spread.mean, 4) + ", 5th percentile " +
         figureText(spread.percentile5, 4) + ", 95th percentile " +
         figureText(spread.percentile95, 4);
}

bool wholeNumber(std::string_view field, std::int32_t& value) {
  const char* end = field.data() + field.size();
  const std::from_chars_result result = std::from_chars(field.data(), end, value);
  return !field.empty() && result.ec == std::errc() && result.ptr == end;
}

// The columns a table must have, in `columns`' order; false with the message
// naming the first one missing.
bool findColumns(const CsvTable& table, std::string_view fileName,
                 std::initializer_list<std::string_view> names, std::vector<std::size_t>& columns,
                 std::string& error) {
  for (std::string_view name : names) {
    const std::optional<std::size_t> column = table.column(name);
    if (!column) {
      error = csvFault(fileName, 0, 0,
                       "no column '" + std::string(name) + "': not a table of a run with --tables");
      return false;
    }
    // Positions are appended, not assigned, so the vector must be empty on entry for columns[0] to
    // belong to the first name.
    columns.push_back(*column);
  }
  return true;
}

}  // namespace

bool analysedFromTables(const CsvTable& persons, std::string_view personsFile,
                        const CsvTable& pairs, std::string_view pairsFile,
                        AnalysedPersons& analysed, std::string& error) {
  analysed = AnalysedPersons{};
  analysed.names.push_back(std::string());
  analysed.groupOf.push_back(0);
  std::vector<std::size_t> columns;
  if (!findColumns(persons, personsFile, {"name", "nominations", "group"}, columns, error)) {
    return false;
  }
  std::unordered_map<std::string_view, std::int32_t> slotOf;
  slotOf.reserve(persons.rows.size());
  for (const CsvRow& row : persons.rows) {
    if (row.fields[columns[1]] == "0") continue;  // on the roster, never named
    const std::string_view group = row.fields[columns[2]];
    std::int32_t number = 0;
    if (group.empty()) {
      error = csvFault(personsFile, row.line, 0, "no group: the table of a run without statistics");
      return false;
    }
    if (!wholeNumber(group, number) || number < 0) {
      error = csvFault(personsFile, row.line, 0,
                       "the group '" + std::string(group) + "' is not a whole number");
      return false;
    }
    analysed.names.emplace_back(csvCellText(row.fields[columns[0]]));
    analysed.groupOf.push_back(number);
  }
  // The names are in place now: the views into them stay valid.
  for (std::size_t s = 1; s < analysed.names.size(); ++s) {
    if (!slotOf.emplace(analysed.names[s], static_cast<std::int32_t>(s)).second) {
      error = csvFault(personsFile, 0, 0, "the name '" + analysed.names[s] + "' is given twice");
      return false;
    }
  }
  columns.clear();
  if (!findColumns(pairs, pairsFile, {"x", "y", "backbone"}, columns, error)) return false;
  // A pair's two rows, (X, Y) and (Y, X), must agree; a row given twice or
  // a person paired with themselves is an edit that would change the figures.
  struct PairRows {
    std::size_t lineLowFirst = 0;
    std::size_t lineHighFirst = 0;
    bool tie = false;
  };
  std::unordered_map<std::uint64_t, PairRows> seen;
  seen.reserve(pairs.rows.size());
  for (const CsvRow& row : pairs.rows) {
    const std::string_view flag = row.fields[columns[2]];
    if (flag != "0" && flag != "1") {
      error = csvFault(pairsFile, row.line, 0,
                       "backbone takes 1 or 0, not '" + std::string(flag) + "'");
      return false;
    }
    const std::string xName(csvCellText(row.fields[columns[0]]));
    const std::string yName(csvCellText(row.fields[columns[1]]));
    const auto x = slotOf.find(xName);
    const auto y = slotOf.find(yName);
    if (x == slotOf.end() || y == slotOf.end()) {
      const std::string& name = x == slotOf.end() ? xName : yName;
      error = csvFault(pairsFile, row.line, 0,
                       "'" + name + "' is not a person of " + std::string(personsFile));
      return false;
    }
    if (x->second == y->second) {
      error = csvFault(pairsFile, row.line, 0, "'" + xName + "' is paired with themselves");
      return false;
    }
    const bool tie = flag == "1";
    const std::int32_t low = std::min(x->second, y->second);
    const std::int32_t high = std::max(x->second, y->second);
    const std::uint64_t key =
        static_cast<std::uint64_t>(low) << 32 | static_cast<std::uint32_t>(high);
    const auto [entry, added] = seen.try_emplace(key);
    PairRows& rows = entry->second;
    std::size_t& line = x->second == low ? rows.lineLowFirst : rows.lineHighFirst;
    if (line != 0) {
      error = csvFault(pairsFile, row.line, 0,
                       "the pair " + xName + ", " + yName + " is given twice (also on line " +
                           std::to_string(line) + ")");
      return false;
    }
    if (!added && rows.tie != tie) {
      const std::size_t other = rows.lineLowFirst + rows.lineHighFirst;
      error =
          csvFault(pairsFile, row.line, 0,
                   "the pair " + xName + ", " + yName + " has backbone " + std::string(flag) +
                       " here but " + (rows.tie ? "1" : "0") + " on line " + std::to_string(other));
      return false;
    }
    line = row.line;
    rows.tie = tie;
    if (added && tie) analysed.ties.push_back(BackboneTie{low, high, 0});
  }
  return true;
}

void writeContextTable(OutputFile& file, const std::vector<std::string>& roster,
                       const std::vector<std::int32_t>& groupOf, const AttributeTable& table,
                       const ContextScores& scores, const std::vector<Roster::Entry>& neverNamed) {
  std::string gathered = "name,group";
  for (const std::string& column : table.columns) {
    for (std::string_view suffix : {"", "_partners", "_partners_n", "_group", "_group_n"}) {
      gathered.push_back(',');
      std::string header = column;
      header.append(suffix);
      appendCsvTextCell(gathered, header);
    }
  }
  gathered.append(kCsvLineEnd);
  const std::size_t width = scores.attributes;
  for (std::size_t s = 1; s < roster.size(); ++s) {
    appendCsvTextCell(gathered, roster[s]);
    gathered.push_back(',');
    appendCount(gathered, groupOf[s]);
    for (std::size_t k = 0; k < width; ++k) {
      const std::size_t e = s * width + k;
      gathered.push_back(',');
      appendMean(gathered, scores.own[e]);
      gathered.push_back(',');
      appendMean(gathered, scores.partners[e]);
      gathered.push_back(',');
      appendCount(gathered, scores.partnersCount[e]);
      gathered.push_back(',');
      appendMean(gathered, scores.group[e]);
      gathered.push_back(',');
      appendCount(gathered, scores.groupCount[e]);
    }
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  std::unordered_map<std::string_view, std::size_t> rowOf;
  if (!neverNamed.empty()) {
    for (std::size_t row = 0; row < table.names.size(); ++row) rowOf.emplace(table.names[row], row);
  }
  for (const Roster::Entry& entry : neverNamed) {
    appendCsvTextCell(gathered, entry.name);
    gathered.append(",0");
    auto row = rowOf.find(entry.name);
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
      gathered.push_back(',');
      if (row != rowOf.end()) appendMean(gathered, table.value(row->second, k));
      gathered.append(",,0,,0");
    }
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  writeRows(file, gathered);
}

void writeMovedTable(OutputFile& file, const AnalysedPersons& a, const Comparison& comparison) {
  std::string gathered = "name,group_a,group_b,moved,matched_group";
  gathered.append(kCsvLineEnd);
  for (std::size_t k = 1; k < comparison.slotA.size(); ++k) {
    appendCsvTextCell(gathered, a.names[static_cast<std::size_t>(comparison.slotA[k])]);
    gathered.push_back(',');
    appendCount(gathered, comparison.groupA[k]);
    gathered.push_back(',');
    appendCount(gathered, comparison.groupB[k]);
    gathered.push_back(',');
    gathered.push_back(comparison.moved[k] ? '1' : '0');
    gathered.push_back(',');
    if (comparison.matchedGroup[k] > 0) appendCount(gathered, comparison.matchedGroup[k]);
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  writeRows(file, gathered);
}

void writeClassComparisonTable(OutputFile& file, const std::vector<ClassComparison>& rows) {
  std::string gathered =
      "class,file_a,file_b,persons_a,persons_b,common,moved,moved_share,kappa,kappa_se,ari,nmi,"
      "matched_groups";
  gathered.append(kCsvLineEnd);
  for (const ClassComparison& row : rows) {
    appendCsvTextCell(gathered, row.className);
    gathered.push_back(',');
    appendCsvTextCell(gathered, row.fileA);
    gathered.push_back(',');
    appendCsvTextCell(gathered, row.fileB);
    if (!row.comparison) {
      gathered.append(",,,,,,,,,,");
    } else {
      const Comparison& c = *row.comparison;
      for (std::int64_t count : {std::int64_t{c.personsA}, std::int64_t{c.personsB},
                                 std::int64_t{c.common}, std::int64_t{c.movedCount}}) {
        gathered.push_back(',');
        appendCount(gathered, count);
      }
      const double share = c.common > 0 ? static_cast<double>(c.movedCount) / c.common : NAN;
      for (double value : {share, c.pairs.kappa, c.pairs.standardError, c.groups.adjustedRand,
                           c.groups.normalisedMutualInformation}) {
        gathered.push_back(',');
        appendMean(gathered, value);
      }
      std::int64_t matched = 0;
      for (const GroupMatch& match : c.matches) matched += match.groupB != 0 ? 1 : 0;
      gathered.push_back(',');
      appendCount(gathered, matched);
    }
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(file, gathered);
  }
  writeRows(file, gathered);
}

std::vector<std::string> comparisonLines(const Comparison& c, std::string_view nameA,
                                         std::string_view nameB) {
  const std::string a(nameA);
  const std::string b(nameB);
  const PairAgreement& p = c.pairs;
  std::vector<std::string> lines;
  lines.push_back("Comparison of " + a + " (" + plural(c.personsA, "person", "persons") + ") and " +
                  b + " (" + plural(c.personsB, "person", "persons") +
                  "): " + plural(c.common, "person is", "persons are") +
                  " named in both; every figure below is over them.");
  lines.push_back("Pairs of common persons: " + std::to_string(p.pairs) +
                  "; backbone ties among them: " + std::to_string(c.tiesA) + " in " + a + ", " +
                  std::to_string(c.tiesB) + " in " + b + ".");
  lines.push_back("Agreement over the pairs, tie or not in each backbone (Cohen's kappa): a = " +
                  std::to_string(p.both) + " ties in both, b = " + std::to_string(p.onlyA) +
                  " in " + a + " only, c = " + std::to_string(p.onlyB) + " in " + b +
                  " only, d = " + std::to_string(p.neither) + " in neither.");
  lines.push_back("Observed agreement (a + d) / pairs: " + figureText(p.observed, 6) +
                  "; expected by chance from the margins: " + figureText(p.expected, 6) + ".");
  // The remark on d speaks of the pairs tied in neither: without them it
  // has nothing to say.
  lines.push_back("Kappa: " + figureText(p.kappa, 4) + ", asymptotic standard error " +
                  figureText(p.standardError, 4) +
                  " (under the alternative, as PSPP's CROSSTABS reports it)" +
                  (p.neither > 0 ? "; with d this large, read kappa beside the cells, not the "
                                   "observed agreement."
                                 : "."));
  // Two partitions of nobody agree in nothing: no figure stands for that.
  const bool anyone = c.common > 0;
  const std::string nobody = "not defined over 0 common persons";
  lines.push_back("Adjusted Rand index of the two partitions: " +
                  (anyone ? figureText(c.groups.adjustedRand, 4) : nobody) +
                  "; normalised mutual information (arithmetic mean of the entropies): " +
                  (anyone ? figureText(c.groups.normalisedMutualInformation, 4) : nobody) +
                  "; a person in no group counts as a group of one.");
  if (anyone) {
    lines.push_back("Moved: " + std::to_string(c.movedCount) + " of " + std::to_string(c.common) +
                    " common persons (" + percentText(c.movedCount, c.common) +
                    ") are not in the group of " + b + " matched to their group of " + a + ".");
  } else {
    lines.push_back("Moved: " + nobody + ".");
  }
  for (const GroupMatch& match : c.matches) lines.push_back(matchSentence(match, a, b));
  return lines;
}

void writeComparisonText(OutputFile& file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) writeLine(file, line);
}

std::vector<std::string> attributeReadingLines(const AttributeTable& table) {
  std::vector<std::string> lines;
  if (table.decimalComma) {
    lines.push_back(
        "Attributes: the file was saved with ';' between the fields, so ',' was read as the "
        "decimal mark (1,5 as 1.5).");
  }
  if (table.missingCodes > 0) {
    lines.push_back("Attributes: " + plural(table.missingCodes, "value", "values") +
                    " equal to a --missing code " + (table.missingCodes == 1 ? "was" : "were") +
                    " read as missing.");
  }
  return lines;
}

std::vector<std::string> splitHalfLines(const SplitHalf& halves, std::uint64_t seed) {
  std::vector<std::string> lines;
  if (halves.splits == 0) {
    lines.push_back("Split-half reliability: not run; " +
                    plural(halves.informants, "informant", "informants") +
                    " reported a group, and a split needs 2 or more.");
    return lines;
  }
  const std::int64_t first = halves.informants / 2;
  lines.push_back(
      "Split-half reliability: " + plural(halves.splits, "random split", "random splits") +
      " of the " + std::to_string(halves.informants) + " informants into halves of " +
      std::to_string(first) + " and " + std::to_string(halves.informants - first) + " (seed " +
      std::to_string(seed) +
      "), each half analysed as the whole is: the same tests, correction, backbone and "
      "groups.");
  std::string rand =
      "Adjusted Rand index of the halves' groups: " + spreadSentence(halves.adjustedRandSummary);
  if (halves.splitsWithoutGroups > 0) {
    rand += " (" + plural(halves.splitsWithoutGroups, "split", "splits") +
            " in which neither half has a group left out: they measure no groups)";
  }
  lines.push_back(rand + ".");
  std::string kappa = "Kappa of the halves' backbone ties: " + spreadSentence(halves.kappaSummary);
  const std::int64_t undefined =
      halves.splits - halves.kappaSummary.values - halves.splitsWithoutGroups;
  if (halves.splitsWithoutGroups > 0) {
    kappa += " (over the splits in which a half has a group)";
  }
  if (undefined > 0) {
    kappa += " (" + plural(undefined, "split", "splits") +
             " without a tie in either half left out: kappa is not defined there)";
  }
  lines.push_back(kappa + ".");
  lines.push_back(
      "The groups table's stability: for each group, the share of the half-analyses that put a "
      "pair of its members in one group, averaged over its pairs.");
  return lines;
}

}  // namespace quorvane
