#include "intake/name_lists.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace quorvane {
namespace {

// A data file splits words at every byte up to 32, and "#" where a word
// would begin starts a comment: such a name could never be read from one.
bool canBeADataWord(std::string_view name) {
  if (name.empty() || name.front() == '#') return false;
  for (char c : name) {
    // Without the cast, a platform with signed char would see bytes above 127 as negative and
    // refuse every accented UTF-8 name.
    if (static_cast<unsigned char>(c) <= 32) return false;
  }
  return true;
}

// Sets error only when it returns false; column is the header word that the message for an empty
// field names.
bool checkName(std::string_view name, std::string_view column, std::string_view fileName,
               std::size_t line, std::string& error) {
  if (canBeADataWord(name)) return true;
  if (name.empty()) {
    error = csvFault(fileName, line, 0, "the " + std::string(column) + " is empty");
  } else {
    error = csvFault(fileName, line, 0,
                     "'" + std::string(name) +
                         "' cannot be a word of a data file (a blank, a control character or a "
                         "leading #)");
  }
  return false;
}

std::optional<std::size_t> requiredColumn(const CsvTable& table, std::string_view name,
                                          std::string_view fileName, std::string& error) {
  std::optional<std::size_t> column = table.column(name);
  if (!column)
    error = csvFault(fileName, 0, 0, "no column '" + std::string(name) + "' in the header");
  return column;
}

}  // namespace

bool rosterFromCsv(const CsvTable& table, std::string_view fileName, Roster& roster,
                   std::string& error) {
  roster = Roster{};
  const std::optional<std::size_t> nameColumn = requiredColumn(table, "name", fileName, error);
  if (!nameColumn) return false;
  const std::optional<std::size_t> informantColumn = table.column("informant");
  const std::optional<std::size_t> classColumn = table.column("class");
  for (const CsvRow& row : table.rows) {
    Roster::Entry entry;
    entry.name = row.fields[*nameColumn];
    if (!checkName(entry.name, "name", fileName, row.line, error)) return false;
    if (informantColumn) {
      const std::string_view flag = row.fields[*informantColumn];
      if (flag != "1" && flag != "0" && !flag.empty()) {
        error = csvFault(fileName, row.line, 0,
                         "informant takes 1, 0 or nothing, not '" + std::string(flag) + "'");
        return false;
      }
      entry.informant = flag == "1";
    }
    if (classColumn) entry.className = row.fields[*classColumn];
    auto [earlier, added] = roster.indexOf.emplace(entry.name, roster.entries.size());
    if (!added) {
      error = csvFault(fileName, row.line, 0,
                       "'" + entry.name + "' is on the roster already (line " +
                           std::to_string(table.rows[earlier->second].line) + ")");
      return false;
    }
    roster.entries.push_back(std::move(entry));
  }
  return true;
}

Roster rosterOfClasses(const Roster& roster, const std::vector<std::string>& classWords) {
  bool anyClass = false;
  for (const Roster::Entry& entry : roster.entries) anyClass = anyClass || !entry.className.empty();
  const std::unordered_set<std::string> words(classWords.begin(), classWords.end());
  // A class before the first T has an empty header word, which must not count as a word: a file
  // without T gives only that and keeps the whole roster.
  const bool anyWord = std::any_of(words.begin(), words.end(),
                                   [](const std::string& word) { return !word.empty(); });
  if (!anyWord || !anyClass) return roster;
  Roster ofClass;
  for (const Roster::Entry& entry : roster.entries) {
    // With the words "7A" and "", entries of 7A and those without a class stay, and 7B goes.
    if (!entry.className.empty() && words.count(entry.className) == 0) continue;
    // Positions shift when entries are left out, so the index is built anew, not copied.
    ofClass.indexOf.emplace(entry.name, ofClass.entries.size());
    ofClass.entries.push_back(entry);
  }
  return ofClass;
}

namespace {

// An alias whose use is an alias too: the names from it in turn, and
// whether they come back to one already passed (a cycle) or end (a chain).
std::string chainFrom(const NameAliases& aliases, std::size_t first, bool& cycle) {
  std::string text = aliases.aliases[first].name;
  std::vector<bool> passed(aliases.aliases.size(), false);
  std::size_t at = first;
  cycle = false;
  while (at < aliases.aliases.size()) {
    passed[at] = true;
    const std::string& use = aliases.aliases[at].use;
    text += " -> " + use;
    at = aliases.find(use, aliases.aliases[at].className);
    if (at < aliases.aliases.size() && passed[at]) {
      cycle = true;
      break;
    }
  }
  return text;
}

}  // namespace

bool aliasesFromCsv(const CsvTable& table, std::string_view fileName, NameAliases& aliases,
                    std::string& error) {
  aliases = NameAliases{};
  const std::optional<std::size_t> nameColumn = requiredColumn(table, "name", fileName, error);
  if (!nameColumn) return false;
  const std::optional<std::size_t> useColumn = requiredColumn(table, "use", fileName, error);
  if (!useColumn) return false;
  const std::optional<std::size_t> classColumn = table.column("class");
  for (const CsvRow& row : table.rows) {
    NameAliases::Alias alias{std::string(row.fields[*nameColumn]),
                             std::string(row.fields[*useColumn]), row.line,
                             classColumn ? std::string(row.fields[*classColumn]) : std::string()};
    if (!checkName(alias.name, "name", fileName, row.line, error)) return false;
    if (!checkName(alias.use, "use", fileName, row.line, error)) return false;
    auto [earlier, added] = aliases.indexOf.emplace(NameAliases::keyOf(alias.name, alias.className),
                                                    aliases.aliases.size());
    if (!added) {
      error = csvFault(fileName, row.line, 0,
                       "'" + alias.name + "' has an alias already" +
                           (alias.className.empty() ? std::string() : " in " + alias.className) +
                           " (line " + std::to_string(aliases.aliases[earlier->second].line) + ")");
      return false;
    }
    aliases.aliases.push_back(std::move(alias));
  }
  for (std::size_t k = 0; k < aliases.aliases.size(); ++k) {
    const NameAliases::Alias& alias = aliases.aliases[k];
    if (aliases.find(alias.use, alias.className) == aliases.aliases.size()) continue;
    bool cycle = false;
    const std::string names = chainFrom(aliases, k, cycle);
    error = csvFault(
        fileName, aliases.aliases[k].line, 0,
        cycle ? "a cycle of aliases: " + names
              : "a chain of aliases: " + names + " (give each name the last one as its use)");
    return false;
  }
  return true;
}

}  // namespace quorvane
