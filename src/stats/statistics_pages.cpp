#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/io.h"
#include "stats/stats.h"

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
constexpr std::string_view kLineEnd = "\r\n";

// ---- The grid's text --------------------------------------------------------
//
// The grid is formatted straight into the report's buffer (outputRoom), in
// pieces of at most kMaxGatheredPiece bytes; longer pieces (only very long
// names) go through writeText. When the report is not open the pieces are
// formatted into a scratch buffer and dropped, as the marked pairs are still
// wanted. The grid's very last line end goes through endLine, so the report
// knows it stands at the start of a line.

constexpr std::size_t kMaxGatheredPiece = 4096;

struct GridText {
  OutputFile& report;
  std::unique_ptr<char[]> scratch = std::make_unique<char[]>(kMaxGatheredPiece);
};

// Room for at least `count` (<= kMaxGatheredPiece) more bytes.
char* roomFor(GridText& grid, std::size_t count) {
  char* room = outputRoom(grid.report, count);
  return room != nullptr ? room : grid.scratch.get();
}

void commit(GridText& grid, std::size_t count) {
  commitOutput(grid.report, count);
}

void append(GridText& grid, std::string_view text) {
  if (text.size() > kMaxGatheredPiece) {
    writeText(grid.report, text);
    return;
  }
  char* room = roomFor(grid, text.size());
  std::memcpy(room, text.data(), text.size());
  commit(grid, text.size());
}

void appendBlanks(GridText& grid, std::size_t count) {
  char* room = roomFor(grid, count);
  std::memset(room, ' ', count);
  commit(grid, count);
}

void appendMasked(GridText& grid, double value, std::string_view mask) {
  char* room = roomFor(grid, kNumberTextCapacity);
  commit(grid, formatMaskedInto(room, value, mask));
}

// ---- Pair cells -------------------------------------------------------------
//
// A pair's statistics depend only on n (fixed for the run), gX, gY, m and the
// test, and most pairs of a school share them with many others (m is mostly
// 0, nomination counts take few values). So each distinct (gX, gY, m) gets
// its statistics and the six cell texts once, and every cell that shares it
// copies the texts. Pairs with m = 0 find theirs in a table indexed by the
// ranks of gX and gY among the run's distinct nomination counts, the others
// in a hash table.

// Cell texts up to this length are kept; a longer one (only for statistics
// far beyond any school's) is formatted again for each cell.
constexpr std::size_t kCellTextSize = 16;
constexpr std::uint8_t kTextNotKept = 0xFF;
constexpr std::size_t kCellTextCapacity = kNumberTextCapacity + 2;  // two marks at most
constexpr std::uint8_t kZMarked = 1;                                // passes the z-test
constexpr std::uint8_t kPMarked = 2;                                // passes the probability test
constexpr std::uint8_t kNotAllKept = 4;  // some row's text is formatted as it is written

struct CellTexts {
  // What a block reads of every cell comes first, on one cache line.
  std::uint8_t length[kRowsPerBlock];
  std::uint8_t flags = 0;  // kZMarked, kPMarked, kNotAllKept
  PairStatistics statistics;
  Cell together = 0;
  char text[kRowsPerBlock][kCellTextSize];
};

// Bounds on what is kept, so that a run with unusually varied counts costs a
// few megabytes at most: beyond them a pair's cell is made for that cell
// alone, and the direct table gives way to the hash table.
constexpr std::size_t kMaxKeptCells = std::size_t{1} << 15;
constexpr std::size_t kMaxDirectRanks = 1024;

struct CellMemo {
  std::vector<std::int32_t> countRank;  // per person: rank of its nomination count
  std::uint64_t distinctCounts = 0;
  bool direct = false;                    // the m = 0 table is in use
  std::vector<std::int32_t> directEntry;  // m = 0, by gX rank * distinct + gY rank: entry + 1
  std::vector<std::uint64_t> hashKey;     // key + 1; 0 is an empty slot
  std::vector<std::int32_t> hashEntry;
  std::size_t hashUsed = 0;
  std::vector<CellTexts> entries;                 // capacity kMaxKeptCells, never reallocated
  std::array<CellTexts, kColumnsPerPage> unkept;  // a block's cells not kept
  CellTexts diagonal;                             // blanks in every row, no significance
  CellTexts outside;                              // the same for a cell outside the roster
};

