#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "backbone/backbone.h"
#include "backbone/pair_counts.h"
#include "backbone/random_stream.h"
#include "threads/worker_pool.h"

namespace quorvane {
namespace {

// The divisors 0..largest (0 unused), made once a sample.
std::vector<Divisor> divisorsUpTo(std::uint64_t largest) {
  std::vector<Divisor> divisors(static_cast<std::size_t>(largest) + 1);
  for (std::uint64_t d = 1; d <= largest; ++d) divisors[static_cast<std::size_t>(d)] = Divisor(d);
  return divisors;
}

// Back to B by group. Persons are visited in slot order, so every group's
// members come out ascending.
Incidence incidenceOf(const PersonRows& rows, const Incidence& shape) {
  Incidence out;
  out.personCount = shape.personCount;
  out.groupCount = shape.groupCount;
  out.groupStart = shape.groupStart;  // group sizes are kept
  out.classCount = shape.classCount;  // and every group's class
  out.groupClass = shape.groupClass;
  out.members.resize(shape.members.size());
  std::vector<std::size_t> next(shape.groupStart.begin(), shape.groupStart.end() - 1);
  for (std::int32_t slot = 1; slot <= shape.personCount; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    for (std::size_t e = rows.start[s]; e < rows.start[s + 1]; ++e) {
      out.members[next[static_cast<std::size_t>(rows.groups[e])]++] = slot;
    }
  }
  return out;
}

// The scratch of the trades, sized once a sample for the longest two rows.
// The loops below choose by arithmetic rather than by branches: which of two
// rows holds the next group is a coin toss the processor cannot predict, and
// the branching merge took half of a sample's time.
struct TradeScratch {
  explicit TradeScratch(std::size_t longestPair)
      : shared(longestPair),
        pool(longestPair),
        dealt(longestPair),
        toA(longestPair),
        dealtA(longestPair),
        dealtB(longestPair) {}
  std::vector<std::int32_t> shared;  // the groups both name, ascending
  std::vector<std::int32_t> pool;    // the groups only one names, ascending
  std::vector<std::uint32_t> dealt;  // the pool's positions, shuffled
  std::vector<std::uint8_t> toA;     // per pool position: dealt to a
  std::vector<std::int32_t> dealtA;  // the pool's groups dealt to a, ascending
  std::vector<std::int32_t> dealtB;
};

// Merges two ascending runs of distinct groups into out; returns the end.
std::int32_t* mergeRuns(const std::int32_t* x, const std::int32_t* xEnd, const std::int32_t* y,
                        const std::int32_t* yEnd, std::int32_t* out) {
  while (x != xEnd && y != yEnd) {
    const bool fromX = *x < *y;
    *out++ = fromX ? *x : *y;
    x += fromX;
    y += !fromX;
  }
  out = std::copy(x, xEnd, out);
  return std::copy(y, yEnd, out);
}

// One curveball trade between the rows a and b: the groups both name stay;
// the groups only one of them names are pooled, shuffled, and dealt back, as
// many to each as it had. The shuffle is Fisher-Yates on the pool's
// positions, drawn as on the pool itself, so the same positions end with
// each row; each row is then merged in ascending order from them (sorting
// the dealt rows took a tenth of a sample's time).
void trade(PersonRows& rows, std::size_t a, std::size_t b, RandomStream& random,
           const std::vector<Divisor>& divisors, TradeScratch& scratch) {
  std::int32_t* const aBegin = rows.groups.data() + rows.start[a];
  const std::int32_t* const aEnd = rows.groups.data() + rows.start[a + 1];
  std::int32_t* const bBegin = rows.groups.data() + rows.start[b];
  const std::int32_t* const bEnd = rows.groups.data() + rows.start[b + 1];
  std::int32_t* const shared = scratch.shared.data();
  std::int32_t* const pool = scratch.pool.data();
  std::size_t sharedCount = 0;
  std::size_t poolCount = 0;
  std::size_t onlyA = 0;
  const std::int32_t* x = aBegin;
  const std::int32_t* y = bBegin;
  while (x != aEnd && y != bEnd) {
    const std::int32_t fromA = *x;
    const std::int32_t fromB = *y;
    const bool aFirst = fromA < fromB;
    const bool bFirst = fromB < fromA;
    const bool both = !aFirst && !bFirst;
    shared[sharedCount] = fromA;
    sharedCount += both;
    pool[poolCount] = aFirst ? fromA : fromB;
    poolCount += !both;
    onlyA += aFirst;
    x += !bFirst;
    y += !aFirst;
  }
  onlyA += static_cast<std::size_t>(aEnd - x);
  poolCount = static_cast<std::size_t>(std::copy(x, aEnd, pool + poolCount) - pool);
  poolCount = static_cast<std::size_t>(std::copy(y, bEnd, pool + poolCount) - pool);
  if (onlyA == 0 || onlyA == poolCount) return;  // nothing to exchange
  std::uint32_t* const dealt = scratch.dealt.data();
  for (std::size_t k = 0; k < poolCount; ++k) dealt[k] = static_cast<std::uint32_t>(k);
  for (std::size_t i = poolCount - 1; i > 0; --i) {
    std::swap(dealt[i], dealt[static_cast<std::size_t>(random.below(divisors[i + 1]))]);
  }
  std::uint8_t* const toA = scratch.toA.data();
  std::fill(toA, toA + poolCount, std::uint8_t{0});
  for (std::size_t k = 0; k < onlyA; ++k) toA[dealt[k]] = 1;
  std::int32_t* const dealtA = scratch.dealtA.data();
  std::int32_t* const dealtB = scratch.dealtB.data();
  std::size_t countA = 0;
  std::size_t countB = 0;
  for (std::size_t k = 0; k < poolCount; ++k) {
    dealtA[countA] = pool[k];
    dealtB[countB] = pool[k];
    countA += toA[k];
    countB += 1u - toA[k];
  }
  mergeRuns(shared, shared + sharedCount, dealtA, dealtA + countA, aBegin);
  mergeRuns(shared, shared + sharedCount, dealtB, dealtB + countB, bBegin);
}

// Who may trade with whom: the persons of every stratum with two or more
// persons, stratum after stratum, each position knowing its stratum's range.
// A trade draws a position uniformly and a partner uniformly among the others
// of its stratum, so every tradable person takes part in a trade with the
// same chance, 2 / persons, whatever the size of its stratum, and the chance
// of a pair never depends on the incidence: the chain stays symmetric and its
// samples uniform.
struct TradingFloor {
  std::vector<std::int32_t> slot;
  std::vector<std::size_t> stratumBegin;  // per position
  std::vector<std::size_t> stratumEnd;
};

TradingFloor tradingFloor(std::int32_t personCount, const std::vector<std::int32_t>& stratum) {
  TradingFloor floor;
  std::vector<std::int32_t> order;
  for (std::int32_t s = 1; s <= personCount; ++s) order.push_back(s);
  if (!stratum.empty()) {
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      return stratum[static_cast<std::size_t>(a)] < stratum[static_cast<std::size_t>(b)];
    });
  }
  auto sameStratum = [&](std::int32_t a, std::int32_t b) {
    return stratum.empty() ||
           stratum[static_cast<std::size_t>(a)] == stratum[static_cast<std::size_t>(b)];
  };
  for (std::size_t lo = 0; lo < order.size();) {
    std::size_t hi = lo + 1;
    while (hi < order.size() && sameStratum(order[lo], order[hi])) ++hi;
    if (hi - lo >= 2) {
      const std::size_t begin = floor.slot.size();
      floor.slot.insert(floor.slot.end(), order.begin() + static_cast<std::ptrdiff_t>(lo),
                        order.begin() + static_cast<std::ptrdiff_t>(hi));
      floor.stratumBegin.resize(floor.slot.size(), begin);
      floor.stratumEnd.resize(floor.slot.size(), floor.slot.size());
    }
    lo = hi;
  }
  return floor;
}

