// pair_statistics: the five association statistics of an ordered pair of
// persons and the two significance decisions.
//
// Owns the level and the test a run applies (decoded once from its texts),
// the statistics of one pair and the Stirling approximation they use. It is
// pure arithmetic on the counts it is handed: no file, no console, no run.
//
// Precision: every statistic is evaluated in double (never wider, so every
// platform gives the same bits) and rounded to float once, when it is stored;
// a later statistic uses the stored float of an earlier one. A statistic that
// is undefined for the given counts (a division by zero, a variance term that
// is not positive, a probability above 1) is stored as a quiet NaN, prints as
// "n/a" and never passes a test.
#pragma once

#include <cstdint>
#include <string_view>

#include "intake/population.h"

namespace quorvane {

// The counts one ordered pair (X, Y) is judged on.
struct PairCounts {
  Count groups = 0;             // n: the number of groups
  Count rowNominations = 0;     // gX: group positions naming X
  Count columnNominations = 0;  // gY: group positions naming Y
  Count together = 0;           // m: how often X and Y share a group
};

// The significance level a run names, decoded once from its text where the
// text enters the run: "01", "02" and "05" are the levels of 1 %, 2.5 % and
// 5 %; every other text is Unrecognised, a level no pair passes (neither
// legacy test has a threshold, the report prints no marks and no pair is a
// backbone tie).
enum class SignificanceLevel { Unrecognised, OnePercent, TwoAndAHalfPercent, FivePercent };

SignificanceLevel significanceLevelFor(std::string_view text);

// The probability the level stands for: 0.01, 0.025 or 0.05; negative for
// an unrecognised level, so that no p-value is at or below it.
double levelProbability(SignificanceLevel level);

// The test a run applies, derived once from its criterion and level.
// An unrecognised level has no thresholds: nothing is ever significant and
// the report prints no marks. Only criterion "Z" adds the z-test; every other
// criterion decides by the probability test alone.
struct SignificanceTest {
  bool levelRecognised = false;
  bool zTestApplies = false;
  float zThreshold = 0.0f;
  float pThreshold = 0.0f;
};

SignificanceTest significanceTestFor(std::string_view criterion, SignificanceLevel level);

// The z-test: criterion "Z" and z at or above the threshold. NaN never passes.
bool passesZTest(const SignificanceTest& test, float z);
// The probability test: at least one co-occurrence, pb at or below the
// threshold and z strictly positive. NaN never passes.
bool passesPTest(const SignificanceTest& test, Count together, float z, float pb);

struct PairStatistics {
  float CP = 0.0f;  // conditional probability m / gX
  float EX = 0.0f;  // expected probability gY / n
  float Z = 0.0f;   // binomial z-score of CP against EX
  float PJ = 0.0f;  // expected joint probability gX * gY / n^2
  float PB = 0.0f;  // probability of exactly m co-occurrences in n groups
  bool zSignificant = false;
  bool pSignificant = false;
};

// Cannot fail: an undefined statistic is NaN and fails both tests.
PairStatistics computePairStatistics(const PairCounts& counts, const SignificanceTest& test);

// The Stirling approximation of the binomial point probability of m
// successes in n trials at probability p, for 1 <= m < n, before it is
// rounded to float. Intermediates keep a double significand and a separate
// exponent of two, so the product never overflows or underflows on its way
// (a result below the range of double comes back as 0 or subnormal).
double stirlingPointProbability(Count n, Count m, double p);

}  // namespace quorvane
