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
  CountTexts cells;
  prepareCountTexts(cells, "#", ",");
  for (std::int32_t row = 1; row <= tables.nomineeCount; ++row) {
    // The name goes out unquoted, as read: a reader that splits at commas
    // sees a name holding a comma as two fields.
    writeText(file, tables.roster[static_cast<std::size_t>(row)]);
    writeText(file, ",");
    const std::size_t rowStart =
        static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(tables.coOccurrence.size);
    writeCounts(file, cells, tables.coOccurrence.cells.data() + rowStart,
                static_cast<std::size_t>(tables.nomineeCount));
    endLine(file);
  }
  closeFile(file);
}

}  // namespace quorvane
