#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {
namespace {

std::size_t at(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

// Counting sort of the listed groups by class, ascending within each class.
void groupsByClass(const Incidence& incidence, ClassLayout& layout) {
  const std::size_t classes = at(layout.classCount);
  // An incidence made without classes (no groupClass) is one class.
  auto classOf = [&](std::size_t k) {
    return incidence.groupClass.empty() ? 0 : incidence.groupClass[k];
  };
  layout.classGroupStart.assign(classes + 1, 0);
  for (std::size_t k = 0; k < incidence.listedGroups(); ++k) {
    layout.classGroupStart[at(classOf(k)) + 1] += 1;
  }
  for (std::size_t c = 1; c <= classes; ++c) {
    layout.classGroupStart[c] += layout.classGroupStart[c - 1];
  }
  layout.classGroups.resize(incidence.listedGroups());
  std::vector<std::size_t> next(layout.classGroupStart.begin(), layout.classGroupStart.end() - 1);
  for (std::size_t k = 0; k < incidence.listedGroups(); ++k) {
    layout.classGroups[next[at(classOf(k))]++] = static_cast<std::int32_t>(k);
  }
}

// Each person's classes and the groups of each naming them. Groups are
// visited class by class, so a person's classes come out ascending and a
// class already noted is the last one noted.
void classesByPerson(const Incidence& incidence, ClassLayout& layout) {
  const std::size_t persons = at(incidence.personCount);
  std::vector<std::int32_t> lastClass(persons + 1, -1);
  layout.personClassStart.assign(persons + 2, 0);
  layout.classPersons.assign(at(layout.classCount), 0);
  auto visit = [&](auto&& noteNew, auto&& noteAgain) {
    std::fill(lastClass.begin(), lastClass.end(), -1);
    for (std::int32_t c = 0; c < layout.classCount; ++c) {
      for (std::size_t g = layout.classGroupStart[at(c)]; g < layout.classGroupStart[at(c) + 1];
           ++g) {
        const std::size_t k = at(layout.classGroups[g]);
        for (std::size_t e = incidence.groupStart[k]; e < incidence.groupStart[k + 1]; ++e) {
          const std::size_t slot = at(incidence.members[e]);
          if (lastClass[slot] == c) {
            noteAgain(slot);
          } else {
            lastClass[slot] = c;
            noteNew(slot, c);
          }
        }
      }
    }
  };
  visit(
      [&](std::size_t slot, std::int32_t c) {
        layout.personClassStart[slot + 1] += 1;
        layout.classPersons[at(c)] += 1;
      },
      [](std::size_t) {});
  for (std::size_t s = 1; s < layout.personClassStart.size(); ++s) {
    layout.personClassStart[s] += layout.personClassStart[s - 1];
  }
  layout.personClasses.resize(layout.personClassStart.back());
  layout.personClassGroups.assign(layout.personClassStart.back(), 0);
  std::vector<std::size_t> next(layout.personClassStart.begin(), layout.personClassStart.end() - 1);
  visit(
      [&](std::size_t slot, std::int32_t c) {
        layout.personClasses[next[slot]] = c;
        layout.personClassGroups[next[slot]++] = 1;
      },
      [&](std::size_t slot) { layout.personClassGroups[next[slot] - 1] += 1; });
}

void strataOf(ClassLayout& layout, std::int32_t personCount) {
  std::map<std::vector<std::int32_t>, std::int32_t> stratumOf;
  layout.stratum.assign(at(personCount) + 1, 0);
  std::vector<std::int32_t> classes;
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    const std::size_t s = at(slot);
    classes.assign(
        layout.personClasses.begin() + static_cast<std::ptrdiff_t>(layout.personClassStart[s]),
        layout.personClasses.begin() + static_cast<std::ptrdiff_t>(layout.personClassStart[s + 1]));
    const auto [found, added] = stratumOf.emplace(classes, layout.stratumCount + 1);
    if (added) layout.stratumCount += 1;
    layout.stratum[s] = found->second;
  }
}

// The classes ranked by what they hold, seen through the visiting order: a
// class is known by its groups, each as its members' places in order, the
// groups sorted; the classes are ranked by these lists. So the ranks do not
// depend on the order of the records but for classes that hold the same
// groups, which are interchangeable.
void ranksOf(const Incidence& incidence, const std::vector<std::int32_t>& order,
             ClassLayout& layout) {
  const std::size_t persons = at(incidence.personCount);
  std::vector<std::int32_t> place(persons + 1, 0);
  for (std::size_t k = 1; k <= persons; ++k) {
    place[order.empty() ? k : at(order[k - 1])] = static_cast<std::int32_t>(k);
  }
  using Group = std::vector<std::int32_t>;
  std::vector<std::vector<Group>> content(at(layout.classCount));
  for (std::size_t c = 0; c < content.size(); ++c) {
    for (std::size_t g = layout.classGroupStart[c]; g < layout.classGroupStart[c + 1]; ++g) {
      const std::size_t k = at(layout.classGroups[g]);
      Group group;
      for (std::size_t e = incidence.groupStart[k]; e < incidence.groupStart[k + 1]; ++e) {
        group.push_back(place[at(incidence.members[e])]);
      }
      std::sort(group.begin(), group.end());
      content[c].push_back(std::move(group));
    }
    std::sort(content[c].begin(), content[c].end());
  }
  std::vector<std::int32_t> byContent(content.size());
  for (std::size_t c = 0; c < byContent.size(); ++c) byContent[c] = static_cast<std::int32_t>(c);
  std::stable_sort(byContent.begin(), byContent.end(),
                   [&](std::int32_t a, std::int32_t b) { return content[at(a)] < content[at(b)]; });
  layout.rank.assign(content.size(), 0);
  for (std::size_t r = 0; r < byContent.size(); ++r) {
    layout.rank[at(byContent[r])] = static_cast<std::int32_t>(r);
  }
}

}  // namespace

