// Groups from the whole evidence: every pair named together is an edge
// weighted by how surprising its co-occurrence is under the null model, and
// the groups are that graph's communities, class by class; each class's
// groups are then tested against randomisations that keep both margins.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {
namespace {

// Sums of squares of class totals: totals below 2^31, their squares summed
// over many groups.
__extension__ using Wide = __int128;

std::size_t at(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

// ln 2 split so that e * kLn2High is exact for every binary exponent of a
// double (kLn2High has 32 significant bits), the rest carried by kLn2Low.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kSqrtHalf = 0.70710678118654752440;
// -ln of the smallest subnormal, 2^-1074: the weight of a tail that underflowed.
constexpr double kLargestNegativeLog = 744.44007192138126;

// The fixed point of the weights: -ln p in units of 2^-16.
constexpr double kWeightScale = 65536.0;
// Twice the sum of the weights stays within 2^31, so that the products of
// Louvain's gains and of Q (twice the weight times a part of it, a total
// squared) stay within 2^62.
constexpr std::int64_t kLargestTwiceWeight = std::int64_t{1} << 31;

}  // namespace

double negativeLog(double p) {
  if (!(p > 0.0)) return kLargestNegativeLog;
  if (p >= 1.0) return 0.0;
  // p = m 2^e exactly, m in [1/2, 1); then m in [sqrt(1/2), sqrt(2)).
  int e = 0;
  double m = std::frexp(p, &e);
  if (m < kSqrtHalf) {
    m *= 2.0;
    e -= 1;
  }
  // ln m = 2 atanh(s) = 2 (s + s^3 / 3 + s^5 / 5 + ...), s = (m - 1) / (m + 1),
  // |s| <= 0.1716, so s^2 <= 0.0295 and the terms through s^27 leave less
  // than a unit of rounding.
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double series = 0.0;
  for (int k = 13; k >= 0; --k) series = series * s2 + 1.0 / static_cast<double>(2 * k + 1);
  const double lnM = 2.0 * s * series;
  const double exponent = static_cast<double>(e);
  return -(exponent * kLn2High + (exponent * kLn2Low + lnM));
}

std::vector<BackboneTie> evidenceTies(const PairTests& tests) {
  // Rounded to nearest; the product and the floor are exact in double.
  auto weightOf = [](const PairTest& pair) {
    return static_cast<std::int64_t>(std::floor(negativeLog(pair.p) * kWeightScale + 0.5));
  };
  // The weights are made twice, once for their sum and once for the edges,
  // so that pairs of weight 0 (p = 1: everyone of one group) take no room.
  std::int64_t sum = 0;
  std::size_t positive = 0;
  for (const PairTest& pair : tests.pairs) {
    const std::int64_t weight = weightOf(pair);
    sum += weight;
    positive += weight > 0 ? 1 : 0;
  }
  int shift = 0;
  while ((2 * sum) >> shift > kLargestTwiceWeight) ++shift;
  std::vector<BackboneTie> kept;
  kept.reserve(positive);
  for (const PairTest& pair : tests.pairs) {
    std::int64_t weight = weightOf(pair);
    if (shift > 0) weight = (weight + (std::int64_t{1} << (shift - 1))) >> shift;
    if (weight > 0) kept.push_back(BackboneTie{pair.first, pair.second, weight});
  }
  return kept;
}

std::vector<double> classModularities(std::int32_t classCount, std::int32_t personCount,
                                      const std::vector<BackboneTie>& edges,
                                      const PeerGroups& groups, Resolution resolution) {
  const std::size_t classes = at(std::max(1, classCount));
  auto classOfSlot = [&](std::int32_t slot) -> std::int32_t {
    const std::int32_t g = groups.groupOf[at(slot)];
    if (g == 0) return -1;
    return groups.classOf.empty() ? 0 : groups.classOf[at(g - 1)];
  };
  std::vector<std::int64_t> twiceWeight(classes, 0);
  std::vector<std::int64_t> inner(classes, 0);
  std::vector<std::int64_t> total(at(groups.groupCount) + 1, 0);
  for (const BackboneTie& edge : edges) {
    const std::int32_t c = classOfSlot(edge.first);
    if (c < 0 || c != classOfSlot(edge.second)) continue;
    twiceWeight[at(c)] += 2 * edge.weight;
    total[at(groups.groupOf[at(edge.first)])] += edge.weight;
    total[at(groups.groupOf[at(edge.second)])] += edge.weight;
    if (groups.groupOf[at(edge.first)] == groups.groupOf[at(edge.second)]) {
      inner[at(c)] += 2 * edge.weight;
    }
  }
  std::vector<Wide> squares(classes, 0);
  for (std::int32_t g = 1; g <= groups.groupCount; ++g) {
    const std::int32_t c = groups.classOf.empty() ? 0 : groups.classOf[at(g - 1)];
    squares[at(c)] += static_cast<Wide>(total[at(g)]) * total[at(g)];
  }
  (void)personCount;
  std::vector<double> q(classes, 0.0);
  for (std::size_t c = 0; c < classes; ++c) {
    if (twiceWeight[c] == 0) continue;
    const double numerator =
        static_cast<double>(static_cast<Wide>(resolution.denominator) * twiceWeight[c] * inner[c] -
                            resolution.numerator * squares[c]);
    const double denominator = static_cast<double>(resolution.denominator) *
                               static_cast<double>(twiceWeight[c]) *
                               static_cast<double>(twiceWeight[c]);
    q[c] = numerator / denominator;
  }
  return q;
}

PeerGroups keepGroupsOfClasses(const PeerGroups& groups, const std::vector<bool>& keep) {
  PeerGroups out;
  out.modularity = groups.modularity;
  out.groupOf.assign(groups.groupOf.size(), 0);
  std::vector<std::int32_t> number(at(groups.groupCount) + 1, 0);
  for (std::size_t slot = 1; slot < groups.groupOf.size(); ++slot) {
    const std::int32_t g = groups.groupOf[slot];
    if (g == 0) continue;
    const std::int32_t c = groups.classOf.empty() ? 0 : groups.classOf[at(g - 1)];
    if (at(c) >= keep.size() || !keep[at(c)]) continue;
    if (number[at(g)] == 0) {
      number[at(g)] = ++out.groupCount;
      out.sizes.push_back(0);
      out.classOf.push_back(c);
    }
    out.groupOf[slot] = number[at(g)];
    out.sizes[at(number[at(g)] - 1)] += 1;
  }
  return out;
}

void addEvidenceGroups(BackboneAnalysis& analysis, const Incidence& incidence,
                       const std::vector<std::int32_t>& order) {
  analysis.evidence = evidenceTies(analysis.tests);
  const ClassLayout layout = classLayout(incidence, order);
  analysis.groups = findPeerGroupsByClass(layout, incidence.personCount, analysis.evidence, order,
                                          CommunitySearch::BestOfOrders, kEvidenceResolution);
  analysis.classModularity =
      classModularities(layout.classCount, incidence.personCount, analysis.evidence,
                        analysis.groups, kEvidenceResolution);
}

Incidence incidenceOfFirstReports(std::int32_t personCount,
                                  const std::vector<std::int32_t>& recordedMembers,
                                  const std::vector<std::size_t>& recordStart,
                                  const std::vector<std::int32_t>& recordClass,
                                  std::int32_t classCount,
                                  const std::vector<std::int32_t>& informantOf, std::size_t records,
                                  std::int64_t* repeated) {
  std::vector<std::int32_t> members;
  std::vector<std::size_t> start;
  std::vector<std::int32_t> classOfRecord;
  std::set<std::vector<std::int32_t>> given;  // informant, class, then the members
  std::vector<std::int32_t> key;
  for (std::size_t r = 0; r < records && r < recordStart.size(); ++r) {
    const std::size_t begin = recordStart[r];
    const std::size_t end =
        r + 1 < recordStart.size() ? recordStart[r + 1] : recordedMembers.size();
    const std::int32_t informant = r < informantOf.size() ? informantOf[r] : 0;
    const std::int32_t c = r < recordClass.size() ? recordClass[r] : 0;
    if (informant != 0 && end > begin) {
      key.assign(recordedMembers.begin() + static_cast<std::ptrdiff_t>(begin),
                 recordedMembers.begin() + static_cast<std::ptrdiff_t>(end));
      std::sort(key.begin(), key.end());
      key.erase(std::unique(key.begin(), key.end()), key.end());
      key.insert(key.begin(), {informant, c});
      if (!given.insert(key).second) {
        if (repeated != nullptr) *repeated += 1;
        continue;
      }
    }
    start.push_back(members.size());
    if (!recordClass.empty()) classOfRecord.push_back(c);
    members.insert(members.end(), recordedMembers.begin() + static_cast<std::ptrdiff_t>(begin),
                   recordedMembers.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return incidenceFromRecords(personCount, members, start, classOfRecord, classCount);
}

std::int64_t groupTestSamples(std::int64_t asked, std::int32_t classes, double level) {
  if (asked <= 0 || !(level > 0.0)) return std::max<std::int64_t>(0, asked);
  const double m = static_cast<double>(std::max(1, classes));
  // The smallest R with m / (1 + R) <= level, as benjaminiHochberg forms it.
  std::int64_t samples = std::max<std::int64_t>(1, static_cast<std::int64_t>(m / level) - 2);
  while (m * (1.0 / static_cast<double>(samples + 1)) > level) ++samples;
  return std::max(asked, samples);
}

void decideClasses(std::vector<ClassVerdict>& classes, double level) {
  std::vector<double> p;
  p.reserve(classes.size());
  for (const ClassVerdict& verdict : classes) p.push_back(verdict.p);
  const std::vector<double> q = benjaminiHochberg(p, static_cast<std::int64_t>(p.size()));
  for (std::size_t c = 0; c < classes.size(); ++c) {
    classes[c].q = q[c];
    classes[c].structure = q[c] <= level;
  }
}

}  // namespace quorvane
