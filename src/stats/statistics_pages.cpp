#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "stats/stats.h"
#include "text/number_format.h"
#include "text/text.h"

namespace quorvane {
namespace {

// Page geometry. A page is 77 lines of up to 160 characters: a three-line
// header, eight person blocks of six statistic rows and one empty line each,
// a three-row footer and filler lines up to the page length.
constexpr int kPageWidth = 160;
constexpr int kPageLength = 77;
constexpr int kCellWidth = 7;
constexpr int kRowsPerBlock = 6;
constexpr int kHeaderLines = 3;
constexpr int kFooterLines = 3;
constexpr int kLabelWidth = 9;
constexpr int kTotalWidth = 7;
constexpr int kColumnsPerPage = (kPageWidth - kLabelWidth - kTotalWidth) / kCellWidth;
constexpr int kBlocksPerPage = (kPageLength - kHeaderLines - kFooterLines) / (2 + kRowsPerBlock);
constexpr int kFillerLines =
    (kPageLength - kHeaderLines - kFooterLines) - (1 + kRowsPerBlock) * kBlocksPerPage;

constexpr std::string_view kRowLabels[kRowsPerBlock] = {"",          "CP(NOM/G)", "EX(GROUP)",
                                                        "Z (GROUP)", "P (STIRL)", "ALPHA(ST) "};
constexpr std::size_t kBlankLabelWidth = 10;
constexpr std::size_t kDiagonalCellWidth = 6;

// What a cell of a person block shows, decided once per block.
enum class CellKind { Diagonal, Blank, Pair };

struct PageSet {
  RunState& state;
  const PopulationTables& tables;
  SignificanceTest test;
  std::int32_t persons = 0;
  std::int32_t columnPages = 0;
  std::int32_t rowPages = 0;
  Count totalCoOccurrences = 0;
  Count totalNominations = 0;
};

// The statistics of one person block, computed once and read by all six
// rows, so every cell's statistics are computed exactly once.
struct BlockCells {
  std::array<CellKind, kColumnsPerPage> kind{};
  std::array<PairStatistics, kColumnsPerPage> statistics{};
  std::array<Cell, kColumnsPerPage> together{};
};

std::int32_t pagesFor(std::int32_t persons, std::int32_t perPage) {
  return persons / perPage + (persons % perPage != 0 ? 1 : 0);
}

void writeMaskedValue(OutputFile& report, double value, std::string_view mask) {
  char text[kNumberTextCapacity];
  std::size_t length = formatMaskedInto(text, value, mask);
  writeText(report, std::string_view(text, length));
}

// A statistic cell: its marks, then the value through its mask, in one write.
void writeMarkedCell(OutputFile& report, std::string_view mark, int markCount, double value,
                     std::string_view mask) {
  char text[kNumberTextCapacity + 2];
  std::size_t length = 0;
  for (int i = 0; i < markCount; ++i) {
    length = static_cast<std::size_t>(std::copy(mark.begin(), mark.end(), text + length) - text);
  }
  length += formatMaskedInto(text + length, value, mask);
  writeText(report, std::string_view(text, length));
}

std::string_view markFor(const SignificanceTest& test, bool passed) {
  if (!test.levelRecognised) return std::string_view("");
  return passed ? std::string_view(">") : std::string_view(" ");
}

void appendPair(RunState& state, std::int32_t x, std::int32_t y) {
  const std::string& first = state.tables.roster[static_cast<std::size_t>(x)];
  const std::string& second = state.tables.roster[static_cast<std::size_t>(y)];
  std::string text;
  text.reserve(first.size() + 1 + second.size());
  text.append(first).append("-").append(second);
  state.significantPairs.push_back(std::move(text));
}

void writePageHeader(PageSet& pages, const std::string& date, std::int32_t firstColumn,
                     std::int32_t columnPage) {
  OutputFile& report = pages.state.report;
  writeText(report, date);
  writeText(report, " INPUT FILE: ");
  writeText(report, pages.state.options.dataFileName);
  writeText(report, " PAGE: ");
  writeMaskedValue(report, columnPage, "  #");
  writeText(report, " OF ");
  writeMaskedValue(report, pages.columnPages, "  #");
  writeText(report, " HOR ");
  endLine(report);

  // The header's label has two zero digits in it, unlike the footer's.
  writeText(report, "NOMINEES   ");
  for (std::int32_t j = 0; j < kColumnsPerPage; ++j) {
    std::int32_t y = firstColumn + j;
    if (y > pages.persons) {
      writeBlanks(report, kCellWidth);
    } else {
      writeText(report, pages.tables.roster[static_cast<std::size_t>(y)]);
      writeBlanks(report, 4);
    }
  }
  writeText(report, "N(C00C)");
  endLine(report);
  endLine(report);
}

BlockCells computeBlock(const PageSet& pages, std::int32_t x, std::int32_t firstColumn) {
  BlockCells block;
  const PopulationTables& tables = pages.tables;
  for (std::int32_t j = 0; j < kColumnsPerPage; ++j) {
    std::int32_t y = firstColumn + j;
    if (x == y) {
      block.kind[j] = CellKind::Diagonal;
    } else if (x > pages.persons || y > pages.persons) {
      block.kind[j] = CellKind::Blank;
    } else {
      block.kind[j] = CellKind::Pair;
      Cell m = tables.coOccurrence.at(x, y);
      block.together[j] = m;
      PairCounts counts{tables.groupCount, tables.nominationCount[static_cast<std::size_t>(x)],
                        tables.nominationCount[static_cast<std::size_t>(y)], m};
      block.statistics[j] = computePairStatistics(counts, pages.test);
    }
  }
  return block;
}

// Row 4 records a pair each time its z mark is ">", row 6 each time its
// probability mark is ">"; cells are written, and so recorded, Y ascending.
void writeStatisticCell(PageSet& pages, const BlockCells& block, int row, std::int32_t j,
                        std::int32_t x, std::int32_t y) {
  OutputFile& report = pages.state.report;
  const PairStatistics& s = block.statistics[j];
  switch (row) {
    case 0:
      writeMaskedValue(report, block.together[j], "#*      ");
      break;
    case 1:
      writeMaskedValue(report, s.cp, "   0.00");
      break;
    case 2:
      writeMaskedValue(report, s.ex, "   0.00");
      break;
    case 3:
      writeMarkedCell(report, markFor(pages.test, s.zSignificant), 1, s.z, "* 0.00; -0.00");
      if (s.zSignificant) appendPair(pages.state, x, y);
      break;
    case 4:
      writeMaskedValue(report, s.pj, "*  0.00");
      break;
    default:
      writeMarkedCell(report, markFor(pages.test, s.pSignificant), 2, s.pb, "0.000");
      // The probability test already demands a co-occurrence: m = 0 never records.
      if (s.pSignificant) appendPair(pages.state, x, y);
      break;
  }
}

void writeBlock(PageSet& pages, std::int32_t x, std::int32_t firstColumn) {
  OutputFile& report = pages.state.report;
  const bool inRoster = x <= pages.persons;
  BlockCells block = computeBlock(pages, x, firstColumn);
  for (int row = 0; row < kRowsPerBlock; ++row) {
    if (!inRoster) {
      writeBlanks(report, kBlankLabelWidth);
    } else if (row == 0) {
      writeText(report, pages.tables.roster[static_cast<std::size_t>(x)]);
      writeBlanks(report, 8);
    } else {
      writeText(report, kRowLabels[row]);
    }
    for (std::int32_t j = 0; j < kColumnsPerPage; ++j) {
      switch (block.kind[j]) {
        case CellKind::Diagonal:
          writeBlanks(report, kDiagonalCellWidth);
          break;
        case CellKind::Blank:
          writeBlanks(report, kCellWidth);
          break;
        case CellKind::Pair:
          writeStatisticCell(pages, block, row, j, x, firstColumn + j);
          break;
      }
    }
    if (row == 0 && inRoster) {
      writeMaskedValue(
          report, static_cast<double>(pages.tables.coOccurrenceTotal[static_cast<std::size_t>(x)]),
          "#   ");
    }
    endLine(report);
  }
  endLine(report);
}

void writeFooterRow(PageSet& pages, std::string_view label, const std::vector<Count>& values,
                    std::string_view mask, Count total, std::int32_t firstColumn) {
  OutputFile& report = pages.state.report;
  writeText(report, label);
  for (std::int32_t j = 0; j < kColumnsPerPage; ++j) {
    std::int32_t y = firstColumn + j;
    if (y > pages.persons) {
      writeBlanks(report, kCellWidth);
    } else {
      writeMaskedValue(report, static_cast<double>(values[static_cast<std::size_t>(y)]), mask);
    }
  }
  writeMaskedValue(report, static_cast<double>(total), "#      ");
  endLine(report);
}

void writePageFooter(PageSet& pages, std::int32_t firstColumn) {
  OutputFile& report = pages.state.report;
  writeRepeated(report, '-', kPageWidth);
  endLine(report);
  writeFooterRow(pages, "N(COOC)    ", pages.tables.coOccurrenceTotal, "#     ",
                 pages.totalCoOccurrences, firstColumn);
  writeFooterRow(pages, "N(NAMED)   ", pages.tables.nominationCount, "*      ",
                 pages.totalNominations, firstColumn);
  for (int i = 0; i < kFillerLines; ++i) endLine(report);
}

void writePage(PageSet& pages, std::int32_t columnPage, std::int32_t rowPage) {
  const std::int32_t firstColumn = kColumnsPerPage * (columnPage - 1) + 1;
  const std::int32_t firstRow = kBlocksPerPage * (rowPage - 1) + 1;
  writePageHeader(pages, dateText(pages.state.platform().localTime()), firstColumn, columnPage);
  for (std::int32_t b = 0; b < kBlocksPerPage; ++b) writeBlock(pages, firstRow + b, firstColumn);
  writePageFooter(pages, firstColumn);
}

}  // namespace

void writeStatisticsPages(RunState& state) {
  consoleLine(state.console, "  ~ Computing and writing network statistics...");

  PageSet pages{state, state.tables,
                significanceTestFor(state.options.criterion, state.options.level)};
  pages.persons = state.tables.nomineeCount;
  pages.columnPages = pagesFor(pages.persons, kColumnsPerPage);
  pages.rowPages = pagesFor(pages.persons, kBlocksPerPage);
  for (std::int32_t p = 1; p <= pages.persons; ++p) {
    pages.totalCoOccurrences += state.tables.coOccurrenceTotal[static_cast<std::size_t>(p)];
    pages.totalNominations += state.tables.nominationCount[static_cast<std::size_t>(p)];
  }

  // The section's only form feed, written even when there is no page.
  writePageBreak(state.report);
  for (std::int32_t columnPage = 1; columnPage <= pages.columnPages; ++columnPage) {
    for (std::int32_t rowPage = 1; rowPage <= pages.rowPages; ++rowPage) {
      writePage(pages, columnPage, rowPage);
    }
  }
}

}  // namespace quorvane
