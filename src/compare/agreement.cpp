#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "compare/compare.h"

namespace quorvane {
namespace {

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// Products of four counts for kappa's standard error (g++ and clang, the
// compilers of every build, have it on 64-bit targets).
__extension__ typedef __int128 Wide;

// An unordered pair as one sortable key.
std::uint64_t pairKey(const BackboneTie& tie) {
  const std::uint32_t low = static_cast<std::uint32_t>(std::min(tie.first, tie.second));
  const std::uint32_t high = static_cast<std::uint32_t>(std::max(tie.first, tie.second));
  return (std::uint64_t{low} << 32) | high;
}

std::vector<std::uint64_t> sortedKeys(const std::vector<BackboneTie>& ties) {
  std::vector<std::uint64_t> keys;
  keys.reserve(ties.size());
  for (const BackboneTie& tie : ties) keys.push_back(pairKey(tie));
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::int64_t pairsOf(std::int64_t members) {
  return members * (members - 1) / 2;
}

// Each person's label in one partition: the group number, or for a person in
// no group a label of their own past every group number.
std::vector<std::int64_t> labelsOf(const std::vector<std::int32_t>& groupOf) {
  std::int64_t largest = 0;
  for (std::int32_t g : groupOf) largest = std::max<std::int64_t>(largest, g);
  std::vector<std::int64_t> labels(groupOf.size(), 0);
  for (std::size_t s = 1; s < groupOf.size(); ++s) {
    labels[s] = groupOf[s] > 0 ? groupOf[s] : largest + static_cast<std::int64_t>(s);
  }
  return labels;
}

// The sizes of a partition's blocks, by label (labels run up to
// largest + persons).
std::vector<std::int64_t> blockSizes(const std::vector<std::int64_t>& labels) {
  std::int64_t top = 0;
  for (std::int64_t label : labels) top = std::max(top, label);
  std::vector<std::int64_t> sizes(static_cast<std::size_t>(top) + 1, 0);
  for (std::size_t s = 1; s < labels.size(); ++s) sizes[static_cast<std::size_t>(labels[s])] += 1;
  return sizes;
}

}  // namespace

double naturalLog(double x) {
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s) with
  // s = (m - 1) / (m + 1), |s| <= 0.1716, whose odd series has shrunk below
  // 1e-19 of its first term after twelve terms. ln 2 is split into a head
  // with trailing zero bits (e * head is exact) and a tail.
  constexpr double kLn2Head = 6.93147180369123816490e-01;
  constexpr double kLn2Tail = 1.90821492927058770002e-10;
  constexpr double kSqrtHalf = 0.70710678118654752440;
  int exponent = 0;
  double m = std::frexp(x, &exponent);  // exact: m in [0.5, 1)
  if (m < kSqrtHalf) {
    m *= 2.0;
    exponent -= 1;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double series = 1.0 / 25.0;
  for (int k = 11; k >= 0; --k) series = 1.0 / (2.0 * k + 1.0) + s2 * series;
  const double e = static_cast<double>(exponent);
  return e * kLn2Head + (e * kLn2Tail + 2.0 * s * series);
}

PairAgreement kappaOfCells(std::int64_t both, std::int64_t onlyA, std::int64_t onlyB,
                           std::int64_t neither) {
  PairAgreement result;
  result.both = both;
  result.onlyA = onlyA;
  result.onlyB = onlyB;
  result.neither = neither;
  const std::int64_t w = both + onlyA + onlyB + neither;
  result.pairs = w;
  if (w == 0) {
    result.observed = result.expected = result.kappa = result.standardError = kUndefined;
    return result;
  }
  // Margins: rows are A (1 a tie, 0 none), columns B. With N(N-1)/2 pairs of
  // at most 20000 persons, w < 2^28, so every product of three counts fits
  // 64 bits and of four fits 128.
  const std::int64_t row1 = both + onlyA;
  const std::int64_t row0 = onlyB + neither;
  const std::int64_t column1 = both + onlyB;
  const std::int64_t column0 = onlyA + neither;
  const std::int64_t chance = row1 * column1 + row0 * column0;        // w^2 pe
  const std::int64_t disagreement = row1 * column0 + row0 * column1;  // w^2 (1 - pe)
  const double wide = static_cast<double>(w);
  result.observed = static_cast<double>(both + neither) / wide;
  result.expected = static_cast<double>(chance) / (wide * wide);
  if (disagreement == 0) {
    result.kappa = result.standardError = kUndefined;
    return result;
  }
  // kappa = (po - pe) / (1 - pe) = 2 (ad - bc) / (w^2 (1 - pe)), exactly.
  const std::int64_t excess = 2 * (both * neither - onlyA * onlyB);
  result.kappa = static_cast<double>(excess) / static_cast<double>(disagreement);
  // The variance's bracket, with u = 1 - kappa, regrouped as
  //   u (1 + 3 pe - 2 sum_i p_ii (p_i. + p_.i))
  //   + u^2 (sum_ij p_ij (p_i. + p_.j)^2 - (1 + pe)^2),
  // and divided by w (1 - pe)^2. Both parentheses are differences of nearly
  // equal terms when pe is near 1 (a classroom's pairs), so their numerators
  // are made exactly in integers; only the final combination is in double.
  const std::int64_t first =
      w * w + 3 * chance - 2 * (both * (row1 + column1) + neither * (row0 + column0));
  auto square = [](std::int64_t x) { return static_cast<Wide>(x) * x; };
  const Wide spread = static_cast<Wide>(both) * square(row1 + column1) +
                      static_cast<Wide>(onlyA) * square(row1 + column0) +
                      static_cast<Wide>(onlyB) * square(row0 + column1) +
                      static_cast<Wide>(neither) * square(row0 + column0);
  const Wide second = static_cast<Wide>(w) * spread - square(w * w + chance);
  const std::int64_t u = disagreement - excess;  // disagreement (1 - kappa)
  // variance = u (first w^2 d + u second) / (w d^4), d = disagreement.
  const double d = static_cast<double>(disagreement);
  const double inner = static_cast<double>(first) * wide * wide * d +
                       static_cast<double>(u) * static_cast<double>(second);
  const double variance = static_cast<double>(u) * inner / (wide * d * d * d * d);
  result.standardError = std::sqrt(std::max(0.0, variance));
  return result;
}

PairAgreement pairAgreement(std::int32_t persons, const std::vector<BackboneTie>& tiesA,
                            const std::vector<BackboneTie>& tiesB) {
  const std::vector<std::uint64_t> a = sortedKeys(tiesA);
  const std::vector<std::uint64_t> b = sortedKeys(tiesB);
  std::int64_t both = 0;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] < b[j]) {
      ++i;
    } else if (b[j] < a[i]) {
      ++j;
    } else {
      ++both;
      ++i;
      ++j;
    }
  }
  const std::int64_t total = pairsOf(persons);
  const std::int64_t onlyA = static_cast<std::int64_t>(a.size()) - both;
  const std::int64_t onlyB = static_cast<std::int64_t>(b.size()) - both;
  return kappaOfCells(both, onlyA, onlyB, total - both - onlyA - onlyB);
}

