/*
 * Builds map page inputs straight in memory, with no data file and no analysis run. Both builders
 * first list persons and ties, where a tie names its ends by position in the person list and group
 * 0 means no group, and then call classifyByNominations for what follows from them. That function
 * appends groups and adds to tie counts, so it is to run once, after the last person and tie are
 * in place. The generated school depends on the order of the random draws: one added or moved
 * changes what comes after it.
 */
#include "support/picture_sample.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvane::testing {
namespace {

// A linear congruential generator on wrapping 64-bit arithmetic. next keeps the upper 31 bits,
// since the low bits of such a generator repeat after short periods; below gives 0 to n - 1 and
// needs n above zero.
struct Generator {
  std::uint64_t state;
  std::uint64_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  }
  std::int32_t below(std::int32_t n) {
    return static_cast<std::int32_t>(next() % static_cast<std::uint64_t>(n));
  }
};

}  // namespace

void classifyByNominations(MapPageInput& input) {
  std::int32_t top = 0;
  for (const MapPerson& p : input.persons) top = std::max(top, p.group);
  std::vector<std::vector<std::int32_t>> counts(static_cast<std::size_t>(top) + 1);
  for (const MapPerson& p : input.persons) {
    if (p.group != 0) counts[static_cast<std::size_t>(p.group)].push_back(p.nominations);
  }
  std::vector<double> base(counts.size(), 0);
  double most = 0;
  for (std::size_t g = 1; g < counts.size(); ++g) {
    std::vector<std::int32_t>& c = counts[g];
    if (c.empty()) continue;
    // Sorting through reverse iterators puts the largest first. The classroom's group 1 has 14,
    // 12, 11, 9, 6 and 4, so its base is (14 + 12) / 2 = 13.
    std::sort(c.rbegin(), c.rend());
    base[g] = c.size() == 1 ? c[0] : (c[0] + c[1]) / 2.0;
    most = std::max(most, base[g]);
  }
  auto classOf = [](double rho) {
    return rho >= 0.70   ? MapCentrality::kNuclear
           : rho >= 0.30 ? MapCentrality::kSecondary
                         : MapCentrality::kPeripheral;
  };
  for (MapPerson& p : input.persons) {
    // A group whose members all have no nominations has base 0 and is skipped, which avoids a
    // division by zero. With base 13, Anna's 14 gives 1.08, nuclear, and David's 4 gives 0.31,
    // secondary; a top member's value can thus exceed 1.
    if (p.group == 0 || base[static_cast<std::size_t>(p.group)] <= 0) continue;
    p.hasRelativeCentrality = true;
    p.relativeCentrality = p.nominations / base[static_cast<std::size_t>(p.group)];
    p.centrality = classOf(p.relativeCentrality);
  }
  for (std::size_t g = 1; g < counts.size(); ++g) {
    if (counts[g].empty()) continue;
    MapGroup group;
    group.number = static_cast<std::int32_t>(g);
    group.base = base[g];
    group.centralityValue = most > 0 ? base[g] / most : 0;
    group.centrality = classOf(group.centralityValue);
    input.groups.push_back(group);
  }
  for (const MapTie& tie : input.ties) {
    if (!tie.backbone) continue;
    ++input.persons[static_cast<std::size_t>(tie.first)].backboneTies;
    ++input.persons[static_cast<std::size_t>(tie.second)].backboneTies;
  }
}