void makeBlankCell(CellTexts& cell, std::size_t width) {
  for (int row = 0; row < kRowsPerBlock; ++row) {
    std::memset(cell.text[row], ' ', kCellTextSize);
    cell.length[row] = static_cast<std::uint8_t>(width);
  }
}

void prepareMemo(CellMemo& memo, const Population& population, Person persons) {
  std::vector<Count> counts(population.nominationCount.begin() + 1,
                            population.nominationCount.begin() + 1 + persons);
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  memo.distinctCounts = counts.size();
  memo.countRank.assign(slotOf(persons) + 1, 0);
  for (Person p = 1; p <= persons; ++p) {
    Count value = population.nominations(p);
    memo.countRank[slotOf(p)] = static_cast<std::int32_t>(
        std::lower_bound(counts.begin(), counts.end(), value) - counts.begin());
  }
  memo.direct = memo.distinctCounts <= kMaxDirectRanks;
  if (memo.direct) memo.directEntry.assign(memo.distinctCounts * memo.distinctCounts, 0);
  memo.hashKey.assign(1024, 0);
  memo.hashEntry.assign(1024, 0);
  memo.entries.reserve(kMaxKeptCells);
  makeBlankCell(memo.diagonal, kDiagonalCellWidth);
  makeBlankCell(memo.outside, kCellWidth);
}

std::size_t hashSlot(std::uint64_t key, std::size_t slots) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (slots - 1);
}

void growHash(CellMemo& memo) {
  std::vector<std::uint64_t> keys(memo.hashKey.size() * 2, 0);
  std::vector<std::int32_t> entries(keys.size(), 0);
  for (std::size_t i = 0; i < memo.hashKey.size(); ++i) {
    if (memo.hashKey[i] == 0) continue;
    std::size_t slot = hashSlot(memo.hashKey[i], keys.size());
    while (keys[slot] != 0) slot = (slot + 1) & (keys.size() - 1);
    keys[slot] = memo.hashKey[i];
    entries[slot] = memo.hashEntry[i];
  }
  memo.hashKey.swap(keys);
  memo.hashEntry.swap(entries);
}

std::string_view markFor(const SignificanceTest& test, bool passed) {
  if (!test.levelRecognised) return std::string_view("");
  return passed ? std::string_view(">") : std::string_view(" ");
}

// A statistic cell: its marks, then the value through its mask.
std::size_t formatMarked(char* out, std::string_view mark, int markCount, double value,
                         std::string_view mask) {
  std::size_t length = 0;
  for (int i = 0; i < markCount; ++i) {
    std::memcpy(out + length, mark.data(), mark.size());
    length += mark.size();
  }
  return length + formatMaskedInto(out + length, value, mask);
}

// The text of row `row` of a pair cell, into out (kCellTextCapacity bytes).
std::size_t formatStatisticCell(const SignificanceTest& test, const CellTexts& cell, int row,
                                char* out) {
  const PairStatistics& s = cell.statistics;
  switch (row) {
    case 0:
      return formatMaskedInto(out, cell.together, "#*      ");
    case 1:
      return formatMaskedInto(out, s.CP, "   0.00");
    case 2:
      return formatMaskedInto(out, s.EX, "   0.00");
    case 3:
      return formatMarked(out, markFor(test, s.zSignificant), 1, s.Z, "* 0.00; -0.00");
    case 4:
      return formatMaskedInto(out, s.PJ, "*  0.00");
    default:
      return formatMarked(out, markFor(test, s.pSignificant), 2, s.PB, "0.000");
  }
}

void makeCell(const SignificanceTest& test, const PairCounts& counts, Cell together,
              CellTexts& cell) {
  cell.statistics = computePairStatistics(counts, test);
  cell.together = together;
  cell.flags = static_cast<std::uint8_t>((cell.statistics.zSignificant ? kZMarked : 0) |
                                         (cell.statistics.pSignificant ? kPMarked : 0));
  for (int row = 0; row < kRowsPerBlock; ++row) {
    char text[kCellTextCapacity];
    std::size_t length = formatStatisticCell(test, cell, row, text);
    if (length <= kCellTextSize) {
      std::memcpy(cell.text[row], text, length);
      cell.length[row] = static_cast<std::uint8_t>(length);
    } else {
      cell.length[row] = kTextNotKept;
      cell.flags |= kNotAllKept;
    }
  }
}

// ---- Pages ------------------------------------------------------------------

