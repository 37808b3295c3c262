#include <cstdint>

#include "exports/exports.h"
#include "text/number_format.h"

namespace quorvane {

void writeSpssData(RunState& state) {
  OutputFile file;
  openOutput(file, state.console, state.files.spssDataFileName);
  consoleLine(state.console, "  ~ Writing co-occurence matrix for input into SPSS...");
  if (!isOpen(file)) return;  // already reported; formatting the cells would be wasted
  const PopulationTables& tables = state.tables;
  char text[kNumberTextCapacity];
  for (std::int32_t row = 1; row <= tables.nomineeCount; ++row) {
    // The name goes out unquoted, as read: a reader that splits at commas
    // sees a name holding a comma as two fields.
    writeText(file, tables.roster[static_cast<std::size_t>(row)]);
    writeText(file, ",");
    for (std::int32_t column = 1; column <= tables.nomineeCount; ++column) {
      std::size_t length =
          formatMaskedInto(text, static_cast<double>(tables.coOccurrence.at(row, column)), "#");
      text[length] = ',';
      writeText(file, std::string_view(text, length + 1));
    }
    endLine(file);
  }
  closeFile(file);
}

}  // namespace quorvane
