// Backbone: the exact pair test, the corrections, the peer groups, the
// curveball null model and the centrality, checked against scipy, numpy,
// networkx and scikit-learn (through tests/python/backbone_reference.py) and
// against hand-worked fixtures.
#include "backbone/backbone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backbone/backbone_run.h"
#include "backbone/pair_counts.h"
#include "backbone/random_stream.h"
#include "intake/intake.h"
#include "support/fake_platform.h"
#include "support/intake_of_data.h"
#include "support/reference_curveball.h"
#include "support/reference_scripts.h"
#include "support/test_files.h"
#include "tables/tables.h"

namespace quorvane {
namespace {

using testing::FakePlatform;

// A data file's persons, their legacy counts and the incidence, read by the
// program's own intake in memory.
struct Sample {
  std::vector<std::string> roster;  // slot 0 unused
  std::vector<std::int64_t> nominations;
  Incidence incidence;
  Population population;
};

Sample readSample(const std::string& data) {
  const Intake intake = testing::intakeOfData(data);
  const Population& population = intake.population;
  return Sample{population.roster, population.nominationCount, testing::incidenceOfIntake(intake),
                population};
}

#ifndef _WIN32
constexpr bool kHavePython = true;
#else
constexpr bool kHavePython = false;  // no /usr/bin/python3 under Wine
#endif

using testing::runShellCommand;
using testing::shellQuoted;
using testing::writeGeneratedSample;

const std::string kPython = "/usr/bin/python3";
const std::string kReference =
    std::string(QUORVANE_SOURCE_DIR) + "/tests/python/backbone_reference.py";

// Writes a generated sample (and the planted truth) into the folder; returns
// the data file's bytes, empty when python could not make it.
std::string generate(const std::string& folder, const std::string& mode, int persons, int seed,
                     std::string* truth = nullptr) {
  const std::string data = folder + "/sample.dat";
  const std::string truthFile = folder + "/truth.txt";
  const std::string counts = std::to_string(persons) + " " + std::to_string(seed);
  const std::string arguments =
      mode == "school" ? counts
                       : "--mode " + mode + " --truth " + shellQuoted(truthFile) + " " + counts;
  if (writeGeneratedSample(arguments, data) != 0) return std::string();
  if (truth != nullptr) *truth = testing::readFileBytes(truthFile);
  return testing::readFileBytes(data);
}

// Runs the reference script on `input`; its "key value" lines. Sets skipped
// (with the reason) when python or one of its modules is missing.
std::map<std::string, double> reference(const std::string& folder, const std::string& command,
                                        const std::string& input, std::string& skipped) {
  return testing::pythonReference(kReference, folder, command, input, skipped);
}

#define SKIP_WITHOUT_PYTHON() \
  if (!kHavePython) GTEST_SKIP() << "the Windows build has no /usr/bin/python3"

#define SKIP_IF(reason) \
  if (!(reason).empty()) GTEST_SKIP() << (reason)

std::string text(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// The school every reference comparison runs on.
constexpr int kSchoolPersons = 300;
constexpr int kSchoolSeed = 2009;

TEST(ExactTest, EverySchoolPairMatchesScipy) {
  SKIP_WITHOUT_PYTHON();
  testing::ScratchFolder scratch;
  const std::string data = generate(scratch.path, "school", kSchoolPersons, kSchoolSeed);
  ASSERT_FALSE(data.empty());
  const Sample sample = readSample(data);
  const PairTests tests = testPairs(sample.incidence, PairModel::FixedRow);
  ASSERT_GT(tests.pairs.size(), 1000u);
  const std::vector<std::int64_t> named = groupsNaming(sample.incidence);
  std::string input;
  for (const PairTest& pair : tests.pairs) {
    input += std::to_string(sample.incidence.groupCount) + " " +
             std::to_string(named[static_cast<std::size_t>(pair.first)]) + " " +
             std::to_string(named[static_cast<std::size_t>(pair.second)]) + " " +
             std::to_string(pair.together) + " " + text(pair.p) + "\n";
  }
  std::string skipped;
  auto result = reference(scratch.path, "tails", input, skipped);
  SKIP_IF(skipped);
  EXPECT_LE(result.at("scipy"), 1e-9);
  EXPECT_LE(result.at("exact"), 1e-12);
  EXPECT_LT(result.at("smallest"), 1e-20);  // the school reaches deep tails
}

TEST(ExactTest, ExtremeTailsMatchScipyAndExactFractions) {
  SKIP_WITHOUT_PYTHON();
  struct Case {
    std::int64_t n, gi, gj, c;
  };
  const std::vector<Case> cases = {
      {10, 3, 4, 0},         {10, 3, 4, 1},         {10, 3, 4, 3},     // c = 0, c = min
      {20, 20, 5, 5},        {20, 7, 20, 7},        {12, 12, 12, 12},  // g = n
      {30, 25, 20, 15},      {30, 25, 20, 16},      {30, 25, 20, 20},  // forced overlap
      {1000, 1, 1, 1},       {5000, 40, 40, 1},     {5000, 40, 40, 2},
      {2000, 150, 150, 40},  {2000, 150, 150, 150},  // beyond the mode
      {4000, 300, 300, 300},                         // about 1e-640: below double, so 0
      {1500, 200, 200, 200},                         // about 5e-255
      {2500, 200, 200, 198}, {2500, 200, 200, 200},  // near 1e-300
      {3000, 400, 250, 200}, {900, 450, 450, 300},  {100000, 50, 60, 30},
      {600, 300, 300, 150},  {600, 300, 300, 151},  {600, 300, 300, 149},  // near the mode
  };
  std::string input;
  for (const Case& c : cases) {
    const double p = hypergeometricUpperTail(c.n, c.gi, c.gj, c.c);
    input += std::to_string(c.n) + " " + std::to_string(c.gi) + " " + std::to_string(c.gj) + " " +
             std::to_string(c.c) + " " + text(p) + "\n";
  }
  EXPECT_EQ(hypergeometricUpperTail(10, 3, 4, 0), 1.0);
  EXPECT_EQ(hypergeometricUpperTail(30, 25, 20, 15), 1.0);  // 15 is the smallest overlap
  EXPECT_EQ(hypergeometricUpperTail(10, 3, 4, 4), 0.0);
  testing::ScratchFolder scratch;
  std::string skipped;
  auto result = reference(scratch.path, "tails", input, skipped);
  SKIP_IF(skipped);
  EXPECT_LE(result.at("scipy"), 1e-9);
  EXPECT_LE(result.at("exact"), 1e-12);
  EXPECT_LT(result.at("smallest"), 1e-280);
}

TEST(ExactTest, PairsCountSharedGroupsOnce) {
  // Records: {1,2,3}, {2,1,2} (2 repeated), {} (no members: no group of the
  // tests), {3,4}; persons 1..5, person 5 in no group.
  const Incidence incidence = incidenceFromRecords(5, {1, 2, 3, 2, 1, 2, 3, 4}, {0, 3, 6, 6});
  EXPECT_EQ(incidence.members, (std::vector<std::int32_t>{1, 2, 3, 1, 2, 3, 4}));
  EXPECT_EQ(incidence.groupStart, (std::vector<std::size_t>{0, 3, 5, 7}));
  EXPECT_EQ(groupsNaming(incidence), (std::vector<std::int64_t>{0, 2, 2, 2, 1, 0}));
  const PairTests tests = testPairs(incidence, PairModel::FixedRow);
  EXPECT_EQ(tests.totalPairs, 6);  // person 5 is in no class: no pair of the family
  struct Expected {
    std::int32_t first, second;
    std::int64_t together;
  };
  const std::vector<Expected> expected = {{1, 2, 2}, {1, 3, 1}, {2, 3, 1}, {3, 4, 1}};
  ASSERT_EQ(tests.pairs.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(tests.pairs[k].first, expected[k].first);
    EXPECT_EQ(tests.pairs[k].second, expected[k].second);
    EXPECT_EQ(tests.pairs[k].together, expected[k].together);
  }
  // 1 and 2 are both in 2 of 3 groups and share both: C(2,2)C(1,0)/C(3,2).
  EXPECT_EQ(incidence.groupCount, 3);
  EXPECT_DOUBLE_EQ(tests.pairs[0].p, 1.0 / 3.0);
}

TEST(Corrections, MatchNumpyOverEveryPair) {
  SKIP_WITHOUT_PYTHON();
  testing::ScratchFolder scratch;
  const std::string data = generate(scratch.path, "school", kSchoolPersons, kSchoolSeed);
  ASSERT_FALSE(data.empty());
  const PairTests tests = testPairs(readSample(data).incidence, PairModel::FixedRow);
  std::vector<double> p;
  for (const PairTest& pair : tests.pairs) p.push_back(pair.p);
  // Ties and exact ones, as the corrections must treat them alike.
  for (double extra : {0.5, 0.5, 1.0, 1e-12, 1e-12, 0.0}) p.push_back(extra);
  const std::int64_t total = tests.totalPairs + 6;
  const std::vector<double> q = benjaminiHochberg(p, total);
  const std::vector<double> h = holm(p, total);
  std::string input = std::to_string(total) + "\n";
  for (std::size_t k = 0; k < p.size(); ++k) {
    input += text(p[k]) + " " + text(q[k]) + " " + text(h[k]) + "\n";
  }
  std::string skipped;
  auto result = reference(scratch.path, "corrections", input, skipped);
  SKIP_IF(skipped);
  EXPECT_LE(result.at("q"), 1e-12);
  EXPECT_LE(result.at("holm"), 1e-12);
  EXPECT_GT(result.at("significant"), 100);  // the school has real ties to find
}

// The values kept once per distinct p-value are those of the per-pair
// corrections (checked against numpy above), bit for bit, for every pair of
// the school and of a file whose pairs tie in p at the edges of the kept
// values (p = 0, p = 1, q below 1 with Holm at 1).
TEST(Corrections, KeptOncePerPValueAsPerPair) {
  SKIP_WITHOUT_PYTHON();
  testing::ScratchFolder scratch;
  const std::string data = generate(scratch.path, "school", kSchoolPersons, kSchoolSeed);
  ASSERT_FALSE(data.empty());
  PairTests school = testPairs(readSample(data).incidence, PairModel::FixedRow);
  PairTests edges;
  edges.totalPairs = 40;
  for (double p : {0.5, 0.0, 1e-3, 0.5, 1.0, 1e-3, 0.02, 0.0, 1.0, 0.03}) {
    edges.pairs.push_back(PairTest{1, static_cast<std::int32_t>(edges.pairs.size()) + 2, 1, p});
  }
  for (const PairTests* tests : {&school, &edges}) {
    std::vector<double> p;
    for (const PairTest& pair : tests->pairs) p.push_back(pair.p);
    const std::vector<double> q = benjaminiHochberg(p, tests->totalPairs);
    const std::vector<double> h = holm(p, tests->totalPairs);
    const AdjustedValues kept = adjustValues(*tests);
    EXPECT_LT(kept.p.size(), p.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
      const Adjusted adjusted = adjustedValue(kept, p[k]);
      ASSERT_EQ(adjusted.q, q[k]) << "pair " << k << ", p = " << p[k];
      ASSERT_EQ(adjusted.holm, h[k]) << "pair " << k << ", p = " << p[k];
    }
  }
}

TEST(Corrections, SmallCasesByHand) {
  struct Case {
    std::vector<double> p;
    std::int64_t total;
    std::vector<double> q, holm;
  };
  const std::vector<Case> cases = {
      // 3 0.7 / 3 rounds one unit below 0.7: no correction may lower p.
      {{0.01, 0.7, 0.7}, 3, {0.03, 0.7, 0.7}, {0.03, 1.0, 1.0}},
      // The unlisted test has p = 1 and ranks last.
      {{0.7, 0.7}, 3, {1.0, 1.0}, {1.0, 1.0}},
      {{0.01, 0.04}, 10, {0.1, 0.2}, {0.1, 0.36}},
      // The later, larger p lowers the earlier q; Holm's running maximum.
      {{0.04, 0.01, 0.03}, 3, {0.04, 0.03, 0.04}, {0.06, 0.03, 0.06}},
  };
  for (const Case& c : cases) {
    const std::vector<double> q = benjaminiHochberg(c.p, c.total);
    const std::vector<double> h = holm(c.p, c.total);
    for (std::size_t k = 0; k < c.p.size(); ++k) {
      EXPECT_DOUBLE_EQ(q[k], c.q[k]) << k;
      EXPECT_DOUBLE_EQ(h[k], c.holm[k]) << k;
      EXPECT_GE(q[k], c.p[k]);
    }
  }
}

// Heyse's discrete q-values by hand. Each case: the listed distinct
// p-values with their counts, and the family's null distributions (tests,
// attainable values below 1, descending).
TEST(Corrections, DiscreteQValuesByHand) {
  struct Case {
    std::vector<double> p;
    std::vector<std::int64_t> counts;
    std::vector<std::pair<std::int64_t, std::vector<double>>> nulls;
    std::vector<double> q;
  };
  const std::vector<Case> cases = {
      // A (0.01, 0.2) has p 0.01, B (0.04) p 0.04, C (0.3) is unlisted:
      // F(0.01) = 0.01; F(0.04) = 0.01 + 0.04 = 0.05, / 2 = 0.025 (BH: 0.03
      // and 0.06: C cannot reach either p and costs nothing here).
      {{0.01, 0.04}, {1, 1}, {{1, {0.2, 0.01}}, {1, {0.04}}, {1, {0.3}}}, {0.01, 0.025}},
      // Two tied tests of (0.2) and three unlisted of (0.1): F(0.2) = 2 0.2
      // + 3 0.1 = 0.7, / 2 = 0.35 (BH: 5 0.2 / 2 = 0.5).
      {{0.2}, {2}, {{2, {0.2}}, {3, {0.1}}}, {0.35}},
      // The later, larger p lowers the earlier: F(0.02) = 0.02 + 0.02 (the
      // second test's largest value at or below 0.02) = 0.04, / 1; F(0.03) =
      // 0.02 + 0.03 = 0.05, / 2 = 0.025. At p = 1 every test counts 1:
      // F(1) = 3, / 3 = 1.
      {{0.02, 0.03, 1.0},
       {1, 1, 1},
       {{1, {0.02}}, {1, {0.03, 0.02}}, {1, {0.5}}},
       {0.025, 0.025, 1.0}},
  };
  for (const Case& c : cases) {
    AttainableValues attainable;
    for (const auto& [tests, values] : c.nulls) {
      attainable.tests.push_back(tests);
      attainable.values.insert(attainable.values.end(), values.begin(), values.end());
      attainable.start.push_back(attainable.values.size());
    }
    const std::vector<double> q = discreteQValues(c.p, c.counts, attainable);
    ASSERT_EQ(q.size(), c.q.size());
    for (std::size_t k = 0; k < q.size(); ++k) EXPECT_NEAR(q[k], c.q[k], 1e-15) << k;
  }
}

// A fixed-row file small enough to list every test's attainable values by
// hand: groups {1, 2}, {1, 2}, {3}, {4} (n = 4). Persons 1 and 2 are in 2
// groups, 3 and 4 in 1. Pair 1-2: X ~ H(4, 2, 2), P(X >= 1) = 5/6, P(X >=
// 2) = 1/6, c' = 2, p = 1/6. Pairs 1-3, 1-4, 2-3, 2-4: H(4, 2, 1),
// attainable 1/2, never named together. Pair 3-4: H(4, 1, 1), attainable
// 1/4. F(1/6) = 1/6 (no other test reaches 1/6), so the discrete q of pair
// 1-2 is 1/6 where BH's is 6 (1/6) = 1.
TEST(Corrections, DiscreteOnATinyFixedRowFile) {
  const Incidence incidence = incidenceFromRecords(4, {1, 2, 1, 2, 3, 4}, {0, 2, 4, 5});
  AttainableValues attainable;
  const PairTests tests = testPairs(incidence, PairModel::FixedRow, {}, {}, &attainable);
  ASSERT_EQ(tests.pairs.size(), 1u);
  EXPECT_NEAR(tests.pairs[0].p, 1.0 / 6.0, 1e-15);
  std::int64_t family = 0;
  for (std::int64_t count : attainable.tests) family += count;
  EXPECT_EQ(family, 6);
  const AdjustedValues values = adjustValues(tests, &attainable);
  const Adjusted adjusted = adjustedValue(values, tests.pairs[0].p);
  EXPECT_NEAR(adjusted.dbh, 1.0 / 6.0, 1e-15);
  EXPECT_EQ(adjusted.q, 1.0);
  const BackboneAnalysis analysis =
      analyseBackbone(incidence, BackboneOptions{0.2, Correction::DiscreteBH});
  EXPECT_EQ(analysis.ties.size(), 1u);
}

// The backbone graph and our partition, for the networkx script.
std::string groupsInput(const Sample& sample, const BackboneAnalysis& analysis) {
  std::string input = std::to_string(sample.incidence.personCount) + "\n";
  for (const BackboneTie& tie : analysis.ties) {
    input += std::to_string(tie.first) + " " + std::to_string(tie.second) + " " +
             std::to_string(tie.weight) + "\n";
  }
  input += "partition\n";
  for (std::size_t slot = 1; slot < analysis.groups.groupOf.size(); ++slot) {
    input += std::to_string(slot) + " " + std::to_string(analysis.groups.groupOf[slot]) + "\n";
  }
  return input;
}

TEST(PeerGroups, ModularityNearTheBestOfNetworkxLouvain) {
  SKIP_WITHOUT_PYTHON();
  testing::ScratchFolder scratch;
  const std::string data = generate(scratch.path, "school", kSchoolPersons, kSchoolSeed);
  ASSERT_FALSE(data.empty());
  const Sample sample = readSample(data);
  const BackboneAnalysis analysis =
      analyseBackbone(sample.incidence, BackboneOptions{0.05, Correction::BenjaminiHochberg});
  ASSERT_GT(analysis.groups.groupCount, 10);
  std::string skipped;
  auto result = reference(scratch.path, "groups", groupsInput(sample, analysis), skipped);
  SKIP_IF(skipped);
  EXPECT_GE(result.at("ours"), 0.98 * result.at("best"));
  EXPECT_NEAR(analysis.groups.modularity, result.at("ours"), 1e-9);
}

// Random graphs of planted communities with noise between them, some with
// weights near 2^40, at resolution 1 and at the evidence groups' 7/4: the
// best of the visiting orders with the refinement reaches 0.985 of
// networkx's best of ten Louvain seeds and leaves no community
// disconnected. (The noisiest of these graphs have many partitions
// of nearly the same Q: networkx's own seeds spread from 0.318 to 0.341 on
// one of them, where ours is 0.337.)
TEST(PeerGroups, BestOfOrdersReachesNetworkxAndStaysConnected) {
  SKIP_WITHOUT_PYTHON();
  testing::ScratchFolder scratch;
  struct Case {
    std::int32_t persons, communities;
    std::uint64_t inside, across;  // chances of an edge, in 1/64
    std::int64_t scale;            // weights are 1..4 times this
  };
  const std::vector<Case> cases = {{12, 3, 40, 8, 1},  {24, 4, 30, 6, 1},
                                   {30, 5, 24, 10, 1}, {45, 3, 16, 8, 1},
                                   {60, 6, 20, 5, 1},  {40, 4, 28, 12, std::int64_t{1} << 38},
                                   {80, 8, 12, 4, 1},  {50, 10, 40, 3, 1}};
  std::uint64_t state = 31;
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      SCOPED_TRACE(std::to_string(c.persons) + " persons, repeat " + std::to_string(repeat));
      // The last repeat at the evidence groups' resolution.
      const Resolution resolution = repeat == 2 ? kEvidenceResolution : Resolution{};
      std::vector<BackboneTie> ties;
      for (std::int32_t a = 1; a <= c.persons; ++a) {
        for (std::int32_t b = a + 1; b <= c.persons; ++b) {
          state = mixBits(state + 0x9e3779b97f4a7c15ULL);
          const bool same = a % c.communities == b % c.communities;
          if ((state & 63) >= (same ? c.inside : c.across)) continue;
          ties.push_back({a, b, static_cast<std::int64_t>(1 + ((state >> 8) & 3)) * c.scale});
        }
      }
      const PeerGroups groups = findBestPeerGroups(c.persons, ties, {}, resolution);
      std::string input = std::to_string(c.persons) + " " +
                          std::to_string(static_cast<double>(resolution.numerator) /
                                         static_cast<double>(resolution.denominator)) +
                          "\n";
      for (const BackboneTie& tie : ties) {
        input += std::to_string(tie.first) + " " + std::to_string(tie.second) + " " +
                 std::to_string(tie.weight) + "\n";
      }
      input += "partition\n";
      for (std::int32_t slot = 1; slot <= c.persons; ++slot) {
        input += std::to_string(slot) + " " +
                 std::to_string(groups.groupOf[static_cast<std::size_t>(slot)]) + "\n";
      }
      std::string skipped;
      auto result = reference(scratch.path, "groups", input, skipped);
      SKIP_IF(skipped);
      EXPECT_GE(result.at("ours"), 0.985 * result.at("best"))
          << "networkx's worst seed " << result.at("worst");
      EXPECT_NEAR(groups.modularity, result.at("ours"), 1e-9);
      EXPECT_EQ(result.at("disconnected"), 0.0);
    }
  }
}

// A file where one visiting order stops at a local optimum: networkx and
// other Louvain and Leiden implementations reach Q 0.2054 on its backbone
// (the fixed-row test, BH at .01); the single order stops at 0.1475.
TEST(PeerGroups, LocalOptimumOfOneOrderIsLeftBehind) {
  const std::string data = testing::readFileBytes(std::string(QUORVANE_SOURCE_DIR) +
                                                  "/tests/fixtures/groups/local_optimum.dat");
  const Sample sample = readSample(data);
  BackboneOptions options{0.01, Correction::BenjaminiHochberg, PairModel::FixedRow};
  const std::vector<std::int32_t> order = nameOrder(sample.roster);
  const BackboneAnalysis best = analyseBackbone(sample.incidence, options, order);
  EXPECT_NEAR(best.groups.modularity, 0.2054, 5e-5);
  options.communities = CommunitySearch::SingleOrder;
  const BackboneAnalysis single = analyseBackbone(sample.incidence, options, order);
  EXPECT_NEAR(single.groups.modularity, 0.1475, 5e-5);
}

// A person whose ties weigh the same in two classes goes where the partner
// is. Classes A = {1, 2} (group {1, 2}) and B = {1, 2, 3} (group {1, 2, 3});
// A ranks first ([1, 2] before [1, 2, 3]). Ties 1-2 (3), 2-3 (5): person 1
// weighs 3 in A and 3 in B, person 2 weighs 3 in A, 8 in B and lives in B.
// With the partners first, 1 follows 2 into B: one group {1, 2, 3}, Q = 0
// (the whole graph). The rank alone put 1 into A, a group of one beside
// {2, 3}: Q = (16 10 - 3^2 - 13^2) / 16^2 = -18 / 256.
TEST(PeerGroups, TieBetweenClassesFollowsThePartners) {
  const Incidence incidence = incidenceFromRecords(3, {1, 2, 1, 2, 3}, {0, 2}, {0, 1}, 2);
  const ClassLayout layout = classLayout(incidence);
  const std::vector<BackboneTie> ties = {{1, 2, 3}, {2, 3, 5}};
  const PeerGroups partners = findPeerGroupsByClass(layout, 3, ties);
  EXPECT_EQ(partners.groupOf, (std::vector<std::int32_t>{0, 1, 1, 1}));
  EXPECT_EQ(partners.modularity, 0.0);
  const PeerGroups byRank =
      findPeerGroupsByClass(layout, 3, ties, {}, CommunitySearch::SingleOrder);
  EXPECT_EQ(byRank.groupOf, (std::vector<std::int32_t>{0, 1, 2, 2}));
  EXPECT_DOUBLE_EQ(byRank.modularity, -18.0 / 256.0);
}

// The same on a file: lf06 (in K1 and We) has its one tie, its file's
// strongest, to 9797, who lives in K1; TT99 (K1 and ROOM7) too. Ties
// lf06-9797, TT99-9797 and HN90-FPRN, each of 16 groups: with lf06 beside
// 9797, {lf06, TT99, 9797} and {HN90, FPRN}, 2m = 96, Q = (96 96 - 64^2 -
// 32^2) / 96^2 = 4/9; lf06 alone gave (96 64 - 16^2 - 48^2 - 32^2) / 96^2 =
// 5/18.
TEST(PeerGroups, PersonNamedInTwoClassesJoinsTheirPartner) {
  const std::string data = testing::readFileBytes(std::string(QUORVANE_SOURCE_DIR) +
                                                  "/tests/fixtures/groups/tie_between_classes.dat");
  const Sample sample = readSample(data);
  const std::vector<std::int32_t> order = nameOrder(sample.roster);
  const BackboneAnalysis analysis = analyseBackbone(
      sample.incidence, BackboneOptions{0.05, Correction::BenjaminiHochberg, PairModel::FixedRow},
      order);
  std::map<std::string, std::int32_t> groupOf;
  for (std::size_t slot = 1; slot < sample.roster.size(); ++slot) {
    groupOf[sample.roster[slot]] = analysis.groups.groupOf[slot];
  }
  ASSERT_EQ(analysis.groups.groupCount, 2);
  EXPECT_NE(groupOf.at("lf06"), 0);
  EXPECT_EQ(groupOf.at("lf06"), groupOf.at("9797"));
  EXPECT_EQ(groupOf.at("TT99"), groupOf.at("9797"));
  EXPECT_NE(groupOf.at("HN90"), 0);
  EXPECT_EQ(groupOf.at("HN90"), groupOf.at("FPRN"));
  EXPECT_DOUBLE_EQ(analysis.groups.modularity, 4.0 / 9.0);
}

TEST(PeerGroups, TwoTrianglesAndABridge) {
  // Triangles {2,3,5} and {6,7,8}, bridge 5-6; persons 1 and 4 have no tie.
  // m = 7; each triangle holds 3 edges and degree 7:
  // Q = 2 (3/7 - (7/14)^2) = 5/14.
  const std::vector<BackboneTie> ties = {{2, 3, 1}, {2, 5, 1}, {3, 5, 1}, {5, 6, 1},
                                         {6, 7, 1}, {6, 8, 1}, {7, 8, 1}};
  const PeerGroups groups = findPeerGroups(8, ties);
  EXPECT_EQ(groups.groupOf, (std::vector<std::int32_t>{0, 0, 1, 1, 0, 1, 2, 2, 2}));
  EXPECT_EQ(groups.sizes, (std::vector<std::int32_t>{3, 3}));
  EXPECT_DOUBLE_EQ(groups.modularity, 5.0 / 14.0);
  EXPECT_EQ(groupsWithAtLeast(groups, 3), 2);
  const PeerGroups none = findPeerGroups(3, {});
  EXPECT_EQ(none.groupCount, 0);
  EXPECT_EQ(none.modularity, 0.0);
}

TEST(PeerGroups, EqualGainsGoToTheLowestCommunity) {
  // The 4-cycle 1-2-3-4-1, weights 1, 2m = 8. Person 1 gains 8 - 2 2 = 4
  // by joining 2 or 4 alike and joins 2, the lower; 2 would gain no more by
  // moving to 3 and stays; 3 then gains 4 with 4 against 0 with {1, 2}. The
  // merged level gains 8 2 - 4 4 = 0, no strict gain: {1, 2}, {3, 4},
  // Q = 2 (1/4 - (4/8)^2) = 0.
  const PeerGroups groups = findPeerGroups(4, {{1, 2, 1}, {1, 4, 1}, {2, 3, 1}, {3, 4, 1}});
  EXPECT_EQ(groups.groupOf, (std::vector<std::int32_t>{0, 1, 1, 2, 2}));
  EXPECT_EQ(groups.modularity, 0.0);
}

// Our groups against the planted ones: persons in no group count as one
// group each, since group 0 is no group.
std::string ariInput(const Sample& sample, const PeerGroups& groups, const std::string& truth) {
  std::map<std::string, std::string> planted;
  std::istringstream lines(truth);
  std::string name, label;
  while (lines >> name >> label) planted[name] = label;
  std::string input;
  for (std::size_t slot = 1; slot < sample.roster.size(); ++slot) {
    const std::int32_t group = groups.groupOf[slot];
    input += planted.at(sample.roster[slot]) + " " +
             (group == 0 ? "alone" + std::to_string(slot) : std::to_string(group)) + "\n";
  }
  return input;
}

TEST(PeerGroups, RecoverPlantedGroups) {
  SKIP_WITHOUT_PYTHON();
  for (int persons : {300, 1000}) {
    testing::ScratchFolder scratch;
    std::string truth;
    const std::string data = generate(scratch.path, "planted", persons, 11, &truth);
    ASSERT_FALSE(data.empty());
    const Sample sample = readSample(data);
    const BackboneAnalysis analysis =
        analyseBackbone(sample.incidence, BackboneOptions{0.05, Correction::BenjaminiHochberg});
    std::string skipped;
    auto result = reference(scratch.path, "ari", ariInput(sample, analysis.groups, truth), skipped);
    SKIP_IF(skipped);
    EXPECT_GE(result.at("ari"), 0.8) << persons << " persons";
  }
}

TEST(NullModel, CurveballKeepsEveryMarginAndMixes) {
  // Persons 1..6 over 5 groups of sizes 3, 2, 4, 2, 3.
  const Incidence observed =
      incidenceFromRecords(6, {1, 2, 3, 1, 4, 2, 3, 5, 6, 4, 6, 1, 5, 6}, {0, 3, 5, 9, 11});
  const std::vector<std::int64_t> named = groupsNaming(observed);
  std::set<std::vector<std::int32_t>> seen;
  for (std::uint64_t s = 0; s < 40; ++s) {
    const Incidence sample = curveballSample(observed, 7, s, curveballTrades(observed));
    EXPECT_EQ(sample.groupStart, observed.groupStart);  // group sizes
    EXPECT_EQ(groupsNaming(sample), named);             // g'_i
    for (std::size_t k = 0; k < sample.listedGroups(); ++k) {
      for (std::size_t e = sample.groupStart[k] + 1; e < sample.groupStart[k + 1]; ++e) {
        EXPECT_LT(sample.members[e - 1], sample.members[e]);  // distinct, ascending
      }
    }
    seen.insert(sample.members);
  }
  EXPECT_GT(seen.size(), 10u);
  EXPECT_EQ(curveballSample(observed, 7, 3, 30).members,
            curveballSample(observed, 7, 3, 30).members);
}

// The chi-square distribution's upper tail P(X > x) for df degrees of
// freedom: the regularised upper incomplete gamma Q(df / 2, x / 2), by its
// series below a + 1 and its continued fraction (modified Lentz) above.
double chiSquareTail(double x, int df) {
  const double a = df / 2.0;
  const double half = x / 2.0;
  if (half <= 0) return 1.0;
  const double front = std::exp(a * std::log(half) - half - std::lgamma(a));
  if (half < a + 1) {
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 100000 && std::fabs(term) > 1e-17 * std::fabs(sum); ++n) {
      term *= half / (a + n);
      sum += term;
    }
    return 1.0 - front * sum;
  }
  const double tiny = 1e-300;
  double b = half + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int n = 1; n < 100000; ++n) {
    const double an = -n * (n - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < 1e-16) break;
  }
  return front * h;
}