constexpr std::int32_t kBandWidth = 8 * kColumnsPerPage;

struct PageSet {
  const Population& population;
  const CoOccurrenceTable& table;
  const Heading& heading;
  SignificanceTest test;
  GridText& grid;
  CellMemo& memo;
  std::int32_t persons = 0;
  std::int32_t columnPages = 0;
  std::int32_t rowPages = 0;
  Count totalCoOccurrences = 0;
  Count totalNominations = 0;
  // The header's name line and the footer depend on the column page alone.
  std::string columnHeader{};
  std::string columnFooter{};
  // Per row person, the kept cells of the column page's pairs (null where
  // not kept).
  std::vector<const CellTexts*> columnCells{};
  // The co-occurrences of a few column pages' columns, row by row.
  std::vector<Cell> band{};
  std::int32_t bandFirstColumn = 0;
  // Per person, the text of its co-occurrence total closing its first row.
  std::vector<std::string> rowTotals{};
  // The pair text of every marked cell, in writing order.
  std::vector<std::string> marked{};
};

void makePairCell(const PageSet& pages, std::int32_t x, std::int32_t y, CellTexts& cell) {
  const Population& population = pages.population;
  const Cell m = pages.table.at(x, y);
  PairCounts counts{population.groupCount, population.nominations(x), population.nominations(y), m};
  makeCell(pages.test, counts, m, cell);
}

// The kept cell of a pair, made on first use; null when the memo is full
// and the pair's statistics are not in it.
const CellTexts* keptCell(PageSet& pages, std::int32_t x, std::int32_t y, Cell m) {
  CellMemo& memo = pages.memo;
  const std::uint64_t pair =
      static_cast<std::uint64_t>(memo.countRank[slotOf(x)]) * memo.distinctCounts +
      static_cast<std::uint64_t>(memo.countRank[slotOf(y)]);
  const bool full = memo.entries.size() >= kMaxKeptCells;
  std::int32_t* entry = nullptr;
  if (m == 0 && memo.direct) {
    entry = &memo.directEntry[pair];
  } else {
    const std::uint64_t key = ((pair << 32) | static_cast<std::uint32_t>(m)) + 1;
    std::size_t slot = hashSlot(key, memo.hashKey.size());
    while (memo.hashKey[slot] != 0 && memo.hashKey[slot] != key) {
      slot = (slot + 1) & (memo.hashKey.size() - 1);
    }
    if (memo.hashKey[slot] == 0 && !full) {
      memo.hashKey[slot] = key;
      ++memo.hashUsed;
    }
    entry = &memo.hashEntry[slot];
  }
  if (*entry != 0) return &memo.entries[static_cast<std::size_t>(*entry - 1)];
  if (full) return nullptr;
  memo.entries.emplace_back();
  *entry = static_cast<std::int32_t>(memo.entries.size());
  makePairCell(pages, x, y, memo.entries.back());
  if (m != 0 && memo.hashUsed * 2 > memo.hashKey.size()) growHash(memo);
  return &memo.entries.back();
}

// Copies the co-occurrences of the columns first .. first + kBandWidth - 1
// (those in the table) of every row into the band. A column page's few cells
// of a row lie a whole table row from the last row's, and read there, among
// the lookups, every row would stall on the memory; copied in a tight loop,
// several column pages at a time, the reads overlap and stream.
void copyBand(PageSet& pages, Person first) {
  const Person last = std::min(first + kBandWidth - 1, pages.persons);
  // Row x's cells start at band[x * kBandWidth]: slot 0 is unused.
  pages.table.copyColumns(first, last, pages.band.data() + kBandWidth, kBandWidth);
  pages.bandFirstColumn = first;
}

