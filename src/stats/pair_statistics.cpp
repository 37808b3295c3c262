#include <cmath>
#include <cstdint>
#include <limits>

#include "stats/stats.h"

namespace quorvane {
namespace {

constexpr float kUndefined = std::numeric_limits<float>::quiet_NaN();
// The Stirling factor uses pi as the float nearest 3.14159, not the full pi,
// so that the probabilities come out as the grid has always shown them.
constexpr float kPi = 3.14159f;

// Right-to-left binary exponentiation: the exact sequence of products every
// integer power of the statistics is built from.
double integerPower(double base, Count exponent) {
  double result = 1.0;
  while (exponent > 0) {
    if (exponent & 1) result *= base;
    exponent >>= 1;
    if (exponent > 0) base *= base;
  }
  return result;
}

// A double significand with an exponent of two of its own: value =
// significand * 2^exponent, significand 0 or in [0.5, 1). A product of two
// such significands lies in [0.25, 1), where a double multiplication rounds
// as it would for the plain values in the normal range; renormalising after
// each product keeps the significand there, so nothing overflows or
// underflows however long the product.
struct ScaledDouble {
  double significand = 0.5;
  std::int64_t exponent = 1;  // 0.5 * 2^1 = 1
};

ScaledDouble scaled(double value) {
  int exponent = 0;
  double significand = std::frexp(value, &exponent);
  return ScaledDouble{significand, exponent};
}

ScaledDouble multiply(const ScaledDouble& a, const ScaledDouble& b) {
  int shift = 0;
  double significand = std::frexp(a.significand * b.significand, &shift);
  if (significand == 0.0) return ScaledDouble{0.0, 0};
  return ScaledDouble{significand, a.exponent + b.exponent + shift};
}

ScaledDouble scaledPower(double base, Count exponent) {
  ScaledDouble result;
  ScaledDouble square = scaled(base);
  while (exponent > 0) {
    if (exponent & 1) result = multiply(result, square);
    exponent >>= 1;
    if (exponent > 0) square = multiply(square, square);
  }
  return result;
}

// Back to a plain double: exact in the normal range, 0 or subnormal below
// it, infinite above it.
double toDouble(const ScaledDouble& value) {
  if (value.significand == 0.0) return 0.0;
  constexpr std::int64_t kBeyondRange = 4096;  // past both ends of double
  std::int64_t exponent = value.exponent;
  if (exponent > kBeyondRange) exponent = kBeyondRange;
  if (exponent < -kBeyondRange) exponent = -kBeyondRange;
  return std::ldexp(value.significand, static_cast<int>(exponent));
}

float conditionalProbability(const PairCounts& c) {
  if (c.rowNominations == 0) return kUndefined;
  return static_cast<float>(static_cast<double>(c.together) /
                            static_cast<double>(c.rowNominations));
}

float expectedProbability(const PairCounts& c) {
  if (c.groups == 0) return kUndefined;
  return static_cast<float>(static_cast<double>(c.columnNominations) /
                            static_cast<double>(c.groups));
}

// Undefined when cp or ex is, or when the variance term is not positive
// (a person named in every group gives 0; counts above n give less).
float zScore(const PairCounts& c, float cp, float ex) {
  if (std::isnan(cp) || std::isnan(ex)) return kUndefined;
  const double n = static_cast<double>(c.groups);
  const double gX = static_cast<double>(c.rowNominations);
  const double e = ex;
  double variance = e * (1.0 - e) * (1.0 - gX / n) / gX;
  if (!(variance > 0.0)) return kUndefined;
  return static_cast<float>((static_cast<double>(cp) - e) / std::sqrt(variance));
}

float jointProbability(const PairCounts& c) {
  if (c.groups == 0) return kUndefined;
  double product = static_cast<double>(c.rowNominations) * static_cast<double>(c.columnNominations);
  return static_cast<float>(product / integerPower(static_cast<double>(c.groups), 2));
}

// No co-occurrence is the exact (1 - p)^n, co-occurrence in every group the
// exact p^n (C(n, n) = 1, where the Stirling factor would divide by zero);
// in between the Stirling approximation.
float pointProbability(const PairCounts& c, float pj) {
  const Count n = c.groups;
  const Count m = c.together;
  if (std::isnan(pj) || pj > 1.0f || m > n || m < 0) return kUndefined;
  const double p = pj;
  if (m == 0) return static_cast<float>(integerPower(1.0 - p, n));
  if (m == n) return static_cast<float>(integerPower(p, n));
  return static_cast<float>(stirlingPointProbability(n, m, p));
}

}  // namespace

SignificanceLevel significanceLevelFor(std::string_view text) {
  if (text == "05") return SignificanceLevel::FivePercent;
  if (text == "02") return SignificanceLevel::TwoAndAHalfPercent;
  if (text == "01") return SignificanceLevel::OnePercent;
  return SignificanceLevel::Unrecognised;
}

double levelProbability(SignificanceLevel level) {
  switch (level) {
    case SignificanceLevel::FivePercent:
      return 0.05;
    case SignificanceLevel::TwoAndAHalfPercent:
      return 0.025;
    case SignificanceLevel::OnePercent:
      return 0.01;
    case SignificanceLevel::Unrecognised:
      break;
  }
  return -1.0;
}

SignificanceTest significanceTestFor(std::string_view criterion, SignificanceLevel level) {
  SignificanceTest test;
  // Level "02" has no z value of its own: it shares the 1 % one. The 1 %
  // probability threshold is 0.014, not 0.01.
  switch (level) {
    case SignificanceLevel::FivePercent:
      test = SignificanceTest{true, false, 1.96f, 0.05f};
      break;
    case SignificanceLevel::TwoAndAHalfPercent:
      test = SignificanceTest{true, false, 2.5758f, 0.025f};
      break;
    case SignificanceLevel::OnePercent:
      test = SignificanceTest{true, false, 2.5758f, 0.014f};
      break;
    case SignificanceLevel::Unrecognised:
      return test;
  }
  test.zTestApplies = criterion == "Z";
  return test;
}

bool passesZTest(const SignificanceTest& test, float z) {
  return test.levelRecognised && test.zTestApplies && z >= test.zThreshold;
}

bool passesPTest(const SignificanceTest& test, Count together, float z, float pb) {
  return test.levelRecognised && together >= 1 && pb <= test.pThreshold && z > 0.0f;
}

double stirlingPointProbability(Count n, Count m, double p) {
  const double nn = static_cast<double>(n);
  const double mm = static_cast<double>(m);
  const double rest = static_cast<double>(n - m);
  ScaledDouble a = scaledPower(nn * p / mm, m);
  double root = std::sqrt(nn / (2.0 * static_cast<double>(kPi) * mm * rest));
  ScaledDouble b = multiply(a, scaled(root));
  ScaledDouble pb = multiply(b, scaledPower(nn * (1.0 - p) / rest, n - m));
  return toDouble(pb);
}

PairStatistics computePairStatistics(const PairCounts& counts, const SignificanceTest& test) {
  PairStatistics s;
  s.CP = conditionalProbability(counts);
  s.EX = expectedProbability(counts);
  s.Z = zScore(counts, s.CP, s.EX);
  s.PJ = jointProbability(counts);
  s.PB = pointProbability(counts, s.PJ);
  s.zSignificant = passesZTest(test, s.Z);
  s.pSignificant = passesPTest(test, counts.together, s.Z, s.PB);
  return s;
}

}  // namespace quorvane
