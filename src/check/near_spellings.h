// near_spellings: the pairs of names a few edits apart, found without
// comparing every name with every other.
//
// Owns the edit distance of two names (Levenshtein: insertions, deletions
// and substitutions of characters, not bytes), the reach within which two
// names count as near (one edit; two when the shorter has 8 characters or
// more; none when it has fewer than 3, as initials and short codes differ
// by one character by design) and an index of deletion neighbourhoods (each name with every
// spelling one or two characters shorter, as far as its reach goes) that
// yields the names within reach of a name in time proportional to its
// neighbourhood, not to the number of names. Pure; fails only for memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvane {

// The edit distance of a and b, or limit + 1 when it is greater than limit.
std::size_t editDistance(const std::u32string& a, const std::u32string& b, std::size_t limit);

// How many edits two names may differ by to be near: 2 when the shorter has
// 8 characters or more, 1 when it has 3 to 7, else 0.
inline std::size_t editsWithinReach(std::size_t shorterLength) {
  return shorterLength >= 8 ? 2 : shorterLength >= 3 ? 1 : 0;
}

struct NearName {
  std::size_t index = 0;     // in the indexed names
  std::size_t distance = 0;  // 0 to editsWithinReach
};

class NearSpellingIndex {
 public:
  explicit NearSpellingIndex(std::vector<std::u32string> names);

  // Every indexed name within reach of name (the same name included, at
  // distance 0), by index.
  std::vector<NearName> near(const std::u32string& name) const;

 private:
  std::vector<std::u32string> names_;
  // Spellings by key (see near_spellings.cpp); a key may stand for several.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> spellings_;
};

}  // namespace quorvane