TEST(NullModel, ChiSquareTailMatchesScipy) {
  SKIP_WITHOUT_PYTHON();
  testing::ScratchFolder scratch;
  std::string input;
  for (int df : {1, 2, 7, 8, 67, 71, 233, 257, 2693}) {
    for (double share : {0.2, 0.8, 1.0, 1.3, 2.0, 3.5}) {
      const double x = share * df;
      input += text(x) + " " + std::to_string(df) + " " + text(chiSquareTail(x, df)) + "\n";
    }
  }
  std::string skipped;
  auto result = reference(scratch.path, "chisquare", input, skipped);
  SKIP_IF(skipped);
  EXPECT_LT(result.at("worst"), 1e-9);
}

// Every incidence of `persons` persons (at most 8) with the group sizes and
// the g'_i of `observed`, each as its groups' member masks, counted by brute
// force over every choice of members.
std::map<std::vector<unsigned>, int> everyIncidenceWithTheMargins(const Incidence& observed) {
  const std::vector<std::int64_t> named = groupsNaming(observed);
  const std::int32_t persons = observed.personCount;
  std::map<std::vector<unsigned>, int> count;
  std::vector<unsigned> masks(observed.listedGroups());
  std::function<void(std::size_t)> choose = [&](std::size_t k) {
    if (k == masks.size()) {
      for (std::int32_t slot = 1; slot <= persons; ++slot) {
        std::int64_t in = 0;
        for (unsigned mask : masks) in += (mask >> slot) & 1u;
        if (in != named[static_cast<std::size_t>(slot)]) return;
      }
      count[masks] = 0;
      return;
    }
    const std::size_t size = observed.groupStart[k + 1] - observed.groupStart[k];
    for (unsigned mask = 2; mask < (2u << persons); mask += 2) {
      if (static_cast<std::size_t>(std::popcount(mask)) != size) continue;
      masks[k] = mask;
      choose(k + 1);
    }
  };
  choose(0);
  return count;
}

