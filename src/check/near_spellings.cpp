#include "check/near_spellings.h"

#include <algorithm>

#include "text/text.h"

namespace quorvane {
namespace {

// A spelling as hashable bytes; short ones fit a string without allocation.
std::string keyOf(const std::u32string& characters) {
  std::string key;
  for (char32_t c : characters) appendUtf8(key, c);
  return key;
}

// The name and every spelling with up to `depth` of its characters deleted,
// each once.
std::vector<std::string> deletionNeighbourhood(const std::u32string& name, std::size_t depth) {
  std::vector<std::u32string> level{name};
  std::vector<std::string> keys{keyOf(name)};
  for (std::size_t d = 0; d < depth; ++d) {
    std::vector<std::u32string> next;
    for (const std::u32string& spelling : level) {
      for (std::size_t k = 0; k < spelling.size(); ++k) {
        std::u32string shorter = spelling;
        shorter.erase(k, 1);
        next.push_back(std::move(shorter));
      }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    for (const std::u32string& spelling : next) keys.push_back(keyOf(spelling));
    level = std::move(next);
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
    for (std::string& key : deletionNeighbourhood(names_[i], editsWithinReach(names_[i].size()))) {
      spellings_[std::move(key)].push_back(i);
    }
  }
}

// Two names within d edits share a spelling with at most d deletions from
// each, and each name's neighbourhood goes as deep as its own reach, which
// is at least the pair's: every name within reach is a candidate.
std::vector<NearName> NearSpellingIndex::near(const std::u32string& name) const {
  std::vector<std::size_t> candidates;
  for (const std::string& key : deletionNeighbourhood(name, editsWithinReach(name.size()))) {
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
