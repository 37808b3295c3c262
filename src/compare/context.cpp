#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "compare/compare.h"
#include "text/csv_reader.h"
#include "text/text.h"

namespace quorvane {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargestValue = 1e300;

std::size_t index(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

std::string fault(std::string_view fileName, std::size_t line, std::string_view what) {
  std::string text(fileName);
  text += ":" + std::to_string(line) + ": ";
  text += what;
  return text;
}

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// How a field is read: a number, missing, or not a number at all.
enum class FieldReading { Number, Missing, NotANumber, TooLarge };

// The value of a field: missing for an empty one and for R's "NA"; with a
// decimal comma (a file saved with semicolons) "1,5" is 1.5. from_chars
// reads "." whatever the locale. A value beyond kLargestValue is refused:
// the means add up to a million of them, and their sum must stay finite.
FieldReading fieldValue(std::string_view field, bool decimalComma, double& value) {
  const std::string_view text = trimmedBlanks(field);
  if (text.empty() || text == "NA") return FieldReading::Missing;
  std::string pointed;
  std::string_view digits = text;
  if (decimalComma && text.find(',') != std::string_view::npos) {
    if (text.find('.') != std::string_view::npos) return FieldReading::NotANumber;
    pointed.assign(text);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    digits = pointed;
  }
  const char* end = digits.data() + digits.size();
  const std::from_chars_result result =
      std::from_chars(digits.data(), end, value, std::chars_format::general);
  if (result.ptr != end ||
      !(result.ec == std::errc() || result.ec == std::errc::result_out_of_range)) {
    return FieldReading::NotANumber;
  }
  if (result.ec != std::errc()) {
    // Out of range: below the smallest double (as good as 0) or beyond the largest.
    const std::size_t exponent = digits.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos && exponent + 1 < digits.size() &&
                      digits[exponent + 1] == '-';
    if (!tiny) return FieldReading::TooLarge;
    value = 0.0;
  }
  if (!std::isfinite(value)) return FieldReading::NotANumber;  // "inf", "nan"
  if (std::abs(value) > kLargestValue) return FieldReading::TooLarge;
  return FieldReading::Number;
}

// A column name is written into the tables and shown on the console: one
// that holds a control character could not be either.
bool holdsControlCharacter(std::string_view name) {
  return escapeControls(name, false) != name;
}

}  // namespace

bool attributesFromCsv(const CsvTable& csv, std::string_view fileName, AttributeTable& table,
                       std::string& error, const std::vector<double>& missingCodes) {
  table = AttributeTable{};
  if (csv.header.front() != "name") {
    error = fault(fileName, csv.headerLine,
                  "the header's first column must be 'name', not '" + csv.header.front() + "'");
    return false;
  }
  for (std::size_t k = 1; k < csv.header.size(); ++k) {
    if (holdsControlCharacter(csv.header[k])) {
      error = fault(fileName, csv.headerLine,
                    "the column name '" + escapeControls(csv.header[k], false) +
                        "' holds a control character (column " + std::to_string(k + 1) + ")");
      return false;
    }
  }
  table.decimalComma = csv.separator == ';';
  table.columns.assign(csv.header.begin() + 1, csv.header.end());
  const std::size_t width = csv.header.size();
  std::unordered_map<std::string_view, std::size_t> lineOf;
  lineOf.reserve(csv.rows.size());
  table.values.reserve(csv.rows.size() * (width - 1));
  for (const CsvRow& row : csv.rows) {
    const std::string_view name = row.fields.front();
    if (name.empty()) {
      error = fault(fileName, row.line, "an empty name");
      return false;
    }
    const auto [earlier, added] = lineOf.emplace(name, row.line);
    if (!added) {
      error = fault(fileName, row.line,
                    "the name '" + std::string(name) + "' is given twice (also on line " +
                        std::to_string(earlier->second) + ")");
      return false;
    }
    for (std::size_t k = 1; k < width; ++k) {
      double value = 0.0;
      const FieldReading reading = fieldValue(row.fields[k], table.decimalComma, value);
      if (reading == FieldReading::NotANumber || reading == FieldReading::TooLarge) {
        const std::string what = reading == FieldReading::NotANumber
                                     ? "' is not a number (attribute "
                                     : "' is too large to average (attribute ";
        error = fault(fileName, row.line,
                      "'" + std::string(row.fields[k]) + what + table.columns[k - 1] + ", column " +
                          std::to_string(k + 1) + ")");
        return false;
      }
      const bool missingCode =
          reading == FieldReading::Number &&
          std::find(missingCodes.begin(), missingCodes.end(), value) != missingCodes.end();
      if (missingCode) ++table.missingCodes;
      table.values.push_back(reading == FieldReading::Missing || missingCode ? kMissing : value);
    }
    table.names.emplace_back(name);
    table.lines.push_back(row.line);
  }
  return true;
}

ContextScores contextScores(const std::vector<std::string>& roster,
                            const std::vector<std::int32_t>& groupOf,
                            const std::vector<BackboneTie>& ties, const AttributeTable& table) {
  ContextScores scores;
  const std::size_t width = table.columns.size();
  const std::size_t slots = roster.size();
  scores.attributes = width;
  scores.own.assign(slots * width, kMissing);
  scores.partners.assign(slots * width, kMissing);
  scores.partnersCount.assign(slots * width, 0);
  scores.group.assign(slots * width, kMissing);
  scores.groupCount.assign(slots * width, 0);

  std::unordered_map<std::string_view, std::size_t> rowOf;
  rowOf.reserve(table.names.size());
  for (std::size_t r = 0; r < table.names.size(); ++r) rowOf.emplace(table.names[r], r);
  for (std::size_t s = 1; s < slots; ++s) {
    const auto found = rowOf.find(roster[s]);
    if (found == rowOf.end()) continue;
    for (std::size_t k = 0; k < width; ++k)
      scores.own[s * width + k] = table.value(found->second, k);
  }

  // Every sum below adds its terms in the byte order of the names, so that
  // the same records in any order (other slots) give the same bits.
  std::vector<std::size_t> rank(slots, 0);
  {
    const std::vector<std::int32_t> byName = nameOrder(roster);
    for (std::size_t r = 0; r < byName.size(); ++r) rank[index(byName[r])] = r;
  }
  auto byRank = [&rank](std::size_t a, std::size_t b) { return rank[a] < rank[b]; };

  // Partners: each person's partners by their ties, their values summed.
  std::vector<std::size_t> partnerStart(slots + 1, 0);
  for (const BackboneTie& tie : ties) {
    partnerStart[index(tie.first) + 1] += 1;
    partnerStart[index(tie.second) + 1] += 1;
  }
  for (std::size_t s = 1; s <= slots; ++s) partnerStart[s] += partnerStart[s - 1];
  std::vector<std::size_t> partnerOf(partnerStart.back());
  {
    std::vector<std::size_t> next(partnerStart.begin(), partnerStart.end() - 1);
    for (const BackboneTie& tie : ties) {
      partnerOf[next[index(tie.first)]++] = index(tie.second);
      partnerOf[next[index(tie.second)]++] = index(tie.first);
    }
  }
  std::vector<double> sum(slots * width, 0.0);
  for (std::size_t x = 0; x < slots; ++x) {
    const auto begin = partnerOf.begin() + static_cast<std::ptrdiff_t>(partnerStart[x]);
    const auto end = partnerOf.begin() + static_cast<std::ptrdiff_t>(partnerStart[x + 1]);
    std::sort(begin, end, byRank);
    for (auto y = begin; y != end; ++y) {
      for (std::size_t k = 0; k < width; ++k) {
        const double vy = scores.own[*y * width + k];
        if (std::isnan(vy)) continue;
        sum[x * width + k] += vy;
        scores.partnersCount[x * width + k] += 1;
      }
    }
  }
  for (std::size_t e = 0; e < sum.size(); ++e) {
    if (scores.partnersCount[e] > 0) {
      scores.partners[e] = sum[e] / static_cast<double>(scores.partnersCount[e]);
    }
  }

  // Group mates: the other members' values summed before and after the
  // person (prefix plus suffix, in the order of the names), never a total with the
  // person's own value taken out again, which would leave rounding traces
  // such as 0.20000000000000004 of 0.1 and 0.2.
  std::int32_t groups = 0;
  for (std::size_t s = 1; s < slots; ++s) groups = std::max(groups, groupOf[s]);
  std::vector<std::size_t> memberStart(index(groups) + 2, 0);
  for (std::size_t s = 1; s < slots; ++s) memberStart[index(groupOf[s]) + 1] += 1;
  for (std::size_t g = 1; g < memberStart.size(); ++g) memberStart[g] += memberStart[g - 1];
  std::vector<std::size_t> members(memberStart.back());
  std::vector<std::size_t> next(memberStart.begin(), memberStart.end() - 1);
  for (std::size_t s = 1; s < slots; ++s) members[next[index(groupOf[s])]++] = s;
  for (std::size_t g = 1; g + 1 < memberStart.size(); ++g) {
    std::sort(members.begin() + static_cast<std::ptrdiff_t>(memberStart[g]),
              members.begin() + static_cast<std::ptrdiff_t>(memberStart[g + 1]), byRank);
  }
  std::vector<std::size_t> valued;
  std::vector<double> before;
  std::vector<double> after;
  for (std::size_t g = 1; g <= index(groups); ++g) {
    for (std::size_t k = 0; k < width; ++k) {
      valued.clear();
      for (std::size_t m = memberStart[g]; m < memberStart[g + 1]; ++m) {
        if (!std::isnan(scores.own[members[m] * width + k])) valued.push_back(members[m]);
      }
      const std::size_t count = valued.size();
      before.assign(count + 1, 0.0);
      after.assign(count + 1, 0.0);
      for (std::size_t j = 0; j < count; ++j) {
        before[j + 1] = before[j] + scores.own[valued[j] * width + k];
      }
      for (std::size_t j = count; j > 0; --j) {
        after[j - 1] = scores.own[valued[j - 1] * width + k] + after[j];
      }
      std::size_t j = 0;  // the valued members passed so far
      for (std::size_t m = memberStart[g]; m < memberStart[g + 1]; ++m) {
        const std::size_t e = members[m] * width + k;
        const bool own = j < count && valued[j] == members[m];
        const std::size_t others = own ? count - 1 : count;
        const double total = own ? before[j] + after[j + 1] : before[count];
        if (own) ++j;
        scores.groupCount[e] = static_cast<std::int32_t>(others);
        if (others > 0) scores.group[e] = total / static_cast<double>(others);
      }
    }
  }
  return scores;
}

}  // namespace quorvane
