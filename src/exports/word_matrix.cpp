#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exports/exports.h"
#include "io/io.h"

namespace quorvane {

namespace {

// The matrix is meant for a landscape page in a small font: 35 columns fit.
constexpr Person kColumnsPerBlock = 35;
constexpr std::string_view kCellMask = "* # ";

void writeMatrixHeader(OutputFile& file, const Heading& heading, std::string_view matrixFileName) {
  LocalTime now = heading.clock();
  writeLine(
      file,
      "***OPEN IN MS WORD; SIMPLE TEXT; 8 PT. FONT; LANDSCAPE, .5 INCH MARGINS ALL AROUND***");
  endLine(file);
  writeBlanks(file, 12);
  endLine(file);
  writeLine(file, "(Adapted from Morlequist & Drun's, 1991 quor3501 & quor3505");
  writeLine(file, "           and Morlequist, Pell & Drun's, 2001 quor4");
  writeLine(file, "        Velmoria State University; Department of Psychology");
  endLine(file);
  writeText(file, "DATE RAN:  ");
  writeText(file, dateText(now));
  writeText(file, "      TIME ");
  writeLine(file, timeText(now));
  writeText(file, "- INPUT DATA FILE            = ");
  writeLine(file, heading.dataFileName);
  writeText(file, "- OUTPUT CO-OCCURENCE MATRIX = ");
  writeLine(file, matrixFileName);
}

// What opens each person's row in every block: its number and name.
std::vector<std::string> rowLabels(const Population& population) {
  std::vector<std::string> labels(population.persons() + 1);
  for (Person row = 1; row <= population.nomineeCount; ++row) {
    std::string& label = labels[slotOf(row)];
    char number[kNumberTextCapacity];
    label.assign(number, formatMaskedInto(number, static_cast<double>(row), kCellMask));
    label.append(population.name(row));
  }
  return labels;
}

struct MatrixRows {
  CountTexts cells;
  std::vector<std::string> labels;
  std::vector<Cell> strip;  // the block's columns of every row
};

// Columns first..last of the matrix, with every person as a row. Each row
// opens with the line end that closes the line before it, so the block
// leaves its last row open.
void writeColumnBlock(OutputFile& file, const Population& population,
                      const CoOccurrenceTable& table, MatrixRows& rows, Person first, Person last) {
  writePageBreak(file);
  writeLine(file, "CO-OCCURRENCE MATRIX (UP TO 35 NOMINEES ARE SHOWN HORIZONTALLY)");
  writeBlanks(file, 8);
  for (Person column = first; column <= last; ++column) {
    writeText(file, population.name(column));
    writeText(file, " ");
  }
  const std::size_t width = slotOf(last - first + 1);
  rows.strip.resize(population.persons() * width);
  table.copyColumns(first, last, rows.strip.data(), width);
  for (Person row = 1; row <= population.nomineeCount; ++row) {
    endLine(file);
    writeText(file, rows.labels[slotOf(row)]);
    writeCounts(file, rows.cells, rows.strip.data() + slotOf(row - 1) * width, width);
  }
}

}  // namespace

void writeWordMatrix(OutputFile& file, const Population& population, const CoOccurrenceTable& table,
                     const Heading& heading, std::string_view matrixFileName) {
  if (!isOpen(file)) return;  // already reported; formatting the cells would be wasted
  writeMatrixHeader(file, heading, matrixFileName);
  MatrixRows rows;
  prepareCountTexts(rows.cells, kCellMask, "");
  rows.labels = rowLabels(population);
  for (Person first = 1; first <= population.nomineeCount; first += kColumnsPerBlock) {
    Person last = std::min(first + kColumnsPerBlock - 1, population.nomineeCount);
    writeColumnBlock(file, population, table, rows, first, last);
  }
}

}  // namespace quorvane
