#include "backbone/pair_counts.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quorvane {
namespace {

// A pair that shares a group, with its test.
struct CountedPair {
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::int32_t together = 0;
  double p = 1.0;
};

// The exact test depends only on the two margins and the count, and a
// sample's pairs share few of those triples (at 3000 persons some 17 000
// pairs, mostly c' = 1), so each triple is tested once.
class TailMemo {
 public:
  explicit TailMemo(std::int64_t groups) : groups_(groups) {}
  double upperTail(std::int64_t gi, std::int64_t gj, std::int64_t c) {
    if (gi > gj) std::swap(gi, gj);  // the test is symmetric in the margins
    const std::uint64_t key = (static_cast<std::uint64_t>(gi) << 42) ^
                              (static_cast<std::uint64_t>(gj) << 21) ^
                              static_cast<std::uint64_t>(c);
    const auto [it, inserted] = tails_.try_emplace(key, 0.0);
    if (inserted) it->second = hypergeometricUpperTail(groups_, gi, gj, c);
    return it->second;
  }

 private:
  std::int64_t groups_;
  std::unordered_map<std::uint64_t, double> tails_;
};

// The pairs sharing a group whose p is at or below keep, by first, then
// second, as testPairs lists them; listed counts every pair sharing a group.
// No correction lets a pair pass with p above its level, so a sample keeps
// only the few pairs that can pass, not all of them.
std::vector<CountedPair> countPairs(const Incidence& incidence, double keep, std::int64_t& listed) {
  const std::vector<std::int64_t> named = groupsNaming(incidence);
  const PersonRows byPerson = personRows(incidence);
  TailMemo memo(incidence.groupCount);
  std::vector<std::int32_t> together(static_cast<std::size_t>(incidence.personCount) + 1, 0);
  std::vector<std::int32_t> touched;
  std::vector<CountedPair> pairs;
  listed = 0;
  for (std::int32_t i = 1; i <= incidence.personCount; ++i) {
    touched.clear();
    const std::size_t si = static_cast<std::size_t>(i);
    for (std::size_t e = byPerson.start[si]; e < byPerson.start[si + 1]; ++e) {
      const auto k = static_cast<std::size_t>(byPerson.groups[e]);
      const auto begin =
          incidence.members.begin() + static_cast<std::ptrdiff_t>(incidence.groupStart[k]);
      const auto end =
          incidence.members.begin() + static_cast<std::ptrdiff_t>(incidence.groupStart[k + 1]);
      for (auto it = std::upper_bound(begin, end, i); it != end; ++it) {
        std::int32_t& cell = together[static_cast<std::size_t>(*it)];
        if (cell == 0) touched.push_back(*it);
        cell += 1;
      }
    }
    std::sort(touched.begin(), touched.end());
    listed += static_cast<std::int64_t>(touched.size());
    for (std::int32_t j : touched) {
      std::int32_t& cell = together[static_cast<std::size_t>(j)];
      const double p = memo.upperTail(named[si], named[static_cast<std::size_t>(j)], cell);
      if (p <= keep) pairs.push_back({i, j, cell, p});
      cell = 0;
    }
  }
  return pairs;
}

// Room for the rounding of the products and quotients the corrections
// compare with their level; the ranks are exact.
constexpr double kRoom = 1.0 + 1e-9;

// The largest p-value that Benjamini-Hochberg lets through: q_(r) <= level
// exactly when some rank j >= r has m p_(j) / j <= level (and p <= level),
// so the pairs passing are those with p at or below p_(k*) for the largest
// such rank k*, ties included. Only p-values below level * (listed pairs) /
// m can have such a rank, and they are the smallest: only they are sorted.
// pairs holds at least those (every listed pair with p <= level).
// Returns a negative value when none passes.
double benjaminiHochbergCutoff(const std::vector<CountedPair>& pairs, std::int64_t listed,
                               std::int64_t totalTests, double level) {
  const double m = static_cast<double>(totalTests);
  const double candidate = level * static_cast<double>(listed) / m * kRoom;
  std::vector<double> small;
  for (const CountedPair& pair : pairs) {
    if (pair.p <= candidate) small.push_back(pair.p);
  }
  std::sort(small.begin(), small.end());
  double cutoff = -1.0;
  for (std::size_t r = 0; r < small.size(); ++r) {
    // The same expression as benjaminiHochberg's running minimum.
    if (m * small[r] / static_cast<double>(r + 1) <= level) cutoff = small[r];
  }
  return std::min(cutoff, level);
}

std::vector<BackboneTie> tiesPassing(const std::vector<CountedPair>& pairs, double cutoff) {
  std::vector<BackboneTie> ties;
  for (const CountedPair& pair : pairs) {
    if (pair.p <= cutoff) ties.push_back(BackboneTie{pair.first, pair.second, pair.together});
  }
  return ties;
}

// Holm is left to the full correction, over the pairs kept: they are the
// smallest p-values of the listed pairs, all of each value, so they take
// their own ranks and adjusted values; a pair not kept has p above the
// level, so (m - r) p, with m - r >= 1 at any rank, is above it too.
std::vector<BackboneTie> holmTies(const std::vector<CountedPair>& pairs, std::int64_t totalTests,
                                  double level) {
  std::vector<double> p;
  p.reserve(pairs.size());
  for (const CountedPair& pair : pairs) p.push_back(pair.p);
  const std::vector<double> adjusted = holm(p, totalTests);
  std::vector<BackboneTie> ties;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (adjusted[k] <= level)
      ties.push_back(BackboneTie{pairs[k].first, pairs[k].second, pairs[k].together});
  }
  return ties;
}

}  // namespace

SampleFigures sampleFigures(const Incidence& sample, const BackboneOptions& options) {
  const std::int64_t persons = sample.personCount;
  const std::int64_t totalTests = persons * (persons - 1) / 2;
  std::int64_t listed = 0;
  const std::vector<CountedPair> pairs = countPairs(sample, options.level * kRoom, listed);
  std::vector<BackboneTie> ties;
  switch (options.correction) {
    case Correction::BenjaminiHochberg:
      ties = tiesPassing(pairs, benjaminiHochbergCutoff(pairs, listed, totalTests, options.level));
      break;
    case Correction::Holm:
      ties = holmTies(pairs, totalTests, options.level);
      break;
    case Correction::None:
      ties = tiesPassing(pairs, options.level);
      break;
    case Correction::DiscreteBH:
      // Never routed here: the discrete procedure needs every test's
      // attainable values, which the whole analysis makes (null_model.cpp).
      ties = tiesPassing(pairs, benjaminiHochbergCutoff(pairs, listed, totalTests, options.level));
      break;
  }
  const PeerGroups groups = options.communities == CommunitySearch::BestOfOrders
                                ? findBestPeerGroups(sample.personCount, ties)
                                : findPeerGroups(sample.personCount, ties);
  SampleFigures figures;
  figures.ties = static_cast<std::int64_t>(ties.size());
  figures.groupsOfThree = groupsWithAtLeast(groups, 3);
  figures.modularity = groups.modularity;
  return figures;
}

}  // namespace quorvane
