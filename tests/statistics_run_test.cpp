// A whole statistics run of the class 4b example through the real binary:
// the console, the objective file, the map and the key lines of the
// statistics section, under both criteria.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/scratch_folder_test.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

std::string blankCells(int count) {
  return std::string(static_cast<std::size_t>(7 * count), ' ');
}

class StatisticsRun : public ScratchFolderTest {
 protected:
  void SetUp() override {
    if (!canFreezeClock()) GTEST_SKIP() << "faketime is not installed: apt-get install faketime";
    ScratchFolderTest::SetUp();
    if (HasFatalFailure()) return;
    writeFileBytes(folder_ + "/class4b.dat",
                   readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat"));
  }

  BinaryRun run(const std::string& criterion) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.input = "class4b.dat\ny\n" + criterion + "\n5\nn\nq\n";
    return runBinary(options);
  }
  std::string file(const std::string& name) { return readFileBytes(folder_ + "/" + name); }

  // The lines of the statistics section: from the form feed to the end.
  std::vector<std::string> statisticsSection(const std::string& report) {
    std::size_t feed = report.find("\f\r\n");
    EXPECT_NE(feed, std::string::npos);
    return splitLines(report.substr(feed + 3));
  }
};

const std::string kNomineesLine =
    "NOMINEES   A1    B2    C3    D4    E5    " + blankCells(15) + "N(C00C)";

TEST_F(StatisticsRun, ExactCriterionFindsNoSignificantPair) {
  BinaryRun result = run("e");
  EXPECT_EQ(result.exitStatus, 0);
  const std::string tail =
      " - 'Y' = YES OR 'N' = NO                             ? n\n"
      "  ~ Computing and writing network statistics...\n"
      "  ~ Creating subjective KAPPA Output File...\n"
      "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE \n"
      "DONE OBJECTIVE MAP: NOTE N=1 CAN STILL BE SIGNIFICANT - TAKE OUT MANUALLY!\n"
      "\n " +
      std::string(72, '*') + "\n                       OUTPUT FILES HAVE BEEN CREATED\n";
  EXPECT_NE(result.output.find(tail), std::string::npos) << result.output;
  EXPECT_EQ(file("class4b_KAPPA_OBJ_05E.txt"), "");
  EXPECT_EQ(file("class4b_2_SCM_MAP_05E.txt"), "");

  std::vector<std::string> lines = statisticsSection(file("class4b_1_NET_OUT_05E.txt"));
  ASSERT_EQ(lines.size(), 77u + 8u);
  EXPECT_EQ(lines[0], "03-07-2009 INPUT FILE: class4b.dat PAGE:   1 OF   1 HOR ");
  EXPECT_EQ(lines[1], kNomineesLine);
  EXPECT_EQ(lines[2], "");
  // Block of A1: co-occurrences, then the Z row with blank marks.
  EXPECT_EQ(lines[3], "A1        " + std::string(6, ' ') + " 1      2      0      0     " +
                          blankCells(15) + "3   ");
  EXPECT_EQ(lines[6],
            "Z (GROUP)" + std::string(6, ' ') + "   0.00   2.00  -1.15  -1.15" + blankCells(15));
  // Block of D4: P is 2/16 = 0.125 (half to even: 0.12) with A1, B2, C3 and
  // 1/16 with E5; never named together, (1 - 0.125)^4 = 0.586.
  EXPECT_EQ(lines[3 + 3 * 7 + 4],
            "P (STIRL)   0.12   0.12   0.12" + std::string(6, ' ') + "   0.06" + blankCells(15));
  EXPECT_EQ(lines[3 + 3 * 7 + 5],
            "ALPHA(ST)   0.586  0.586  0.586" + std::string(6, ' ') + "  0.225" + blankCells(15));
  // Blocks 6 to 8 lie beyond the roster: blank labels, seven lines each; the
  // diagonal cell is still six blanks.
  EXPECT_EQ(lines[3 + 5 * 7],
            std::string(10, ' ') + blankCells(5) + std::string(6, ' ') + blankCells(14));
  EXPECT_EQ(lines[59], std::string(160, '-'));
  EXPECT_EQ(lines[60], "N(COOC)    3     2     3     1     1     " + blankCells(15) + "10      ");
  EXPECT_EQ(lines[61],
            "N(NAMED)    2      2      2      1      1     " + blankCells(15) + "8      ");
  for (std::size_t i = 62; i < 77; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[77], "");
  EXPECT_EQ(lines[78], std::string(96, '*'));
  EXPECT_EQ(lines[79],
            "  A SCM (OBJECTIVE QUORVANE) FILE WAS CREATED BASED ON THE STATISTICS CRITERIA YOU "
            "SPECIFIED");
  EXPECT_EQ(lines[81],
            " Kappas can be computed by comparing the reliability file class4b_KAPPA_SUB_05E.txt "
            "with the SCM file class4b_KAPPA_OBJ_05E.txt");
  EXPECT_EQ(lines[82],
            "           (See Chapter XXX in the technical report for the QUORVANE 4.1 program)");
  EXPECT_EQ(lines[84], std::string(96, '*'));
}

TEST_F(StatisticsRun, ZCriterionMarksAndRecordsTheTwoTies) {
  BinaryRun result = run("z");
  EXPECT_EQ(result.exitStatus, 0);
  // (A1, C3) and (D4, E5) have Z = 2.00 in both orders; their exact
  // probabilities (0.224, 0.225) stay above 0.05.
  EXPECT_EQ(file("class4b_KAPPA_OBJ_05Z.txt"), "E5-D4\r\nD4-E5\r\nC3-A1\r\nA1-C3\r\n");
  EXPECT_EQ(file("class4b_2_SCM_MAP_05Z.txt"), "E5-D:  \r\nD4-E:  \r\nC3-A:  \r\nA1-C:  \r\n");
  std::vector<std::string> lines = statisticsSection(file("class4b_1_NET_OUT_05Z.txt"));
  ASSERT_GE(lines.size(), 77u);
  EXPECT_EQ(lines[6],
            "Z (GROUP)" + std::string(6, ' ') + "   0.00>  2.00  -1.15  -1.15" + blankCells(15));
  EXPECT_EQ(lines[3 + 2 * 7 + 3],
            "Z (GROUP)>  2.00   0.00" + std::string(6, ' ') + "  -1.15  -1.15" + blankCells(15));
  EXPECT_EQ(lines[3 + 3 * 7 + 3],
            "Z (GROUP)  -1.15  -1.15  -1.15" + std::string(6, ' ') + ">  2.00" + blankCells(15));
}

}  // namespace
}  // namespace quorvane::testing