// A group's members as a bit mask of slots.
std::vector<unsigned> groupMasks(const Incidence& incidence) {
  std::vector<unsigned> masks;
  for (std::size_t k = 0; k < incidence.listedGroups(); ++k) {
    unsigned mask = 0;
    for (std::size_t e = incidence.groupStart[k]; e < incidence.groupStart[k + 1]; ++e) {
      mask |= 1u << incidence.members[e];
    }
    masks.push_back(mask);
  }
  return masks;
}

// Samples 60 times as many as there are incidences with the margins; the
// chi-square test's p-value against the equal share.
double uniformityPValue(const Incidence& observed, std::int64_t trades) {
  std::map<std::vector<unsigned>, int> count = everyIncidenceWithTheMargins(observed);
  const int perMatrix = 60;
  const int samples = perMatrix * static_cast<int>(count.size());
  for (int s = 0; s < samples; ++s) {
    auto found = count.find(
        groupMasks(curveballSample(observed, 11, static_cast<std::uint64_t>(s), trades)));
    if (found == count.end()) return -1.0;  // a margin changed
    found->second += 1;
  }
  double chiSquare = 0.0;
  for (const auto& [matrix, seen] : count) {
    chiSquare += (seen - perMatrix) * (seen - perMatrix) / static_cast<double>(perMatrix);
  }
  return chiSquareTail(chiSquare, static_cast<int>(count.size()) - 1);
}