PartitionAgreement partitionAgreement(const std::vector<std::int32_t>& groupA,
                                      const std::vector<std::int32_t>& groupB) {
  PartitionAgreement result;
  const std::vector<std::int64_t> labelA = labelsOf(groupA);
  const std::vector<std::int64_t> labelB = labelsOf(groupB);
  const std::vector<std::int64_t> sizeA = blockSizes(labelA);
  const std::vector<std::int64_t> sizeB = blockSizes(labelB);
  // The contingency table's non-empty cells, by (label of A, label of B).
  std::vector<std::pair<std::int64_t, std::int64_t>> cells;
  cells.reserve(labelA.size());
  for (std::size_t s = 1; s < labelA.size(); ++s) cells.emplace_back(labelA[s], labelB[s]);
  std::sort(cells.begin(), cells.end());
  const std::int64_t n = static_cast<std::int64_t>(cells.size());

  // Pair counts: together in both, in A only, in B only, in neither.
  std::int64_t together = 0;
  std::int64_t togetherA = 0;
  std::int64_t togetherB = 0;
  for (std::int64_t size : sizeA) togetherA += pairsOf(size);
  for (std::int64_t size : sizeB) togetherB += pairsOf(size);
  // Mutual information and entropies: with L the logarithm,
  // MI = (1/n) sum n_ij (L n_ij + L n - L a_i - L b_j) and
  // H = -(1/n) sum a_i (L a_i - L n), summed in label order; a single
  // block gives exactly 0.
  const double logN = n > 0 ? naturalLog(static_cast<double>(n)) : 0.0;
  auto logOf = [](std::int64_t count) { return naturalLog(static_cast<double>(count)); };
  double information = 0.0;
  for (std::size_t k = 0; k < cells.size();) {
    std::size_t end = k;
    while (end < cells.size() && cells[end] == cells[k]) ++end;
    const std::int64_t count = static_cast<std::int64_t>(end - k);
    together += pairsOf(count);
    const std::int64_t a = sizeA[static_cast<std::size_t>(cells[k].first)];
    const std::int64_t b = sizeB[static_cast<std::size_t>(cells[k].second)];
    information += static_cast<double>(count) * (logOf(count) + logN - logOf(a) - logOf(b));
    k = end;
  }
  auto entropyOf = [&](const std::vector<std::int64_t>& sizes, std::int64_t& blocks) {
    double sum = 0.0;
    blocks = 0;
    for (std::int64_t size : sizes) {
      if (size == 0) continue;
      blocks += 1;
      sum -= static_cast<double>(size) * (logOf(size) - logN);
    }
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
  };

  const std::int64_t all = pairsOf(n);
  const std::int64_t onlyA = togetherA - together;
  const std::int64_t onlyB = togetherB - together;
  const std::int64_t neither = all - together - onlyA - onlyB;
  if (onlyA != 0 || onlyB != 0) {
    const std::int64_t numerator = 2 * (together * neither - onlyA * onlyB);
    const std::int64_t denominator =
        (together + onlyA) * (onlyA + neither) + (together + onlyB) * (onlyB + neither);
    result.adjustedRand = static_cast<double>(numerator) / static_cast<double>(denominator);
  }

  std::int64_t blocksA = 0;
  std::int64_t blocksB = 0;
  const double entropyA = entropyOf(sizeA, blocksA);
  const double entropyB = entropyOf(sizeB, blocksB);
  if (blocksA == blocksB && blocksA <= 1) return result;  // one group each, or no persons
  const double mutual = std::max(0.0, information / static_cast<double>(n));
  result.normalisedMutualInformation = mutual == 0.0 ? 0.0 : mutual / ((entropyA + entropyB) / 2.0);
  return result;
}

}  // namespace quorvane
