// Groups from the whole evidence: the weights and their bits, the test of
// each class's groups and its correction, the reports an informant repeats,
// and split halves that measure groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "backbone/backbone.h"
#include "backbone/backbone_run.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

TEST(EvidenceGroups, NegativeLogKeepsTheLastBitsOfTheLibrary) {
  // The library's log is correctly rounded on these; ours may differ by a
  // unit or two of rounding, never more, down to the subnormals.
  for (double p : {1.0, 0.5, 0.75, 0.7071067811865476, 0.1, 1e-5, 0.999999, 1e-300, 4e-320,
                   std::ldexp(1.0, -1074), 0.3333333333333333}) {
    SCOPED_TRACE(p);
    const double expected = -std::log(p);
    EXPECT_NEAR(negativeLog(p), expected, 4e-16 * std::max(1.0, expected));
  }
  EXPECT_EQ(negativeLog(1.0), 0.0);
  EXPECT_EQ(negativeLog(0.0), negativeLog(std::ldexp(1.0, -1074)));  // an underflowed tail
}

PairTests pairsWith(const std::vector<double>& p) {
  PairTests tests;
  for (std::size_t k = 0; k < p.size(); ++k) {
    tests.pairs.push_back(PairTest{1, static_cast<std::int32_t>(k) + 2, 1, p[k]});
  }
  tests.totalPairs = static_cast<std::int64_t>(p.size());
  return tests;
}

TEST(EvidenceGroups, WeightsAreMinusLogPInFixedPointHalvedUntilTheirSumFits) {
  // 2^16 (-ln p) rounded: ln 2 gives 45426.09 -> 45426, p = 1 weighs
  // nothing and is left out.
  const std::vector<BackboneTie> small = evidenceTies(pairsWith({0.5, 1.0, 0.25}));
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[0].second, 2);
  EXPECT_EQ(small[0].weight, 45426);
  EXPECT_EQ(small[1].second, 4);
  EXPECT_EQ(small[1].weight, 90852);  // 90852.18
  // 40 pairs at 1e-300 weigh 45,270,999 each (690.7755 2^16): twice the sum,
  // 3.62e9, is above 2^31 once, below after one halving: (w + 1) / 2.
  const std::vector<BackboneTie> large = evidenceTies(pairsWith(std::vector<double>(40, 1e-300)));
  const std::int64_t unhalved =
      static_cast<std::int64_t>(std::floor(690.77552789821368 * 65536 + 0.5));
  ASSERT_EQ(large.size(), 40u);
  EXPECT_EQ(large[0].weight, (unhalved + 1) >> 1);
}

TEST(EvidenceGroups, EnoughSamplesThatTheSmallestPCanPassOverTheClasses) {
  struct Case {
    std::int64_t asked;
    std::int32_t classes;
    double level;
    std::int64_t samples;
  };
  // classes / (1 + R) <= level: 1 class at .01 needs 99, 40 classes 3999.
  for (const Case& c :
       {Case{100, 1, 0.01, 100}, Case{1, 1, 0.01, 99}, Case{1, 40, 0.01, 3999},
        Case{100, 40, 0.05, 799}, Case{5000, 40, 0.01, 5000}, Case{0, 40, 0.01, 0}}) {
    EXPECT_EQ(groupTestSamples(c.asked, c.classes, c.level), c.samples)
        << c.asked << " " << c.classes << " " << c.level;
  }
  EXPECT_EQ(groupTestLevel(0.05), 0.01);
  EXPECT_EQ(groupTestLevel(0.025), 0.01);
  EXPECT_EQ(groupTestLevel(0.005), 0.005);
}

TEST(EvidenceGroups, ClassesAreDecidedByBenjaminiHochbergOverTheClasses) {
  // p .001, .02, .004 over 3 classes: q = .003, .02, .006 (worked by hand);
  // at .01 the first and the third stand.
  std::vector<ClassVerdict> classes(3);
  classes[0].p = 0.001;
  classes[1].p = 0.02;
  classes[2].p = 0.004;
  decideClasses(classes, 0.01);
  EXPECT_DOUBLE_EQ(classes[0].q, 0.003);
  EXPECT_DOUBLE_EQ(classes[1].q, 0.02);
  EXPECT_DOUBLE_EQ(classes[2].q, 0.006);
  EXPECT_TRUE(classes[0].structure);
  EXPECT_FALSE(classes[1].structure);
  EXPECT_TRUE(classes[2].structure);
}

