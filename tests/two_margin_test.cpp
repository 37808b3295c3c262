// Classes and the two-margin null model: the classes intake finds, the
// family of pairs and the strata, the fit of the stochastic degree sequence
// model (a published case, forced cells by hand, and numpy's separate fit on
// files with classes), the Poisson-binomial tails against exact fractions,
// and the fixed-row test within classes by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "backbone/backbone.h"
#include "intake/intake.h"
#include "support/fake_platform.h"
#include "support/intake_of_data.h"
#include "support/python_reference.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

Person slotNamed(const Population& population, const std::string& name) {
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    if (population.name(p) == name) return p;
  }
  ADD_FAILURE() << "no person " << name;
  return 0;
}

const PairTest* pairOf(const PairTests& tests, Person a, Person b) {
  for (const PairTest& pair : tests.pairs) {
    if (pair.first == std::min(a, b) && pair.second == std::max(a, b)) return &pair;
  }
  return nullptr;
}

std::string text(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// Four classes: the records before the first T (the published three by
// three), ROOM1, ROOM2 (whose margins force every cell: U is in both of
// its groups, {U, V} holds everyone, so V is in no other) and ROOM3 (Y in
// every group, {W X Y Z} holding everyone); X is named in ROOM1 and ROOM3.
const std::string kSchool =
    "G P3\r\nG P2\r\nG P1 P3\r\n"
    "T ROOM1\r\nI T1\r\nG A B C\r\nG A B\r\nG B C D\r\nG A D\r\nG C D E\r\nG A E X\r\n"
    "T ROOM2\r\nG U V\r\nG U\r\n"
    "T ROOM3\r\nG X Y Z\r\nG Y Z W\r\nG X W Y\r\nG Y Z\r\nG W X Y Z\r\n";

TEST(Classes, EveryHeaderStartsAClassAndPersonsKeepTheirs) {
  const Intake intake = testing::intakeOfData(kSchool);
  EXPECT_EQ(intake.records.classHeaders, (std::vector<std::string>{"", "ROOM1", "ROOM2", "ROOM3"}));
  // 16 group records and the empty one that ends the data, in ROOM3.
  EXPECT_EQ(intake.records.recordClass,
            (std::vector<std::int32_t>{0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3}));
  const Population& population = intake.population;
  const std::vector<std::string> words =
      classWordsOfPersons(population.nomineeCount, intake.records);
  EXPECT_EQ(words[slotOf(slotNamed(population, "P1"))], "");
  EXPECT_EQ(words[slotOf(slotNamed(population, "A"))], "ROOM1");
  EXPECT_EQ(words[slotOf(slotNamed(population, "X"))], "ROOM1 ROOM3");

  const Incidence incidence = testing::incidenceOfIntake(intake);
  EXPECT_EQ(incidence.groupCount, 16);  // the empty last record is no group
  const ClassLayout layout = classLayout(incidence);
  // P1-P3: 3 pairs; A..E and X: 15; U-V: 1; W, X, Y, Z: 6. No pair twice.
  EXPECT_EQ(pairsSharingAClass(layout), 25);
  EXPECT_EQ(layout.stratumCount, 5);  // one per class, and X's two
  EXPECT_EQ(layout.stratum[slotOf(slotNamed(population, "A"))],
            layout.stratum[slotOf(slotNamed(population, "E"))]);
  EXPECT_NE(layout.stratum[slotOf(slotNamed(population, "A"))],
            layout.stratum[slotOf(slotNamed(population, "X"))]);

  // A file without T is one class with an empty word.
  const Intake plain = testing::intakeOfData("G A B\r\nG B C\r\n");
  EXPECT_EQ(plain.records.classHeaders, (std::vector<std::string>{""}));
  EXPECT_EQ(pairsSharingAClass(classLayout(testing::incidenceOfIntake(plain))), 3);
}

TEST(FixedRow, PopulationComesFromThePairsClasses) {
  const Intake intake = testing::intakeOfData(kSchool);
  const Population& population = intake.population;
  const PairTests tests = testPairs(testing::incidenceOfIntake(intake), PairModel::FixedRow);
  EXPECT_EQ(tests.totalPairs, 25);
  // A and B in ROOM1's 6 groups: A in 4, B in 3, together in 2:
  // (C(4,2) C(2,1) + C(4,3)) / C(6,3) = 16 / 20.
  const PairTest* ab = pairOf(tests, slotNamed(population, "A"), slotNamed(population, "B"));
  ASSERT_NE(ab, nullptr);
  EXPECT_DOUBLE_EQ(ab->p, 0.8);
  // X counts only its one ROOM1 group against A: 4 of 6.
  const PairTest* ax = pairOf(tests, slotNamed(population, "A"), slotNamed(population, "X"));
  ASSERT_NE(ax, nullptr);
  EXPECT_DOUBLE_EQ(ax->p, 4.0 / 6.0);
}

// A file the fuzzer found: the roundings of a tail's sums took a p-value a
// few units in the last place past 1 (1.0000000000000018). Every p-value is
// a probability.
TEST(TwoMarginModel, TailsStayWithinZeroAndOne) {
  const std::string data = testing::readFileBytes(std::string(QUORVANE_FIXTURES_DIR) +
                                                  "/regressions/tail_rounding_past_one.dat");
  ASSERT_FALSE(data.empty());
  const Intake intake = testing::intakeOfData(data);
  const PairTests tests = testPairs(testing::incidenceOfIntake(intake), PairModel::Sdsm);
  ASSERT_FALSE(tests.pairs.empty());
  for (const PairTest& pair : tests.pairs) {
    EXPECT_GE(pair.p, 0.0) << pair.first << "-" << pair.second;
    EXPECT_LE(pair.p, 1.0) << pair.first << "-" << pair.second;
  }
}

TEST(TwoMarginModel, PublishedThreeByThree) {
  // Rows (0,0,1), (0,1,0), (1,0,1): groups {3}, {2}, {1, 3}.
  const Incidence incidence = incidenceFromRecords(3, {3, 2, 1, 3}, {0, 1, 2});
  const TwoMarginModel model = fitTwoMargins(incidence, classLayout(incidence));
  EXPECT_TRUE(model.converged);
  EXPECT_LE(model.largestMarginError, 1e-12);
  const double expected[3][3] = {{.216, .216, .568}, {.216, .216, .568}, {.568, .568, .863}};
  for (std::int32_t i = 1; i <= 3; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(model.probability(i, k), expected[i - 1][k], 5e-4) << i << " " << k;
    }
  }
}

