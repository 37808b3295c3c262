#include "commands/study_lists.h"

#include <memory>

#include "text/csv_reader.h"

namespace quorvane {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 16;

bool readWholeFile(Platform& platform, const std::string& name, std::string& bytes,
                   std::string& reason) {
  std::unique_ptr<ReadableHandle> handle = platform.openFile(name, reason);
  if (!handle) return false;
  bytes.clear();
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const long got = handle->read(chunk.data(), chunk.size(), reason);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

bool readCsvFile(Platform& platform, const std::string& option, const std::string& name,
                 CsvTable& table, std::string& error) {
  std::string bytes;
  std::string reason;
  if (!readWholeFile(platform, name, bytes, reason)) {
    error = "cannot read " + option + " " + name + " (" + reason + ")";
    return false;
  }
  return readCsv(bytes, name, table, error);
}

bool readStudyLists(Platform& platform, const std::string& rosterFile,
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

bool readAttributesFile(Platform& platform, const std::string& name, AttributeTable& table,
                        std::string& error) {
  CsvTable rows;
  return readCsvFile(platform, "--attributes", name, rows, error) &&
         attributesFromCsv(rows, name, table, error);
}

}  // namespace quorvane