// Looks up the cells of every roster row in the column page's columns: the
// kept cell of a pair (null when not kept), or a blank cell on the diagonal
// and beyond the last person.
// A pair with m = 0 whose cell is in the direct table is the common case and
// is looked up here without the general path's steps.
void lookUpColumnCells(PageSet& pages, std::int32_t firstColumn) {
  if (firstColumn >= pages.bandFirstColumn + kBandWidth) copyBand(pages, firstColumn);
  CellMemo& memo = pages.memo;
  const std::size_t offset = static_cast<std::size_t>(firstColumn - pages.bandFirstColumn);
  const std::int32_t columns = std::min(kColumnsPerPage, pages.persons - firstColumn + 1);
  std::array<std::size_t, kColumnsPerPage> columnRank{};
  for (std::int32_t j = 0; j < columns; ++j) {
    columnRank[static_cast<std::size_t>(j)] =
        static_cast<std::size_t>(memo.countRank[slotOf(firstColumn + j)]);
  }
  for (std::int32_t x = 1; x <= pages.persons; ++x) {
    const Cell* together = &pages.band[slotOf(x) * kBandWidth + offset];
    const CellTexts** cells = &pages.columnCells[slotOf(x) * kColumnsPerPage];
    const std::int32_t* direct =
        memo.direct ? memo.directEntry.data() +
                          static_cast<std::size_t>(memo.countRank[slotOf(x)]) * memo.distinctCounts
                    : nullptr;
    const std::int32_t diagonal = x - firstColumn;  // the column of (x, x), if on this page
    for (std::int32_t j = 0; j < columns; ++j) {
      const std::int32_t entry = direct != nullptr && together[j] == 0
                                     ? direct[columnRank[static_cast<std::size_t>(j)]]
                                     : 0;
      if (entry != 0 && j != diagonal) {
        cells[j] = &memo.entries[static_cast<std::size_t>(entry - 1)];
      } else if (j == diagonal) {
        cells[j] = &memo.diagonal;
      } else {
        cells[j] = keptCell(pages, x, firstColumn + j, together[j]);
      }
    }
    for (std::int32_t j = columns; j < kColumnsPerPage; ++j) cells[j] = &memo.outside;
  }
}

// A block's cells; the diagonal and cells outside the roster point at the
// memo's blank cells, so every row is written by the same copy loop.
struct BlockCells {
  std::array<const CellTexts*, kColumnsPerPage> cell;
  bool allKept = true;  // no cell has a text to format as it is written
  static_assert(kColumnsPerPage <= 32, "a bit per column");
  std::uint32_t zMarked = 0;  // bit j: cell j passes the z-test
  std::uint32_t pMarked = 0;  // bit j: cell j passes the probability test
};

std::int32_t pagesFor(std::int32_t persons, std::int32_t perPage) {
  return persons / perPage + (persons % perPage != 0 ? 1 : 0);
}

void appendPair(PageSet& pages, Person x, Person y) {
  const std::string& first = pages.population.name(x);
  const std::string& second = pages.population.name(y);
  std::string text;
  text.reserve(first.size() + 1 + second.size());
  text.append(first).append("-").append(second);
  pages.marked.push_back(std::move(text));
}

void appendMaskedTo(std::string& text, double value, std::string_view mask) {
  char digits[kNumberTextCapacity];
  text.append(digits, formatMaskedInto(digits, value, mask));
}

// The header's second and third lines of a column page.
std::string columnHeaderFor(const PageSet& pages, std::int32_t firstColumn) {
  // The header's label has two zero digits in it, unlike the footer's.
  std::string text = "NOMINEES   ";
  for (std::int32_t j = 0; j < kColumnsPerPage; ++j) {
    std::int32_t y = firstColumn + j;
    if (y > pages.persons) {
      text.append(kCellWidth, ' ');
    } else {
      text.append(pages.population.name(y)).append(4, ' ');
    }
  }
  text.append("N(C00C)").append(kLineEnd).append(kLineEnd);
  return text;
}

void appendFooterRow(const PageSet& pages, std::string& text, std::string_view label,
                     const std::vector<Count>& values, std::string_view mask, Count total,
                     std::int32_t firstColumn) {
  text.append(label);
  for (std::int32_t j = 0; j < kColumnsPerPage; ++j) {
    std::int32_t y = firstColumn + j;
    if (y > pages.persons) {
      text.append(kCellWidth, ' ');
    } else {
      appendMaskedTo(text, static_cast<double>(values[slotOf(y)]), mask);
    }
  }
  appendMaskedTo(text, static_cast<double>(total), "#      ");
  text.append(kLineEnd);
}

// The footer of a column page, its filler lines included.
std::string columnFooterFor(const PageSet& pages, std::int32_t firstColumn) {
  std::string text(kPageWidth, '-');
  text.append(kLineEnd);
  appendFooterRow(pages, text, "N(COOC)    ", pages.population.coOccurrenceTotal, "#     ",
                  pages.totalCoOccurrences, firstColumn);
  appendFooterRow(pages, text, "N(NAMED)   ", pages.population.nominationCount, "*      ",
                  pages.totalNominations, firstColumn);
  for (int i = 0; i < kFillerLines; ++i) text.append(kLineEnd);
  return text;
}