TEST(TwoMarginModel, ForcedCellsAreExact) {
  const Intake intake = testing::intakeOfData(kSchool);
  const Population& population = intake.population;
  const Incidence incidence = testing::incidenceOfIntake(intake);
  const TwoMarginModel model = fitTwoMargins(incidence, classLayout(incidence));
  EXPECT_TRUE(model.converged);
  EXPECT_LE(model.largestMarginError, 1e-12);
  const Person u = slotNamed(population, "U");
  const Person v = slotNamed(population, "V");
  const Person y = slotNamed(population, "Y");
  const Person a = slotNamed(population, "A");
  // Groups 9 {U, V} and 10 {U}; 11..15 ROOM3; 3..8 ROOM1.
  EXPECT_EQ(model.probability(u, 9), 1.0);
  EXPECT_EQ(model.probability(u, 10), 1.0);
  EXPECT_EQ(model.probability(v, 9), 1.0);
  EXPECT_EQ(model.probability(v, 10), 0.0);
  for (std::size_t k = 11; k <= 15; ++k) EXPECT_EQ(model.probability(y, k), 1.0);
  EXPECT_EQ(model.probability(slotNamed(population, "W"), 15), 1.0);
  EXPECT_EQ(model.probability(a, 9), 0.0);  // not A's class
  EXPECT_EQ(model.probability(u, 3), 0.0);  // nor U's
  // U and V are together in {U, V} for certain.
  const PairTests tests = testPairs(incidence, PairModel::Sdsm);
  EXPECT_EQ(tests.totalPairs, 25);
  const PairTest* uv = pairOf(tests, u, v);
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->p, 1.0);
}