// The observed incidence relabelled so that the same records in any order
// give the same one, and with it the same samples: persons numbered in
// visiting order (order, or slot order when empty), the classes sorted by
// their groups and the groups by class, then by their members' new numbers
// (equal groups, or classes, are interchangeable), the strata numbered by
// their first person in the new order.
struct Relabelled {
  Incidence incidence;
  std::vector<std::int32_t> stratum;
  std::vector<std::int32_t> observedClass;  // per class of the relabelled incidence
};

Relabelled relabelled(const Incidence& observed, const std::vector<std::int32_t>& order,
                      const std::vector<std::int32_t>& stratum) {
  const std::size_t persons = static_cast<std::size_t>(observed.personCount);
  std::vector<std::int32_t> newSlot(persons + 1, 0);
  for (std::size_t k = 1; k <= persons; ++k) {
    const std::size_t old = order.empty() ? k : static_cast<std::size_t>(order[k - 1]);
    newSlot[old] = static_cast<std::int32_t>(k);
  }
  using Group = std::vector<std::int32_t>;
  const std::size_t classes =
      observed.groupClass.empty() ? 1 : static_cast<std::size_t>(observed.classCount);
  // Each class's groups with the class's observed index, which follows the
  // sort only where two classes hold the same groups.
  std::vector<std::pair<std::vector<Group>, std::int32_t>> groupsOf(classes);
  for (std::size_t c = 0; c < classes; ++c) groupsOf[c].second = static_cast<std::int32_t>(c);
  for (std::size_t k = 0; k < observed.listedGroups(); ++k) {
    Group group;
    for (std::size_t e = observed.groupStart[k]; e < observed.groupStart[k + 1]; ++e) {
      group.push_back(newSlot[static_cast<std::size_t>(observed.members[e])]);
    }
    std::sort(group.begin(), group.end());
    const std::size_t c =
        observed.groupClass.empty() ? 0 : static_cast<std::size_t>(observed.groupClass[k]);
    groupsOf[c].first.push_back(std::move(group));
  }
  for (auto& inClass : groupsOf) std::sort(inClass.first.begin(), inClass.first.end());
  std::sort(groupsOf.begin(), groupsOf.end());
  Relabelled out;
  out.incidence.personCount = observed.personCount;
  out.incidence.groupCount = observed.groupCount;
  out.incidence.classCount = static_cast<std::int32_t>(classes);
  out.incidence.members.reserve(observed.members.size());
  for (std::size_t c = 0; c < classes; ++c) {
    out.observedClass.push_back(groupsOf[c].second);
    for (const Group& group : groupsOf[c].first) {
      out.incidence.members.insert(out.incidence.members.end(), group.begin(), group.end());
      out.incidence.groupStart.push_back(out.incidence.members.size());
      out.incidence.groupClass.push_back(static_cast<std::int32_t>(c));
    }
  }
  if (!stratum.empty()) {
    out.stratum.assign(persons + 1, 0);
    std::map<std::int32_t, std::int32_t> numberOf;
    for (std::size_t k = 1; k <= persons; ++k) {
      const std::size_t old = order.empty() ? k : static_cast<std::size_t>(order[k - 1]);
      const auto found = numberOf.emplace(stratum[old], static_cast<std::int32_t>(numberOf.size()));
      out.stratum[k] = found.first->second;
    }
  }
  return out;
}