MapPageInput classroomMapInput() {
  struct Row {
    const char* name;
    std::int32_t nominations;
    std::int32_t group;
  };
  const Row rows[] = {
      {"Anna", 14, 1},
      {"Ben", 11, 1},
      {"Clara", 9, 1},
      {"David", 4, 1},
      {"Emil", 6, 1},
      {"Fatima", 12, 1},
      {"Greta", 15, 2},
      {"Hugo", 13, 2},
      {"Ida", 7, 2},
      {"<b>x", 3, 2},
      {"Jonas", 8, 2},
      {"Karla", 10, 2},
      {"Leon", 9, 3},
      {"Mia", 8, 3},
      {"\"&", 5, 3},
      {"Noah", 2, 3},
      {"Olivia", 7, 3},
      {"Paul", 6, 4},
      {"Quentin", 5, 4},
      {"Rosa", 1, 4},
      {"Sami", 4, 4},
      {"Zo\xC3\xAB", 6, 5},
      {"Tom\xFF", 5, 5},
      {"Ulla", 3, 5},
      {"Valentina Maria Josefine", 5, 5},
      {"Wim", 2, 0},
      {"Xaver", 0, 0},
      {"Yusuf", 1, 0},
      {"Zeynep", 3, 0},
      {"O'Brien", 2, 5},
  };
  MapPageInput input;
  input.dataFileName = "class4b.dat";
  input.level = "5";
  input.criterion = "E";
  // Fixed text, not computed: the 27 backbone ties match the pairs marked true below and the group
  // sizes match the rows, so a change there needs one here.
  input.summary = {
      "30 persons, 42 group records.",
      "435 pairs tested; 27 backbone ties (Benjamini-Hochberg, q <= 0.05).",
      "5 groups found, of sizes 6, 6, 5, 4 and 5; modularity Q = 0.512.",
      "Random data with the same margins gave 3.2 backbone ties on average (95th percentile 7) "
      "and 0.4 groups of 3 or more (95th percentile 1)."};
  for (const Row& row : rows) {
    MapPerson p;
    p.name = row.name;
    p.nominations = row.nominations;
    p.group = row.group;
    input.persons.push_back(p);
  }
  struct Pair {
    std::int32_t a, b, c;
    bool backbone;
  };
  // a and b are positions in rows, from 0, so {5, 6, 3, false} joins Fatima and Greta. A row put
  // in anywhere but at the end shifts the positions after it.
  const Pair pairs[] = {
      {0, 1, 9, true},   {0, 2, 7, true},    {0, 5, 10, true},  {1, 5, 8, true},
      {2, 3, 3, true},   {2, 4, 4, true},    {4, 5, 5, true},   {6, 7, 11, true},
      {6, 8, 6, true},   {6, 11, 8, true},   {7, 10, 7, true},  {7, 11, 6, true},
      {8, 9, 3, true},   {10, 11, 5, true},  {12, 13, 7, true}, {12, 14, 4, true},
      {12, 16, 6, true}, {13, 16, 5, true},  {14, 15, 2, true}, {17, 18, 5, true},
      {17, 19, 1, true}, {18, 20, 4, true},  {21, 22, 5, true}, {21, 24, 4, true},
      {22, 23, 3, true}, {24, 29, 2, true},  {21, 29, 2, true}, {5, 6, 3, false},
      {3, 12, 2, false}, {20, 25, 1, false}, {9, 27, 1, false}, {16, 21, 2, false},
  };
  for (const Pair& pair : pairs) input.ties.push_back({pair.a, pair.b, pair.c, pair.backbone});
  classifyByNominations(input);
  return input;
}

MapPageInput generatedSchoolMapInput(std::size_t persons, std::uint64_t seed) {
  Generator random{seed * 2654435761ULL + 12345};
  MapPageInput input;
  input.dataFileName = "school" + std::to_string(persons) + ".dat";
  input.level = "1";
  input.criterion = "B";
  input.summary = {std::to_string(persons) + " persons in a generated school."};
  std::int32_t group = 0;
  std::int32_t left = 0;
  std::vector<std::vector<std::int32_t>> members(1);
  for (std::size_t i = 0; i < persons; ++i) {
    MapPerson p;
    std::string name = "Pupil " + std::to_string(i + 1);
    if (random.below(5) == 0) name += " Alexandrina";
    p.name = name;
    p.nominations = random.below(26);
    if (random.below(12) == 0) {
      p.group = 0;
    } else {
      if (left == 0) {
        ++group;
        // 4 plus 0 to 36 gives a planned size of 4 to 40. Ungrouped pupils use up no place, and
        // the last group ends early if the persons run out.
        left = 4 + random.below(37);
        members.emplace_back();
      }
      p.group = group;
      --left;
      members[static_cast<std::size_t>(group)].push_back(static_cast<std::int32_t>(i));
    }
    input.persons.push_back(p);
  }
  for (std::size_t g = 1; g < members.size(); ++g) {
    const std::vector<std::int32_t>& m = members[g];
    std::int32_t size = static_cast<std::int32_t>(m.size());
    for (std::int32_t k = 1; k < size; ++k) {
      // A tree to an earlier member keeps the group connected; a second tie
      // now and then closes triangles.
      std::int32_t to = random.below(k);
      input.ties.push_back({m[static_cast<std::size_t>(k)], m[static_cast<std::size_t>(to)],
                            1 + random.below(12), true});
      // Member 1 has only member 0 before it, so second ties start at k = 2; one that draws the
      // same partner again is dropped.
      if (k > 1 && random.below(2) == 0) {
        std::int32_t other = random.below(k);
        if (other != to) {
          input.ties.push_back({m[static_cast<std::size_t>(k)], m[static_cast<std::size_t>(other)],
                                1 + random.below(6), true});
        }
      }
    }
  }
  std::int32_t n = static_cast<std::int32_t>(persons);
  // 250 persons make 25 tries at a tie between any two of them, and a try that draws one person
  // twice is lost.
  for (std::size_t k = 0; n > 1 && k < persons / 10; ++k) {
    std::int32_t a = random.below(n), b = random.below(n);
    if (a == b) continue;
    bool bothGrouped = input.persons[static_cast<std::size_t>(a)].group != 0 &&
                       input.persons[static_cast<std::size_t>(b)].group != 0;
    // The backbone draw is made only when both ends are in groups, so a tie to an ungrouped person
    // stays outside the backbone.
    input.ties.push_back({a, b, 1 + random.below(3), bothGrouped && random.below(2) == 0});
  }
  classifyByNominations(input);
  return input;
}

}  // namespace quorvane::testing
