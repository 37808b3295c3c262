#include "exports/exports.h"
#include "io/io.h"

namespace quorvane {
namespace {

// Free-field reading splits a field at a comma and takes a quote as the
// start of a quoted field, and it accepts no doubled quote inside one. So a
// name with a comma or a quote goes between double quotes, or between
// apostrophes when it holds a double quote; one that holds both kinds has
// its double quotes written as apostrophes.
void writeNameField(OutputFile& file, std::string_view name) {
  const bool apostrophe = name.find('\'') != std::string_view::npos;
  const bool doubleQuote = name.find('"') != std::string_view::npos;
  if (!apostrophe && !doubleQuote && name.find(',') == std::string_view::npos) {
    writeText(file, name);
    return;
  }
  if (doubleQuote && !apostrophe) {
    writeText(file, "'");
    writeText(file, name);
    writeText(file, "'");
    return;
  }
  std::string quoted(name);
  for (char& c : quoted) {
    if (c == '"') c = '\'';
  }
  writeText(file, "\"");
  writeText(file, quoted);
  writeText(file, "\"");
}

}  // namespace

void writeSpssData(OutputFile& file, const Population& population, const CoOccurrenceTable& table) {
  if (!isOpen(file)) return;  // already reported; formatting the cells would be wasted
  CountTexts cells;
  prepareCountTexts(cells, "#", ",");
  for (Person row = 1; row <= population.nomineeCount; ++row) {
    writeNameField(file, population.name(row));
    writeText(file, ",");
    writeCounts(file, cells, table.row(row), population.persons());
    endLine(file);
  }
}

}  // namespace quorvane
