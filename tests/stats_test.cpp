#include "stats/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "intake/intake.h"
#include "io/io.h"
#include "support/fake_platform.h"
#include "support/reference_number_format.h"
#include "support/test_text.h"

namespace quorvane {
namespace {

using testing::FakePlatform;
using testing::numberedNames;
using testing::splitLines;

// ---- Pair statistics ------------------------------------------------------

PairStatistics statisticsOf(Count n, Count gX, Count gY, Count m, const char* criterion = "E",
                            const char* level = "05") {
  return computePairStatistics(PairCounts{n, gX, gY, m},
                               significanceTestFor(criterion, significanceLevelFor(level)));
}

struct WorkedPair {
  Count n, gX, gY, m;
  double cp, ex, z, pj, pb;  // to the digits given, so compared to half a unit of the last
};

TEST(StatsPairStatistics, WorkedExamplesGiveEveryField) {
  const WorkedPair pairs[] = {
      {10, 4, 5, 3, 0.75, 0.5, 1.290994, 0.2, 0.2077162},
      {20, 3, 4, 3, 1.0, 0.2, 3.757346, 0.03, 0.01886809},
      {10, 4, 5, 0, 0.0, 0.5, -2.581989, 0.2, 0.1073742},
  };
  for (const WorkedPair& p : pairs) {
    SCOPED_TRACE(::testing::Message()
                 << "n=" << p.n << " gX=" << p.gX << " gY=" << p.gY << " m=" << p.m);
    PairStatistics s = statisticsOf(p.n, p.gX, p.gY, p.m);
    EXPECT_EQ(s.CP, static_cast<float>(p.cp));
    EXPECT_EQ(s.EX, static_cast<float>(p.ex));
    EXPECT_NEAR(s.Z, p.z, 5e-7);
    EXPECT_EQ(s.PJ, static_cast<float>(p.pj));
    EXPECT_NEAR(s.PB, p.pb, 5e-8);
  }
}

struct FlagCase {
  const char* criterion;
  const char* level;
  bool zSignificant;
  bool pSignificant;
};

TEST(StatsPairStatistics, WorkedExamplesFlagsByCriterionAndLevel) {
  // n = 20, gX = 3, gY = 4, m = 3: Z = 3.76 passes every z threshold; PB =
  // 0.0189 passes 0.05 and 0.025 but not 0.014.
  const FlagCase strong[] = {
      {"Z", "05", true, true},  {"Z", "02", true, true},  {"Z", "01", true, false},
      {"E", "05", false, true}, {"E", "02", false, true}, {"E", "01", false, false},
      {"X", "05", false, true}, {"Z", "5", false, false}, {"Z", "", false, false},
  };
  for (const FlagCase& c : strong) {
    SCOPED_TRACE(::testing::Message() << c.criterion << " " << c.level);
    PairStatistics s = statisticsOf(20, 3, 4, 3, c.criterion, c.level);
    EXPECT_EQ(s.zSignificant, c.zSignificant);
    EXPECT_EQ(s.pSignificant, c.pSignificant);
  }
  // n = 10, gX = 4, gY = 5, m = 3 is significant nowhere.
  for (const char* criterion : {"Z", "E"}) {
    for (const char* level : {"05", "02", "01"}) {
      PairStatistics s = statisticsOf(10, 4, 5, 3, criterion, level);
      EXPECT_FALSE(s.zSignificant) << criterion << level;
      EXPECT_FALSE(s.pSignificant) << criterion << level;
    }
  }
}

TEST(StatsPairStatistics, ThresholdsAreFloatsOfTheirDecimalTexts) {
  struct Level {
    const char* level;
    float z;
    float p;
  };
  const Level levels[] = {{"05", 1.96f, 0.05f}, {"02", 2.5758f, 0.025f}, {"01", 2.5758f, 0.014f}};
  for (const Level& l : levels) {
    SCOPED_TRACE(l.level);
    SignificanceTest test = significanceTestFor("Z", significanceLevelFor(l.level));
    EXPECT_TRUE(test.levelRecognised);
    EXPECT_EQ(test.zThreshold, l.z);
    EXPECT_EQ(test.pThreshold, l.p);
    // Equality passes; the next float on the wrong side does not.
    EXPECT_TRUE(passesZTest(test, l.z));
    EXPECT_FALSE(passesZTest(test, std::nextafter(l.z, 0.0f)));
    EXPECT_TRUE(passesPTest(test, 1, 1.0f, l.p));
    EXPECT_FALSE(passesPTest(test, 1, 1.0f, std::nextafter(l.p, 1.0f)));
  }
  EXPECT_FALSE(passesZTest(significanceTestFor("Z", significanceLevelFor("02")), 2.4f));
  EXPECT_TRUE(passesPTest(significanceTestFor("E", significanceLevelFor("01")), 1, 1.0f, 0.012f));
  EXPECT_FALSE(passesPTest(significanceTestFor("E", significanceLevelFor("01")), 1, 1.0f, 0.0145f));
  // Under "E" a huge Z decides nothing.
  EXPECT_FALSE(passesZTest(significanceTestFor("E", significanceLevelFor("05")), 100.0f));
  EXPECT_FALSE(passesPTest(significanceTestFor("E", significanceLevelFor("05")), 5, 100.0f, 0.06f));
  // The probability test wants a co-occurrence and a strictly positive Z.
  EXPECT_FALSE(passesPTest(significanceTestFor("E", significanceLevelFor("05")), 0, 1.0f, 0.001f));
  EXPECT_FALSE(passesPTest(significanceTestFor("E", significanceLevelFor("05")), 1, 0.0f, 0.001f));
  EXPECT_FALSE(significanceTestFor("Z", significanceLevelFor("1")).levelRecognised);
}

TEST(StatsPairStatistics, ZeroZOrNoCoOccurrenceIsNeverSignificant) {
  // m * n = gX * gY: Z is exactly 0 while PB (about 0.029) is below 0.05.
  PairStatistics zero = statisticsOf(1000, 500, 500, 250, "Z", "05");
  EXPECT_EQ(zero.Z, 0.0f);
  EXPECT_LT(zero.PB, 0.05f);
  EXPECT_FALSE(zero.zSignificant);
  EXPECT_FALSE(zero.pSignificant);
  // m = 0 with PB = 0.75^20 = 0.0032 far below every threshold.
  PairStatistics none = statisticsOf(20, 10, 10, 0, "Z", "05");
  EXPECT_EQ(none.PB, static_cast<float>(std::pow(0.75, 20)));
  EXPECT_LT(none.Z, 0.0f);
  EXPECT_FALSE(none.pSignificant);
}

struct UndefinedCase {
  const char* what;
  Count n, gX, gY, m;
  bool cp, ex, z, pj, pb;  // true: the statistic is defined
  bool zSignificant;       // under criterion "Z", level "05"
};

TEST(StatsPairStatistics, UndefinedStatisticsAreNaNAndNeverPass) {
  const UndefinedCase cases[] = {
      {"no groups", 0, 2, 2, 1, true, false, false, false, false, false},
      {"X never named", 5, 0, 2, 0, false, true, false, true, true, false},
      // X in every group: the variance term is 0 and CP equals EX; PB = 0.04
      // would pass, which is what made such pairs wrongly significant.
      {"X in every group", 400, 400, 200, 200, true, true, false, true, true, false},
      {"count above n", 4, 5, 2, 2, true, true, false, true, true, false},
      {"joint probability above 1", 4, 5, 4, 3, true, true, false, true, false, false},
      // Z is well defined and large here; only PB is undefined.
      {"more co-occurrences than groups", 3, 2, 2, 4, true, true, true, true, false, true},
  };
  for (const UndefinedCase& c : cases) {
    SCOPED_TRACE(c.what);
    PairStatistics s = statisticsOf(c.n, c.gX, c.gY, c.m, "Z", "05");
    EXPECT_EQ(!std::isnan(s.CP), c.cp);
    EXPECT_EQ(!std::isnan(s.EX), c.ex);
    EXPECT_EQ(!std::isnan(s.Z), c.z);
    EXPECT_EQ(!std::isnan(s.PJ), c.pj);
    EXPECT_EQ(!std::isnan(s.PB), c.pb);
    EXPECT_EQ(s.zSignificant, c.zSignificant);
    EXPECT_FALSE(s.pSignificant);
  }
  EXPECT_NEAR(statisticsOf(400, 400, 200, 200).PB, 0.04, 0.002);
}

TEST(StatsPairStatistics, CoOccurrenceInEveryGroupIsTheExactPower) {
  // PJ = 2 / 4 = 0.5; C(n, n) = 1, so PB = 0.5^2 with no Stirling factor.
  EXPECT_EQ(statisticsOf(2, 1, 2, 2).PB, 0.25f);
  EXPECT_EQ(statisticsOf(3, 3, 3, 3).PB, 1.0f);
}

TEST(StatsPairStatistics, TinyProbabilityInLargeTablesIsZeroAndSignificant) {
  // (0.5073)^1774 underflows a double and (1.4786)^1826 overflows it; the
  // true product is about 3e-215.
  double product = stirlingPointProbability(3600, 1774, 0.25);
  EXPECT_NEAR(product / 2.9933e-215, 1.0, 1e-4);
  PairStatistics s = statisticsOf(3600, 1800, 1800, 1774, "E", "05");
  EXPECT_EQ(s.PJ, 0.25f);
  EXPECT_EQ(s.PB, 0.0f);
  EXPECT_GT(s.Z, 0.0f);
  EXPECT_TRUE(s.pSignificant);
}

double plainPower(double base, Count e) {
  double result = 1.0;
  while (e > 0) {
    if (e & 1) result *= base;
    e >>= 1;
    if (e > 0) base *= base;
  }
  return result;
}

TEST(StatsPairStatistics, InRangeProductIsBitIdenticalToPlainDouble) {
  const Count n = 500;
  const Count m = 70;
  const double p = 0.1234f;
  double a = plainPower(n * p / m, m);
  double b = a * std::sqrt(n / (2.0 * static_cast<double>(3.14159f) * m * (n - m)));
  double plain = b * plainPower(n * (1.0 - p) / (n - m), n - m);
  EXPECT_EQ(stirlingPointProbability(n, m, p), plain);
}

// ---- Statistics pages -----------------------------------------------------

std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

struct PairCount {
  std::int32_t x, y;
  Cell m;
};

// Hand-filled tables: persons named by `names`, their nomination counts and
// co-occurrence totals, n groups, and the given co-occurrences (each entered
// in both orders); run() writes the pages into "r.txt" and keeps the marked
// pairs.
struct Grid {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  Population population;
  CoOccurrenceTable table;
  SignificanceTest test;
  Heading heading{"k.dat", [this] { return platform.localTime(); }};
  std::vector<std::string> marked;