// Classes of 10 to 16 persons, groups of 1 to 9 members (a third of them
// large), a few persons named in a neighbouring class, one person in every
// group of their class, now and then a group of a whole class, and a triad
// named together ten times (small p-values).
std::string randomSchool(unsigned seed) {
  std::mt19937 random(seed);
  std::string data;
  const int classes = 3 + static_cast<int>(random() % 3);
  for (int c = 0; c < classes; ++c) {
    data += "T C" + std::to_string(c) + "\r\n";
    const int persons = 10 + static_cast<int>(random() % 7);
    auto name = [&](int cls, int p) { return "K" + std::to_string(cls) + "_" + std::to_string(p); };
    const int groups = 8 + static_cast<int>(random() % 10);
    for (int g = 0; g < groups; ++g) {
      const bool large = random() % 3 == 0;
      const int size =
          large ? 6 + static_cast<int>(random() % 4) : 1 + static_cast<int>(random() % 4);
      data += "G";
      std::vector<bool> used(static_cast<std::size_t>(persons), false);
      for (int m = 0; m < size; ++m) {
        const int p = static_cast<int>(random() % static_cast<unsigned>(persons));
        if (used[static_cast<std::size_t>(p)]) continue;
        used[static_cast<std::size_t>(p)] = true;
        data += " " + name(c, p);
      }
      data += " " + name(c, 0);  // K_0 of each class is in every group of it
      if (c > 0 && random() % 6 == 0) data += " " + name(c - 1, 1);
      data += "\r\n";
    }
    for (int again = 0; again < 10; ++again) {
      data += "G " + name(c, 2) + " " + name(c, 3) + " " + name(c, 4) + "\r\n";
    }
    if (random() % 2 == 0) {
      data += "G";
      for (int p = 0; p < persons; ++p) data += " " + name(c, p);
      data += "\r\n";
    }
  }
  return data;
}

TEST(TwoMarginModel, FitAndPairTestsMatchNumpyOnFilesWithClasses) {
  if (!testing::havePython()) GTEST_SKIP() << "no /usr/bin/python3";
  std::vector<std::string> files = {kSchool};
  for (unsigned seed : {1u, 2u, 3u, 4u}) files.push_back(randomSchool(seed));
  const std::string folder = testing::makeScratchFolder();
  ASSERT_FALSE(folder.empty());
  double smallest = 1.0;
  for (const std::string& data : files) {
    const Intake intake = testing::intakeOfData(data);
    const Incidence incidence = testing::incidenceOfIntake(intake);
    const ClassLayout layout = classLayout(incidence);
    const TwoMarginModel model = fitTwoMargins(incidence, layout);
    EXPECT_TRUE(model.converged);
    EXPECT_LE(model.largestMarginError, 1e-12);
    std::string input = "persons " + std::to_string(incidence.personCount) + "\n";
    for (std::size_t k = 0; k < incidence.listedGroups(); ++k) {
      input += "group " + std::to_string(incidence.groupClass[k]);
      for (std::size_t e = incidence.groupStart[k]; e < incidence.groupStart[k + 1]; ++e) {
        input += " " + std::to_string(incidence.members[e]);
      }
      input += "\n";
    }
    for (std::int32_t i = 1; i <= incidence.personCount; ++i) {
      const std::size_t s = slotOf(i);
      for (std::size_t k = 0; k < incidence.listedGroups(); ++k) {
        bool allowed = false;
        for (std::size_t e = layout.personClassStart[s]; e < layout.personClassStart[s + 1]; ++e) {
          allowed = allowed || layout.personClasses[e] == incidence.groupClass[k];
        }
        if (allowed) {
          input += "cell " + std::to_string(i) + " " + std::to_string(k) + " " +
                   text(model.probability(i, k)) + "\n";
        }
      }
    }
    const PairTests tests = testPairs(incidence, PairModel::Sdsm);
    EXPECT_EQ(tests.totalPairs, pairsSharingAClass(layout));
    for (const PairTest& pair : tests.pairs) {
      input += "pair " + std::to_string(pair.first) + " " + std::to_string(pair.second) + " " +
               std::to_string(pair.together) + " " + text(pair.p) + "\n";
    }
    std::string skipped;
    const auto result =
        testing::runPythonReference(folder, "two_margin_reference.py", "model", input, skipped);
    if (!skipped.empty()) {
      testing::removeTree(folder);
      ASSERT_EQ(skipped.rfind("failed: ", 0), std::string::npos) << skipped;
      GTEST_SKIP() << skipped;
    }
    EXPECT_EQ(result.count("cells-listed"), 0u);
    EXPECT_LE(result.at("cells"), 1e-9);
    EXPECT_LE(result.at("pairs"), 1e-9);
    EXPECT_LE(result.at("margins"), 1e-11);
    EXPECT_EQ(result.at("count"), static_cast<double>(tests.pairs.size()));
    smallest = std::min(smallest, result.at("smallest"));
  }
  testing::removeTree(folder);
  EXPECT_LT(smallest, 0.05);  // the files reach the p-values that decide ties
}

