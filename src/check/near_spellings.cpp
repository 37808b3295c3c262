#include "check/near_spellings.h"

#include <algorithm>
#include <cstdint>

namespace quorvane {
namespace {

// A spelling's key: a polynomial hash of its characters (mod 2^64) mixed
// with its length. Keys of a name's shorter spellings come from the name's
// prefix hashes in constant time each, so a long name's neighbourhood costs
// its size in keys, not that times the name's length (a name of a thousand
// characters has half a million spellings two shorter). Two spellings may
// share a key; every candidate is confirmed by the edit distance.
constexpr std::uint64_t kBase = 0x9E3779B97F4A7C15ULL;

std::uint64_t keyOf(std::uint64_t hash, std::size_t length) {
  std::uint64_t z = hash + 0xBF58476D1CE4E5B9ULL * (static_cast<std::uint64_t>(length) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The name's key and the keys of every spelling with up to `depth` (at most
// 2) of its characters deleted, each once.
std::vector<std::uint64_t> deletionNeighbourhood(const std::u32string& name, std::size_t depth) {
  const std::size_t n = name.size();
  std::vector<std::uint64_t> prefix(n + 1, 0);  // hash of name[0..k)
  std::vector<std::uint64_t> power(n + 1, 1);   // kBase^k
  for (std::size_t k = 0; k < n; ++k) {
    prefix[k + 1] = prefix[k] * kBase + static_cast<std::uint64_t>(name[k]) + 1;
    power[k + 1] = power[k] * kBase;
  }
  auto segment = [&](std::size_t from, std::size_t to) {  // hash of name[from..to)
    return prefix[to] - prefix[from] * power[to - from];
  };
  std::vector<std::uint64_t> keys{keyOf(prefix[n], n)};
  if (depth >= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      keys.push_back(keyOf(prefix[i] * power[n - i - 1] + segment(i + 1, n), n - 1));
    }
  }
  if (depth >= 2) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const std::uint64_t hash =
            prefix[i] * power[n - i - 2] + segment(i + 1, j) * power[n - j - 1] + segment(j + 1, n);
        keys.push_back(keyOf(hash, n - 2));
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace

std::size_t editDistance(const std::u32string& a, const std::u32string& b, std::size_t limit) {
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > limit) return limit + 1;
  // One row of the distance table at a time; names are short.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t rowLeast = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      rowLeast = std::min(rowLeast, row[j]);
    }
    if (rowLeast > limit) return limit + 1;
  }
  return std::min(row[b.size()], limit + 1);
}

NearSpellingIndex::NearSpellingIndex(std::vector<std::u32string> names) : names_(std::move(names)) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    for (std::uint64_t key : deletionNeighbourhood(names_[i], editsWithinReach(names_[i].size()))) {
      spellings_[key].push_back(i);
    }
  }
}

// Two names within d edits share a spelling with at most d deletions from
// each, and each name's neighbourhood goes as deep as its own reach, which
// is at least the pair's: every name within reach is a candidate.
std::vector<NearName> NearSpellingIndex::near(const std::u32string& name) const {
  std::vector<std::size_t> candidates;
  for (std::uint64_t key : deletionNeighbourhood(name, editsWithinReach(name.size()))) {
    auto found = spellings_.find(key);
    if (found == spellings_.end()) continue;
    candidates.insert(candidates.end(), found->second.begin(), found->second.end());
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<NearName> near;
  for (std::size_t index : candidates) {
    const std::u32string& other = names_[index];
    const std::size_t reach = editsWithinReach(std::min(name.size(), other.size()));
    const std::size_t distance = editDistance(name, other, reach);
    if (distance <= reach) near.push_back(NearName{index, distance});
  }
  return near;
}

}  // namespace quorvane
