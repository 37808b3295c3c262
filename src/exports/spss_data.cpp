#include "exports/exports.h"
#include "text/number_format.h"

namespace quorvane {

void writeSpssData(OutputFile& file, const Population& population, const CoOccurrenceTable& table) {
  if (!isOpen(file)) return;  // already reported; formatting the cells would be wasted
  CountTexts cells;
  prepareCountTexts(cells, "#", ",");
  for (Person row = 1; row <= population.nomineeCount; ++row) {
    // The name goes out unquoted, as read: a reader that splits at commas
    // sees a name holding a comma as two fields.
    writeText(file, population.name(row));
    writeText(file, ",");
    writeCounts(file, cells, table.row(row), population.persons());
    endLine(file);
  }
}

}  // namespace quorvane
