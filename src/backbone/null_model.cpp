#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {
namespace {

// splitmix64's output function: a bijection of 64-bit words that spreads
// every input bit over the whole word.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// xoshiro256** (Blackman and Vigna), integer operations only, so the stream
// is the same on every platform and compiler.
class Generator {
 public:
  // The state comes from splitmix64 started at a key made of the seed and the
  // sample index, so each sample has its own stream and the samples do not
  // depend on one another or on the order they are made in.
  Generator(std::uint64_t seed, std::uint64_t sample) {
    std::uint64_t key = mix(seed) ^ mix(sample + 0x632be59bd9b4e019ULL);
    for (std::uint64_t& word : state_) {
      key += 0x9e3779b97f4a7c15ULL;
      word = mix(key);
    }
  }

  std::uint64_t next() {
    const std::uint64_t result = rotate(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotate(state_[3], 45);
    return result;
  }

  // Uniform on 0..bound-1 (bound >= 1), without bias: draws falling in the
  // incomplete last block of 2^64 are drawn again.
  std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t limit = (std::uint64_t{0} - bound) % bound;  // 2^64 mod bound
    for (;;) {
      const std::uint64_t draw = next();
      if (draw >= limit) return draw % bound;
    }
  }

 private:
  static std::uint64_t rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t state_[4];
};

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

// One curveball trade between the rows a and b: the groups both name stay;
// the groups only one of them names are pooled, shuffled, and dealt back, as
// many to each as it had. The scratch vectors keep their capacity between
// trades.
void trade(PersonRows& rows, std::size_t a, std::size_t b, Generator& random,
           std::vector<std::int32_t>& shared, std::vector<std::int32_t>& pool) {
  const auto aBegin = rows.groups.begin() + static_cast<std::ptrdiff_t>(rows.start[a]);
  const auto aEnd = rows.groups.begin() + static_cast<std::ptrdiff_t>(rows.start[a + 1]);
  const auto bBegin = rows.groups.begin() + static_cast<std::ptrdiff_t>(rows.start[b]);
  const auto bEnd = rows.groups.begin() + static_cast<std::ptrdiff_t>(rows.start[b + 1]);
  shared.clear();
  pool.clear();
  std::size_t onlyA = 0;
  auto x = aBegin;
  auto y = bBegin;
  while (x != aEnd || y != bEnd) {
    if (y == bEnd || (x != aEnd && *x < *y)) {
      pool.push_back(*x++);
      onlyA += 1;
    } else if (x == aEnd || *y < *x) {
      pool.push_back(*y++);
    } else {
      shared.push_back(*x);
      ++x;
      ++y;
    }
  }
  if (onlyA == 0 || onlyA == pool.size()) return;  // nothing to exchange
  for (std::size_t i = pool.size() - 1; i > 0; --i) {
    std::swap(pool[i], pool[static_cast<std::size_t>(random.below(i + 1))]);
  }
  const auto split = pool.begin() + static_cast<std::ptrdiff_t>(onlyA);
  auto out = std::copy(shared.begin(), shared.end(), aBegin);
  std::copy(pool.begin(), split, out);
  std::sort(aBegin, aEnd);
  out = std::copy(shared.begin(), shared.end(), bBegin);
  std::copy(split, pool.end(), out);
  std::sort(bBegin, bEnd);
}

}  // namespace

// Five trades per person. Each trade touches two rows, so every row takes
// part in about ten trades, and a trade reshuffles at once all the groups its
// two rows do not share. bench/backbone_bench.cpp measures whether that
// mixes: on the seeded schools the samples' mean ties, groups and Q after
// N trades still differ from those after 50 N, while after 5 N they agree
// with them within the samples' spread.
std::int64_t curveballTrades(const Incidence& observed) {
  return 5 * static_cast<std::int64_t>(observed.personCount);
}

Incidence curveballSample(const Incidence& observed, std::uint64_t seed, std::uint64_t sample,
                          std::int64_t trades) {
  if (observed.personCount < 2) return observed;
  PersonRows rows = personRows(observed);
  Generator random(seed, sample);
  const std::uint64_t persons = static_cast<std::uint64_t>(observed.personCount);
  std::vector<std::int32_t> shared;
  std::vector<std::int32_t> pool;
  for (std::int64_t t = 0; t < trades; ++t) {
    const std::uint64_t a = random.below(persons);
    std::uint64_t b = random.below(persons - 1);
    if (b >= a) b += 1;  // two different persons, uniformly
    trade(rows, static_cast<std::size_t>(a) + 1, static_cast<std::size_t>(b) + 1, random, shared,
          pool);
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

SampleFigures figuresOf(const Incidence& sample, const BackboneOptions& options) {
  const BackboneAnalysis analysis = analyseBackbone(sample, options);
  SampleFigures figures;
  figures.ties = static_cast<std::int64_t>(analysis.ties.size());
  figures.groupsOfThree = groupsWithAtLeast(analysis.groups, 3);
  figures.modularity = analysis.groups.modularity;
  return figures;
}

}  // namespace

FalsePositiveCheck checkFalsePositives(const Incidence& observed, const BackboneOptions& analysis,
                                       const NullModelOptions& options) {
  FalsePositiveCheck check;
  const std::size_t samples = static_cast<std::size_t>(std::max(0, options.samples));
  check.samples.resize(samples);
  const std::int64_t trades = curveballTrades(observed);
  // Workers take the next sample index until none is left; each result goes
  // to its own slot, so the outcome does not depend on who made it.
  std::atomic<std::size_t> nextSample{0};
  auto work = [&]() {
    for (std::size_t s = nextSample++; s < samples; s = nextSample++) {
      const Incidence sample = curveballSample(observed, options.seed, s, trades);
      check.samples[s] = figuresOf(sample, analysis);
    }
  };
  const std::size_t threads = static_cast<std::size_t>(std::max(1, options.threads));
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < std::min(threads, samples); ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads: the same result, only later
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();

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