Incidence incidenceOfGroups(std::int32_t persons,
                            const std::vector<std::vector<std::int32_t>>& groups) {
  std::vector<std::int32_t> members;
  std::vector<std::size_t> start;
  for (const std::vector<std::int32_t>& group : groups) {
    start.push_back(members.size());
    members.insert(members.end(), group.begin(), group.end());
  }
  return incidenceFromRecords(persons, members, start);
}

TEST(NullModel, CurveballSamplesEveryMatrixWithTheMarginsEqually) {
  // Small incidences with varied margins: even, a person in every group, a
  // dense one, a large group naming all but one person, a hub with persons
  // named once, many small groups on four persons.
  struct Case {
    std::int32_t persons;
    std::vector<std::vector<std::int32_t>> groups;
    std::size_t matrices;  // incidences with these margins, counted by brute force
  };
  const std::vector<Case> cases = {
      {5, {{1, 2}, {2, 3, 4}, {4, 5}, {1, 3}}, 234},
      {6, {{1, 2, 3}, {1, 4}, {1, 5, 6}, {1, 2}, {1, 6}}, 258},
      {5, {{1, 2, 3, 4}, {1, 2, 3, 5}, {1, 2}, {3, 4, 5}}, 68},
      {8, {{1, 2, 3, 4, 5, 6, 7}, {1, 2}, {3}, {8, 1}}, 72},
      {4, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {1}}, 78},
      {6, {{1, 2, 3, 4, 5}, {1, 6}, {1}, {1, 2}}, 9},
  };
  for (const Case& c : cases) {
    const Incidence observed = incidenceOfGroups(c.persons, c.groups);
    ASSERT_EQ(everyIncidenceWithTheMargins(observed).size(), c.matrices);
    EXPECT_GT(uniformityPValue(observed, curveballTrades(observed)), 0.01)
        << c.persons << " persons, " << c.matrices << " matrices, " << curveballTrades(observed)
        << " trades";
  }
  // Five trades per person are too few where a large group names all but
  // one person: the test has the power to see it.
  const Incidence hole = incidenceOfGroups(8, cases[3].groups);
  EXPECT_LT(uniformityPValue(hole, 5 * 8), 1e-6);
}

