#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compare/compare.h"

namespace quorvane {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

std::size_t index(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

// The fields of one CSV record, and the line it started on.
struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;
};

// Reads CSV records one at a time from text.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
  }

  // The next record that is not an empty line; false at the end of the text
  // (record untouched) or on a fault (error set).
  bool next(CsvRecord& record, AttributeError& error) {
    while (at_ < text_.size() && isLineEnd(text_[at_])) skipLineEnd();
    if (at_ >= text_.size()) return false;
    record.fields.clear();
    record.line = line_;
    for (;;) {
      std::string field;
      if (!readField(field, record.fields.size() + 1, error)) return false;
      record.fields.push_back(std::move(field));
      if (at_ >= text_.size()) return true;
      if (text_[at_] == ',') {
        ++at_;
        continue;
      }
      skipLineEnd();
      return true;
    }
  }

  bool failed() const { return failed_; }

 private:
  static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

  void skipLineEnd() {
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  bool fault(AttributeError& error, std::size_t column, std::string what) {
    error = AttributeError{line_, column, std::move(what)};
    failed_ = true;
    return false;
  }

  bool readField(std::string& field, std::size_t column, AttributeError& error) {
    if (at_ < text_.size() && text_[at_] == '"') return readQuoted(field, column, error);
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && !isLineEnd(text_[at_])) {
      if (text_[at_] == '"') {
        return fault(error, column, "a double quote inside a field that does not start with one");
      }
      ++at_;
    }
    field.assign(text_.substr(start, at_ - start));
    return true;
  }

  bool readQuoted(std::string& field, std::size_t column, AttributeError& error) {
    const std::size_t opened = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) {
        error = AttributeError{opened, column, "a quoted field is not closed"};
        failed_ = true;
        return false;
      }
      const char c = text_[at_];
      if (c == '"') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          field.push_back('"');
          at_ += 2;
          continue;
        }
        ++at_;
        if (at_ < text_.size() && text_[at_] != ',' && !isLineEnd(text_[at_])) {
          return fault(error, column, "text after the closing double quote of a field");
        }
        return true;
      }
      if (c == '\n' || (c == '\r' && !(at_ + 1 < text_.size() && text_[at_ + 1] == '\n'))) {
        ++line_;
      }
      field.push_back(c);
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  bool failed_ = false;
};

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of a field: NaN for an empty one; false for a field that is not
// a finite decimal number. from_chars reads "." whatever the locale.
bool fieldValue(std::string_view field, double& value) {
  const std::string_view text = trimmedBlanks(field);
  if (text.empty()) {
    value = kMissing;
    return true;
  }
  const char* end = text.data() + text.size();
  const std::from_chars_result result =
      std::from_chars(text.data(), end, value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool readHeader(CsvReader& reader, AttributeTable& table, AttributeError& error) {
  CsvRecord header;
  if (!reader.next(header, error)) {
    if (!reader.failed()) error = AttributeError{1, 0, "no header line (name, then attributes)"};
    return false;
  }
  if (header.fields.front() != "name") {
    error = AttributeError{header.line, 1, "the header's first field must be 'name'"};
    return false;
  }
  std::unordered_set<std::string> seen;
  for (std::size_t k = 1; k < header.fields.size(); ++k) {
    const std::string& column = header.fields[k];
    if (column.empty()) {
      error = AttributeError{header.line, k + 1, "an attribute without a name"};
      return false;
    }
    if (!seen.insert(column).second) {
      error = AttributeError{header.line, k + 1, "the attribute '" + column + "' is given twice"};
      return false;
    }
    table.columns.push_back(column);
  }
  return true;
}

}  // namespace

bool readAttributeTable(std::string_view text, AttributeTable& table, AttributeError& error) {
  table = AttributeTable{};
  CsvReader reader(text);
  if (!readHeader(reader, table, error)) return false;
  const std::size_t width = table.columns.size() + 1;
  std::unordered_map<std::string, std::size_t> lineOf;
  CsvRecord record;
  while (reader.next(record, error)) {
    if (record.fields.size() != width) {
      error = AttributeError{record.line, 0,
                             std::to_string(record.fields.size()) +
                                 " fields where the header has " + std::to_string(width)};
      return false;
    }
    const std::string& name = record.fields.front();
    if (name.empty()) {
      error = AttributeError{record.line, 1, "an empty name"};
      return false;
    }
    const auto [earlier, added] = lineOf.emplace(name, record.line);
    if (!added) {
      error = AttributeError{record.line, 1,
                             "the name '" + name + "' is given twice (also on line " +
                                 std::to_string(earlier->second) + ")"};
      return false;
    }
    for (std::size_t k = 1; k < width; ++k) {
      double value = 0.0;
      if (!fieldValue(record.fields[k], value)) {
        error = AttributeError{
            record.line, k + 1,
            "'" + record.fields[k] + "' is not a number (attribute " + table.columns[k - 1] + ")"};
        return false;
      }
      table.values.push_back(value);
    }
    table.names.push_back(name);
    table.lines.push_back(record.line);
  }
  return !reader.failed();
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

  // Partners: each tie adds each end's value to the other end, ties taken in
  // their order (the same every run).
  std::vector<double> sum(slots * width, 0.0);
  for (const BackboneTie& tie : ties) {
    const std::size_t x = index(tie.first);
    const std::size_t y = index(tie.second);
    for (std::size_t k = 0; k < width; ++k) {
      const double vx = scores.own[x * width + k];
      const double vy = scores.own[y * width + k];
      if (!std::isnan(vy)) {
        sum[x * width + k] += vy;
        scores.partnersCount[x * width + k] += 1;
      }
      if (!std::isnan(vx)) {
        sum[y * width + k] += vx;
        scores.partnersCount[y * width + k] += 1;
      }
    }
  }
  for (std::size_t e = 0; e < sum.size(); ++e) {
    if (scores.partnersCount[e] > 0) {
      scores.partners[e] = sum[e] / static_cast<double>(scores.partnersCount[e]);
    }
  }

  // Group mates: the other members' values summed before and after the
  // person (prefix plus suffix, in slot order), never a total with the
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
