#include <algorithm>
#include <cstdint>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {

PersonRows personRows(const Incidence& incidence) {
  const std::size_t persons = static_cast<std::size_t>(incidence.personCount);
  PersonRows rows;
  rows.start.assign(persons + 2, 0);
  for (std::int32_t slot : incidence.members) rows.start[static_cast<std::size_t>(slot) + 1] += 1;
  for (std::size_t s = 1; s < rows.start.size(); ++s) rows.start[s] += rows.start[s - 1];
  rows.groups.resize(incidence.members.size());
  std::vector<std::size_t> next(rows.start.begin(), rows.start.end() - 1);
  for (std::size_t k = 0; k < incidence.listedGroups(); ++k) {
    for (std::size_t e = incidence.groupStart[k]; e < incidence.groupStart[k + 1]; ++e) {
      rows.groups[next[static_cast<std::size_t>(incidence.members[e])]++] =
          static_cast<std::int32_t>(k);
    }
  }
  return rows;
}

namespace {

// Powers of two for scaling a long product: multiplying by them is exact in
// the normal range, so a product kept as value * 2^(kScaleStep * scale) loses
// nothing to the scaling itself.
constexpr double kScaleUp = 0x1p500;
constexpr double kScaleDown = 0x1p-500;
constexpr double kRescaleBelow = 0x1p-500;

// The hypergeometric distribution of one pair: population n, successes K,
// draws d. Its terms t_x = C(K, x) C(n - K, d - x) / C(n, d) on lo..hi are
// linked by t_{x+1} / t_x = up(x) and t_{x-1} / t_x = down(x); both are
// quotients of integer products below 2^53, so each costs one rounding.
struct Hypergeometric {
  std::int64_t n;
  std::int64_t K;
  std::int64_t d;

  double up(std::int64_t x) const {
    return static_cast<double>((K - x) * (d - x)) /
           static_cast<double>((x + 1) * (n - K - d + x + 1));
  }
  double down(std::int64_t x) const {
    return static_cast<double>(x * (n - K - d + x)) /
           static_cast<double>((K - x + 1) * (d - x + 1));
  }
};

// sum_{x=from}^{hi} t_x / t_from, nested from the far (smallest) end inwards:
// s = 1 + up(x) s. Every partial sum is at least 1, so nothing underflows.
double upperSumFrom(const Hypergeometric& h, std::int64_t from, std::int64_t hi) {
  double s = 1.0;
  for (std::int64_t x = hi - 1; x >= from; --x) s = 1.0 + h.up(x) * s;
  return s;
}

// sum_{x=from}^{to - 1} t_x / t_to for from < to, again smallest term first.
double lowerSumTo(const Hypergeometric& h, std::int64_t from, std::int64_t to) {
  double s = 1.0;
  for (std::int64_t x = from + 1; x < to; ++x) s = 1.0 + h.down(x) * s;
  return h.down(to) * s;
}

}  // namespace

double hypergeometricUpperTail(std::int64_t n, std::int64_t gi, std::int64_t gj, std::int64_t c) {
  const std::int64_t lo = std::max<std::int64_t>(0, gi + gj - n);
  const std::int64_t hi = std::min(gi, gj);
  if (c <= lo) return 1.0;
  if (c > hi) return 0.0;
  const Hypergeometric h{n, gi, gj};
  // Terms are taken relative to the mode, where they peak, so every sum lies
  // between 1 and the number of terms.
  std::int64_t mode = (gi + 1) * (gj + 1) / (n + 2);
  mode = std::clamp(mode, lo, hi);
  const double upper = upperSumFrom(h, mode, hi);
  const double total = (mode > lo ? lowerSumTo(h, lo, mode) : 0.0) + upper;
  if (c <= mode) {
    const double below = c < mode ? lowerSumTo(h, c, mode) : 0.0;
    return std::min(1.0, (below + upper) / total);
  }
  // A tail beyond the mode: t_c / t_mode as a scaled product, times the tail's
  // own sum relative to t_c.
  double ratio = 1.0;
  std::int64_t scale = 0;
  for (std::int64_t x = mode; x < c; ++x) {
    ratio *= h.up(x);
    if (ratio < kRescaleBelow) {
      ratio *= kScaleUp;
      scale += 1;
    }
  }
  double p = ratio * upperSumFrom(h, c, hi) / total;
  for (; scale > 0 && p != 0.0; --scale) p *= kScaleDown;
  return p;
}

std::vector<std::int64_t> groupsNaming(const Incidence& incidence) {
  std::vector<std::int64_t> count(static_cast<std::size_t>(incidence.personCount) + 1, 0);
  for (std::int32_t slot : incidence.members) count[static_cast<std::size_t>(slot)] += 1;
  return count;
}

namespace {}  // namespace

PairTests testPairs(const Incidence& incidence) {
  const std::int64_t persons = incidence.personCount;
  PairTests result;
  result.totalPairs = persons * (persons - 1) / 2;
  const std::vector<std::int64_t> named = groupsNaming(incidence);
  const PersonRows byPerson = personRows(incidence);
  // One dense counter row reused for every person: c'_ij for j > i, with
  // the slots touched kept so the row is read and cleared sparsely.
  std::vector<std::int32_t> together(static_cast<std::size_t>(persons) + 1, 0);
  std::vector<std::int32_t> touched;
  for (std::int32_t i = 1; i <= incidence.personCount; ++i) {
    touched.clear();
    const std::size_t si = static_cast<std::size_t>(i);
    for (std::size_t e = byPerson.start[si]; e < byPerson.start[si + 1]; ++e) {
      const auto k = static_cast<std::size_t>(byPerson.groups[e]);
      // Members are ascending: the partners above i are the tail of the list.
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
    for (std::int32_t j : touched) {
      std::int32_t& cell = together[static_cast<std::size_t>(j)];
      PairTest pair;
      pair.first = i;
      pair.second = j;
      pair.together = cell;
      pair.p = hypergeometricUpperTail(incidence.groupCount, named[si],
                                       named[static_cast<std::size_t>(j)], cell);
      result.pairs.push_back(pair);
      cell = 0;
    }
  }
  return result;
}

Incidence incidenceFromRecords(std::int32_t personCount, std::int64_t groupCount,
                               const std::vector<std::int32_t>& recordedMembers,
                               const std::vector<std::size_t>& recordStart) {
  Incidence incidence;
  incidence.personCount = personCount;
  incidence.groupCount = groupCount;
  incidence.members.reserve(recordedMembers.size());
  for (std::size_t r = 0; r < recordStart.size(); ++r) {
    const std::size_t end =
        r + 1 < recordStart.size() ? recordStart[r + 1] : recordedMembers.size();
    const std::size_t begin = incidence.members.size();
    incidence.members.insert(incidence.members.end(),
                             recordedMembers.begin() + static_cast<std::ptrdiff_t>(recordStart[r]),
                             recordedMembers.begin() + static_cast<std::ptrdiff_t>(end));
    auto first = incidence.members.begin() + static_cast<std::ptrdiff_t>(begin);
    std::sort(first, incidence.members.end());
    incidence.members.erase(std::unique(first, incidence.members.end()), incidence.members.end());
    if (incidence.members.size() > begin) incidence.groupStart.push_back(incidence.members.size());
  }
  return incidence;
}

}  // namespace quorvane