TEST(NullModel, CurveballTradesWithinStrataOnly) {
  // Strata {1, 2, 3}, {4, 5} and {6} alone. A trade within a stratum keeps
  // how many of each group's members come from each stratum; person 6
  // keeps their row. The samples must cover, uniformly, the incidences that
  // keep these and the g'_i.
  const Incidence observed = incidenceOfGroups(6, {{1, 4, 6}, {2, 5}, {3, 4}, {1, 2, 5, 6}});
  const std::vector<std::int32_t> stratum = {0, 7, 7, 7, 3, 3, 5};
  auto perStratum = [&](const std::vector<unsigned>& masks) {
    std::vector<int> counts;
    for (unsigned mask : masks) {
      for (std::int32_t s : {7, 3, 5}) {
        int in = 0;
        for (std::size_t slot = 1; slot <= 6; ++slot) {
          if (stratum[slot] == s && ((mask >> slot) & 1u) != 0) in += 1;
        }
        counts.push_back(in);
      }
    }
    return counts;
  };
  const std::vector<int> kept = perStratum(groupMasks(observed));
  std::map<std::vector<unsigned>, int> count;
  for (const auto& [masks, zero] : everyIncidenceWithTheMargins(observed)) {
    if (perStratum(masks) == kept) count[masks] = 0;
  }
  // Within {1, 2, 3} (g' 2, 2, 1; one member of each of the first three
  // groups, two of the last): the last group {1, 2} leaves 3! ways for the
  // others, {1, 3} and {2, 3} three each, 12 in all. Within {4, 5} (g' 2, 2;
  // one member of each group): C(4, 2) = 6. 72 together.
  ASSERT_EQ(count.size(), 72u);
  const std::int64_t trades = curveballTrades(observed, stratum);
  const int perMatrix = 60;
  for (int s = 0; s < perMatrix * static_cast<int>(count.size()); ++s) {
    const Incidence sample =
        curveballSample(observed, 5, static_cast<std::uint64_t>(s), trades, stratum);
    auto found = count.find(groupMasks(sample));
    ASSERT_NE(found, count.end());
    found->second += 1;
  }
  double chiSquare = 0.0;
  for (const auto& [matrix, seen] : count) {
    chiSquare += (seen - perMatrix) * (seen - perMatrix) / static_cast<double>(perMatrix);
  }
  EXPECT_GT(chiSquareTail(chiSquare, static_cast<int>(count.size()) - 1), 0.01) << chiSquare;
  // Nobody to trade with: no trades, the observed incidence itself.
  EXPECT_EQ(curveballTrades(observed, {0, 1, 2, 3, 4, 5, 6}), 0);
  EXPECT_EQ(curveballSample(observed, 5, 1, 50, {0, 1, 2, 3, 4, 5, 6}).members, observed.members);
}

