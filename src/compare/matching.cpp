/*
 * Lines up two analyses by person name and measures how far their ties and groups agree.
 * compareAnalyses numbers the persons found in both from 1, in the first analysis's order, and
 * restates ties and groups in that numbering, so the agreement figures ignore everyone else.
 * matchGroups then pairs each group of A with its closest group of B, and a person whose group in
 * B is not that match counts as moved. The steps build on each other: groupA and groupB must be
 * complete before matching, and the matches before the moved flags.
 */
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compare/compare.h"

namespace quorvane {
namespace {

std::size_t index(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

// The ties of one analysis between common persons, in the common numbering.
std::vector<BackboneTie> commonTies(const std::vector<BackboneTie>& ties,
                                    const std::vector<std::int32_t>& commonOf) {
  std::vector<BackboneTie> out;
  for (const BackboneTie& tie : ties) {
    const std::int32_t first = commonOf[index(tie.first)];
    const std::int32_t second = commonOf[index(tie.second)];
    // Number 0 marks a person missing from the other analysis, which drops the tie. The ends are
    // not reordered: if b lists Bob before Ann and a the reverse, b's tie (1, 2) becomes (2, 1).
    if (first > 0 && second > 0) out.push_back(BackboneTie{first, second, tie.weight});
  }
  return out;
}

// Whether the candidate (shared, membersB) beats the best so far for a group
// of membersA common persons: a higher Jaccard index, compared exactly as
// shared / (membersA + membersB - shared) in integers, then more shared; an
// equal one keeps the lower group number found first.
bool betterMatch(const GroupMatch& best, std::int32_t shared, std::int32_t membersB) {
  if (best.groupB == 0) return true;
  const std::int64_t unionNew = std::int64_t{best.membersA} + membersB - shared;
  const std::int64_t unionBest = std::int64_t{best.membersA} + best.membersB - best.shared;
  // Cross-multiplying avoids rounding. With 5 members in A, a candidate sharing 3 of 8 (union 10)
  // beats a best sharing 2 of 4 (union 7), as 3 * 7 = 21 exceeds 2 * 10 = 20.
  const std::int64_t left = std::int64_t{shared} * unionBest;
  const std::int64_t right = std::int64_t{best.shared} * unionNew;
  if (left != right) return left > right;
  return shared > best.shared;
}

std::int32_t largestGroup(const std::vector<std::int32_t>& groups) {
  std::int32_t largest = 0;
  for (std::int32_t g : groups) largest = std::max(largest, g);
  return largest;
}

// Every group of A with a common member, matched to its group of B.
std::vector<GroupMatch> matchGroups(const Comparison& c) {
  const std::int32_t groupsA = largestGroup(c.groupA);
  const std::int32_t groupsB = largestGroup(c.groupB);
  std::vector<std::int32_t> sizeA(index(groupsA) + 1, 0);
  std::vector<std::int32_t> sizeB(index(groupsB) + 1, 0);
  std::vector<std::pair<std::int32_t, std::int32_t>> both;
  for (std::size_t k = 1; k < c.groupA.size(); ++k) {
    // Sizes count all common members, including those with no group on the other side, so such
    // persons enlarge the union and lower the Jaccard index.
    sizeA[index(c.groupA[k])] += 1;
    sizeB[index(c.groupB[k])] += 1;
    if (c.groupA[k] > 0 && c.groupB[k] > 0) both.emplace_back(c.groupA[k], c.groupB[k]);
  }
  // Sorting makes equal pairs adjacent, so each run's length is the shared count. It also offers
  // B's groups in ascending order, on which betterMatch's tie rule depends.
  std::sort(both.begin(), both.end());
  std::vector<GroupMatch> matches(index(groupsA) + 1);
  for (std::int32_t g = 1; g <= groupsA; ++g) {
    matches[index(g)].groupA = g;
    matches[index(g)].membersA = sizeA[index(g)];
  }
  for (std::size_t k = 0; k < both.size();) {
    std::size_t end = k;
    while (end < both.size() && both[end] == both[k]) ++end;
    GroupMatch& match = matches[index(both[k].first)];
    const std::int32_t shared = static_cast<std::int32_t>(end - k);
    const std::int32_t membersB = sizeB[index(both[k].second)];
    // Each group of A chooses on its own, so several may end up with the same group of B.
    if (betterMatch(match, shared, membersB)) {
      match.groupB = both[k].second;
      match.membersB = membersB;
      match.shared = shared;
    }
    k = end;
  }
  std::vector<GroupMatch> kept;
  for (std::int32_t g = 1; g <= groupsA; ++g) {
    GroupMatch& match = matches[index(g)];
    // Skipped groups leave gaps, so a position in the returned list is not a group number; use
    // groupA.
    if (match.membersA == 0) continue;
    // When no common member has a group in B, groupB stays 0 and the ratios are left untouched.
    if (match.groupB > 0) {
      match.jaccard = static_cast<double>(match.shared) /
                      static_cast<double>(match.membersA + match.membersB - match.shared);
      match.kept = static_cast<double>(match.shared) / static_cast<double>(match.membersA);
    }
    kept.push_back(match);
  }
  return kept;
}

}  // namespace

Comparison compareAnalyses(const AnalysedPersons& a, const AnalysedPersons& b) {
  Comparison c;
  c.personsA = static_cast<std::int32_t>(a.names.size()) - 1;
  c.personsB = static_cast<std::int32_t>(b.names.size()) - 1;
  std::unordered_map<std::string_view, std::int32_t> slotInB;
  slotInB.reserve(b.names.size());
  for (std::size_t s = 1; s < b.names.size(); ++s) {
    slotInB.emplace(b.names[s], static_cast<std::int32_t>(s));
  }
  std::vector<std::int32_t> commonOfA(a.names.size(), 0);
  std::vector<std::int32_t> commonOfB(b.names.size(), 0);
  for (std::size_t s = 1; s < a.names.size(); ++s) {
    const auto found = slotInB.find(a.names[s]);
    if (found == slotInB.end()) continue;
    c.common += 1;
    commonOfA[s] = c.common;
    commonOfB[index(found->second)] = c.common;
    c.slotA.push_back(static_cast<std::int32_t>(s));
    c.slotB.push_back(found->second);
    // The loops from k = 1 rely on these vectors starting with an unused entry 0, which puts each
    // person at their common number.
    c.groupA.push_back(a.groupOf[s]);
    c.groupB.push_back(b.groupOf[index(found->second)]);
  }
  const std::vector<BackboneTie> tiesA = commonTies(a.ties, commonOfA);
  const std::vector<BackboneTie> tiesB = commonTies(b.ties, commonOfB);
  c.tiesA = static_cast<std::int64_t>(tiesA.size());
  c.tiesB = static_cast<std::int64_t>(tiesB.size());
  c.pairs = pairAgreement(c.common, tiesA, tiesB);
  c.groups = partitionAgreement(c.groupA, c.groupB);
  c.matches = matchGroups(c);

  std::vector<std::int32_t> matchOf(index(largestGroup(c.groupA)) + 1, 0);
  for (const GroupMatch& match : c.matches) matchOf[index(match.groupA)] = match.groupB;
  c.matchedGroup.resize(c.slotA.size(), 0);
  c.moved.resize(c.slotA.size(), 0);
  for (std::size_t k = 1; k < c.slotA.size(); ++k) {
    c.matchedGroup[k] = matchOf[index(c.groupA[k])];
    // No group in A means a match of 0, so such a person has moved only if B gives them a group.
    // Being ungrouped in B counts as moved when the group in A has a match.
    c.moved[k] = c.groupB[k] != c.matchedGroup[k] ? 1 : 0;
    c.movedCount += c.moved[k];
  }
  return c;
}

}  // namespace quorvane