// Trades that change their row each person is expected to take part in,
// beyond log2 of the persons (see curveballTrades).
constexpr std::int64_t kTradesBeyondLog = 4;

// The figures of one sample by the whole analysis, for the models and
// classes the fast route of pair_counts does not cover.
// room: the pairs' list of the worker's previous sample, handed back for
// the next.
// observedClass: the observed index of each of the sample's classes.
SampleFigures figuresOf(const Incidence& sample, const BackboneOptions& options,
                        const std::vector<std::int32_t>& observedClass,
                        std::vector<PairTest>& room) {
  BackboneAnalysis analysis = analyseBackbone(sample, options, {}, std::move(room));
  SampleFigures figures;
  figures.ties = static_cast<std::int64_t>(analysis.ties.size());
  figures.groupsOfThree = groupsWithAtLeast(analysis.groups, 3);
  figures.modularity = analysis.groups.modularity;
  if (options.groups == GroupMethod::Evidence) {
    figures.classModularity.assign(observedClass.size(), 0.0);
    for (std::size_t c = 0; c < observedClass.size() && c < analysis.classModularity.size(); ++c) {
      figures.classModularity[static_cast<std::size_t>(observedClass[c])] =
          analysis.classModularity[c];
    }
  }
  room = std::move(analysis.tests.pairs);
  return figures;
}

}  // namespace

