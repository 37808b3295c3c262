#include "tables/table_text.h"
#include "tables/tables.h"

namespace quorvane {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

}  // namespace

bool copyStudyRows(OutputFile& study, InputFile& table, std::string_view dataFile,
                   std::string_view className, bool withHeader) {
  std::string lead;
  appendCsvField(lead, dataFile);
  lead.push_back(',');
  appendCsvField(lead, className);
  lead.push_back(',');
  std::string gathered;
  bool header = true;
  while (!atEndOfData(table)) {
    const std::string row = readLine(table);
    if (header) {
      header = false;
      if (!withHeader) continue;
      gathered.append("file,class,");
    } else {
      gathered.append(lead);
    }
    gathered.append(row);
    gathered.append(kCsvLineEnd);
    writeRowsOnceFull(study, gathered);
  }
  writeRows(study, gathered);
  return !table.readFailed;
}

}  // namespace quorvane