  Grid(const std::vector<std::string>& names, const std::vector<Count>& named,
       const std::vector<Count>& totals, Count groups, std::initializer_list<PairCount> pairs,
       const char* criterion = "E", const char* level = "05")
      : test(significanceTestFor(criterion, significanceLevelFor(level))) {
    Population& t = population;
    for (std::size_t i = 0; i < names.size(); ++i) {
      t.roster.push_back(names[i]);
      t.nominationCount.push_back(named[i]);
      t.coOccurrenceTotal.push_back(totals.empty() ? 0 : totals[i]);
    }
    t.nomineeCount = static_cast<Person>(names.size());
    t.groupCount = groups;
    table.size = t.nomineeCount;
    table.cells.assign(names.size() * names.size(), 0);
    for (const PairCount& p : pairs) {
      table.at(p.x, p.y) = p.m;
      table.at(p.y, p.x) = p.m;
    }
  }

  std::vector<std::string> run() {
    OutputFile report;
    openOutput(report, console, "r.txt");
    marked = writeStatisticsPages(report, population, table, test, heading);
    closeFile(report);
    return splitLines(platform.files["r.txt"]);
  }
};

// Lines of the report: [0] is the form feed line, page k (0-based) starts at
// 1 + 77 k, its block b (0-based) at 3 + 7 b within the page.
constexpr std::size_t kPageLines = 77;
std::size_t blockLine(std::size_t page, std::size_t block, std::size_t row) {
  return 1 + kPageLines * page + 3 + 7 * block + row;
}

struct CellCase {
  const char* what;
  Count n, gA, gB;
  Cell m;
  const char* criterion;
  const char* level;
  const char* cells[6];  // the (A, B) cell of each statistic row
  std::vector<std::string> appended;
};

TEST(StatsPages, CellsOfOnePairWithTheirMarks) {
  const CellCase cases[] = {
      {"weak pair",
       10,
       4,
       5,
       3,
       "Z",
       "05",
       {" 3     ", "   0.75", "   0.50", "   1.29", "   0.20", "  0.208"},
       {}},
      {"strong pair, criterion Z",
       20,
       3,
       4,
       3,
       "Z",
       "05",
       {" 3     ", "   1.00", "   0.20", ">  3.76", "   0.03", ">>0.019"},
       {"A-B", "A-B", "B-A", "B-A"}},
      {"strong pair, criterion E",
       20,
       3,
       4,
       3,
       "E",
       "05",
       {" 3     ", "   1.00", "   0.20", "   3.76", "   0.03", ">>0.019"},
       {"A-B", "B-A"}},
      {"strong pair, another criterion",
       20,
       3,
       4,
       3,
       "X",
       "02",
       {" 3     ", "   1.00", "   0.20", "   3.76", "   0.03", ">>0.019"},
       {"A-B", "B-A"}},
      {"unrecognised level: no marks, narrower cells",
       20,
       3,
       4,
       3,
       "Z",
       "5",
       {" 3     ", "   1.00", "   0.20", "  3.76", "   0.03", "0.019"},
       {}},
      {"no groups: undefined values",
       0,
       2,
       2,
       1,
       "Z",
       "05",
       {" 1     ", "   0.50", "    n/a", "    n/a", "    n/a", "    n/a"},
       {}},
  };
  const char* labels[6] = {"A        ", "CP(NOM/G)", "EX(GROUP)",
                           "Z (GROUP)", "P (STIRL)", "ALPHA(ST) "};
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.what);
    Grid grid({"A", "B"}, {c.gA, c.gB}, {7, 9}, c.n, {{1, 2, c.m}}, c.criterion, c.level);
    std::vector<std::string> lines = grid.run();
    ASSERT_EQ(lines.size(), 1 + kPageLines);
    for (std::size_t row = 0; row < 6; ++row) {
      std::string expected = std::string(labels[row]) + blanks(6) + c.cells[row] + blanks(18 * 7) +
                             (row == 0 ? "7   " : "");
      EXPECT_EQ(lines[blockLine(0, 0, row)], expected) << "row " << row + 1;
    }
    EXPECT_EQ(lines[blockLine(0, 0, 6)], "");
    EXPECT_EQ(grid.marked, c.appended);
  }
}