ClassLayout classLayout(const Incidence& incidence, const std::vector<std::int32_t>& order) {
  ClassLayout layout;
  layout.classCount = incidence.groupClass.empty() ? 1 : std::max(1, incidence.classCount);
  groupsByClass(incidence, layout);
  classesByPerson(incidence, layout);
  strataOf(layout, incidence.personCount);
  if (layout.classCount > 1) {
    ranksOf(incidence, order, layout);
  } else {
    layout.rank.assign(1, 0);
  }
  return layout;
}

std::int64_t pairsSharingAClass(const ClassLayout& layout) {
  // Persons of one stratum share its classes; two strata share a class when
  // both hold it. Strata are few (mostly one per class), so their pairs are
  // found class by class.
  const std::size_t strata = at(layout.stratumCount);
  std::vector<std::int64_t> persons(strata + 1, 0);
  std::vector<std::vector<std::int32_t>> strataOfClass(at(layout.classCount));
  std::vector<bool> listed(strata + 1, false);
  for (std::size_t slot = 1; slot < layout.stratum.size(); ++slot) {
    const std::int32_t s = layout.stratum[slot];
    persons[at(s)] += 1;
    if (listed[at(s)]) continue;
    listed[at(s)] = true;
    for (std::size_t e = layout.personClassStart[slot]; e < layout.personClassStart[slot + 1];
         ++e) {
      strataOfClass[at(layout.personClasses[e])].push_back(s);
    }
  }
  std::int64_t family = 0;
  for (std::size_t s = 1; s <= strata; ++s) family += persons[s] * (persons[s] - 1) / 2;
  std::vector<std::pair<std::int32_t, std::int32_t>> meeting;
  for (const std::vector<std::int32_t>& inClass : strataOfClass) {
    for (std::size_t a = 0; a < inClass.size(); ++a) {
      for (std::size_t b = a + 1; b < inClass.size(); ++b) {
        meeting.emplace_back(std::min(inClass[a], inClass[b]), std::max(inClass[a], inClass[b]));
      }
    }
  }
  std::sort(meeting.begin(), meeting.end());
  meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
  for (const auto& [a, b] : meeting) family += persons[at(a)] * persons[at(b)];
  return family;
}