// The number of trades. Two rows can exchange something unless one holds
// every group of the other (equal rows included); t_a counts the partners of
// person a, among the s_a - 1 others of its stratum, with which it can, in
// the observed incidence. A trade involves a given person with chance 2 / R
// (R: the persons on the trading floor) and then finds such a partner with
// chance t_a / (s_a - 1); such a trade deals the pooled groups afresh and
// changes the two rows with chance at least 1/2 (it leaves them as they were
// with chance 1 / C(u + v, u) for u and v groups only one of them names, both
// at least 1). So T = R L max_a((s_a - 1) / t_a) trades give the slowest
// person at least L trades that change their row on average; L =
// floor(log2 R) + 5 >= ln R + 4 makes it likely, by the coupon-collector
// argument, that every person has had a few. The rule is about R (log2 R + 5)
// when most pairs can trade, about ten per person in a classroom, and grows
// to L trades per pair of persons when someone can trade with one partner
// only: the case where five trades per person fall short (a large group
// naming all but one person, and persons named in it alone; in the tests the
// samples after 5 R trades are then far from uniform, after this rule not).
// Persons who can trade with no one in the observed incidence are left out
// of the maximum. Counting is O(sum of squared group sizes), like the pair
// tests.
std::int64_t curveballTrades(const Incidence& observed, const std::vector<std::int32_t>& stratum) {
  const TradingFloor floor = tradingFloor(observed.personCount, stratum);
  if (floor.slot.empty()) return 0;
  const PersonRows rows = personRows(observed);
  const std::vector<std::int64_t> named = groupsNaming(observed);
  std::vector<std::int64_t> overlap(named.size(), 0);
  std::vector<std::int32_t> touched;
  std::vector<std::size_t> position(named.size(), 0);
  for (std::size_t i = 0; i < floor.slot.size(); ++i) {
    position[static_cast<std::size_t>(floor.slot[i])] = i;
  }
  // Per position, the empty rows of its stratum (one count per stratum).
  std::vector<std::int64_t> emptyRows(floor.slot.size(), 0);
  for (std::size_t lo = 0; lo < floor.slot.size(); lo = floor.stratumEnd[lo]) {
    std::int64_t empty = 0;
    for (std::size_t j = lo; j < floor.stratumEnd[lo]; ++j) {
      if (named[static_cast<std::size_t>(floor.slot[j])] == 0) empty += 1;
    }
    for (std::size_t j = lo; j < floor.stratumEnd[lo]; ++j) emptyRows[j] = empty;
  }
  // The slowest ratio (s_a - 1) / t_a as a fraction, compared crosswise.
  std::int64_t slowestOthers = 0;
  std::int64_t slowestPartners = 1;
  for (std::size_t i = 0; i < floor.slot.size(); ++i) {
    const std::size_t a = static_cast<std::size_t>(floor.slot[i]);
    const std::int64_t others =
        static_cast<std::int64_t>(floor.stratumEnd[i] - floor.stratumBegin[i]) - 1;
    if (named[a] == 0) continue;
    touched.clear();
    for (std::size_t e = rows.start[a]; e < rows.start[a + 1]; ++e) {
      const std::size_t k = static_cast<std::size_t>(rows.groups[e]);
      for (std::size_t m = observed.groupStart[k]; m < observed.groupStart[k + 1]; ++m) {
        const std::size_t b = static_cast<std::size_t>(observed.members[m]);
        if (overlap[b] == 0) touched.push_back(static_cast<std::int32_t>(b));
        overlap[b] += 1;
      }
    }
    std::int64_t nested = emptyRows[i];  // an empty row is in every row
    for (std::int32_t t : touched) {
      const std::size_t b = static_cast<std::size_t>(t);
      const std::size_t at = position[b];
      const bool mate = b != a && at >= floor.stratumBegin[i] && at < floor.stratumEnd[i] &&
                        floor.slot[at] == static_cast<std::int32_t>(b);
      if (mate && overlap[b] == std::min(named[a], named[b])) nested += 1;
      overlap[b] = 0;
    }
    const std::int64_t partners = others - nested;
    if (partners <= 0) continue;
    if (others * slowestPartners > slowestOthers * partners) {
      slowestOthers = others;
      slowestPartners = partners;
    }
  }
  if (slowestOthers == 0) return 0;
  const std::int64_t persons = static_cast<std::int64_t>(floor.slot.size());
  const std::int64_t perPerson =
      static_cast<std::int64_t>(std::bit_width(static_cast<std::uint64_t>(persons))) +
      kTradesBeyondLog;
  // In double: +, *, / and ceil are exact or correctly rounded everywhere.
  const double trades =
      std::ceil(static_cast<double>(persons) * static_cast<double>(perPerson) *
                static_cast<double>(slowestOthers) / static_cast<double>(slowestPartners));
  return trades >= 9.0e18 ? std::numeric_limits<std::int64_t>::max()
                          : static_cast<std::int64_t>(trades);
}

