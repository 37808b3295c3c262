#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "reliability/reliability.h"

namespace quorvane {
namespace {

unsigned char foldedByte(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Negative, zero or positive as a is below, equal to or above b when a-z are
// read as A-Z.
int compareFolded(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < common; ++k) {
    unsigned char x = foldedByte(a[k]);
    unsigned char y = foldedByte(b[k]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Which of two pairs the descending order puts first. std::string compares
// bytes as unsigned values, which is the plain byte order wanted for ties.
bool comesFirst(const std::string& a, const std::string& b) {
  int folded = compareFolded(a, b);
  if (folded != 0) return folded > 0;
  return a > b;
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
  std::sort(pairs.begin(), pairs.end(), comesFirst);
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
