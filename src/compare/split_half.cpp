#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "backbone/random_stream.h"
#include "compare/compare.h"
#include "threads/worker_pool.h"

namespace quorvane {
namespace {

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
// Split s draws from stream kFirstSplitStream + s; the curveball samples use
// the streams from 0 up, far below.
constexpr std::uint64_t kFirstSplitStream = std::uint64_t{1} << 63;

std::size_t index(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

// What one split gives: the agreement of its halves, and for each group of
// the whole the member pairs that each half put in one group, summed over
// both halves.
struct SplitResult {
  bool withoutGroups = false;
  double adjustedRand = 0.0;
  double kappa = 0.0;
  std::vector<std::int64_t> pairsTogether;  // by whole group number - 1
};

// The informants who reported a record, numbered 0.. in the byte order of
// their names (the records before the first I first, as one informant;
// informants of one name are one): keyOf maps each informant number to
// its place, so that a split does not depend on the order of the records.
struct Informants {
  std::vector<std::int32_t> keyOf;  // per informant number 0..largest; -1: reported nothing
  std::int32_t count = 0;
};

Informants reportingInformants(const InformantRecords& records) {
  std::int32_t largest = 0;
  for (std::size_t r = 0; r < static_cast<std::size_t>(records.countedRecords); ++r) {
    largest = std::max(largest, records.informantOf[r]);
  }
  std::vector<unsigned char> reported(index(largest) + 1, 0);
  for (std::size_t r = 0; r < static_cast<std::size_t>(records.countedRecords); ++r) {
    reported[index(records.informantOf[r])] = 1;
  }
  // (named, name, number): unnamed informants (0, or without names) by number.
  using Key = std::tuple<int, std::string, std::int32_t>;
  std::vector<Key> keys;
  for (std::int32_t k = 0; k <= largest; ++k) {
    if (!reported[index(k)]) continue;
    const bool named = k > 0 && index(k) <= records.informantNames.size();
    keys.emplace_back(named ? 1 : 0, named ? records.informantNames[index(k - 1)] : std::string(),
                      named ? 0 : k);
  }
  std::vector<Key> distinct(keys);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  Informants informants;
  informants.keyOf.assign(index(largest) + 1, -1);
  informants.count = static_cast<std::int32_t>(distinct.size());
  std::size_t next = 0;
  for (std::int32_t k = 0; k <= largest; ++k) {
    if (!reported[index(k)]) continue;
    const Key& key = keys[next++];
    informants.keyOf[index(k)] = static_cast<std::int32_t>(
        std::lower_bound(distinct.begin(), distinct.end(), key) - distinct.begin());
  }
  return informants;
}

std::size_t recordEnd(const InformantRecords& records, std::size_t r) {
  return r + 1 < records.recordStart.size() ? records.recordStart[r + 1] : records.members.size();
}

// The incidence of the records whose informant is in the half; with groups
// from the evidence, an informant's repeated report counted once, as for
// the whole.
Incidence halfIncidence(const InformantRecords& records, const Informants& informants,
                        const std::vector<unsigned char>& inHalf, bool firstReportsOnly) {
  std::vector<std::int32_t> members;
  std::vector<std::size_t> start;
  std::vector<std::int32_t> classOfRecord;
  std::vector<std::int32_t> informantOf;
  for (std::size_t r = 0; r < static_cast<std::size_t>(records.countedRecords); ++r) {
    const std::int32_t key = informants.keyOf[index(records.informantOf[r])];
    if (!inHalf[index(key)]) continue;
    start.push_back(members.size());
    if (!records.recordClass.empty()) classOfRecord.push_back(records.recordClass[r]);
    informantOf.push_back(records.informantOf[r]);
    members.insert(members.end(),
                   records.members.begin() + static_cast<std::ptrdiff_t>(records.recordStart[r]),
                   records.members.begin() + static_cast<std::ptrdiff_t>(recordEnd(records, r)));
  }
  if (firstReportsOnly) {
    return incidenceOfFirstReports(records.personCount, members, start, classOfRecord,
                                   records.classCount, informantOf, start.size());
  }
  return incidenceFromRecords(records.personCount, members, start, classOfRecord,
                              records.classCount);
}

// One half analysed as the whole is: with groups from the evidence, the
// groups of the classes that do not pass the group test dropped.
BackboneAnalysis analyseHalf(const Incidence& incidence, const BackboneOptions& analysis,
                             const std::vector<std::int32_t>& visitingOrder,
                             std::int64_t testSamples, std::uint64_t seed) {
  BackboneAnalysis half = analyseBackbone(incidence, analysis, visitingOrder);
  if (analysis.groups != GroupMethod::Evidence || testSamples <= 0) return half;
  const ClassLayout layout = classLayout(incidence, visitingOrder);
  const FalsePositiveCheck check =
      checkFalsePositives(incidence, analysis, NullModelOptions(testSamples, seed, 1),
                          layout.stratum, visitingOrder, half.classModularity);
  std::vector<bool> keep;
  for (const ClassVerdict& verdict : check.classes) keep.push_back(verdict.structure);
  half.groups = keepGroupsOfClasses(half.groups, keep);
  return half;
}

// For each group of the whole, the member pairs the half's groups keep
// together: the sum over the half's groups h of C(|g n h|, 2).
void addPairsTogether(const PeerGroups& whole, const PeerGroups& half,
                      std::vector<std::int64_t>& pairsTogether) {
  std::vector<std::pair<std::int32_t, std::int32_t>> both;
  for (std::size_t s = 1; s < whole.groupOf.size(); ++s) {
    if (whole.groupOf[s] > 0 && half.groupOf[s] > 0) {
      both.emplace_back(whole.groupOf[s], half.groupOf[s]);
    }
  }
  std::sort(both.begin(), both.end());
  for (std::size_t k = 0; k < both.size();) {
    std::size_t end = k;
    while (end < both.size() && both[end] == both[k]) ++end;
    const std::int64_t n = static_cast<std::int64_t>(end - k);
    pairsTogether[index(both[k].first - 1)] += n * (n - 1) / 2;
    k = end;
  }
}

SplitResult analyseSplit(const InformantRecords& records, const BackboneOptions& analysis,
                         const PeerGroups& whole, const Informants& informants,
                         const SplitHalfOptions& options, std::uint64_t split,
                         const std::vector<std::int32_t>& visitingOrder) {
  std::vector<std::int32_t> order(index(informants.count));
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
  RandomStream random(options.seed, kFirstSplitStream + split);
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    std::swap(order[i], order[static_cast<std::size_t>(random.below(i + 1))]);
  }
  std::vector<unsigned char> first(order.size(), 0);
  std::vector<unsigned char> second(order.size(), 0);
  const std::size_t cut = order.size() / 2;
  for (std::size_t i = 0; i < order.size(); ++i) (i < cut ? first : second)[index(order[i])] = 1;
  const bool evidence = analysis.groups == GroupMethod::Evidence;
  // Each half's group test draws its own samples: the seed moved by the
  // split and the half, far from the whole's streams.
  const std::uint64_t halfSeed = options.seed + 0x9E3779B97F4A7C15ull * (2 * split + 1);
  const BackboneAnalysis one = analyseHalf(halfIncidence(records, informants, first, evidence),
                                           analysis, visitingOrder, options.testSamples, halfSeed);
  const BackboneAnalysis two =
      analyseHalf(halfIncidence(records, informants, second, evidence), analysis, visitingOrder,
                  options.testSamples, halfSeed + 0x9E3779B97F4A7C15ull);
  SplitResult result;
  // Two halves without a group agree on nothing: such a split measures no
  // groups and is counted apart.
  result.withoutGroups = one.groups.groupCount == 0 && two.groups.groupCount == 0;
  result.adjustedRand =
      result.withoutGroups
          ? kUndefined
          : partitionAgreement(one.groups.groupOf, two.groups.groupOf).adjustedRand;
  result.kappa = result.withoutGroups
                     ? kUndefined
                     : pairAgreement(records.personCount, one.ties, two.ties).kappa;
  result.pairsTogether.assign(index(whole.groupCount), 0);
  addPairsTogether(whole, one.groups, result.pairsTogether);
  addPairsTogether(whole, two.groups, result.pairsTogether);
  return result;
}

}  // namespace

SpreadSummary summariseSpread(const std::vector<double>& values) {
  SpreadSummary summary;
  std::vector<double> sorted;
  double sum = 0.0;
  for (double v : values) {
    if (std::isnan(v)) continue;
    sum += v;  // in the values' order: the same for any thread count
    sorted.push_back(v);
  }
  summary.values = static_cast<std::int32_t>(sorted.size());
  if (sorted.empty()) {
    summary.mean = summary.percentile5 = summary.percentile95 = kUndefined;
    return summary;
  }
  summary.mean = sum / static_cast<double>(sorted.size());
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank: the ceil(p R / 100)-th smallest, ceil taken in integers.
  auto rank = [&](std::size_t percent) {
    return std::max<std::size_t>(1, (percent * sorted.size() + 99) / 100);
  };
  summary.percentile5 = sorted[rank(5) - 1];
  summary.percentile95 = sorted[rank(95) - 1];
  return summary;
}

SplitHalf splitHalves(const InformantRecords& records, const BackboneOptions& analysis,
                      const PeerGroups& whole, const SplitHalfOptions& options,
                      const std::vector<std::int32_t>& order) {
  SplitHalf result;
  const Informants informants = reportingInformants(records);
  result.informants = informants.count;
  result.stability.assign(index(whole.groupCount), kUndefined);
  if (informants.count < 2 || options.splits <= 0) {
    result.adjustedRandSummary = summariseSpread({});
    result.kappaSummary = summariseSpread({});
    return result;
  }
  const std::size_t splits = index(options.splits);
  std::vector<SplitResult> done(splits);
  // Workers take the next split until none is left; each result goes to its
  // own slot, so the outcome does not depend on who made it.
  std::atomic<std::size_t> nextSplit{0};
  auto work = [&]() {
    for (std::size_t s = nextSplit++; s < splits; s = nextSplit++) {
      done[s] = analyseSplit(records, analysis, whole, informants, options,
                             static_cast<std::uint64_t>(s), order);
    }
  };
  runOnThreads(std::min(index(std::max(1, options.threads)), splits), work);

  result.splits = options.splits;
  std::vector<std::int64_t> together(index(whole.groupCount), 0);
  for (const SplitResult& split : done) {
    if (split.withoutGroups) result.splitsWithoutGroups += 1;
    result.adjustedRand.push_back(split.adjustedRand);
    result.kappa.push_back(split.kappa);
    for (std::size_t g = 0; g < together.size(); ++g) together[g] += split.pairsTogether[g];
  }
  result.adjustedRandSummary = summariseSpread(result.adjustedRand);
  result.kappaSummary = summariseSpread(result.kappa);
  for (std::size_t g = 0; g < together.size(); ++g) {
    const std::int64_t size = whole.sizes[g];
    const std::int64_t pairs = size * (size - 1) / 2;
    if (pairs == 0) continue;
    result.stability[g] = static_cast<double>(together[g]) /
                          (2.0 * static_cast<double>(splits) * static_cast<double>(pairs));
  }
  return result;
}

}  // namespace quorvane