bool samplesCanDiffer(const Incidence& observed) {
  return curveballTrades(observed, classLayout(observed).stratum) > 0;
}

Incidence curveballSample(const Incidence& observed, std::uint64_t seed, std::uint64_t sample,
                          std::int64_t trades, const std::vector<std::int32_t>& stratum) {
  const TradingFloor floor = tradingFloor(observed.personCount, stratum);
  if (floor.slot.empty()) return observed;
  PersonRows rows = personRows(observed);
  // Sample s draws from stream s.
  RandomStream random(seed, sample);
  const std::uint64_t positions = floor.slot.size();
  // Every bound drawn below: the positions, a stratum's others, a pool of
  // two rows.
  std::size_t longestRow = 0;
  for (std::size_t s = 1; s + 1 < rows.start.size(); ++s) {
    longestRow = std::max(longestRow, rows.start[s + 1] - rows.start[s]);
  }
  const std::vector<Divisor> divisors =
      divisorsUpTo(std::max<std::uint64_t>(positions, 2 * longestRow));
  TradeScratch scratch(2 * longestRow);
  for (std::int64_t t = 0; t < trades; ++t) {
    const std::size_t i = static_cast<std::size_t>(random.below(divisors[positions]));
    const std::size_t lo = floor.stratumBegin[i];
    // A different person of the same stratum, uniformly.
    std::size_t j =
        lo + static_cast<std::size_t>(random.below(divisors[floor.stratumEnd[i] - lo - 1]));
    if (j >= i) j += 1;
    trade(rows, static_cast<std::size_t>(floor.slot[i]), static_cast<std::size_t>(floor.slot[j]),
          random, divisors, scratch);
  }
  return incidenceOf(rows, observed);
}

FigureSummary summarise(const std::vector<double>& values) {
  FigureSummary summary;
  if (values.empty()) return summary;
  double sum = 0.0;
  for (double v : values) sum += v;  // in sample order: the same for any thread count
  summary.mean = sum / static_cast<double>(values.size());
  std::vector<double> sorted(values);
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank: the ceil(0.95 R)-th smallest, ceil taken in integers.
  const std::size_t rank = (95 * sorted.size() + 99) / 100;
  summary.percentile95 = sorted[rank - 1];
  return summary;
}

namespace {

// Counts, sample after sample in their order, the samples whose Q of each
// undecided class reaches the observed one, from sample `from` on; a class
// is decided at the sample that brings it to kGroupTestExceedances. Returns
// whether every class is decided.
bool tallyClasses(const std::vector<SampleFigures>& samples, std::size_t from, std::size_t to,
                  std::vector<ClassVerdict>& classes, std::vector<bool>& decided) {
  bool all = true;
  for (std::size_t c = 0; c < classes.size(); ++c) {
    for (std::size_t s = from; s < to && !decided[c]; ++s) {
      const std::vector<double>& q = samples[s].classModularity;
      classes[c].samples += 1;
      if (c < q.size() && q[c] >= classes[c].observed) classes[c].atLeastAsHigh += 1;
      if (classes[c].atLeastAsHigh >= kGroupTestExceedances) decided[c] = true;
    }
    all = all && decided[c];
  }
  return all;
}

}  // namespace