TEST(NullModel, NearestRankPercentile) {
  std::vector<double> hundred;
  for (int v = 100; v >= 1; --v) hundred.push_back(v);
  EXPECT_EQ(summarise(hundred).percentile95, 95.0);
  EXPECT_EQ(summarise(hundred).mean, 50.5);
  EXPECT_EQ(summarise({3, 1, 2, 9, 4, 5, 6, 7, 8, 0}).percentile95, 9.0);  // ceil(9.5) = 10th
  EXPECT_EQ(summarise({2.5}).percentile95, 2.5);
  EXPECT_EQ(summarise({}).percentile95, 0.0);
}

TEST(NullModel, RandomDataStaysWithinTheSamplesPercentile) {
  SKIP_WITHOUT_PYTHON();
  // Pair-by-pair testing without correction finds groups in random data; the
  // check must show that the margins alone produce as many.
  for (Correction correction : {Correction::BenjaminiHochberg, Correction::None}) {
    int within = 0;
    for (int seed = 1; seed <= 10; ++seed) {
      testing::ScratchFolder scratch;
      const std::string data = generate(scratch.path, "random", 150, seed);
      ASSERT_FALSE(data.empty());
      const Sample sample = readSample(data);
      const BackboneOptions options{0.05, correction};
      const BackboneAnalysis observed = analyseBackbone(sample.incidence, options);
      const FalsePositiveCheck check = checkFalsePositives(
          sample.incidence, options, NullModelOptions{100, static_cast<std::uint64_t>(seed), 8});
      if (groupsWithAtLeast(observed.groups, 3) <= check.groupsOfThree.percentile95) within += 1;
    }
    EXPECT_GE(within, 9) << "correction " << static_cast<int>(correction);
  }
}

// 200 persons in 600 groups of 2 to 6, drawn from std::mt19937 (whose
// stream the standard fixes), so the test needs no python and runs on every
// build.
Incidence randomIncidence() {
  std::mt19937 random(2009);
  std::vector<std::int32_t> members;
  std::vector<std::size_t> start;
  for (int k = 0; k < 600; ++k) {
    start.push_back(members.size());
    const auto size = 2 + random() % 5;
    for (decltype(random()) m = 0; m < size; ++m) {
      members.push_back(static_cast<std::int32_t>(1 + random() % 200));
    }
  }
  return incidenceFromRecords(200, members, start);
}

TEST(NullModel, CurveballSamplesAreThoseOfThePlainAlgorithm) {
  const Incidence random = randomIncidence();
  // Person 1 in 150 of 160 groups, the others in few: pools of two rows of
  // up to some 150 groups.
  std::vector<std::int32_t> members;
  std::vector<std::size_t> start;
  std::mt19937 draw(24);
  for (int k = 0; k < 160; ++k) {
    start.push_back(members.size());
    if (k < 150) members.push_back(1);
    for (int m = 0; m < 3; ++m) members.push_back(static_cast<std::int32_t>(2 + draw() % 40));
  }
  const Incidence skewed = incidenceFromRecords(41, members, start);
  std::vector<std::int32_t> thirds(201, 0);
  for (std::size_t slot = 1; slot <= 200; ++slot)
    thirds[slot] = static_cast<std::int32_t>(slot % 3);
  thirds[200] = 7;  // alone in its stratum: keeps its row
  struct Case {
    const Incidence* incidence;
    std::vector<std::int32_t> stratum;
  };
  for (const Case& c : {Case{&random, {}}, Case{&random, thirds}, Case{&skewed, {}}}) {
    for (const std::uint64_t seed : {1ULL, 20091ULL}) {
      for (std::uint64_t s = 0; s < 4; ++s) {
        EXPECT_EQ(curveballSample(*c.incidence, seed, s, 3000, c.stratum).members,
                  testing::referenceCurveball(*c.incidence, seed, s, 3000, c.stratum))
            << c.incidence->personCount << " persons, seed " << seed << ", sample " << s;
      }
    }
  }
}