void writePageHeader(PageSet& pages, const std::string& date, std::int32_t columnPage) {
  GridText& grid = pages.grid;
  append(grid, date);
  append(grid, " INPUT FILE: ");
  append(grid, pages.heading.dataFileName);
  append(grid, " PAGE: ");
  appendMasked(grid, columnPage, "  #");
  append(grid, " OF ");
  appendMasked(grid, pages.columnPages, "  #");
  append(grid, " HOR ");
  append(grid, kLineEnd);
  append(grid, pages.columnHeader);
}

BlockCells computeBlock(PageSet& pages, std::int32_t x, std::int32_t firstColumn) {
  BlockCells block;
  if (x > pages.persons) {
    // A row beyond the roster is blank, its diagonal cell one blank narrower.
    block.cell.fill(&pages.memo.outside);
    if (x >= firstColumn && x < firstColumn + kColumnsPerPage) {
      block.cell[static_cast<std::size_t>(x - firstColumn)] = &pages.memo.diagonal;
    }
    return block;
  }
  const CellTexts* const* cells = &pages.columnCells[slotOf(x) * kColumnsPerPage];
  std::uint32_t flags = 0;
  for (std::int32_t j = 0; j < kColumnsPerPage; ++j) {
    const CellTexts* cell = cells[j];
    if (cell == nullptr) {
      CellTexts& own = pages.memo.unkept[static_cast<std::size_t>(j)];
      makePairCell(pages, x, firstColumn + j, own);
      cell = &own;
    }
    block.cell[static_cast<std::size_t>(j)] = cell;
    block.zMarked |= static_cast<std::uint32_t>(cell->flags & kZMarked) << j;
    block.pMarked |= static_cast<std::uint32_t>((cell->flags & kPMarked) >> 1) << j;
    flags |= cell->flags;
  }
  block.allKept = (flags & kNotAllKept) == 0;
  return block;
}

// The worst case of one row after its label: every cell formatted in full,
// the total, the line end.
constexpr std::size_t kRowRoom =
    kColumnsPerPage * kCellTextCapacity + kNumberTextCapacity + kLineEnd.size();

// The kept texts of one row of a block's cells (all kept), at out. Nothing
// is called here, so that the cursor stays in a register.
inline char* copyKeptText(const CellTexts& cell, int row, char* out) {
  // A fixed-size copy; only `length` bytes of it count.
  std::memcpy(out, cell.text[row], kCellTextSize);
  return out + cell.length[row];
}

char* copyKeptTexts(const BlockCells& block, int row, char* out) {
  // Four cells a step: the loop's own count would cost as much as a copy.
  static_assert(kColumnsPerPage % 4 == 0, "whole steps");
  for (std::size_t j = 0; j < kColumnsPerPage; j += 4) {
    out = copyKeptText(*block.cell[j], row, out);
    out = copyKeptText(*block.cell[j + 1], row, out);
    out = copyKeptText(*block.cell[j + 2], row, out);
    out = copyKeptText(*block.cell[j + 3], row, out);
  }
  return out;
}

char* copyOrFormatTexts(const PageSet& pages, const BlockCells& block, int row, char* out) {
  for (std::size_t j = 0; j < kColumnsPerPage; ++j) {
    const CellTexts& cell = *block.cell[j];
    const std::size_t length = cell.length[row];
    if (length <= kCellTextSize) {
      std::memcpy(out, cell.text[row], kCellTextSize);
      out += length;
    } else {
      out += formatStatisticCell(pages.test, cell, row, out);
    }
  }
  return out;
}

// One row of a block's cells, its total and its line end.
void appendCellRow(PageSet& pages, const BlockCells& block, int row, std::int32_t x) {
  GridText& grid = pages.grid;
  char* const start = roomFor(grid, kRowRoom);
  char* out = block.allKept ? copyKeptTexts(block, row, start)
                            : copyOrFormatTexts(pages, block, row, start);
  if (row == 0 && x <= pages.persons) {
    const std::string& total = pages.rowTotals[slotOf(x)];
    std::memcpy(out, total.data(), total.size());
    out += total.size();
  }
  std::memcpy(out, kLineEnd.data(), kLineEnd.size());
  out += kLineEnd.size();
  commit(grid, static_cast<std::size_t>(out - start));
}