namespace {

// The persons whose ties weigh the same in two or more classes (open) are
// settled in rounds: in each, every open person with partners already
// settled in one of their heaviest classes goes to the one of those where
// such partners carry the most weight (on a tie the class of lowest rank);
// all of a round's choices are made before any counts, so the order of the
// persons does not matter. A round that settles no one settles the first
// open person of the visiting order in the class of lowest rank, which
// homeClasses has already put in home. weight holds each person's tie weight
// per class, as homeClasses counted it.
void settleByPartners(const ClassLayout& layout, const std::vector<BackboneTie>& ties,
                      const std::vector<std::int32_t>& order,
                      const std::vector<std::int64_t>& weight, std::vector<bool>& open,
                      std::vector<std::int32_t>& home) {
  const std::vector<std::int32_t>& rank = layout.rank;
  std::size_t left = static_cast<std::size_t>(std::count(open.begin(), open.end(), true));
  std::vector<std::int64_t> pull(layout.personClasses.size(), 0);
  std::vector<std::int32_t> moved;
  while (left > 0) {
    std::fill(pull.begin(), pull.end(), 0);
    // A tie pulls an open person towards a settled partner's class when that
    // class is one of the person's heaviest.
    auto pullTowards = [&](std::int32_t person, std::int32_t partner, std::int64_t w) {
      if (!open[at(person)] || open[at(partner)]) return;
      const std::size_t begin = layout.personClassStart[at(person)];
      const std::size_t end = layout.personClassStart[at(person) + 1];
      std::int64_t heaviest = 0;
      for (std::size_t e = begin; e < end; ++e) heaviest = std::max(heaviest, weight[e]);
      for (std::size_t e = begin; e < end; ++e) {
        if (layout.personClasses[e] == home[at(partner)] && weight[e] == heaviest) pull[e] += w;
      }
    };
    for (const BackboneTie& tie : ties) {
      pullTowards(tie.first, tie.second, tie.weight);
      pullTowards(tie.second, tie.first, tie.weight);
    }
    moved.clear();
    for (std::size_t slot = 1; slot < open.size(); ++slot) {
      if (!open[slot]) continue;
      const std::size_t begin = layout.personClassStart[slot];
      const std::size_t end = layout.personClassStart[slot + 1];
      std::size_t best = end;
      for (std::size_t e = begin; e < end; ++e) {
        if (pull[e] == 0) continue;
        if (best == end || pull[e] > pull[best] ||
            (pull[e] == pull[best] &&
             rank[at(layout.personClasses[e])] < rank[at(layout.personClasses[best])])) {
          best = e;
        }
      }
      if (best == end) continue;
      home[slot] = layout.personClasses[best];
      moved.push_back(static_cast<std::int32_t>(slot));
    }
    if (moved.empty()) {
      // No open person has a settled partner: the first in visiting order
      // keeps the class of lowest rank among its heaviest.
      std::int32_t first = 0;
      for (std::size_t k = 0; k < order.size() && first == 0; ++k) {
        if (open[at(order[k])]) first = order[k];
      }
      for (std::size_t slot = 1; slot < open.size() && first == 0; ++slot) {
        if (open[slot]) first = static_cast<std::int32_t>(slot);
      }
      moved.push_back(first);
    }
    for (const std::int32_t slot : moved) open[at(slot)] = false;
    left -= moved.size();
  }
}

// The class, among a person's, where their ties weigh most: each tie counts
// for every class its two persons share; the class of lowest rank wins a
// tie, and a person without ties belongs to the one of lowest rank.
// With partnersFirst, a tie between classes is settled by the partners
// instead (settleByPartners).
std::vector<std::int32_t> homeClasses(const ClassLayout& layout, std::int32_t personCount,
                                      const std::vector<BackboneTie>& ties,
                                      const std::vector<std::int32_t>& order, bool partnersFirst) {
  const std::vector<std::int32_t>& rank = layout.rank;
  std::vector<std::int64_t> weight(layout.personClasses.size(), 0);
  for (const BackboneTie& tie : ties) {
    std::size_t a = layout.personClassStart[at(tie.first)];
    std::size_t b = layout.personClassStart[at(tie.second)];
    const std::size_t aEnd = layout.personClassStart[at(tie.first) + 1];
    const std::size_t bEnd = layout.personClassStart[at(tie.second) + 1];
    while (a < aEnd && b < bEnd) {
      if (layout.personClasses[a] < layout.personClasses[b]) {
        ++a;
      } else if (layout.personClasses[b] < layout.personClasses[a]) {
        ++b;
      } else {
        weight[a++] += tie.weight;
        weight[b++] += tie.weight;
      }
    }
  }
  std::vector<std::int32_t> home(at(personCount) + 1, 0);
  std::vector<bool> open(at(personCount) + 1, false);
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    const std::size_t begin = layout.personClassStart[at(slot)];
    const std::size_t end = layout.personClassStart[at(slot) + 1];
    std::size_t best = begin;
    std::int32_t equalBest = 0;
    for (std::size_t e = begin; e < end; ++e) {
      const bool heavier = weight[e] > weight[best];
      const bool earlier = weight[e] == weight[best] &&
                           rank[at(layout.personClasses[e])] < rank[at(layout.personClasses[best])];
      if (heavier || earlier) best = e;
    }
    for (std::size_t e = begin; e < end; ++e) equalBest += weight[e] == weight[best] ? 1 : 0;
    home[at(slot)] = begin < end ? layout.personClasses[best] : 0;
    open[at(slot)] = partnersFirst && equalBest > 1 && weight[best] > 0;
  }
  if (partnersFirst) settleByPartners(layout, ties, order, weight, open, home);
  return home;
}

}  // namespace