// Counts no intake gives (B and C named 10^17 times in one group) make texts
// wider than any school's; cells sharing such statistics are each written in
// full.
TEST(StatsPages, CellsWiderThanUsualAreWrittenInFull) {
  const Count huge = 100000000000000000;
  Grid grid({"A", "B", "C"}, {1, huge, huge}, {}, 1, {{1, 2, 1}, {1, 3, 1}});
  std::vector<std::string> lines = grid.run();
  ASSERT_EQ(lines.size(), 1 + kPageLines);
  const float wide = static_cast<float>(huge);  // ex = gY / n and pj = gX gY / n^2
  const std::string ex = testing::referenceFormatMasked(wide, "   0.00");
  const std::string pj = testing::referenceFormatMasked(wide, "*  0.00");
  ASSERT_GT(ex.size(), 16u);
  EXPECT_EQ(lines[blockLine(0, 0, 1)],
            "CP(NOM/G)" + blanks(6) + "   1.00" + "   1.00" + blanks(17 * 7));
  EXPECT_EQ(lines[blockLine(0, 0, 2)], "EX(GROUP)" + blanks(6) + ex + ex + blanks(17 * 7));
  EXPECT_EQ(lines[blockLine(0, 0, 4)], "P (STIRL)" + blanks(6) + pj + pj + blanks(17 * 7));
}

