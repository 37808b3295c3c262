#include <algorithm>
#include <cstdint>

#include "exports/exports.h"
#include "text/number_format.h"

namespace quorvane {

namespace {

// The matrix is meant for a landscape page in a small font: 35 columns fit.
constexpr std::int32_t kColumnsPerBlock = 35;
constexpr std::string_view kCellMask = "* # ";

void writeCount(OutputFile& file, std::int64_t value) {
  char text[kNumberTextCapacity];
  std::size_t length = formatMaskedInto(text, static_cast<double>(value), kCellMask);
  writeText(file, std::string_view(text, length));
}

void writeMatrixHeader(RunState& state, OutputFile& file) {
  LocalTime now = state.platform().localTime();
  writeText(
      file,
      "***OPEN IN MS WORD; SIMPLE TEXT; 8 PT. FONT; LANDSCAPE, .5 INCH MARGINS ALL AROUND***");
  endLine(file);
  endLine(file);
  writeBlanks(file, 12);
  endLine(file);
  writeText(file, "(Adapted from Morlequist & Drun's, 1991 quor3501 & quor3505");
  endLine(file);
  writeText(file, "           and Morlequist, Pell & Drun's, 2001 quor4");
  endLine(file);
  writeText(file, "        Velmoria State University; Department of Psychology");
  endLine(file);
  endLine(file);
  writeText(file, "DATE RAN:  ");
  writeText(file, dateText(now));
  writeText(file, "      TIME ");
  writeText(file, timeText(now));
  endLine(file);
  writeText(file, "- INPUT DATA FILE            = ");
  writeText(file, state.options.dataFileName);
  endLine(file);
  writeText(file, "- OUTPUT CO-OCCURENCE MATRIX = ");
  writeText(file, state.files.wordMatrixFileName);
  endLine(file);
}

// Columns first..last of the matrix, with every person as a row. Each row
// opens with the line end that closes the line before it, so the block
// leaves its last row open.
void writeColumnBlock(const PopulationTables& tables, OutputFile& file, std::int32_t first,
                      std::int32_t last) {
  writePageBreak(file);
  writeText(file, "CO-OCCURRENCE MATRIX (UP TO 35 NOMINEES ARE SHOWN HORIZONTALLY)");
  endLine(file);
  writeBlanks(file, 8);
  for (std::int32_t column = first; column <= last; ++column) {
    writeText(file, tables.roster[static_cast<std::size_t>(column)]);
    writeText(file, " ");
  }
  for (std::int32_t row = 1; row <= tables.nomineeCount; ++row) {
    endLine(file);
    writeCount(file, row);
    writeText(file, tables.roster[static_cast<std::size_t>(row)]);
    for (std::int32_t column = first; column <= last; ++column) {
      writeCount(file, tables.coOccurrence.at(row, column));
    }
  }
}

}  // namespace

void writeWordMatrix(RunState& state) {
  OutputFile file;
  openOutput(file, state.console, state.files.wordMatrixFileName);
  consoleLine(state.console, "  ~ Writing co-occurence matrix for display in Word...");
  if (!isOpen(file)) return;  // already reported; formatting the cells would be wasted
  writeMatrixHeader(state, file);
  const PopulationTables& tables = state.tables;
  for (std::int32_t first = 1; first <= tables.nomineeCount; first += kColumnsPerBlock) {
    std::int32_t last = std::min(first + kColumnsPerBlock - 1, tables.nomineeCount);
    writeColumnBlock(tables, file, first, last);
  }
  closeFile(file);
}

}  // namespace quorvane
