#include "commands/study_lists.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>

#include "io/failure_lines.h"
#include "run/run.h"
#include "text/csv_reader.h"

namespace quorvane {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 16;

// Reads the whole file into bytes, sized once from the file's size so that
// the text never grows by copying; a file that grows while it is read is
// read on to its end.
bool readWholeFile(Platform& platform, const std::string& name, std::uint64_t size,
                   std::string& bytes, std::string& reason) {
  std::unique_ptr<ReadableHandle> handle = platform.openFile(name, reason);
  if (!handle) return false;
  // Room for the whole file and the read that finds its end.
  bytes.assign(static_cast<std::size_t>(size) + kReadChunk, '\0');
  std::size_t at = 0;
  for (;;) {
    if (bytes.size() - at < kReadChunk) bytes.resize(bytes.size() * 2);
    const long got = handle->read(bytes.data() + at, bytes.size() - at, reason);
    if (got <= 0) {
      bytes.resize(at);
      return got == 0;
    }
    at += static_cast<std::size_t>(got);
  }
}

}  // namespace

bool readCsvFile(Platform& platform, const std::string& option, const std::string& name,
                 CsvTable& table, std::string& error) {
  // A device or a FIFO would be read for ever (or block), a folder not at
  // all: such a list is a mistake in the command.
  const std::optional<std::uint64_t> size = platform.regularFileSize(name);
  if (!size && platform.identify(name).known) {
    error = option + " " + name + " is not a regular file (a folder, a device or a FIFO)";
    return false;
  }
  try {
    std::string bytes;
    std::string reason;
    if (!readWholeFile(platform, name, size.value_or(0), bytes, reason)) {
      error = "cannot read " + option + " " + name + " (" + reason + ")";
      return false;
    }
    return readCsv(bytes, name, table, error);
  } catch (const std::bad_alloc&) {
    table = CsvTable{};
    error = notEnoughMemoryLine(option + " " + name, platform.addressSpaceLimitBytes());
    return false;
  }
}

namespace {

bool readListsWhole(Platform& platform, const std::string& rosterFile,
                    const std::string& aliasesFile, StudyLists& lists, std::string& error) {
  CsvTable table;
  if (!rosterFile.empty()) {
    if (!readCsvFile(platform, "--roster", rosterFile, table, error)) return false;
    if (!rosterFromCsv(table, rosterFile, lists.roster, error)) return false;
    lists.hasRoster = true;
  }
  if (!aliasesFile.empty()) {
    if (!readCsvFile(platform, "--aliases", aliasesFile, table, error)) return false;
    if (!aliasesFromCsv(table, aliasesFile, lists.aliases, error)) return false;
    lists.hasAliases = true;
  }
  return true;
}

}  // namespace

bool readStudyLists(Platform& platform, const std::string& rosterFile,
                    const std::string& aliasesFile, StudyLists& lists, std::string& error) {
  try {
    return readListsWhole(platform, rosterFile, aliasesFile, lists, error);
  } catch (const std::bad_alloc&) {
    const bool roster = !rosterFile.empty() && !lists.hasRoster;
    lists = StudyLists{};
    error = notEnoughMemoryLine(roster ? "--roster " + rosterFile : "--aliases " + aliasesFile,
                                platform.addressSpaceLimitBytes());
    return false;
  }
}

bool readAttributesFile(Platform& platform, const std::string& name, AttributeTable& table,
                        std::string& error, const std::vector<double>& missingCodes,
                        const NameAliases* aliases) {
  try {
    CsvTable rows;
    if (!readCsvFile(platform, "--attributes", name, rows, error) ||
        !attributesFromCsv(rows, name, table, error, missingCodes)) {
      return false;
    }
    if (aliases == nullptr) return true;
    std::unordered_map<std::string, std::size_t> rowOf;
    rowOf.reserve(table.names.size());
    for (std::size_t r = 0; r < table.names.size(); ++r) {
      const std::size_t alias = aliases->find(table.names[r]);
      if (alias < aliases->aliases.size()) table.names[r] = aliases->aliases[alias].use;
      const auto [earlier, added] = rowOf.emplace(table.names[r], r);
      if (!added) {
        error = csvFault(name, table.lines[r], 0,
                         "the name '" + table.names[r] + "' is given twice through --aliases " +
                             "(also on line " + std::to_string(table.lines[earlier->second]) + ")");
        return false;
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    table = AttributeTable{};
    error = notEnoughMemoryLine("--attributes " + name, platform.addressSpaceLimitBytes());
    return false;
  }
}

}  // namespace quorvane
