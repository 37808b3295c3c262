// The files after the groups, written from results made by hand: the
// context table, the moved persons' table and the comparison's sentences.
#include "tables/compare_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/attribute_text.h"
#include "support/fake_platform.h"
#include "support/hand_worked_comparison.h"

namespace quorvane {
namespace {

using testing::FakePlatform;

template <typename Write>
std::string written(Write write) {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet outputs{screen};
  OutputFile file;
  openOutput(file, outputs, "out.csv");
  write(file);
  closeFile(file);
  return platform.files["out.csv"];
}

TEST(CompareTables, ContextRowsLeaveEmptyMeansEmpty) {
  // ANN and "B,B" in group 1 with a tie, CAT in none. x: ANN 1, "B,B"
  // missing, CAT 3; y: ANN 0.1, "B,B" 0.2. ANN's only partner and mate has no
  // x, so ANN's x means are empty with count 0.
  const std::vector<std::string> roster = {"", "ANN", "B,B", "CAT"};
  const std::vector<std::int32_t> groupOf = {0, 1, 1, 0};
  const std::vector<BackboneTie> ties = {{1, 2, 4}};
  AttributeTable table;
  std::string error;
  ASSERT_TRUE(
      testing::attributesFromText("name,x,y\nANN,1,0.1\n\"B,B\",,0.2\nCAT,3,\n", table, error))
      << error;
  const ContextScores scores = contextScores(roster, groupOf, ties, table);
  EXPECT_EQ(
      written([&](OutputFile& file) { writeContextTable(file, roster, groupOf, table, scores); }),
      "name,group,x,x_partners,x_partners_n,x_group,x_group_n,y,y_partners,y_partners_n,"
      "y_group,y_group_n\r\n"
      "ANN,1,1,,0,,0,0.1,0.2,1,0.2,1\r\n"
      "\"B,B\",1,,1,1,1,1,0.2,0.1,1,0.1,1\r\n"
      "CAT,0,3,,0,,0,,,0,,0\r\n");
}

// The hand-worked comparison of compare_test.cpp, in A's slot order.
Comparison handWorked(AnalysedPersons& a) {
  a = testing::handWorkedA();
  return compareAnalyses(a, testing::handWorkedB());
}

TEST(CompareTables, MovedPersonsAndTheSentencesOfAHandWorkedComparison) {
  AnalysedPersons a;
  const Comparison c = handWorked(a);
  EXPECT_EQ(written([&](OutputFile& file) { writeMovedTable(file, a, c); }),
            "name,group_a,group_b,moved,matched_group\r\n"
            "ANN,1,2,0,2\r\n"
            "BOB,1,2,0,2\r\n"
            "CAT,1,3,1,2\r\n"
            "DAN,2,3,1,1\r\n"
            "EVE,2,1,0,1\r\n"
            "FAY,2,1,0,1\r\n"
            "GUS,3,0,0,\r\n"
            "HAL,0,3,1,\r\n");
  // a = 1, b = 2, c = 2, d = 23 of 28: po = 24 / 28, pe = (3 * 3 + 25 * 25)
  // / 784 = 634 / 784, kappa = 2 (23 - 4) / (3 * 25 + 25 * 3) = 38 / 150; its
  // standard error by the formula in Python, ARI and NMI by scikit-learn
  // (labels g1 g1 g1 g2 g2 g2 g3 s8 against g2 g2 g3 g3 g1 g1 s7 g3).
  const std::vector<std::string> lines = comparisonLines(c, "wave1", "wave2");
  const std::vector<std::string> expected = {
      "Comparison of wave1 (9 persons) and wave2 (9 persons): 8 persons are named in both; every "
      "figure below is over them.",
      "Pairs of common persons: 28; backbone ties among them: 3 in wave1, 3 in wave2.",
      "Agreement over the pairs, tie or not in each backbone (Cohen's kappa): a = 1 ties in both, "
      "b = 2 in wave1 only, c = 2 in wave2 only, d = 23 in neither.",
      "Observed agreement (a + d) / pairs: 0.857143; expected by chance from the margins: "
      "0.808673.",
      "Kappa: 0.2533, asymptotic standard error 0.2674 (under the alternative, as PSPP's "
      "CROSSTABS reports it); with d this large, read kappa beside the cells, not the observed "
      "agreement.",
      "Adjusted Rand index of the two partitions: 0.2097; normalised mutual information "
      "(arithmetic mean of the entropies): 0.6548; a person in no group counts as a group of one.",
      "Moved: 3 of 8 common persons (37.5 %) are not in the group of wave2 matched to their group "
      "of wave1.",
      "Group 1 of wave1 (3 common members) matches group 2 of wave2 (2 common members): 2 shared, "
      "Jaccard 0.6667, 66.7 % of the group kept together.",
      "Group 2 of wave1 (3 common members) matches group 1 of wave2 (2 common members): 2 shared, "
      "Jaccard 0.6667, 66.7 % of the group kept together.",
      "Group 3 of wave1 (1 common member): none of them is in a group of wave2.",
  };
  EXPECT_EQ(lines, expected);
}

TEST(CompareTables, SplitHalfLinesSayWhatWasLeftOut) {
  SplitHalf halves;
  halves.splits = 4;
  halves.informants = 7;
  halves.adjustedRandSummary = summariseSpread({0.5, 0.25, 1.0, 0.75});
  halves.kappaSummary = summariseSpread({0.5, std::nan(""), 1.0, 0.75});
  EXPECT_EQ(splitHalfLines(halves, 9),
            (std::vector<std::string>{
                "Split-half reliability: 4 random splits of the 7 informants into halves of 3 and "
                "4 (seed 9), each half analysed as the whole is: the same tests, correction, "
                "backbone and groups.",
                "Adjusted Rand index of the halves' groups: mean 0.6250, 5th percentile 0.2500, "
                "95th percentile 1.0000.",
                "Kappa of the halves' backbone ties: mean 0.7500, 5th percentile 0.5000, 95th "
                "percentile 1.0000 (1 split without a tie in either half left out: kappa is not "
                "defined there).",
                "The groups table's stability: for each group, the share of the half-analyses "
                "that put a pair of its members in one group, averaged over its pairs."}));
  halves.splits = 0;
  halves.informants = 1;
  EXPECT_EQ(splitHalfLines(halves, 9),
            (std::vector<std::string>{"Split-half reliability: not run; 1 informant reported a "
                                      "group, and a split needs 2 or more."}));
}

}  // namespace
}  // namespace quorvane