FalsePositiveCheck checkFalsePositives(const Incidence& observed, const BackboneOptions& analysis,
                                       const NullModelOptions& options,
                                       const std::vector<std::int32_t>& stratum,
                                       const std::vector<std::int32_t>& order,
                                       const std::vector<double>& observedClasses) {
  FalsePositiveCheck check;
  const bool groupTest = analysis.groups == GroupMethod::Evidence;
  const std::size_t samples = static_cast<std::size_t>(
      groupTest
          ? groupTestSamples(options.samples, static_cast<std::int32_t>(observedClasses.size()),
                             groupTestLevel(analysis.level))
          : std::max<std::int64_t>(0, options.samples));
  check.samples.resize(samples);
  // The figures of a sample do not depend on how its persons are numbered,
  // so the samples are drawn from the relabelled incidence and analysed in
  // its slot order, which is the visiting order.
  const Relabelled start = relabelled(observed, order, stratum);
  const std::int64_t trades = curveballTrades(start.incidence, start.stratum);
  // Workers take the next sample index until none is left; each result goes
  // to its own slot, so the outcome does not depend on who made it.
  // A worker holds one sample (its incidence and its pairs' tests) at a
  // time: each is dropped once its figures are kept.
  std::atomic<std::size_t> nextSample{0};
  std::size_t roundEnd = samples;
  // The fast route tests the fixed-row model over one class; every other
  // analysis is made whole, sample by sample.
  const bool fastRoute = analysis.model == PairModel::FixedRow && start.incidence.classCount <= 1 &&
                         analysis.correction != Correction::DiscreteBH && !groupTest;
  std::int64_t done = 0;  // guarded by progressLock
  std::mutex progressLock;
  auto work = [&]() {
    std::vector<PairTest> room;  // one list of pairs for all of this worker's samples
    for (std::size_t s = nextSample++; s < roundEnd; s = nextSample++) {
      const Incidence sample =
          curveballSample(start.incidence, options.seed, s, trades, start.stratum);
      check.samples[s] = fastRoute ? sampleFigures(sample, analysis)
                                   : figuresOf(sample, analysis, start.observedClass, room);
      if (options.progress) {
        std::lock_guard<std::mutex> guard(progressLock);
        options.progress(++done, static_cast<std::int64_t>(samples));
      }
    }
  };
  // Fewer threads than asked for give the same result, only later.
  const std::size_t threads = static_cast<std::size_t>(std::max(1, options.threads));
  std::vector<bool> decided;
  std::size_t drawn = samples;
  if (groupTest) {
    check.classes.resize(observedClasses.size());
    for (std::size_t c = 0; c < observedClasses.size(); ++c) {
      check.classes[c].observed = observedClasses[c];
    }
    decided.assign(observedClasses.size(), false);
  }
  if (trades == 0 && samples > 0) {
    // No trade can change the incidence (one group of everyone, every row
    // inside the next): each sample is the observed incidence relabelled,
    // so it is analysed once, on this thread, for every sample.
    std::vector<PairTest> room;
    const SampleFigures figures =
        fastRoute ? sampleFigures(start.incidence, analysis)
                  : figuresOf(start.incidence, analysis, start.observedClass, room);
    std::fill(check.samples.begin(), check.samples.end(), figures);
    if (options.progress)
      options.progress(static_cast<std::int64_t>(samples), static_cast<std::int64_t>(samples));
    if (groupTest) tallyClasses(check.samples, 0, samples, check.classes, decided);
  } else if (!groupTest) {
    runOnThreads(std::min(threads, samples), work);
  } else {
    // Rounds of a fixed number of samples, whatever the threads, so that
    // where the test stops depends on the samples alone.
    drawn = 0;
    while (drawn < samples) {
      const std::size_t from = drawn;
      roundEnd = std::min(samples, from + static_cast<std::size_t>(kGroupTestRound));
      nextSample = from;
      runOnThreads(std::min(threads, roundEnd - from), work);
      drawn = roundEnd;
      if (tallyClasses(check.samples, from, drawn, check.classes, decided)) break;
    }
  }
  if (groupTest) {
    check.samples.resize(drawn);
    for (std::size_t c = 0; c < check.classes.size(); ++c) {
      ClassVerdict& verdict = check.classes[c];
      verdict.p = decided[c] ? static_cast<double>(verdict.atLeastAsHigh) /
                                   static_cast<double>(verdict.samples)
                             : static_cast<double>(1 + verdict.atLeastAsHigh) /
                                   static_cast<double>(1 + verdict.samples);
    }
    decideClasses(check.classes, groupTestLevel(analysis.level));
  }

  std::vector<double> ties;
  std::vector<double> groups;
  std::vector<double> q;
  for (const SampleFigures& f : check.samples) {
    ties.push_back(static_cast<double>(f.ties));
    groups.push_back(static_cast<double>(f.groupsOfThree));
    q.push_back(f.modularity);
  }
  check.ties = summarise(ties);
  check.groupsOfThree = summarise(groups);
  check.modularity = summarise(q);
  return check;
}

}  // namespace quorvane
