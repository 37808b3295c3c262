#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exports/exports.h"
#include "text/number_format.h"

namespace quorvane {

namespace {

// The matrix is meant for a landscape page in a small font: 35 columns fit.
constexpr std::int32_t kColumnsPerBlock = 35;
constexpr std::string_view kCellMask = "* # ";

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

// Copies columns first..last of every row into strip, row after row. A row's
// few cells lie a whole table row from the last row's: copied in a tight
// loop the reads overlap, where among the writing each would stall.
void copyColumns(const PopulationTables& tables, std::int32_t first, std::int32_t last,
                 std::vector<Cell>& strip) {
  const CoOccurrenceTable& table = tables.coOccurrence;
  const std::size_t width = static_cast<std::size_t>(last - first + 1);
  strip.resize(static_cast<std::size_t>(tables.nomineeCount) * width);
  for (std::int32_t row = 1; row <= tables.nomineeCount; ++row) {
    const Cell* cells = table.cells.data() +
                        static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(table.size) +
                        static_cast<std::size_t>(first - 1);
    std::copy(cells, cells + width, strip.data() + static_cast<std::size_t>(row - 1) * width);
  }
}

// Columns first..last of the matrix, with every person as a row. Each row
// opens with the line end that closes the line before it, so the block
// leaves its last row open.
// What opens each person's row in every block: its number and name.
std::vector<std::string> rowLabels(const PopulationTables& tables) {
  std::vector<std::string> labels(static_cast<std::size_t>(tables.nomineeCount) + 1);
  for (std::int32_t row = 1; row <= tables.nomineeCount; ++row) {
    std::string& label = labels[static_cast<std::size_t>(row)];
    char number[kNumberTextCapacity];
    label.assign(number, formatMaskedInto(number, static_cast<double>(row), kCellMask));
    label.append(tables.roster[static_cast<std::size_t>(row)]);
  }
  return labels;
}

struct MatrixRows {
  CountTexts cells;
  std::vector<std::string> labels;
  std::vector<Cell> strip;  // the block's columns of every row
};

void writeColumnBlock(const PopulationTables& tables, MatrixRows& rows, OutputFile& file,
                      std::int32_t first, std::int32_t last) {
  writePageBreak(file);
  writeText(file, "CO-OCCURRENCE MATRIX (UP TO 35 NOMINEES ARE SHOWN HORIZONTALLY)");
  endLine(file);
  writeBlanks(file, 8);
  for (std::int32_t column = first; column <= last; ++column) {
    writeText(file, tables.roster[static_cast<std::size_t>(column)]);
    writeText(file, " ");
  }
  copyColumns(tables, first, last, rows.strip);
  const std::size_t width = static_cast<std::size_t>(last - first + 1);
  for (std::int32_t row = 1; row <= tables.nomineeCount; ++row) {
    endLine(file);
    writeText(file, rows.labels[static_cast<std::size_t>(row)]);
    writeCounts(file, rows.cells, rows.strip.data() + static_cast<std::size_t>(row - 1) * width,
                width);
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
  MatrixRows rows;
  prepareCountTexts(rows.cells, kCellMask, "");
  rows.labels = rowLabels(tables);
  for (std::int32_t first = 1; first <= tables.nomineeCount; first += kColumnsPerBlock) {
    std::int32_t last = std::min(first + kColumnsPerBlock - 1, tables.nomineeCount);
    writeColumnBlock(tables, rows, file, first, last);
  }
  closeFile(file);
}

}  // namespace quorvane
