#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "reliability/reliability.h"

namespace quorvane {
namespace {

char foldedByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A pair with its folded text (a-z read as A-Z) made once, so that the sort
// compares plain bytes. std::string compares bytes as unsigned values, a
// text that begins another being the smaller: the folded order wanted, with
// plain byte order for ties.
struct FoldedPair {
  std::string folded;
  std::string pair;
};

bool comesFirst(const FoldedPair& a, const FoldedPair& b) {
  const int folded = a.folded.compare(b.folded);
  if (folded != 0) return folded > 0;
  return a.pair > b.pair;
}

// Pairs of up to kKeyBytes bytes (nearly all of them) sort on fixed keys:
// the folded and the plain text as big-endian words padded with zero bytes,
// and the length. Equal padded words leave the shorter text a beginning of
// the longer one, so it is the smaller: the keys order exactly as the texts
// do.
constexpr std::size_t kKeyWords = 3;
constexpr std::size_t kKeyBytes = kKeyWords * 8;

struct PairKey {
  std::array<std::uint64_t, kKeyWords> folded{};
  std::array<std::uint64_t, kKeyWords> plain{};
  std::uint32_t length = 0;
  std::uint32_t index = 0;  // the pair's slot before sorting
};

void fillWords(std::array<std::uint64_t, kKeyWords>& words, std::string_view text, bool fold) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = fold ? foldedByte(text[k]) : text[k];
    words[k / 8] |= std::uint64_t{static_cast<unsigned char>(c)} << (56 - 8 * (k % 8));
  }
}

bool keyComesFirst(const PairKey& a, const PairKey& b) {
  if (a.folded != b.folded) return a.folded > b.folded;
  if (a.length != b.length) return a.length > b.length;
  return a.plain > b.plain;
}

// False, leaving the pairs as they are, when some pair is too long for a key.
bool sortOnKeys(std::vector<std::string>& pairs) {
  for (const std::string& pair : pairs) {
    if (pair.size() > kKeyBytes) return false;
  }
  std::vector<PairKey> keys(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    fillWords(keys[i].folded, pairs[i], true);
    fillWords(keys[i].plain, pairs[i], false);
    keys[i].length = static_cast<std::uint32_t>(pairs[i].size());
    keys[i].index = static_cast<std::uint32_t>(i);
  }
  std::sort(keys.begin(), keys.end(), keyComesFirst);
  std::vector<std::string> sorted;
  sorted.reserve(pairs.size());
  for (const PairKey& key : keys) sorted.push_back(std::move(pairs[key.index]));
  pairs.swap(sorted);
  return true;
}

std::string_view lastUpToFour(std::string_view text) {
  return text.size() <= 4 ? text : text.substr(text.size() - 4);
}

std::string_view firstUpToFour(std::string_view text) {
  return text.substr(0, 4);
}

// The pair in the other order when the text is two four-character names;
// for any other shape a text that no pair of two "-"-free names can equal.
std::string mirrorKey(std::string_view pair) {
  std::string key(lastUpToFour(pair));
  key.push_back('-');
  key.append(firstUpToFour(pair));
  return key;
}

}  // namespace

void sortSignificantPairs(std::vector<std::string>& pairs) {
  if (sortOnKeys(pairs)) return;
  std::vector<FoldedPair> keyed;
  keyed.reserve(pairs.size());
  for (std::string& pair : pairs) {
    std::string folded(pair);
    for (char& c : folded) c = foldedByte(c);
    keyed.push_back(FoldedPair{std::move(folded), std::move(pair)});
  }
  std::sort(keyed.begin(), keyed.end(), comesFirst);
  for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = std::move(keyed[i].pair);
}

// A slot is emptied when some slot still holding a pair has that pair's mirror
// key equal to the slot's text. Only the slot being looked at is ever emptied,
// so counting, per key, the held pairs with that mirror key answers the
// question for every slot in turn; emptying a slot takes its own mirror key
// out of the count, as the emptied slot no longer matches anything.
void thinMirroredPairs(std::vector<std::string>& pairs) {
  std::vector<std::string> mirrors;
  mirrors.reserve(pairs.size());
  std::unordered_map<std::string, std::size_t> heldWithMirror;
  heldWithMirror.reserve(pairs.size());
  for (const std::string& pair : pairs) {
    mirrors.push_back(pair.empty() ? std::string() : mirrorKey(pair));
    if (!pair.empty()) ++heldWithMirror[mirrors.back()];
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].empty()) continue;
    auto match = heldWithMirror.find(pairs[i]);
    if (match == heldWithMirror.end() || match->second == 0) continue;
    --heldWithMirror[mirrors[i]];
    pairs[i].clear();
  }
}

std::vector<std::string> orderSignificantPairs(std::vector<std::string> pairs) {
  sortSignificantPairs(pairs);
  thinMirroredPairs(pairs);
  return pairs;
}

void writeObjectiveFile(OutputFile& file, const std::vector<std::string>& orderedPairs) {
  for (const std::string& pair : orderedPairs) {
    if (pair.empty()) continue;
    writeLine(file, pair);
  }
}

}  // namespace quorvane
