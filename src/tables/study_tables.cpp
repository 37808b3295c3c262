#include "tables/table_text.h"
#include "tables/tables.h"

namespace quorvane {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

// Whether a header row names a column `class` (the persons table's, which
// tells each person's own classes).
bool hasClassColumn(std::string_view header) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = header.find(',', start);
    if (header.substr(start, comma == std::string_view::npos ? comma : comma - start) == "class") {
      return true;
    }
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

}  // namespace

bool copyStudyRows(OutputFile& study, InputFile& table, std::string_view dataFile,
                   std::string_view className, bool withHeader) {
  std::string lead;
  appendCsvTextCell(lead, dataFile);
  lead.push_back(',');
  std::string gathered;
  bool header = true;
  while (!atEndOfData(table)) {
    const std::string row = readLine(table);
    if (header) {
      header = false;
      // A table with a class column of its own keeps it; the file's class
      // would only repeat it, less precisely for a file of many classes.
      const bool ownClass = hasClassColumn(row);
      if (!ownClass) {
        appendCsvTextCell(lead, className);
        lead.push_back(',');
      }
      if (!withHeader) continue;
      gathered.append(ownClass ? "file," : "file,class,");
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