// Row 4 records a pair each time its z mark is ">", row 6 each time its
// probability mark is ">"; cells are written, and so recorded, Y ascending.
// The probability test already demands a co-occurrence: m = 0 never records.
void recordMarked(PageSet& pages, std::uint32_t marked, std::int32_t x, std::int32_t firstColumn) {
  for (std::int32_t j = 0; marked != 0; ++j, marked >>= 1) {
    if ((marked & 1) != 0) appendPair(pages, x, firstColumn + j);
  }
}

void writeBlock(PageSet& pages, std::int32_t x, std::int32_t firstColumn) {
  GridText& grid = pages.grid;
  const bool inRoster = x <= pages.persons;
  BlockCells block = computeBlock(pages, x, firstColumn);
  for (int row = 0; row < kRowsPerBlock; ++row) {
    if (!inRoster) {
      appendBlanks(grid, kBlankLabelWidth);
    } else if (row == 0) {
      append(grid, pages.population.name(x));
      appendBlanks(grid, 8);
    } else {
      append(grid, kRowLabels[row]);
    }
    appendCellRow(pages, block, row, x);
    if (row == 3) recordMarked(pages, block.zMarked, x, firstColumn);
    if (row == 5) recordMarked(pages, block.pMarked, x, firstColumn);
  }
  append(grid, kLineEnd);
}

void writePage(PageSet& pages, std::int32_t columnPage, std::int32_t rowPage) {
  const std::int32_t firstColumn = kColumnsPerPage * (columnPage - 1) + 1;
  const std::int32_t firstRow = kBlocksPerPage * (rowPage - 1) + 1;
  writePageHeader(pages, dateText(pages.heading.clock()), columnPage);
  for (std::int32_t b = 0; b < kBlocksPerPage; ++b) writeBlock(pages, firstRow + b, firstColumn);
  const bool lastPage = columnPage == pages.columnPages && rowPage == pages.rowPages;
  if (!lastPage) {
    append(pages.grid, pages.columnFooter);
    return;
  }
  // The footer ends with a line end: the grid's last one.
  const std::string_view footer = pages.columnFooter;
  append(pages.grid, footer.substr(0, footer.size() - kLineEnd.size()));
  endLine(pages.grid.report);
}

}  // namespace

std::vector<std::string> writeStatisticsPages(OutputFile& report, const Population& population,
                                              const CoOccurrenceTable& table,
                                              const SignificanceTest& test,
                                              const Heading& heading) {
  GridText grid{report};
  CellMemo memo;
  PageSet pages{population, table, heading, test, grid, memo};
  pages.persons = population.nomineeCount;
  pages.columnPages = pagesFor(pages.persons, kColumnsPerPage);
  pages.rowPages = pagesFor(pages.persons, kBlocksPerPage);
  for (Person p = 1; p <= pages.persons; ++p) {
    pages.totalCoOccurrences += population.coOccurrences(p);
    pages.totalNominations += population.nominations(p);
  }
  prepareMemo(memo, population, pages.persons);
  pages.rowTotals.resize(slotOf(pages.persons) + 1);
  for (Person p = 1; p <= pages.persons; ++p) {
    appendMaskedTo(pages.rowTotals[slotOf(p)], static_cast<double>(population.coOccurrences(p)),
                   "#   ");
  }
  pages.columnCells.assign((slotOf(pages.persons) + 1) * kColumnsPerPage, nullptr);
  pages.band.assign((slotOf(pages.persons) + 1) * kBandWidth, 0);
  pages.bandFirstColumn = 1 - kBandWidth;  // no column copied yet

  // The section's only form feed, written even when there is no page.
  writePageBreak(report);
  for (Person columnPage = 1; columnPage <= pages.columnPages; ++columnPage) {
    const Person firstColumn = kColumnsPerPage * (columnPage - 1) + 1;
    pages.columnHeader = columnHeaderFor(pages, firstColumn);
    pages.columnFooter = columnFooterFor(pages, firstColumn);
    lookUpColumnCells(pages, firstColumn);
    for (Person rowPage = 1; rowPage <= pages.rowPages; ++rowPage) {
      writePage(pages, columnPage, rowPage);
    }
  }
  return std::move(pages.marked);
}

}  // namespace quorvane
