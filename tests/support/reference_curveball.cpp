/*
 * Shuffles who belongs to which group while keeping each person's number of groups and each
 * group's size. The observed member lists are turned into one row of group numbers per person,
 * pairs of persons in the same stratum trade groups they do not share, and the rows are turned
 * back into member lists. One generator makes the choices, so the order and number of draws are
 * part of the result.
 */
#include "support/reference_curveball.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace quorvane::testing {
namespace {

class ReferenceStream {
 public:
  ReferenceStream(std::uint64_t seed, std::uint64_t sample) {
    // Without the added constant, every pair with seed equal to sample would cancel to the same
    // key, zero.
    std::uint64_t key = mix(seed) ^ mix(sample + 0x632be59bd9b4e019ULL);
    for (std::uint64_t& word : state_) {
      key += 0x9e3779b97f4a7c15ULL;
      word = mix(key);
    }
  }
  std::uint64_t below(std::uint64_t bound) {
    // This is 2^64 mod bound, reached by unsigned wrap-around. Results below it are drawn again,
    // which leaves each remainder equally likely: for bound 3 it is 1, so only the result 0 is
    // refused. The bound must not be 0.
    const std::uint64_t limit = (0 - bound) % bound;
    for (;;) {
      const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
      const std::uint64_t t = state_[1] << 17;
      state_[2] ^= state_[0];
      state_[3] ^= state_[1];
      state_[1] ^= state_[2];
      state_[0] ^= state_[3];
      state_[2] ^= t;
      state_[3] = rotl(state_[3], 45);
      if (result >= limit) return result % bound;
    }
  }

 private:
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t state_[4];
};

}  // namespace

std::vector<std::int32_t> referenceCurveball(const Incidence& observed, std::uint64_t seed,
                                             std::uint64_t sample, std::int64_t trades,
                                             const std::vector<std::int32_t>& stratum) {
  const std::size_t persons = static_cast<std::size_t>(observed.personCount);
  std::vector<std::vector<std::int32_t>> rows(persons + 1);
  for (std::size_t k = 0; k < observed.listedGroups(); ++k) {
    for (std::size_t e = observed.groupStart[k]; e < observed.groupStart[k + 1]; ++e) {
      // Groups are visited in ascending order, so each row comes out sorted, as the set operations
      // below require. Slots count from 1 and rows[0] stays empty.
      rows[static_cast<std::size_t>(observed.members[e])].push_back(static_cast<std::int32_t>(k));
    }
  }
  // The trading floor: strata of two or more, in stratum order, slots ascending.
  auto stratumOf = [&](std::size_t slot) { return stratum.empty() ? 0 : stratum[slot]; };
  std::map<std::int32_t, std::vector<std::size_t>> byStratum;
  for (std::size_t slot = 1; slot <= persons; ++slot) byStratum[stratumOf(slot)].push_back(slot);
  std::vector<std::vector<std::size_t>> strata;
  std::vector<std::pair<std::size_t, std::size_t>> positions;  // stratum, index in it
  for (const auto& [id, slots] : byStratum) {
    if (slots.size() < 2) continue;
    for (std::size_t k = 0; k < slots.size(); ++k) positions.emplace_back(strata.size(), k);
    strata.push_back(slots);
  }
  ReferenceStream random(seed, sample);
  for (std::int64_t t = 0; t < trades && !positions.empty(); ++t) {
    const auto [which, i] = positions[random.below(positions.size())];
    const std::vector<std::size_t>& slots = strata[which];
    std::size_t j = random.below(slots.size() - 1);
    // Stepping over i leaves every other slot equally likely: with four slots and i = 1, the draws
    // 0, 1, 2 become 0, 2, 3.
    if (j >= i) j += 1;
    std::vector<std::int32_t>& a = rows[slots[i]];
    std::vector<std::int32_t>& b = rows[slots[j]];
    std::vector<std::int32_t> shared, onlyA, onlyB;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(shared));
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    // If one row contains the other there is nothing to exchange. The trade still counts and has
    // used its two choices, but the shuffle draws nothing.
    if (onlyA.empty() || onlyB.empty()) continue;
    std::vector<std::int32_t> pool;
    std::merge(onlyA.begin(), onlyA.end(), onlyB.begin(), onlyB.end(), std::back_inserter(pool));
    for (std::size_t k = pool.size() - 1; k > 0; --k) std::swap(pool[k], pool[random.below(k + 1)]);
    // Each row gets back as many groups as it put in: with onlyA {1, 4} and onlyB {2}, a takes the
    // first two of the shuffled pool and b the last one.
    a = shared;
    a.insert(a.end(), pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(onlyA.size()));
    std::sort(a.begin(), a.end());
    b = shared;
    b.insert(b.end(), pool.begin() + static_cast<std::ptrdiff_t>(onlyA.size()), pool.end());
    std::sort(b.begin(), b.end());
  }
  std::vector<std::vector<std::int32_t>> groups(observed.listedGroups());
  for (std::size_t slot = 1; slot <= persons; ++slot) {
    for (std::int32_t k : rows[slot]) {
      groups[static_cast<std::size_t>(k)].push_back(static_cast<std::int32_t>(slot));
    }
  }
  std::vector<std::int32_t> members;
  for (const std::vector<std::int32_t>& group : groups) {
    members.insert(members.end(), group.begin(), group.end());
  }
  return members;
}

}  // namespace quorvane::testing
