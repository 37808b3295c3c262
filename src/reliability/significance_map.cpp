#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "reliability/reliability.h"

namespace quorvane {
namespace {

std::string_view headKey(std::string_view pair) {
  return pair.substr(0, 4);
}

// Seven characters for a first name of three or four characters: "101 :  "
// or "AB12:  ".
void writeHeadText(OutputFile& file, std::string_view pair) {
  if (pair.size() >= 4 && pair[3] == '-') {
    writeText(file, pair.substr(0, 3));
    writeText(file, " :  ");
  } else {
    writeText(file, pair.substr(0, 4));
    writeText(file, ":  ");
  }
}

void writeWithBlank(OutputFile& file, std::string_view text) {
  writeText(file, text);
  writeText(file, " ");
}

// The second name, taken by the pair's length and the place of its "-", laid
// out for names of three or four characters. The tests are independent: an
// eight-character pair with "-" at both the fourth and the fifth place gets
// both texts, and a pair of any other shape gets none.
void writePartnerText(OutputFile& file, std::string_view pair) {
  const std::size_t size = pair.size();
  if (size == 8 && pair[3] == '-') writeWithBlank(file, pair.substr(4));
  if (size == 8 && pair[4] == '-') writeWithBlank(file, pair.substr(5));
  if (size == 9) writeWithBlank(file, pair.substr(5));
  if (size == 7) writeWithBlank(file, pair.substr(4));
}

// Where each head key's pairs stand, in list order, and each pair's place in
// its head key's run, so that a line can list "every pair with this head key
// from here to the end" without scanning the list again.
struct HeadIndex {
  std::unordered_map<std::string_view, std::vector<std::size_t>> slotsByHead;
  std::vector<std::size_t> placeInHead;
};

HeadIndex indexHeads(const std::vector<std::string>& pairs) {
  HeadIndex index;
  index.placeInHead.resize(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].empty()) continue;
    std::vector<std::size_t>& slots = index.slotsByHead[headKey(pairs[i])];
    index.placeInHead[i] = slots.size();
    slots.push_back(i);
  }
  return index;
}

}  // namespace

// A head key that reappears after a different one (letter-case variants sort
// together) starts a new line, which again lists all its later pairs.
void writeMapFile(OutputFile& file, const std::vector<std::string>& orderedPairs) {
  const std::vector<std::string>& pairs = orderedPairs;
  HeadIndex index = indexHeads(pairs);
  std::string_view currentHead;  // a held pair's head key is never empty
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].empty() || headKey(pairs[i]) == currentHead) continue;
    currentHead = headKey(pairs[i]);
    writeHeadText(file, pairs[i]);
    const std::vector<std::size_t>& slots = index.slotsByHead[currentHead];
    for (std::size_t k = index.placeInHead[i]; k < slots.size(); ++k) {
      writePartnerText(file, pairs[slots[k]]);
    }
    endLine(file);
  }
}

}  // namespace quorvane