TEST(NullModel, SameResultOnOneAndEightThreads) {
  const Incidence incidence = randomIncidence();
  const BackboneOptions options{0.05, Correction::None};
  const FalsePositiveCheck one = checkFalsePositives(incidence, options, {12, 99, 1});
  const FalsePositiveCheck eight = checkFalsePositives(incidence, options, {12, 99, 8});
  ASSERT_EQ(one.samples.size(), eight.samples.size());
  for (std::size_t s = 0; s < one.samples.size(); ++s) {
    EXPECT_EQ(one.samples[s].ties, eight.samples[s].ties);
    EXPECT_EQ(one.samples[s].groupsOfThree, eight.samples[s].groupsOfThree);
    EXPECT_EQ(one.samples[s].modularity, eight.samples[s].modularity);
  }
  EXPECT_EQ(one.modularity.mean, eight.modularity.mean);
  EXPECT_GT(one.ties.mean, 0.0);
  // Another seed gives other samples.
  const FalsePositiveCheck other = checkFalsePositives(incidence, options, {12, 100, 8});
  EXPECT_NE(other.modularity.mean, one.modularity.mean);
  // The progress, told from eight threads one call at a time, counts every
  // sample once, up to the total.
  std::vector<std::int64_t> told;
  NullModelOptions counted{12, 99, 8};
  counted.progress = [&told](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 12);
    told.push_back(done);
  };
  EXPECT_EQ(checkFalsePositives(incidence, options, counted).modularity.mean, one.modularity.mean);
  EXPECT_EQ(told, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Rows each inside the next (one group of everyone, and a group of three
// of them) leave no trade that changes anything: every sample is the
// observed incidence, so each sample's figures are the observed analysis's.
TEST(NullModel, DataNoTradeCanChangeGiveTheObservedFiguresInEverySample) {
  const Incidence nested = incidenceFromRecords(6, {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 3}, {0, 6, 9});
  EXPECT_FALSE(samplesCanDiffer(nested));
  EXPECT_TRUE(samplesCanDiffer(randomIncidence()));
  for (const PairModel model : {PairModel::Sdsm, PairModel::FixedRow}) {
    const BackboneOptions options{0.05, Correction::None, model};
    const BackboneAnalysis observed = analyseBackbone(nested, options);
    const FalsePositiveCheck check = checkFalsePositives(nested, options, {10, 99, 4});
    ASSERT_EQ(check.samples.size(), 10u);
    for (const SampleFigures& sample : check.samples) {
      EXPECT_EQ(sample.ties, static_cast<std::int64_t>(observed.ties.size()));
      EXPECT_EQ(sample.groupsOfThree, groupsWithAtLeast(observed.groups, 3));
      EXPECT_EQ(sample.modularity, observed.groups.modularity);
    }
  }
}

// The check's own route to a sample's figures must agree with the full
// analysis exactly, under every correction and level, on data where many
// pairs pass (planted groups) and on samples where few or none do.
TEST(NullModel, SampleFiguresAgreeWithTheFullAnalysis) {
  SKIP_WITHOUT_PYTHON();
  testing::ScratchFolder scratch;
  const std::string data = generate(scratch.path, "planted", 300, 5, nullptr);
  ASSERT_FALSE(data.empty());
  const Incidence planted = readSample(data).incidence;
  const Incidence random = randomIncidence();
  std::vector<Incidence> cases = {planted, random};
  for (std::uint64_t s = 0; s < 3; ++s) {
    cases.push_back(curveballSample(planted, 3, s, curveballTrades(planted)));
    cases.push_back(curveballSample(random, 3, s, curveballTrades(random)));
  }
  for (const Correction correction :
       {Correction::BenjaminiHochberg, Correction::Holm, Correction::None}) {
    for (const double level : {0.05, 0.025, 0.01}) {
      const BackboneOptions options{level, correction};
      for (std::size_t c = 0; c < cases.size(); ++c) {
        const BackboneAnalysis full = analyseBackbone(cases[c], options);
        const SampleFigures fast = sampleFigures(cases[c], options);
        const auto where = "case " + std::to_string(c) + ", level " + std::to_string(level);
        EXPECT_EQ(fast.ties, static_cast<std::int64_t>(full.ties.size())) << where;
        EXPECT_EQ(fast.groupsOfThree, groupsWithAtLeast(full.groups, 3)) << where;
        EXPECT_EQ(fast.modularity, full.groups.modularity) << where;
      }
    }
  }
}

TEST(Centrality, HandWorkedClassroom) {
  // Group 1: slots 1, 2, 4 with 10, 6, 2 nominations: G = (10 + 6) / 2 = 8,
  // rho = 1.25, 0.75, 0.25. Group 2: slots 3, 5 with 7 and 3: G = 5,
  // rho = 1.4, 0.6. Group 3: slot 6 alone with 4: G = 4, rho = 1. Slot 7 is
  // in no group. Group centralities: 8/8, 5/8 = 0.625, 4/8 = 0.5.
  PeerGroups groups;
  groups.groupOf = {0, 1, 1, 2, 1, 2, 3, 0};
  groups.groupCount = 3;
  groups.sizes = {3, 2, 1};
  const Centrality c = computeCentrality(groups, {0, 10, 6, 7, 2, 3, 4, 9});
  ASSERT_EQ(c.groups.size(), 3u);
  EXPECT_EQ(c.groups[0].base, 8.0);
  EXPECT_EQ(c.groups[1].base, 5.0);
  EXPECT_EQ(c.groups[2].base, 4.0);
  EXPECT_EQ(c.groups[1].value, 0.625);
  EXPECT_EQ(c.groups[0].level, CentralityClass::Nuclear);
  EXPECT_EQ(c.groups[1].level, CentralityClass::Secondary);
  EXPECT_EQ(c.groups[2].level, CentralityClass::Secondary);
  EXPECT_EQ(c.relative, (std::vector<double>{0, 1.25, 0.75, 1.4, 0.25, 0.6, 1.0, 0}));
  using C = CentralityClass;
  EXPECT_EQ(c.persons, (std::vector<C>{C::None, C::Nuclear, C::Nuclear, C::Nuclear, C::Peripheral,
                                       C::Secondary, C::Nuclear, C::None}));
  EXPECT_STREQ(centralityName(C::Peripheral), "peripheral");
  EXPECT_STREQ(centralityName(C::None), "");
  // Combined: nuclear in a nuclear group (1, 2); peripheral in a nuclear
  // group (4); nuclear in a secondary group (3, 6); secondary in a secondary
  // group (5) is peripheral; 7 in no group is isolated.
  using N = NetworkCentrality;
  EXPECT_EQ(c.network, (std::vector<N>{N::Isolated, N::Nuclear, N::Nuclear, N::Secondary,
                                       N::Peripheral, N::Peripheral, N::Secondary, N::Isolated}));
  EXPECT_STREQ(networkCentralityName(N::Isolated), "isolated");

  // Groups 2 and 3 in a class of their own: their top base is 5, so gamma
  // is 5/5 and 4/5, both nuclear; group 1 keeps 8/8. Now 5 is a secondary
  // member of a nuclear group, 3 and 6 nuclear members of nuclear groups.
  const Centrality byClass = computeCentrality(groups, {0, 10, 6, 7, 2, 3, 4, 9}, {4, 9, 9});
  EXPECT_EQ(byClass.groups[0].value, 1.0);
  EXPECT_EQ(byClass.groups[1].value, 1.0);
  EXPECT_EQ(byClass.groups[2].value, 0.8);
  EXPECT_EQ(byClass.relative, c.relative);
  EXPECT_EQ(byClass.network,
            (std::vector<N>{N::Isolated, N::Nuclear, N::Nuclear, N::Nuclear, N::Peripheral,
                            N::Secondary, N::Nuclear, N::Isolated}));

  // Exactly at the cut-offs: 7 of 10 is nuclear, 3 of 10 secondary.
  PeerGroups edge;
  edge.groupOf = {0, 1, 1, 1, 1};
  edge.groupCount = 1;
  edge.sizes = {4};
  const Centrality e = computeCentrality(edge, {0, 10, 10, 7, 3});
  EXPECT_EQ(e.persons[3], C::Nuclear);
  EXPECT_EQ(e.persons[4], C::Secondary);
}

// A classroom worked by hand. Records: {A, B, "C,C"} six times, {D, E, F}
// six times, {A} once (A named twice), {D, E} twice: n = 15, g' = 7, 6, 6,
// 8, 8, 6 and the legacy counts 8, 6, 6, 8, 8, 6.
// Pair tails, all of the form C(K, d) / C(15, d) at the largest overlap:
//   D-E 1/6435, B-C 1/5005, A-B = A-C 7/5005 = 1/715, D-F = E-F 4/715.
// Over the 15 pairs, BH gives A-B 15/(4 715) = 3/572 and D-F, E-F
// 15 4/(6 715) = 2/143; Holm gives A-B 13/715 = 1/55 and D-F, E-F
// 11 4/715 = 0.0615..., above 0.05.
std::string handWorkedClassroom() {
  std::string data = "I T1\r\n";
  for (int k = 0; k < 6; ++k) data += "G A B C,C\r\nG D E F\r\n";
  data += "G A A\r\nG D E\r\nG D E\r\n";
  return data;
}

TEST(BackboneFiles, HandWorkedClassroomUnderBothCorrections) {
  const Sample sample = readSample(handWorkedClassroom());
  ASSERT_EQ(sample.roster, (std::vector<std::string>{"", "A", "B", "C,C", "D", "E", "F"}));
  const BackboneRun bh =
      runBackbone(sample.incidence, sample.nominations,
                  BackboneOptions{0.05, Correction::BenjaminiHochberg, PairModel::FixedRow},
                  NullModelOptions{0, 1, 1});
  const PairBackbone ab = pairBackbone(bh, 2, 1);
  EXPECT_NEAR(ab.p, 1.0 / 715, 1e-15);
  EXPECT_NEAR(ab.q, 3.0 / 572, 1e-15);
  EXPECT_NEAR(ab.holm, 1.0 / 55, 1e-15);
  EXPECT_TRUE(ab.tie);
  EXPECT_NEAR(pairBackbone(bh, 4, 6).q, 2.0 / 143, 1e-15);
  const PairBackbone never = pairBackbone(bh, 1, 4);
  EXPECT_EQ(never.p, 1.0);
  EXPECT_EQ(never.q, 1.0);
  EXPECT_FALSE(never.tie);

  // Two triangles: m = 18 + 20, Q = 1 - (36^2 + 40^2) / 76^2 = 2880 / 5776.
  EXPECT_DOUBLE_EQ(bh.analysis.groups.modularity, 2880.0 / 5776.0);
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  OutputFile groups;
  openOutput(groups, console, "groups.csv");
  writeGroupsTable(groups, sample.population, bh);
  closeFile(groups);
  // Bases (8 + 6) / 2 = 7 and (8 + 8) / 2 = 8; group 1's centrality 7 / 8.
  EXPECT_EQ(platform.files["groups.csv"],
            "group,size,base,centrality_value,centrality,members\r\n"
            "1,3,7,0.875,nuclear,\"A B C,C\"\r\n"
            "2,3,8,1,nuclear,D E F\r\n");
  std::string person;
  appendPersonBackbone(person, bh, 1);  // 8 / 7
  EXPECT_EQ(person, ",1,1.1428571428571428,nuclear,nuclear");
  EXPECT_EQ(backboneSummaryLines(bh),
            (std::vector<std::string>{
                "Backbone analysis: 6 persons named in 15 groups (n).",
                "Null model: fixed-row (the hypergeometric test of a pair, keeping how many "
                "groups name each person; the groups of the pair's classes drawn as equals).",
                "Classes: 1, the whole file (no T record): 6 persons, 15 groups.",
                "Pairs tested: 15, the pairs of persons who share a class; 6 of them were named "
                "together at least once, the others have p = 1.",
                "Backbone ties: 6, the pairs whose Benjamini-Hochberg q-value is at or below 0.05.",
                "Groups found: 2 (Louvain): 2 groups of 3 members; every person is in a group.",
                "Modularity Q of the groups on the backbone graph: 0.4986.",
                "False-positive check: not run (0 samples).",
            }));

  // Holm drops D-F and E-F: F is in no group; {D, E} with base 8 is group 2.
  // m = 18 + 8, Q = 1 - (36^2 + 16^2) / 52^2 = 1152 / 2704.
  const BackboneRun holmRun = runBackbone(
      sample.incidence, sample.nominations,
      BackboneOptions{0.05, Correction::Holm, PairModel::FixedRow}, NullModelOptions{0, 1, 1});
  EXPECT_FALSE(pairBackbone(holmRun, 6, 4).tie);
  EXPECT_EQ(holmRun.analysis.groups.groupOf, (std::vector<std::int32_t>{0, 1, 1, 1, 2, 2, 0}));
  EXPECT_DOUBLE_EQ(holmRun.analysis.groups.modularity, 1152.0 / 2704.0);
  person.clear();
  appendPersonBackbone(person, holmRun, 6);
  EXPECT_EQ(person, ",0,,,isolated");
  const std::vector<std::string> lines = backboneSummaryLines(holmRun);
  EXPECT_EQ(lines[4],
            "Backbone ties: 4, the pairs whose Holm-adjusted p-value is at or below 0.05.");
  EXPECT_EQ(lines[5],
            "Groups found: 2 (Louvain): 1 group of 3 members and 1 group of 2 members; 1 person "
            "has no backbone tie and is in no group.");
  EXPECT_EQ(lines[6], "Modularity Q of the groups on the backbone graph: 0.4260.");
}

TEST(BackboneFiles, SummaryNamesTheCheckAndItsSeed) {
  const Sample sample = readSample(handWorkedClassroom());
  const BackboneRun run = runBackbone(sample.incidence, sample.nominations,
                                      BackboneOptions{0.025, Correction::None, PairModel::FixedRow},
                                      NullModelOptions{20, 77, 2});
  const std::vector<std::string> lines = backboneSummaryLines(run);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[4],
            "Backbone ties: 6, the pairs whose exact p-value, uncorrected, is at or below 0.025.");
  // Trades: within each triad the rows are equal or one holds the other
  // (B and C lie in A's groups, F in D's and E's), so each of the 6 persons
  // can trade with the 3 of the other triad only: 6 (floor(log2 6) + 5) 5 / 3
  // = 70.
  EXPECT_EQ(lines[7],
            "False-positive check: the same analysis on 20 curveball randomisations of the data "
            "that keep how many groups name each person and the size of every group (70 trades "
            "each, seed 77).");
  EXPECT_EQ(lines[8].rfind("Backbone ties: 6 observed; mean ", 0), 0u) << lines[8];
  EXPECT_EQ(lines[9].rfind("Groups of 3 or more members: 2 observed; mean ", 0), 0u) << lines[9];
  EXPECT_EQ(lines[10].rfind("Modularity Q: 0.4986 observed; mean ", 0), 0u) << lines[10];
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  OutputFile file;
  openOutput(file, console, "summary.txt");
  writeSummary(file, lines);
  closeFile(file);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(platform.files["summary.txt"], expected);
  EXPECT_EQ(levelProbability(significanceLevelFor("02")), 0.025);
  EXPECT_LT(levelProbability(significanceLevelFor("5")), 0.0);
}

}  // namespace
}  // namespace quorvane
