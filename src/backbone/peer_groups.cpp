#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {
namespace {

// One level of the Louvain graph, as the symmetric matrix A: edges hold A_vu
// for u != v in both directions, selfLoop[v] is A_vv (an aggregate's inner
// weight, each inner edge counted in both orders), degree[v] = sum_u A_vu.
// Weights are integers, so modularity gains compare exactly.
struct LevelGraph {
  std::vector<std::size_t> start;  // nodes + 1
  std::vector<std::int32_t> neighbour;
  std::vector<std::int64_t> weight;
  std::vector<std::int64_t> selfLoop;
  std::vector<std::int64_t> degree;

  std::int32_t nodes() const { return static_cast<std::int32_t>(selfLoop.size()); }
};

std::size_t index(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

// The backbone graph on the persons with a tie, node v being the v-th such
// person in visiting order (order, or slot order when it is empty); nodeSlot
// maps back.
LevelGraph backboneGraph(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                         const std::vector<std::int32_t>& order,
                         std::vector<std::int32_t>& nodeSlot) {
  std::vector<std::int32_t> nodeOf(index(personCount) + 1, -1);
  std::vector<std::size_t> edgeCount(index(personCount) + 1, 0);
  for (const BackboneTie& tie : ties) {
    edgeCount[index(tie.first)] += 1;
    edgeCount[index(tie.second)] += 1;
  }
  nodeSlot.clear();
  for (std::int32_t k = 1; k <= personCount; ++k) {
    const std::int32_t slot = order.empty() ? k : order[index(k - 1)];
    if (edgeCount[index(slot)] == 0) continue;
    nodeOf[index(slot)] = static_cast<std::int32_t>(nodeSlot.size());
    nodeSlot.push_back(slot);
  }
  LevelGraph g;
  const std::size_t nodes = nodeSlot.size();
  g.start.assign(nodes + 1, 0);
  for (std::size_t v = 0; v < nodes; ++v)
    g.start[v + 1] = g.start[v] + edgeCount[index(nodeSlot[v])];
  g.neighbour.resize(g.start[nodes]);
  g.weight.resize(g.start[nodes]);
  g.selfLoop.assign(nodes, 0);
  g.degree.assign(nodes, 0);
  std::vector<std::size_t> next(g.start.begin(), g.start.end() - 1);
  for (const BackboneTie& tie : ties) {
    const std::int32_t a = nodeOf[index(tie.first)];
    const std::int32_t b = nodeOf[index(tie.second)];
    g.neighbour[next[index(a)]] = b;
    g.weight[next[index(a)]++] = tie.weight;
    g.neighbour[next[index(b)]] = a;
    g.weight[next[index(b)]++] = tie.weight;
    g.degree[index(a)] += tie.weight;
    g.degree[index(b)] += tie.weight;
  }
  return g;
}

// The local moving phase: sweeps the nodes in order until a sweep moves none.
// Moving v (taken out of its community) into C gains, in units of 1 / (2m)^2,
// 2 (2m k_v,in(C) - tot(C) k_v): only that bracket is compared. Returns
// whether any node moved; community[v] holds node numbers as labels.
bool moveNodes(const LevelGraph& g, std::int64_t twiceWeight,
               std::vector<std::int32_t>& community) {
  const std::int32_t nodes = g.nodes();
  community.resize(index(nodes));
  std::vector<std::int64_t> total(g.degree);
  for (std::int32_t v = 0; v < nodes; ++v) community[index(v)] = v;
  std::vector<std::int64_t> linkTo(index(nodes), 0);
  std::vector<std::int32_t> touched;
  bool anyMove = false;
  for (bool moved = true; moved;) {
    moved = false;
    for (std::int32_t v = 0; v < nodes; ++v) {
      const std::size_t sv = index(v);
      const std::int32_t own = community[sv];
      touched.clear();
      for (std::size_t e = g.start[sv]; e < g.start[sv + 1]; ++e) {
        const std::int32_t c = community[index(g.neighbour[e])];
        if (linkTo[index(c)] == 0) touched.push_back(c);
        linkTo[index(c)] += g.weight[e];
      }
      const std::int64_t k = g.degree[sv];
      total[index(own)] -= k;
      const std::int64_t ownGain = twiceWeight * linkTo[index(own)] - total[index(own)] * k;
      std::int32_t best = own;
      std::int64_t bestGain = ownGain;
      for (std::int32_t c : touched) {
        if (c == own) continue;
        const std::int64_t gain = twiceWeight * linkTo[index(c)] - total[index(c)] * k;
        if (gain > bestGain || (gain == bestGain && best != own && c < best)) {
          best = c;
          bestGain = gain;
        }
      }
      for (std::int32_t c : touched) linkTo[index(c)] = 0;
      total[index(best)] += k;
      if (best != own) {
        community[sv] = best;
        moved = true;
        anyMove = true;
      }
    }
  }
  return anyMove;
}

// Renumbers the labels 0.. in order of each community's first node, so that
// an aggregate node keeps the visiting order of its first member. Returns the count.
// number is scratch, handed in so the level loop allocates it once.
std::int32_t renumber(std::vector<std::int32_t>& community, std::vector<std::int32_t>& number) {
  number.assign(community.size(), -1);
  std::int32_t next = 0;
  for (std::int32_t& c : community) {
    if (number[index(c)] < 0) number[index(c)] = next++;
    c = number[index(c)];
  }
  return next;
}

LevelGraph aggregate(const LevelGraph& g, const std::vector<std::int32_t>& community,
                     std::int32_t communities) {
  std::vector<std::vector<std::int32_t>> membersOf(index(communities));
  for (std::int32_t v = 0; v < g.nodes(); ++v) membersOf[index(community[index(v)])].push_back(v);
  LevelGraph out;
  out.start.assign(1, 0);
  out.selfLoop.assign(index(communities), 0);
  out.degree.assign(index(communities), 0);
  std::vector<std::int64_t> linkTo(index(communities), 0);
  std::vector<std::int32_t> touched;
  for (std::int32_t c = 0; c < communities; ++c) {
    touched.clear();
    for (std::int32_t v : membersOf[index(c)]) {
      out.selfLoop[index(c)] += g.selfLoop[index(v)];
      out.degree[index(c)] += g.degree[index(v)];
      for (std::size_t e = g.start[index(v)]; e < g.start[index(v) + 1]; ++e) {
        const std::int32_t d = community[index(g.neighbour[e])];
        if (d == c) {
          out.selfLoop[index(c)] += g.weight[e];
          continue;
        }
        if (linkTo[index(d)] == 0) touched.push_back(d);
        linkTo[index(d)] += g.weight[e];
      }
    }
    std::sort(touched.begin(), touched.end());
    for (std::int32_t d : touched) {
      out.neighbour.push_back(d);
      out.weight.push_back(linkTo[index(d)]);
      linkTo[index(d)] = 0;
    }
    out.start.push_back(out.neighbour.size());
  }
  return out;
}

}  // namespace

std::vector<std::int32_t> nameOrder(const std::vector<std::string>& names) {
  std::vector<std::int32_t> order;
  for (std::size_t slot = 1; slot < names.size(); ++slot) {
    order.push_back(static_cast<std::int32_t>(slot));
  }
  // std::string compares as unsigned bytes (char_traits<char>::compare).
  std::sort(order.begin(), order.end(),
            [&](std::int32_t a, std::int32_t b) { return names[index(a)] < names[index(b)]; });
  return order;
}

PeerGroups findPeerGroups(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                          const std::vector<std::int32_t>& order) {
  PeerGroups groups;
  groups.groupOf.assign(index(personCount) + 1, 0);
  std::vector<std::int32_t> nodeSlot;
  LevelGraph graph = backboneGraph(personCount, ties, order, nodeSlot);
  if (nodeSlot.empty()) return groups;
  std::int64_t twiceWeight = 0;
  for (std::int64_t k : graph.degree) twiceWeight += k;

  // finalOf[v]: the current level's node holding original node v.
  std::vector<std::int32_t> finalOf(nodeSlot.size());
  for (std::size_t v = 0; v < finalOf.size(); ++v) finalOf[v] = static_cast<std::int32_t>(v);
  std::vector<std::int32_t> community;
  std::vector<std::int32_t> number;
  while (moveNodes(graph, twiceWeight, community)) {
    const std::int32_t communities = renumber(community, number);
    for (std::int32_t& node : finalOf) node = community[index(node)];
    graph = aggregate(graph, community, communities);
  }
  // The last level's nodes are the groups, numbered here by their smallest
  // slot: one pass over the slots in ascending order meets each group first
  // at its smallest member.
  groups.groupCount = graph.nodes();
  groups.sizes.assign(index(groups.groupCount), 0);
  std::vector<std::int32_t> nodeOfSlot(index(personCount) + 1, -1);
  for (std::size_t v = 0; v < nodeSlot.size(); ++v) nodeOfSlot[index(nodeSlot[v])] = finalOf[v];
  std::vector<std::int32_t> numberOf(index(groups.groupCount), 0);
  std::int32_t next = 0;
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    const std::int32_t node = nodeOfSlot[index(slot)];
    if (node < 0) continue;
    if (numberOf[index(node)] == 0) numberOf[index(node)] = ++next;
    groups.groupOf[index(slot)] = numberOf[index(node)];
    groups.sizes[index(numberOf[index(node)] - 1)] += 1;
  }
  groups.modularity = modularity(personCount, ties, groups.groupOf);
  return groups;
}

