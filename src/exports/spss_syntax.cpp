#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "exports/exports.h"

namespace quorvane {

namespace {

constexpr std::size_t kNamesPerLine = 20;
// Names up to this many bytes fit the string column SPSS is first told about.
constexpr std::size_t kDefaultNameWidth = 8;
constexpr std::size_t kMaxVariableNameLength = 64;

// SPSS compares variable names ignoring case, but only for A-Z; bytes above
// 127 compare exactly.
std::string foldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool isLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ASCII only: readers take only Unicode letters in names and fold case
// across all of Unicode, so a typographic apostrophe, a dash or an accented
// pair that differs only in case would make the whole DATA LIST fail.
bool isValidVariableName(std::string_view name) {
  if (name.empty() || name.size() > kMaxVariableNameLength || name.back() == '.') return false;
  unsigned char first = static_cast<unsigned char>(name[0]);
  if (!isLetter(first) && first != '@') return false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool allowed = isLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '$' ||
                   c == '#' || c == '@';
    if (!allowed) return false;
  }
  return true;
}

// Words SPSS never takes as variable names, plus "name", which the syntax
// file already uses for the string column. Compared folded.
bool isTakenWord(const std::string& folded) {
  static constexpr std::array<std::string_view, 14> kWords = {
      "all", "and", "by", "eq", "ge", "gt", "le", "lt", "ne", "not", "or", "to", "with", "name"};
  return std::find(kWords.begin(), kWords.end(), folded) != kWords.end();
}

// Inside SPSS quotes a quote is written twice.
void writeQuoted(OutputFile& file, std::string_view text) {
  writeText(file, "'");
  std::size_t start = 0;
  for (std::size_t quote = text.find('\''); quote != std::string_view::npos;
       quote = text.find('\'', start)) {
    writeText(file, text.substr(start, quote + 1 - start));
    writeText(file, "'");
    start = quote + 1;
  }
  writeText(file, text.substr(start));
  writeText(file, "'");
}

// A line end in a folder's name would end the command: the control bytes
// go as hexadecimal strings.
void writeQuotedWithControlBytes(OutputFile& file, std::string_view text) {
  writeText(file, spssQuotedText(text));
}

std::size_t stringColumnWidth(const Population& population) {
  std::size_t width = kDefaultNameWidth;
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    width = std::max(width, population.name(p).size());
  }
  return width;
}

// Each name line starts with a blank: a line that starts in its first
// column with a command prefix (SAM, VAL, LIS, ...) would end the DATA LIST
// in SPSS's automatic syntax mode and the data would be read wrongly.
void writeVariableNameLines(OutputFile& file, const std::vector<std::string>& variables) {
  const std::size_t count = variables.size() - 1;
  for (std::size_t p = 1; p <= count; ++p) {
    if ((p - 1) % kNamesPerLine == 0) writeText(file, " ");
    writeText(file, variables[p]);
    writeText(file, " ");
    if (p % kNamesPerLine == 0 || p == count) endLine(file);
  }
}

// The replaced names keep the person's name as the variable's label.
void writeReplacementLabels(OutputFile& file, const Population& population,
                            const std::vector<std::string>& variables) {
  bool first = true;
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    const std::string& name = population.name(p);
    const std::string& variable = variables[slotOf(p)];
    if (variable == name) continue;
    if (first) writeLine(file, "VARIABLE LABELS");
    writeText(file, first ? " " : " /");
    writeText(file, variable);
    writeText(file, " ");
    writeQuoted(file, name);
    endLine(file);
    first = false;
  }
  if (!first) writeLine(file, ".");
}

}  // namespace

std::vector<std::string> spssVariableNames(const Population& population) {
  const std::size_t count = population.persons();
  std::vector<std::string> variables(count + 1);
  std::vector<bool> kept(count + 1, false);
  std::unordered_set<std::string> taken;  // folded kept names and replacements
  taken.reserve(count * 2);
  // Every kept name is settled first, so that a replacement also avoids the
  // name a later person keeps.
  for (std::size_t p = 1; p <= count; ++p) {
    const std::string& name = population.roster[p];
    if (!isValidVariableName(name)) continue;
    std::string folded = foldCase(name);
    if (isTakenWord(folded) || !taken.insert(std::move(folded)).second) continue;
    variables[p] = name;
    kept[p] = true;
  }
  for (std::size_t p = 1; p <= count; ++p) {
    if (kept[p]) continue;
    std::string candidate(1, 'V');
    candidate += std::to_string(p);
    while (!taken.insert(foldCase(candidate)).second) candidate += '_';
    variables[p] = std::move(candidate);
  }
  return variables;
}

std::string spssDataFilePath(std::string_view dataFileName, bool nameIsAbsolute,
                             std::string_view currentDirectory, char separator) {
  if (nameIsAbsolute) return std::string(dataFileName);
  std::string path(currentDirectory);
  if (path.empty() || path.back() != separator) path += separator;
  path += dataFileName;
  return path;
}

void writeSpssSyntax(OutputFile& file, const Population& population,
                     std::string_view dataFilePath) {
  if (!isOpen(file)) return;
  std::vector<std::string> variables = spssVariableNames(population);
  writeLine(file, "SET");
  writeLine(file, "UNDEFINED= WARN.");
  writeLine(file, "DATA LIST");
  writeText(file, "FILE=");
  writeQuotedWithControlBytes(file, dataFilePath);
  endLine(file);
  writeText(file, "FREE /name (A");
  writeText(file, std::to_string(stringColumnWidth(population)));
  writeLine(file, ")");
  writeVariableNameLines(file, variables);
  writeLine(file, ".");
  writeReplacementLabels(file, population, variables);
  writeLine(file, "EXECUTE.");
}

}  // namespace quorvane