// 200 persons with 200 different nomination counts give 40000 different
// pairs of counts: more than the pages keep, so the last pages' cells are
// made as they are written.
TEST(StatsPages, ManyDifferentCountsStillGiveEachCellItsOwnStatistics) {
  std::vector<Count> named;
  for (Count g = 1; g <= 200; ++g) named.push_back(g);
  Grid grid(numberedNames(200), named, {}, 1000, {});
  std::vector<std::string> lines = grid.run();
  ASSERT_EQ(lines.size(), 1 + 10 * 25 * kPageLines);
  // Column page 10, row page 25: P200's block, the last of its page.
  std::string expected = "EX(GROUP)";
  for (int y = 181; y < 200; ++y) {
    expected += testing::referenceFormatMasked(static_cast<float>(y / 1000.0), "   0.00");
  }
  EXPECT_EQ(lines[blockLine(9 * 25 + 24, 7, 2)], expected + blanks(6));
}

TEST(StatsPages, ReadsTheTablesIntakeFills) {
  // Five groups; the data ends without a line end, so n is 5, not the
  // record count less one. Nobody is in every group.
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  platform.files["k.dat"] = "G A B\r\nG A B\r\nG C D\r\nG C\r\nG D";
  OutputFile report;
  openOutput(report, console, "r.txt");
  InputFile data;
  std::string reason;
  ASSERT_TRUE(openInput(data, platform, "k.dat", reason));
  Intake intake = readNominations(data, report, nullptr);
  CoOccurrenceTable table = buildCoOccurrenceTable(intake.population, intake.records);
  ASSERT_EQ(intake.population.groupCount, 5);
  const Heading heading{"k.dat", [&platform] { return platform.localTime(); }};
  std::vector<std::string> marked =
      writeStatisticsPages(report, intake.population, table,
                           significanceTestFor("Z", significanceLevelFor("05")), heading);
  closeFile(report);
  std::vector<std::string> lines = splitLines(platform.files["r.txt"]);
  std::size_t start = 0;
  // Intake leaves its listing line open, so the form feed ends that line.
  while (start < lines.size() && (lines[start].empty() || lines[start].back() != '\f')) ++start;
  ASSERT_EQ(lines.size(), start + 1 + kPageLines);
  // (A, B): CP = 2/2, EX = 2/5, Z = 0.6 / sqrt(0.4 * 0.6 * 0.6 / 2) = 2.236,
  // PJ = 4/25, PB = 0.16 * sqrt(5 / (2 pi 6)) * 1.4^3 = 0.160.
  const char* cells[6] = {" 2     ", "   1.00", "   0.40", ">  2.24", "   0.16", "  0.160"};
  const char* labels[6] = {"A        ", "CP(NOM/G)", "EX(GROUP)",
                           "Z (GROUP)", "P (STIRL)", "ALPHA(ST) "};
  for (std::size_t row = 0; row < 6; ++row) {
    std::string expected = std::string(labels[row]) + blanks(6) + cells[row];
    EXPECT_EQ(lines[start + 4 + row].substr(0, expected.size()), expected) << "row " << row + 1;
  }
  EXPECT_EQ(lines[start + 4],
            "A        " + blanks(6) + cells[0] + " 0     " + " 0     " + blanks(16 * 7) + "2   ");
  EXPECT_EQ(marked, (std::vector<std::string>{"A-B", "B-A"}));
}