TEST(EvidenceGroups, GroupsOfClassesThatFailAreDroppedAndTheRestRenumbered) {
  PeerGroups groups;
  groups.groupOf = {0, 1, 2, 1, 3, 0, 3};
  groups.groupCount = 3;
  groups.sizes = {2, 1, 2};
  groups.classOf = {0, 1, 2};
  groups.modularity = 0.25;
  const PeerGroups kept = keepGroupsOfClasses(groups, {true, false, true});
  EXPECT_EQ(kept.groupOf, (std::vector<std::int32_t>{0, 1, 0, 1, 2, 0, 2}));
  EXPECT_EQ(kept.groupCount, 2);
  EXPECT_EQ(kept.sizes, (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(kept.classOf, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(kept.modularity, 0.25);
}

TEST(EvidenceGroups, AnInformantsRepeatedReportCountsOnce) {
  // Records: informant 0 gives {1,2} twice (kept: no informant is known),
  // informant 1 gives {1,2,3}, {3,1,2} (a repeat), {1,2} and {1,2,3} again
  // in class 1 (another class: kept), informant 2 gives {1,2,3}.
  const std::vector<std::int32_t> members = {1, 2, 1, 2, 1, 2, 3, 3, 1, 2, 1, 2, 1, 2, 3, 1, 2, 3};
  const std::vector<std::size_t> start = {0, 2, 4, 7, 10, 12, 15};
  const std::vector<std::int32_t> classOf = {0, 0, 0, 0, 0, 1, 0};
  const std::vector<std::int32_t> informant = {0, 0, 1, 1, 1, 1, 2};
  const Incidence incidence =
      incidenceOfFirstReports(3, members, start, classOf, 2, informant, start.size());
  EXPECT_EQ(incidence.groupCount, 6);
  EXPECT_EQ(incidence.groupStart, (std::vector<std::size_t>{0, 2, 4, 7, 9, 12, 15}));
  EXPECT_EQ(incidence.groupClass, (std::vector<std::int32_t>{0, 0, 0, 0, 1, 0}));
}

// ---------------------------------------------------------------------------
// Whole runs.

// A table's rows split at commas (the tables here quote no cell).
std::vector<std::vector<std::string>> rowsOf(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : splitLines(table)) {
    if (!line.empty()) rows.push_back(splitAt(line, ","));
  }
  return rows;
}

struct RunOutput {
  int status = 0;
  std::string summaryText;
  std::string groupsTable;
};

RunOutput runOn(const std::string& data, GroupMethod groups, std::int64_t samples,
                std::int32_t splitHalves = 0) {
  FakePlatform platform;
  RunOutput run;
  RunSettings options;
  options.dataFileName = "kids.dat";
  options.baseName = "kids";
  options.matricesWanted = false;
  options.tablesWanted = true;
  options.groups = groups;
  options.nullSamples = samples;
  options.splitHalves = splitHalves;
  options.analysisThreads = 3;
  platform.files["kids.dat"] = data;
  run.status = runWithoutDialogue(platform, options, "/data", [](std::string_view, bool) {}).status;
  run.summaryText = platform.files["kids_SUMMARY_05E.txt"];
  run.groupsTable = platform.files["kids_GROUPS_05E.csv"];
  return run;
}

// 28 pupils; each informant gives one group of their own, 2 or 3 times, and
// no two informants agree: repetition, not consensus.
std::string repeatingInformants() {
  std::mt19937 random(31);
  std::string data = "T ROOM\r\n";
  for (int i = 0; i < 24; ++i) {
    data += "I X" + std::to_string(100 + i) + "\r\n";
    std::vector<int> pupils(28);
    for (int p = 0; p < 28; ++p) pupils[static_cast<std::size_t>(p)] = 10 + p;
    std::shuffle(pupils.begin(), pupils.end(), random);
    std::string group = "G";
    for (std::size_t m = 0; m < 4; ++m) group += " P" + std::to_string(pupils[m]);
    for (int times = 0; times < 2 + i % 2; ++times) data += group + "\r\n";
  }
  return data;
}

TEST(EvidenceGroups, OneInformantRepeatingThemselvesIsNotConsensus) {
  const RunOutput evidence = runOn(repeatingInformants(), GroupMethod::Evidence, 100);
  ASSERT_EQ(evidence.status, 0);
  EXPECT_NE(evidence.summaryText.find("Groups found: none; no class has group structure beyond "
                                      "the margins."),
            std::string::npos)
      << evidence.summaryText;
  EXPECT_NE(evidence.summaryText.find("no group structure beyond the margins."), std::string::npos);
  EXPECT_NE(evidence.summaryText.find("24 groups (n)"), std::string::npos);  // each once
  EXPECT_NE(evidence.summaryText.find("Reports counted once: 36 repeated"), std::string::npos);
  EXPECT_EQ(rowsOf(evidence.groupsTable).size(), 1u);  // the header alone
}

TEST(EvidenceGroups, TwentyInformantsNamingTheSameThreeGroupsAreFound) {
  std::string data = "T ROOM\r\n";
  for (int i = 0; i < 20; ++i) {
    data += "I X" + std::to_string(100 + i) + "\r\n";
    data += "G AAA AAB AAC AAD AAE\r\nG BBA BBB BBC BBD\r\nG CCA CCB CCC CCD CCE CCF\r\n";
  }
  const RunOutput run = runOn(data, GroupMethod::Evidence, 100);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.summaryText.find("groups beyond the margins."), std::string::npos)
      << run.summaryText;
  const std::vector<std::vector<std::string>> rows = rowsOf(run.groupsTable);
  ASSERT_EQ(rows.size(), 4u) << run.groupsTable;
  EXPECT_EQ(rows[0][6], "class_p");
  EXPECT_EQ(rows[0][7], "class_q");
  EXPECT_EQ(rows[1][5], "AAA AAB AAC AAD AAE");
  EXPECT_EQ(rows[2][5], "BBA BBB BBC BBD");
  EXPECT_EQ(rows[3][5], "CCA CCB CCC CCD CCE CCF");
  // One class: 100 samples; none reaches Q, so p = 1 / 101 = q.
  EXPECT_EQ(rows[1][6], "0.009900990099009901");
  EXPECT_EQ(rows[1][7], "0.009900990099009901");
  EXPECT_NE(run.summaryText.find("Methods: "), std::string::npos);
  EXPECT_NE(run.summaryText.find("- Besag, J., & Clifford, P. (1991)."), std::string::npos);
}

std::string halvesFixture(const std::string& name) {
  return readFileBytes(std::string(QUORVANE_FIXTURES_DIR) + "/halves/" + name);
}

std::string linesStarting(const std::string& text, const std::string& start) {
  std::string out;
  for (const std::string& line : splitLines(text)) {
    if (line.rfind(start, 0) == 0) out += line + "\n";
  }
  return out;
}

TEST(EvidenceGroups, SplitHalvesDoNotDependOnTheOrderOfTheRecords) {
  const std::string ordered = halvesFixture("informants_in_file_order.dat");
  const std::string shuffled = halvesFixture("informants_shuffled.dat");
  ASSERT_FALSE(ordered.empty());
  ASSERT_FALSE(shuffled.empty());
  for (GroupMethod groups : {GroupMethod::Evidence, GroupMethod::Backbone}) {
    const RunOutput first = runOn(ordered, groups, 100, 100);
    const RunOutput second = runOn(shuffled, groups, 100, 100);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.summaryText, second.summaryText);
    EXPECT_NE(linesStarting(first.summaryText, "Adjusted Rand index"), "");
  }
}

TEST(EvidenceGroups, HalvesWithoutGroupsAreNoAgreement) {
  // The backbone of either half has no tie: no split measures a group, and
  // no ARI is given (it was 1.0000 when empty halves counted as agreeing).
  const RunOutput run =
      runOn(halvesFixture("groups_without_ties.dat"), GroupMethod::Backbone, 0, 100);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(linesStarting(run.summaryText, "Adjusted Rand index"),
            "Adjusted Rand index of the halves' groups: mean not defined, 5th percentile not "
            "defined, 95th percentile not defined (100 splits in which neither half has a group "
            "left out: they measure no groups).\n");
}

}  // namespace
}  // namespace quorvane::testing