TEST(PoissonBinomial, TailsMatchExactFractionsDownTo1e300) {
  // Only the trivial count: P(X >= 0) = 1.
  EXPECT_EQ(poissonBinomialTails({{0.5, 0.5, 1}}, 0), (std::vector<double>{1.0}));
  // Two certain successes and a coin: P(X >= 3) = 1/2 exactly.
  EXPECT_EQ(poissonBinomialTails({{1.0, 0.0, 2}, {0.5, 0.5, 1}}, 3),
            (std::vector<double>{1.0, 1.0, 1.0, 0.5}));
  // 40 coins, counted up to 2 by squaring: P(X >= 1) = 1 - 2^-40,
  // P(X >= 2) = 1 - 41 * 2^-40, both exact in a double.
  const std::vector<double> coins = poissonBinomialTails({{0.5, 0.5, 40}}, 2);
  ASSERT_EQ(coins.size(), 3u);
  EXPECT_EQ(coins[0], 1.0);
  EXPECT_DOUBLE_EQ(coins[1], 1.0 - std::ldexp(1.0, -40));
  EXPECT_DOUBLE_EQ(coins[2], 1.0 - 41 * std::ldexp(1.0, -40));
  if (!testing::havePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // Each case: kinds of trials, each kind's chance drawn between low and
  // high and its count between fewest and most; the counts decide whether
  // a kind is taken trial by trial or by squaring.
  struct Case {
    int kinds;
    double low, high;
    std::int64_t fewest, most;
    std::int64_t largest;
  };
  const std::vector<Case> cases = {
      {40, 0.01, 0.9, 1, 1, 25},           {200, 1e-4, 1e-3, 1, 1, 60},
      {300, 1e-4, 2e-4, 1, 1, 120},        {150, 1e-6, 1e-5, 1, 1, 40},
      {80, 0.999, 0.99999, 1, 1, 80},      {200, 0.2, 0.3, 1, 1, 80},
      {60, 1e-12, 1e-10, 1, 1, 25},        {7, 0.01, 0.6, 20, 400, 3},
      {1, 1e-5, 2e-5, 100000, 100000, 40}, {1, 0.2, 0.4, 200000, 200000, 4},
      {6, 1e-4, 1e-2, 1, 900, 12},         {1, 0.999, 0.9999, 100000, 100000, 2},
  };
  std::mt19937_64 random(7);
  std::string input;
  for (const Case& c : cases) {
    std::uniform_real_distribution<double> chance(c.low, c.high);
    std::uniform_int_distribution<std::int64_t> count(c.fewest, c.most);
    std::vector<TrialKind> kinds;
    for (int t = 0; t < c.kinds; ++t) {
      const double p = chance(random);
      kinds.push_back(TrialKind{p, 1.0 - p, count(random)});
    }
    const std::vector<double> tail = poissonBinomialTails(kinds, c.largest);
    input += "case " + std::to_string(c.largest) + "\n";
    for (const TrialKind& kind : kinds)
      input +=
          "kind " + text(kind.p) + " " + text(kind.q) + " " + std::to_string(kind.count) + "\n";
    for (std::size_t k = 0; k < tail.size(); ++k) {
      if (tail[k] >= 1e-300) input += "ours " + std::to_string(k) + " " + text(tail[k]) + "\n";
    }
  }
  const std::string folder = testing::makeScratchFolder();
  std::string skipped;
  const auto result =
      testing::runPythonReference(folder, "two_margin_reference.py", "tails", input, skipped);
  testing::removeTree(folder);
  if (!skipped.empty()) {
    ASSERT_EQ(skipped.rfind("failed: ", 0), std::string::npos) << skipped;
    GTEST_SKIP() << skipped;
  }
  EXPECT_LE(result.at("tails"), 1e-10);
  EXPECT_LT(result.at("smallest"), 1e-280);
}

}  // namespace
}  // namespace quorvane
