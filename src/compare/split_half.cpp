#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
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
  double adjustedRand = 0.0;
  double kappa = 0.0;
  std::vector<std::int64_t> pairsTogether;  // by whole group number - 1
};

// The informants who reported a record, ascending.
std::vector<std::int32_t> reportingInformants(const InformantRecords& records) {
  std::vector<std::int32_t> informants(
      records.informantOf.begin(),
      records.informantOf.begin() + static_cast<std::ptrdiff_t>(records.countedRecords));
  std::sort(informants.begin(), informants.end());
  informants.erase(std::unique(informants.begin(), informants.end()), informants.end());
  return informants;
}

std::size_t recordEnd(const InformantRecords& records, std::size_t r) {
  return r + 1 < records.recordStart.size() ? records.recordStart[r + 1] : records.members.size();
}

// The incidence of the records whose informant is in the half.
Incidence halfIncidence(const InformantRecords& records, const std::vector<unsigned char>& inHalf) {
  std::vector<std::int32_t> members;
  std::vector<std::size_t> start;
  std::vector<std::int32_t> classOfRecord;
  for (std::size_t r = 0; r < static_cast<std::size_t>(records.countedRecords); ++r) {
    if (!inHalf[index(records.informantOf[r])]) continue;
    start.push_back(members.size());
    if (!records.recordClass.empty()) classOfRecord.push_back(records.recordClass[r]);
    members.insert(members.end(),
                   records.members.begin() + static_cast<std::ptrdiff_t>(records.recordStart[r]),
                   records.members.begin() + static_cast<std::ptrdiff_t>(recordEnd(records, r)));
  }
  return incidenceFromRecords(records.personCount, members, start, classOfRecord,
                              records.classCount);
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
                         const PeerGroups& whole, const std::vector<std::int32_t>& informants,
                         std::int32_t largestInformant, std::uint64_t seed, std::uint64_t split,
                         const std::vector<std::int32_t>& visitingOrder) {
  std::vector<std::int32_t> order(informants);
  RandomStream random(seed, kFirstSplitStream + split);
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    std::swap(order[i], order[static_cast<std::size_t>(random.below(i + 1))]);
  }
  std::vector<unsigned char> first(index(largestInformant) + 1, 0);
  std::vector<unsigned char> second(index(largestInformant) + 1, 0);
  const std::size_t cut = order.size() / 2;
  for (std::size_t i = 0; i < order.size(); ++i) (i < cut ? first : second)[index(order[i])] = 1;
  const BackboneAnalysis one =
      analyseBackbone(halfIncidence(records, first), analysis, visitingOrder);
  const BackboneAnalysis two =
      analyseBackbone(halfIncidence(records, second), analysis, visitingOrder);
  SplitResult result;
  result.adjustedRand = partitionAgreement(one.groups.groupOf, two.groups.groupOf).adjustedRand;
  result.kappa = pairAgreement(records.personCount, one.ties, two.ties).kappa;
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
  const std::vector<std::int32_t> informants = reportingInformants(records);
  result.informants = static_cast<std::int32_t>(informants.size());
  result.stability.assign(index(whole.groupCount), kUndefined);
  if (informants.size() < 2 || options.splits <= 0) {
    result.adjustedRandSummary = summariseSpread({});
    result.kappaSummary = summariseSpread({});
    return result;
  }
  const std::int32_t largestInformant = informants.back();
  const std::size_t splits = index(options.splits);
  std::vector<SplitResult> done(splits);
  // Workers take the next split until none is left; each result goes to its
  // own slot, so the outcome does not depend on who made it.
  std::atomic<std::size_t> nextSplit{0};
  auto work = [&]() {
    for (std::size_t s = nextSplit++; s < splits; s = nextSplit++) {
      done[s] = analyseSplit(records, analysis, whole, informants, largestInformant, options.seed,
                             static_cast<std::uint64_t>(s), order);
    }
  };
  runOnThreads(std::min(index(std::max(1, options.threads)), splits), work);

  result.splits = options.splits;
  std::vector<std::int64_t> together(index(whole.groupCount), 0);
  for (const SplitResult& split : done) {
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