double modularity(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                  const std::vector<std::int32_t>& groupOf) {
  std::vector<std::int64_t> degree(index(personCount) + 1, 0);
  std::int64_t twiceWeight = 0;
  std::int64_t label = 0;
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    label = std::max<std::int64_t>(label, groupOf[index(slot)]);
  }
  std::vector<std::int64_t> total(static_cast<std::size_t>(label) + 1, 0);
  std::int64_t inner = 0;  // sum over communities of in_C (both orders)
  for (const BackboneTie& tie : ties) {
    degree[index(tie.first)] += tie.weight;
    degree[index(tie.second)] += tie.weight;
    twiceWeight += 2 * tie.weight;
    if (groupOf[index(tie.first)] == groupOf[index(tie.second)]) inner += 2 * tie.weight;
  }
  if (twiceWeight == 0) return 0.0;
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    total[index(groupOf[index(slot)])] += degree[index(slot)];
  }
  std::int64_t squares = 0;
  for (std::int64_t t : total) squares += t * t;
  const double numerator = static_cast<double>(twiceWeight * inner - squares);
  const double denominator = static_cast<double>(twiceWeight) * static_cast<double>(twiceWeight);
  return numerator / denominator;
}

std::int32_t groupsWithAtLeast(const PeerGroups& groups, std::int32_t members) {
  return static_cast<std::int32_t>(
      std::count_if(groups.sizes.begin(), groups.sizes.end(),
                    [members](std::int32_t size) { return size >= members; }));
}

}  // namespace quorvane