TEST(StatsPages, NoPersonsGiveTheFormFeedLineAlone) {
  Grid grid({}, {}, {}, 0, {});
  grid.run();
  EXPECT_EQ(grid.platform.files["r.txt"], "\f\r\n");
}

TEST(StatsPages, OnePersonPage) {
  Grid grid({"A"}, {3}, {5}, 4, {});
  std::vector<std::string> lines = grid.run();
  ASSERT_EQ(lines.size(), 1 + kPageLines);
  EXPECT_EQ(lines[0], "\f");
  EXPECT_EQ(lines[1], "03-07-2009 INPUT FILE: k.dat PAGE:   1 OF   1 HOR ");
  EXPECT_EQ(lines[2], "NOMINEES   A    " + blanks(19 * 7) + "N(C00C)");
  EXPECT_EQ(lines[3], "");
  // The only real cell is the diagonal.
  EXPECT_EQ(lines[blockLine(0, 0, 0)], "A        " + blanks(6 + 19 * 7) + "5   ");
  EXPECT_EQ(lines[blockLine(0, 0, 5)], "ALPHA(ST) " + blanks(6 + 19 * 7));
  // Blocks beyond the roster keep their seven lines and the diagonal at
  // their own slot (block 3 shows slot 3).
  for (std::size_t row = 0; row < 6; ++row) {
    EXPECT_EQ(lines[blockLine(0, 2, row)], blanks(10) + blanks(2 * 7) + blanks(6) + blanks(17 * 7));
  }
  EXPECT_EQ(lines[blockLine(0, 7, 6)], "");
  EXPECT_EQ(lines[60], std::string(160, '-'));
  EXPECT_EQ(lines[61], "N(COOC)    " + ("5" + blanks(5)) + blanks(19 * 7) + "5" + blanks(6));
  EXPECT_EQ(lines[62], "N(NAMED)   " + (" 3" + blanks(5)) + blanks(19 * 7) + "3" + blanks(6));
  for (std::size_t i = 63; i <= 77; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_TRUE(grid.marked.empty());
}

TEST(StatsPages, NinePersonsTakeTwoRowPages) {
  std::vector<std::string> names = numberedNames(9);
  Grid grid(names, std::vector<Count>(9, 2), std::vector<Count>(9, 1), 10, {});
  std::vector<std::string> lines = grid.run();
  ASSERT_EQ(lines.size(), 1 + 2 * kPageLines);
  // The row page is not numbered: both pages say page 1 of 1.
  EXPECT_EQ(lines[1], lines[1 + kPageLines]);
  EXPECT_EQ(lines[1 + kPageLines], "03-07-2009 INPUT FILE: k.dat PAGE:   1 OF   1 HOR ");
  EXPECT_EQ(lines[blockLine(1, 0, 0)].substr(0, 11), "P09        ");
  // Block 2 is person 10, beyond the roster: its diagonal sits at slot 10.
  EXPECT_EQ(lines[blockLine(1, 1, 0)], blanks(10) + blanks(9 * 7) + blanks(6) + blanks(10 * 7));
  EXPECT_EQ(lines[blockLine(1, 7, 6)], "");
  EXPECT_EQ(lines[1 + kPageLines + 59], std::string(160, '-'));
  std::string namedCells;
  for (int i = 0; i < 9; ++i) namedCells += " 2     ";
  EXPECT_EQ(lines[1 + kPageLines + 61],
            "N(NAMED)   " + namedCells + blanks(11 * 7) + "18" + blanks(6));
  EXPECT_EQ(lines.back(), "");
}

TEST(StatsPages, TwentyOnePersonsTakeTwoColumnPages) {
  {
    std::vector<std::string> names = numberedNames(20);
    Grid grid(names, std::vector<Count>(20, 1), {}, 5, {});
    std::vector<std::string> lines = grid.run();
    EXPECT_EQ(lines.size(), 1 + 3 * kPageLines);
    EXPECT_EQ(lines[1], "03-07-2009 INPUT FILE: k.dat PAGE:   1 OF   1 HOR ");
  }
  std::vector<std::string> names = numberedNames(21);
  std::vector<Count> totals(21, 0);
  totals[20] = 12;
  totals[0] = 3;
  std::vector<Count> named(21, 1);
  named[20] = 4;
  Grid grid(names, named, totals, 5, {});
  std::vector<std::string> lines = grid.run();
  ASSERT_EQ(lines.size(), 1 + 6 * kPageLines);
  EXPECT_EQ(lines[1], "03-07-2009 INPUT FILE: k.dat PAGE:   1 OF   2 HOR ");
  const std::size_t second = 1 + 3 * kPageLines;  // column page 2, row page 1
  EXPECT_EQ(lines[second], "03-07-2009 INPUT FILE: k.dat PAGE:   2 OF   2 HOR ");
  EXPECT_EQ(lines[second + 1], "NOMINEES   P21    " + blanks(19 * 7) + "N(C00C)");
  // P01 against P21 has no co-occurrence; the other slots are blank.
  EXPECT_EQ(lines[blockLine(3, 0, 0)], "P01" + blanks(8) + " 0     " + blanks(19 * 7) + "3   ");
  EXPECT_EQ(lines[second + 60],
            "N(COOC)    " + ("12" + blanks(5)) + blanks(19 * 7) + "15" + blanks(6));
  EXPECT_EQ(lines[second + 61],
            "N(NAMED)   " + (" 4" + blanks(5)) + blanks(19 * 7) + "24" + blanks(6));
  // Person 21 sits on the third row page: its block has the diagonal first.
  EXPECT_EQ(lines[blockLine(5, 4, 0)],
            "P21        " + blanks(6) + blanks(19 * 7) + "12" + blanks(3));
}

TEST(StatsPages, PairsAreRecordedInWritingOrder) {
  // Each listed pair is the strong worked pair (n = 20, counts 3 and 4,
  // three co-occurrences) in both orders; every other pair never co-occurs.
  std::vector<Count> named(22, 3);
  for (std::size_t person : {6u, 7u, 10u, 21u}) named[person - 1] = 4;
  const std::initializer_list<PairCount> pairs = {{2, 10, 3}, {4, 6, 3}, {4, 7, 3}, {1, 21, 3}};
  {
    Grid grid(numberedNames(22), named, {}, 20, pairs, "Z", "05");
    grid.run();
    const std::vector<std::string> expected = {
        "P02-P10", "P02-P10",                        // column page 1, row page 1
        "P04-P06", "P04-P07", "P04-P06", "P04-P07",  // row 4, then row 6
        "P06-P04", "P06-P04", "P07-P04", "P07-P04", "P10-P02", "P10-P02",  // row page 2
        "P21-P01", "P21-P01",                                              // row page 3
        "P01-P21", "P01-P21",                                              // column page 2
    };
    EXPECT_EQ(grid.marked, expected);
  }
  Grid grid(numberedNames(22), named, {}, 20, pairs, "E", "05");
  grid.run();
  const std::vector<std::string> expected = {"P02-P10", "P04-P06", "P04-P07", "P06-P04",
                                             "P07-P04", "P10-P02", "P21-P01", "P01-P21"};
  EXPECT_EQ(grid.marked, expected);
}

}  // namespace
}  // namespace quorvane
