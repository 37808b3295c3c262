// The pair tests: which pairs are named together, the fixed-row
// (hypergeometric) test and the two-margin test of each such pair.
#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {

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

namespace {

std::size_t at(std::int64_t value) {
  return static_cast<std::size_t>(value);
}

// Every pair that shares a group, with c'_ij, by first then second slot; p
// is left at 1 for the model to fill in. The pairs go into `pairs`, emptied
// first, whose memory they reuse.
std::vector<PairTest> pairsNamedTogether(const Incidence& incidence, std::vector<PairTest> pairs) {
  pairs.clear();
  const PersonRows byPerson = personRows(incidence);
  // One dense counter row reused for every person: c'_ij for j > i, with
  // the slots touched kept so the row is read and cleared sparsely.
  std::vector<std::int32_t> together(at(incidence.personCount) + 1, 0);
  std::vector<std::int32_t> touched;
  for (std::int32_t i = 1; i <= incidence.personCount; ++i) {
    touched.clear();
    const std::size_t si = at(i);
    for (std::size_t e = byPerson.start[si]; e < byPerson.start[si + 1]; ++e) {
      const auto k = at(byPerson.groups[e]);
      // Members are ascending: the partners above i are the tail of the list.
      const auto begin =
          incidence.members.begin() + static_cast<std::ptrdiff_t>(incidence.groupStart[k]);
      const auto end =
          incidence.members.begin() + static_cast<std::ptrdiff_t>(incidence.groupStart[k + 1]);
      for (auto it = std::upper_bound(begin, end, i); it != end; ++it) {
        std::int32_t& cell = together[at(*it)];
        if (cell == 0) touched.push_back(*it);
        cell += 1;
      }
    }
    std::sort(touched.begin(), touched.end());
    for (std::int32_t j : touched) {
      std::int32_t& cell = together[at(j)];
      pairs.push_back(PairTest{i, j, cell, 1.0});
      cell = 0;
    }
  }
  return pairs;
}

// The fixed-row test with its population from the pair's classes: n_ij the
// groups of the classes both may be in, g'_i and g'_j counted within them.
void testFixedRow(const ClassLayout& layout, std::vector<PairTest>& pairs) {
  for (PairTest& pair : pairs) {
    std::size_t a = layout.personClassStart[at(pair.first)];
    std::size_t b = layout.personClassStart[at(pair.second)];
    const std::size_t aEnd = layout.personClassStart[at(pair.first) + 1];
    const std::size_t bEnd = layout.personClassStart[at(pair.second) + 1];
    std::int64_t n = 0;
    std::int64_t gi = 0;
    std::int64_t gj = 0;
    while (a < aEnd && b < bEnd) {
      if (layout.personClasses[a] < layout.personClasses[b]) {
        ++a;
      } else if (layout.personClasses[b] < layout.personClasses[a]) {
        ++b;
      } else {
        const std::size_t c = at(layout.personClasses[a]);
        n += static_cast<std::int64_t>(layout.classGroupStart[c + 1] - layout.classGroupStart[c]);
        gi += layout.personClassGroups[a++];
        gj += layout.personClassGroups[b++];
      }
    }
    pair.p = hypergeometricUpperTail(n, gi, gj, pair.together);
  }
}

// The smallest p-value of the listed pairs (1 without any).
double smallestP(const std::vector<PairTest>& pairs) {
  double smallest = 1.0;
  for (const PairTest& pair : pairs) smallest = std::min(smallest, pair.p);
  return smallest;
}

// The pairs of profiles whose persons share a class, with the family's tests
// between them: persons of one profile share their classes (profileOf per
// slot, numbered 0..profiles - 1). Each pair once, ascending, one <= other.
struct ProfilePair {
  std::int32_t one = 0;
  std::int32_t other = 0;
  std::int64_t tests = 0;
};
std::vector<ProfilePair> profilePairsOfFamily(const ClassLayout& layout,
                                              const std::vector<std::int32_t>& profileOf,
                                              std::int32_t profiles) {
  std::vector<std::int64_t> persons(at(profiles), 0);
  std::vector<std::vector<std::int32_t>> ofClass(at(layout.classCount));
  for (std::size_t slot = 1; slot < profileOf.size(); ++slot) {
    const std::int32_t profile = profileOf[slot];
    if (persons[at(profile)]++ > 0) continue;
    for (std::size_t e = layout.personClassStart[slot]; e < layout.personClassStart[slot + 1];
         ++e) {
      ofClass[at(layout.personClasses[e])].push_back(profile);
    }
  }
  std::vector<std::uint64_t> keys;
  for (std::vector<std::int32_t>& inClass : ofClass) {
    std::sort(inClass.begin(), inClass.end());
    for (std::size_t a = 0; a < inClass.size(); ++a) {
      for (std::size_t b = a; b < inClass.size(); ++b) {
        keys.push_back((static_cast<std::uint64_t>(inClass[a]) << 32) |
                       static_cast<std::uint32_t>(inClass[b]));
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<ProfilePair> pairs;
  for (const std::uint64_t key : keys) {
    const auto one = static_cast<std::int32_t>(key >> 32);
    const auto other = static_cast<std::int32_t>(key & 0xffffffffULL);
    const std::int64_t tests = one == other ? persons[at(one)] * (persons[at(one)] - 1) / 2
                                            : persons[at(one)] * persons[at(other)];
    if (tests > 0) pairs.push_back(ProfilePair{one, other, tests});
  }
  return pairs;
}

// One null distribution's attainable p-values below 1, P(X >= c) for c = 1,
// 2, ..., descending, down to the first at or below floor; tail(c) gives
// them (nonincreasing in c), largest is the largest count possible.
template <typename Tail>
void addAttainable(AttainableValues& attainable, std::int64_t tests, std::int64_t largest,
                   double floor, Tail&& tail) {
  for (std::int64_t c = 1; c <= largest; ++c) {
    const double value = tail(c);
    if (value >= 1.0) continue;
    if (value <= 0.0) break;
    attainable.values.push_back(value);
    if (value <= floor) break;
  }
  attainable.tests.push_back(tests);
  attainable.start.push_back(attainable.values.size());
}

// The fixed-row test's attainable values: a person's profile is their
// classes with the groups of each naming them; a pair of profiles has the
// hypergeometric distribution of the groups of their shared classes. The
// values come from hypergeometricUpperTail, as the pairs' p-values do (it
// is symmetric in g'_i and g'_j bit for bit), so a listed p-value is one of
// them exactly.
void fixedRowAttainable(const ClassLayout& layout, double floor, AttainableValues& attainable) {
  using Profile = std::vector<std::pair<std::int32_t, std::int64_t>>;
  const std::size_t slots = layout.personClassStart.size() - 1;
  std::map<Profile, std::int32_t> number;
  std::vector<std::int32_t> profileOf(slots, 0);
  std::vector<Profile> profiles;
  for (std::size_t slot = 1; slot < slots; ++slot) {
    Profile profile;
    for (std::size_t e = layout.personClassStart[slot]; e < layout.personClassStart[slot + 1];
         ++e) {
      profile.emplace_back(layout.personClasses[e], layout.personClassGroups[e]);
    }
    const auto [found, fresh] =
        number.try_emplace(profile, static_cast<std::int32_t>(profiles.size()));
    if (fresh) profiles.push_back(profile);
    profileOf[slot] = found->second;
  }
  // Pairs of profiles with the same (n, g'_i, g'_j) share their values.
  std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::int64_t> distributions;
  for (const ProfilePair& pair :
       profilePairsOfFamily(layout, profileOf, static_cast<std::int32_t>(profiles.size()))) {
    const Profile& a = profiles[at(pair.one)];
    const Profile& b = profiles[at(pair.other)];
    std::int64_t n = 0, gi = 0, gj = 0;
    for (std::size_t x = 0, y = 0; x < a.size() && y < b.size();) {
      if (a[x].first < b[y].first) {
        ++x;
      } else if (b[y].first < a[x].first) {
        ++y;
      } else {
        const std::size_t c = at(a[x].first);
        n += static_cast<std::int64_t>(layout.classGroupStart[c + 1] - layout.classGroupStart[c]);
        gi += a[x++].second;
        gj += b[y++].second;
      }
    }
    distributions[{n, std::min(gi, gj), std::max(gi, gj)}] += pair.tests;
  }
  for (const auto& [key, tests] : distributions) {
    const auto [n, gi, gj] = key;
    addAttainable(attainable, tests, std::min(gi, gj), floor,
                  [&, n = n, gi = gi, gj = gj](std::int64_t c) {
                    return hypergeometricUpperTail(n, gi, gj, c);
                  });
  }
}

// The two-margin test. A person's chances are those of their rows, one per
// class; persons whose rows are of the same types (a profile) have the same
// chances, so the tails are made once per pair of profiles met, up to the
// largest c' among its pairs, over the groups of the classes both are in:
// for each such class, in the order of rank, the group types of that class
// (each as many trials as it has groups).
void testSdsm(const ClassLayout& layout, const TwoMarginModel& model, std::vector<PairTest>& pairs,
              AttainableValues* attainable) {
  // A profile: the (rank of the class, row type) of each row, by rank.
  // Profiles are numbered in the order of their content, so that which of
  // two is first (and so the order of the products below) does not depend
  // on the slots.
  // The profiles lie side by side in one array, slot after slot, and are
  // numbered through a sort of the slots by them (a map of one vector per
  // slot allocated for every slot of every sample).
  using Row = std::pair<std::int32_t, std::int32_t>;
  using Profile = std::span<const Row>;
  const std::size_t slots = layout.personClassStart.size() - 1;
  std::vector<Row> rows;
  std::vector<std::size_t> rowStart(slots + 1, 0);
  for (std::size_t slot = 1; slot < slots; ++slot) {
    for (std::size_t e = layout.personClassStart[slot]; e < layout.personClassStart[slot + 1];
         ++e) {
      rows.emplace_back(layout.rank[at(layout.personClasses[e])], model.rowType[e]);
    }
    std::sort(rows.begin() + static_cast<std::ptrdiff_t>(rowStart[slot]), rows.end());
    rowStart[slot + 1] = rows.size();
  }
  auto profileOfSlot = [&](std::size_t slot) {
    return Profile(rows.data() + rowStart[slot], rowStart[slot + 1] - rowStart[slot]);
  };
  std::vector<std::uint32_t> byProfile;
  for (std::size_t slot = 1; slot < slots; ++slot) {
    byProfile.push_back(static_cast<std::uint32_t>(slot));
  }
  std::sort(byProfile.begin(), byProfile.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Profile x = profileOfSlot(a);
    const Profile y = profileOfSlot(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
  });
  std::vector<Profile> profiles;
  std::vector<std::int32_t> profileOf(slots, 0);
  for (std::size_t k = 0; k < byProfile.size(); ++k) {
    const Profile profile = profileOfSlot(byProfile[k]);
    if (profiles.empty() || !std::equal(profile.begin(), profile.end(), profiles.back().begin(),
                                        profiles.back().end())) {
      profiles.push_back(profile);
    }
    profileOf[byProfile[k]] = static_cast<std::int32_t>(profiles.size() - 1);
  }
  byProfile = {};
  // The pairs by pair of profiles: each pair of profiles met gets a run
  // number from a hash, and a counting sort lists the pairs run by run, in
  // time linear in the pairs (a comparison sort of them took a quarter of an
  // analysis). Persons are at most 20000, so pairs and runs fit 32 bits.
  struct ProfileRun {
    std::int32_t one = 0;
    std::int32_t other = 0;
    std::int64_t largest = 0;
    std::uint32_t firstPair = 0;  // into order
  };
  std::vector<ProfileRun> runs;
  // The run of a pair of profiles: from a table of every pair of profiles
  // when it is no larger than a few entries per pair tested (a school's
  // samples meet a few dozen profiles), else from a hash; runs are numbered
  // in the order they are met either way.
  const std::size_t profileCount = profiles.size();
  const bool dense = profileCount * profileCount <= 4 * pairs.size() + 4096;
  constexpr std::uint32_t kNoRun = static_cast<std::uint32_t>(-1);
  std::vector<std::uint32_t> runTable(dense ? profileCount * profileCount : 0, kNoRun);
  std::unordered_map<std::uint64_t, std::uint32_t> runOfProfiles;
  std::vector<std::uint32_t> runOfPair(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::int32_t a = profileOf[at(pairs[k].first)];
    const std::int32_t b = profileOf[at(pairs[k].second)];
    const std::int32_t one = std::min(a, b);
    const std::int32_t other = std::max(a, b);
    std::uint32_t number = static_cast<std::uint32_t>(runs.size());
    if (dense) {
      std::uint32_t& cell = runTable[at(one) * profileCount + at(other)];
      if (cell == kNoRun) cell = number;
      number = cell;
    } else {
      const std::uint64_t key =
          (static_cast<std::uint64_t>(one) << 32) | static_cast<std::uint32_t>(other);
      number = runOfProfiles.try_emplace(key, number).first->second;
    }
    if (number == runs.size()) runs.push_back(ProfileRun{one, other, 0, 0});
    ProfileRun& run = runs[number];
    run.largest = std::max(run.largest, pairs[k].together);
    run.firstPair += 1;  // for now: the run's pairs
    runOfPair[k] = number;
  }
  runOfProfiles = {};
  runTable = {};
  std::uint32_t listed = 0;
  for (ProfileRun& run : runs) {
    const std::uint32_t count = run.firstPair;
    run.firstPair = listed;
    listed += count;
  }
  std::vector<std::uint32_t> order(pairs.size());
  {
    std::vector<std::uint32_t> next(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) next[r] = runs[r].firstPair;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      order[next[runOfPair[k]]++] = static_cast<std::uint32_t>(k);
    }
  }
  runOfPair = {};
  std::vector<TrialKind> kinds;
  std::vector<std::vector<double>> runTails;  // per run, with attainable
  // The trials of two row types of one class: their cells, merged by group
  // type, each type's groups one kind.
  auto addTrials = [&](std::int32_t first, std::int32_t second) {
    std::size_t a = model.cellStart[at(first)];
    std::size_t b = model.cellStart[at(second)];
    const std::size_t aEnd = model.cellStart[at(first) + 1];
    const std::size_t bEnd = model.cellStart[at(second) + 1];
    while (a < aEnd && b < bEnd) {
      const std::int32_t u = model.cellGroupType[a];
      if (u < model.cellGroupType[b]) {
        ++a;
      } else if (model.cellGroupType[b] < u) {
        ++b;
      } else {
        // 1 - p_a p_b = q_a + p_a q_b: no subtraction near p_a p_b = 1.
        const double success = model.cellP[a] * model.cellP[b];
        const double failure = model.cellQ[a] + model.cellP[a] * model.cellQ[b];
        if (success > 0.0)
          kinds.push_back(TrialKind{success, failure, model.groupTypeCount[at(u)]});
        ++a;
        ++b;
      }
    }
  };
  // The trials of a pair of profiles: the rows of the classes both share,
  // the first and the second person of the pair alike, whichever profile is
  // which.
  auto addProfileTrials = [&](const Profile& one, const Profile& other) {
    for (std::size_t a = 0, b = 0; a < one.size() && b < other.size();) {
      if (one[a].first < other[b].first) {
        ++a;
      } else if (other[b].first < one[a].first) {
        ++b;
      } else {
        addTrials(one[a++].second, other[b++].second);
      }
    }
  };
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const ProfileRun& run = runs[r];
    const std::size_t runEnd = r + 1 < runs.size() ? runs[r + 1].firstPair : order.size();
    kinds.clear();
    addProfileTrials(profiles[at(run.one)], profiles[at(run.other)]);
    std::vector<double> tail = poissonBinomialTails(kinds, run.largest);
    for (std::size_t k = run.firstPair; k < runEnd; ++k) {
      PairTest& pair = pairs[order[k]];
      pair.p = tail[at(pair.together)];
    }
    if (attainable != nullptr) runTails.push_back(std::move(tail));
  }
  if (attainable == nullptr) return;
  const double floor = smallestP(pairs);
  // The attainable values of every pair of profiles in the family, from a
  // table long enough to reach the floor; where the pairs' own table has a
  // value, that one, so that each listed p-value is among them bit for bit.
  std::unordered_map<std::uint64_t, std::size_t> runOf;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    runOf.emplace(
        (static_cast<std::uint64_t>(runs[r].one) << 32) | static_cast<std::uint32_t>(runs[r].other),
        r);
  }
  for (const ProfilePair& pair :
       profilePairsOfFamily(layout, profileOf, static_cast<std::int32_t>(profiles.size()))) {
    kinds.clear();
    addProfileTrials(profiles[at(pair.one)], profiles[at(pair.other)]);
    std::int64_t trials = 0;
    for (const TrialKind& kind : kinds) trials += kind.count;
    const auto found = runOf.find((static_cast<std::uint64_t>(pair.one) << 32) |
                                  static_cast<std::uint32_t>(pair.other));
    const std::vector<double>* own = found != runOf.end() ? &runTails[found->second] : nullptr;
    std::int64_t largest = std::min<std::int64_t>(trials, 16);
    std::vector<double> tail = poissonBinomialTails(kinds, largest);
    while (largest < trials && tail[at(largest)] > floor) {
      largest = std::min(trials, 2 * largest);
      tail = poissonBinomialTails(kinds, largest);
    }
    addAttainable(*attainable, pair.tests, largest, floor, [&](std::int64_t c) {
      if (own != nullptr && at(c) < own->size()) return (*own)[at(c)];
      return tail[at(c)];
    });
  }
}

}  // namespace

PairTests testPairs(const Incidence& incidence, PairModel model,
                    const std::vector<std::int32_t>& order, std::vector<PairTest> room,
                    AttainableValues* attainable) {
  if (attainable != nullptr) *attainable = AttainableValues{};
  PairTests result;
  const ClassLayout layout = classLayout(incidence, order);
  result.totalPairs = pairsSharingAClass(layout);
  result.pairs = pairsNamedTogether(incidence, std::move(room));
  if (model == PairModel::FixedRow) {
    testFixedRow(layout, result.pairs);
    if (attainable != nullptr) fixedRowAttainable(layout, smallestP(result.pairs), *attainable);
    return result;
  }
  const TwoMarginModel fit = fitTwoMargins(incidence, layout);
  result.fit.fitted = true;
  result.fit.converged = fit.converged;
  result.fit.largestMarginError = fit.largestMarginError;
  result.fit.sweeps = fit.sweeps;
  testSdsm(layout, fit, result.pairs, attainable);
  return result;
}

}  // namespace quorvane