PeerGroups findPeerGroupsByClass(const ClassLayout& layout, std::int32_t personCount,
                                 const std::vector<BackboneTie>& ties,
                                 const std::vector<std::int32_t>& order, CommunitySearch search,
                                 Resolution resolution) {
  const bool best = search == CommunitySearch::BestOfOrders;
  auto communities = [best, resolution](std::int32_t persons, const std::vector<BackboneTie>& edges,
                                        const std::vector<std::int32_t>& visiting) {
    return best ? findBestPeerGroups(persons, edges, visiting, resolution)
                : findPeerGroups(persons, edges, visiting);
  };
  if (layout.classCount <= 1) {
    PeerGroups groups = communities(personCount, ties, order);
    groups.classOf.assign(at(groups.groupCount), 0);
    return groups;
  }
  const std::vector<std::int32_t> home = homeClasses(layout, personCount, ties, order, best);
  // Each class's persons renumbered 1.. in slot order, and the visiting
  // order renumbered into that numbering, so that Louvain visits them in the
  // same relative order as on the whole file.
  std::vector<std::int32_t> local(at(personCount) + 1, 0);
  std::vector<std::vector<std::int32_t>> slotsOf(at(layout.classCount));
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    std::vector<std::int32_t>& members = slotsOf[at(home[at(slot)])];
    members.push_back(slot);
    local[at(slot)] = static_cast<std::int32_t>(members.size());
  }
  std::vector<std::vector<std::int32_t>> orderOf(at(layout.classCount));
  for (const std::int32_t slot : order) {
    orderOf[at(home[at(slot)])].push_back(local[at(slot)]);
  }
  std::vector<std::vector<BackboneTie>> tiesOf(at(layout.classCount));
  for (const BackboneTie& tie : ties) {
    const std::int32_t c = home[at(tie.first)];
    if (home[at(tie.second)] != c) continue;  // a tie across classes joins no group
    tiesOf[at(c)].push_back(BackboneTie{local[at(tie.first)], local[at(tie.second)], tie.weight});
  }
  // Groups of every class, numbered afresh by smallest slot over the file.
  std::vector<std::int32_t> classGroupOf(at(personCount) + 1, 0);
  for (std::int32_t c = 0; c < layout.classCount; ++c) {
    if (tiesOf[at(c)].empty()) continue;
    const std::vector<std::int32_t>& members = slotsOf[at(c)];
    const PeerGroups inClass =
        communities(static_cast<std::int32_t>(members.size()), tiesOf[at(c)], orderOf[at(c)]);
    for (std::size_t m = 0; m < members.size(); ++m) {
      classGroupOf[at(members[m])] = inClass.groupOf[m + 1];
    }
  }
  // A person whose ties all cross classes is a group of their own, as
  // Louvain leaves a node alone, so that Q counts them as the one-class run
  // would.
  std::vector<bool> tied(at(personCount) + 1, false);
  for (const BackboneTie& tie : ties) tied[at(tie.first)] = tied[at(tie.second)] = true;
  PeerGroups groups;
  groups.groupOf.assign(at(personCount) + 1, 0);
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> number;
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    std::int32_t g = classGroupOf[at(slot)];
    if (g == 0 && !tied[at(slot)]) continue;
    if (g == 0) g = -slot;
    const std::int32_t c = home[at(slot)];
    const auto [found, added] = number.emplace(std::make_pair(c, g), groups.groupCount + 1);
    if (added) {
      groups.groupCount += 1;
      groups.sizes.push_back(0);
      groups.classOf.push_back(c);
    }
    groups.groupOf[at(slot)] = found->second;
    groups.sizes[at(found->second - 1)] += 1;
  }
  groups.modularity = modularity(personCount, ties, groups.groupOf, resolution);
  return groups;
}

}  // namespace quorvane
