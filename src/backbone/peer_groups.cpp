#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backbone/backbone.h"
#include "backbone/random_stream.h"

namespace quorvane {
namespace {

// Products of two sums of weights: weights up to 2^40 on up to 2^20 edges
// make sums below 2^61, their products below 2^122.
__extension__ using Wide = __int128;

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
  // The members of each community in ascending node order, by a counting
  // sort (one array, not a vector per community).
  const std::size_t count = index(communities);
  std::vector<std::size_t> memberStart(count + 1, 0);
  for (std::int32_t c : community) memberStart[index(c) + 1] += 1;
  for (std::size_t c = 0; c < count; ++c) memberStart[c + 1] += memberStart[c];
  std::vector<std::int32_t> members(community.size());
  {
    std::vector<std::size_t> next(memberStart.begin(), memberStart.end() - 1);
    for (std::int32_t v = 0; v < g.nodes(); ++v) members[next[index(community[index(v)])]++] = v;
  }
  LevelGraph out;
  out.start.reserve(count + 1);
  out.start.assign(1, 0);
  out.selfLoop.assign(count, 0);
  out.degree.assign(count, 0);
  out.neighbour.reserve(g.neighbour.size());
  out.weight.reserve(g.weight.size());
  std::vector<std::int64_t> linkTo(count, 0);
  std::vector<std::int32_t> touched(count);
  const std::size_t* start = g.start.data();
  const std::int32_t* neighbour = g.neighbour.data();
  const std::int64_t* weight = g.weight.data();
  const std::int32_t* communityOf = community.data();
  std::int64_t* link = linkTo.data();
  for (std::size_t c = 0; c < count; ++c) {
    std::size_t nearCount = 0;
    std::int64_t selfLoop = 0;
    std::int64_t degree = 0;
    for (std::size_t m = memberStart[c]; m < memberStart[c + 1]; ++m) {
      const std::size_t v = index(members[m]);
      selfLoop += g.selfLoop[v];
      degree += g.degree[v];
      for (std::size_t e = start[v]; e < start[v + 1]; ++e) {
        const std::int32_t d = communityOf[index(neighbour[e])];
        if (index(d) == c) {
          selfLoop += weight[e];
          continue;
        }
        if (link[index(d)] == 0) touched[nearCount++] = d;
        link[index(d)] += weight[e];
      }
    }
    out.selfLoop[c] = selfLoop;
    out.degree[c] = degree;
    std::sort(touched.begin(), touched.begin() + static_cast<std::ptrdiff_t>(nearCount));
    for (std::size_t i = 0; i < nearCount; ++i) {
      const std::int32_t d = touched[i];
      out.neighbour.push_back(d);
      out.weight.push_back(link[index(d)]);
      link[index(d)] = 0;
    }
    out.start.push_back(out.neighbour.size());
  }
  out.neighbour.shrink_to_fit();
  out.weight.shrink_to_fit();
  return out;
}

// The local moving phase of the refined search, from the partition in
// community (labels below the node count), with the gains in 128 bits: the
// fast local move of Traag, Waltman and van Eck, a queue of the nodes in
// order, a node that moves putting its neighbours outside its new community
// back at the end of the queue (those not in it), until the queue is empty.
void moveNodesFrom(const LevelGraph& g, std::int64_t twiceWeight, Resolution resolution,
                   std::vector<std::int32_t>& community) {
  const std::int32_t nodes = g.nodes();
  std::vector<std::int64_t> total(index(nodes), 0);
  for (std::int32_t v = 0; v < nodes; ++v) total[index(community[index(v)])] += g.degree[index(v)];
  std::vector<std::int64_t> linkTo(index(nodes), 0);
  // The communities next to the node at hand: at most one per node.
  std::vector<std::int32_t> touched(index(nodes));
  // A ring of at most `nodes` entries: a node is queued at most once.
  std::vector<std::int32_t> queue(index(nodes));
  std::vector<char> queued(index(nodes), 1);
  for (std::int32_t v = 0; v < nodes; ++v) queue[index(v)] = v;
  // The loops below are the search's hot path: plain pointers, so that no
  // vector's data is loaded again at every neighbour.
  const std::size_t* start = g.start.data();
  const std::int32_t* neighbour = g.neighbour.data();
  const std::int64_t* weight = g.weight.data();
  std::int32_t* communityOf = community.data();
  std::int64_t* link = linkTo.data();
  std::int64_t* totalOf = total.data();
  std::int32_t* near = touched.data();
  const Wide scaledTwiceWeight = static_cast<Wide>(resolution.denominator) * twiceWeight;
  const std::size_t ring = queue.size();
  std::size_t head = 0;
  std::size_t waiting = index(nodes);
  while (waiting > 0) {
    const std::int32_t v = queue[head];
    head = head + 1 == ring ? 0 : head + 1;
    waiting -= 1;
    const std::size_t sv = index(v);
    queued[sv] = 0;
    const std::int32_t own = communityOf[sv];
    std::size_t nearCount = 0;
    const std::size_t first = start[sv];
    const std::size_t last = start[sv + 1];
    for (std::size_t e = first; e < last; ++e) {
      const std::int32_t c = communityOf[index(neighbour[e])];
      if (link[index(c)] == 0) near[nearCount++] = c;
      link[index(c)] += weight[e];
    }
    const std::int64_t k = g.degree[sv];
    totalOf[index(own)] -= k;
    const Wide scaledK = static_cast<Wide>(resolution.numerator) * k;
    auto gainOf = [&](std::int32_t c) {
      return scaledTwiceWeight * link[index(c)] - scaledK * totalOf[index(c)];
    };
    std::int32_t best = own;
    Wide bestGain = gainOf(own);
    for (std::size_t i = 0; i < nearCount; ++i) {
      const std::int32_t c = near[i];
      if (c == own) continue;
      const Wide gain = gainOf(c);
      if (gain > bestGain || (gain == bestGain && best != own && c < best)) {
        best = c;
        bestGain = gain;
      }
    }
    for (std::size_t i = 0; i < nearCount; ++i) link[index(near[i])] = 0;
    totalOf[index(best)] += k;
    if (best == own) continue;
    communityOf[sv] = best;
    for (std::size_t e = first; e < last; ++e) {
      const std::int32_t u = neighbour[e];
      if (queued[index(u)] || communityOf[index(u)] == best) continue;
      queued[index(u)] = 1;
      std::size_t at = head + waiting;
      if (at >= ring) at -= ring;
      queue[at] = u;
      waiting += 1;
    }
  }
}

// The refinement step: within each community of the moving phase every
// node starts alone; in visiting order, a node still alone and well
// connected to the rest of its community (2m w(v, C - v) >= gamma k_v (tot_C -
// k_v)) joins the part of its community, among those well connected to the
// rest of it, that raises modularity most, if any raises it. Each part is
// connected (it grows by a neighbour at a time), so the aggregate built on
// the parts never holds a community that falls apart. Returns the part of
// each node, labelled by a node of it.
std::vector<std::int32_t> refineCommunities(const LevelGraph& g, std::int64_t twiceWeight,
                                            Resolution resolution,
                                            const std::vector<std::int32_t>& community) {
  const std::int32_t nodes = g.nodes();
  std::vector<std::int64_t> communityTotal(index(nodes), 0);
  for (std::int32_t v = 0; v < nodes; ++v) {
    communityTotal[index(community[index(v)])] += g.degree[index(v)];
  }
  std::vector<std::int32_t> part(index(nodes));
  std::vector<std::int64_t> partTotal(g.degree);
  std::vector<std::int64_t> outside(index(nodes), 0);  // w(S, C - S)
  std::vector<std::int32_t> partSize(index(nodes), 1);
  const std::size_t* start = g.start.data();
  const std::int32_t* neighbour = g.neighbour.data();
  const std::int64_t* weight = g.weight.data();
  const std::int32_t* communityOf = community.data();
  for (std::int32_t v = 0; v < nodes; ++v) {
    part[index(v)] = v;
    const std::int32_t own = communityOf[index(v)];
    std::int64_t inside = 0;
    for (std::size_t e = start[index(v)]; e < start[index(v) + 1]; ++e) {
      if (communityOf[index(neighbour[e])] == own) inside += weight[e];
    }
    outside[index(v)] = inside;
  }
  auto wellConnected = [&](std::int64_t link, std::int64_t tot, std::int64_t communityTot) {
    return static_cast<Wide>(resolution.denominator) * twiceWeight * link >=
           static_cast<Wide>(resolution.numerator) * tot * (communityTot - tot);
  };
  std::vector<std::int64_t> linkTo(index(nodes), 0);
  std::vector<std::int32_t> touched(index(nodes));
  std::int64_t* link = linkTo.data();
  const std::int32_t* partOf = part.data();
  for (std::int32_t v = 0; v < nodes; ++v) {
    const std::size_t sv = index(v);
    if (partSize[index(part[sv])] != 1) continue;
    const std::int32_t own = communityOf[sv];
    const std::int64_t whole = communityTotal[index(own)];
    const std::int64_t k = g.degree[sv];
    if (!wellConnected(outside[sv], k, whole)) continue;
    std::size_t nearCount = 0;
    for (std::size_t e = start[sv]; e < start[sv + 1]; ++e) {
      const std::int32_t u = neighbour[e];
      if (communityOf[index(u)] != own) continue;
      const std::int32_t s = partOf[index(u)];
      if (link[index(s)] == 0) touched[nearCount++] = s;
      link[index(s)] += weight[e];
    }
    std::int32_t best = -1;
    Wide bestGain = 0;
    for (std::size_t i = 0; i < nearCount; ++i) {
      const std::int32_t s = touched[i];
      if (!wellConnected(outside[index(s)], partTotal[index(s)], whole)) continue;
      const Wide gain = static_cast<Wide>(resolution.denominator) * twiceWeight * linkTo[index(s)] -
                        static_cast<Wide>(resolution.numerator) * partTotal[index(s)] * k;
      if (gain > bestGain || (gain == bestGain && best >= 0 && s < best)) {
        best = s;
        bestGain = gain;
      }
    }
    if (best >= 0) {
      const std::size_t b = index(best);
      outside[b] = outside[b] + outside[sv] - 2 * linkTo[b];
      partTotal[b] += k;
      partSize[b] += 1;
      partSize[sv] = 0;
      part[sv] = best;
    }
    for (std::size_t i = 0; i < nearCount; ++i) link[index(touched[i])] = 0;
  }
  return part;
}

// One iteration of the refined search in the graph's own node order, from
// the partition in community (labels below the node count): moving,
// refining, aggregating on the parts with the moving phase's communities as
// the aggregate's starting partition, until a moving phase leaves every node
// its own community or a refinement merges nothing. Returns the community
// of each node of g.
std::vector<std::int32_t> refinedLouvain(LevelGraph graph, std::int64_t twiceWeight,
                                         Resolution resolution,
                                         std::vector<std::int32_t> community) {
  const std::int32_t original = graph.nodes();
  std::vector<std::int32_t> finalOf(index(original));
  for (std::int32_t v = 0; v < original; ++v) finalOf[index(v)] = v;
  std::vector<std::int32_t> number;
  for (;;) {
    moveNodesFrom(graph, twiceWeight, resolution, community);
    std::vector<std::int32_t> labels = community;
    if (renumber(labels, number) == graph.nodes()) break;
    std::vector<std::int32_t> part = refineCommunities(graph, twiceWeight, resolution, community);
    const std::int32_t parts = renumber(part, number);
    if (parts == graph.nodes()) break;
    // The aggregate's starting partition: each part in its community.
    std::vector<std::int32_t> next(index(parts), 0);
    for (std::int32_t v = 0; v < graph.nodes(); ++v) {
      next[index(part[index(v)])] = community[index(v)];
    }
    renumber(next, number);
    for (std::int32_t& node : finalOf) node = part[index(node)];
    graph = aggregate(graph, part, parts);
    community = std::move(next);
  }
  std::vector<std::int32_t> result(index(original));
  for (std::int32_t v = 0; v < original; ++v)
    result[index(v)] = community[index(finalOf[index(v)])];
  return result;
}

// 2m sum in_C - gamma sum tot_C^2, times gamma's denominator: modularity
// times (2m)^2 and that denominator, exact.
Wide modularityNumerator(const LevelGraph& g, std::int64_t twiceWeight, Resolution resolution,
                         const std::vector<std::int32_t>& community) {
  std::vector<std::int64_t> total(community.size(), 0);
  std::int64_t inner = 0;
  for (std::int32_t v = 0; v < g.nodes(); ++v) {
    total[index(community[index(v)])] += g.degree[index(v)];
    for (std::size_t e = g.start[index(v)]; e < g.start[index(v) + 1]; ++e) {
      if (community[index(g.neighbour[e])] == community[index(v)]) inner += g.weight[e];
    }
  }
  Wide squares = 0;
  for (std::int64_t t : total) squares += static_cast<Wide>(t) * t;
  return static_cast<Wide>(resolution.denominator) * twiceWeight * inner -
         resolution.numerator * squares;
}

// Iterations of the refined search from every node alone, each starting
// from the partition of the last, while they raise modularity, at most
// kIterations: on dense noisy graphs later ones still gain a little but
// each costs a whole search.
constexpr int kIterations = 3;
std::vector<std::int32_t> refinedSearch(const LevelGraph& graph, std::int64_t twiceWeight,
                                        Resolution resolution) {
  std::vector<std::int32_t> community(index(graph.nodes()));
  for (std::int32_t v = 0; v < graph.nodes(); ++v) community[index(v)] = v;
  community = refinedLouvain(graph, twiceWeight, resolution, std::move(community));
  Wide reached = modularityNumerator(graph, twiceWeight, resolution, community);
  std::vector<std::int32_t> number;
  for (int k = 1; k < kIterations; ++k) {
    std::vector<std::int32_t> start = community;
    renumber(start, number);
    std::vector<std::int32_t> next =
        refinedLouvain(graph, twiceWeight, resolution, std::move(start));
    const Wide value = modularityNumerator(graph, twiceWeight, resolution, next);
    if (value <= reached) break;
    community = std::move(next);
    reached = value;
  }
  return community;
}

// Splits every community into its connected components (in the graph's
// edges between its members); labels by the component's first node.
void splitIntoComponents(const LevelGraph& g, std::vector<std::int32_t>& community) {
  const std::int32_t nodes = g.nodes();
  std::vector<std::int32_t> component(index(nodes), -1);
  std::vector<std::int32_t> stack;
  for (std::int32_t root = 0; root < nodes; ++root) {
    if (component[index(root)] >= 0) continue;
    component[index(root)] = root;
    stack.assign(1, root);
    while (!stack.empty()) {
      const std::int32_t v = stack.back();
      stack.pop_back();
      for (std::size_t e = g.start[index(v)]; e < g.start[index(v) + 1]; ++e) {
        const std::int32_t u = g.neighbour[e];
        if (component[index(u)] >= 0 || community[index(u)] != community[index(v)]) continue;
        component[index(u)] = root;
        stack.push_back(u);
      }
    }
  }
  community = std::move(component);
}

// g with its nodes renumbered: node v becomes newIndex[v].
LevelGraph renumbered(const LevelGraph& g, const std::vector<std::int32_t>& newIndex) {
  const std::int32_t nodes = g.nodes();
  std::vector<std::int32_t> oldIndex(index(nodes));
  for (std::int32_t v = 0; v < nodes; ++v) oldIndex[index(newIndex[index(v)])] = v;
  LevelGraph out;
  out.start.assign(1, 0);
  out.selfLoop.assign(index(nodes), 0);
  out.degree.assign(index(nodes), 0);
  for (std::int32_t w = 0; w < nodes; ++w) {
    const std::size_t v = index(oldIndex[index(w)]);
    out.selfLoop[index(w)] = g.selfLoop[v];
    out.degree[index(w)] = g.degree[v];
    for (std::size_t e = g.start[v]; e < g.start[v + 1]; ++e) {
      out.neighbour.push_back(newIndex[index(g.neighbour[e])]);
      out.weight.push_back(g.weight[e]);
    }
    out.start.push_back(out.neighbour.size());
  }
  return out;
}

// Visiting order `seed` (1..) of the nodes 0..nodes-1: sorted by a hash of
// each node's place and the seed, the place breaking a tie. Returns each
// node's new index.
std::vector<std::int32_t> hashedOrder(std::int32_t nodes, std::uint64_t seed) {
  std::vector<std::pair<std::uint64_t, std::int32_t>> keyed(index(nodes));
  for (std::int32_t v = 0; v < nodes; ++v) {
    const std::uint64_t place = static_cast<std::uint64_t>(v);
    keyed[index(v)] = {mixBits(mixBits(seed * 0x9e3779b97f4a7c15ULL) ^ place), v};
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::int32_t> newIndex(index(nodes));
  for (std::int32_t w = 0; w < nodes; ++w) newIndex[index(keyed[index(w)].second)] = w;
  return newIndex;
}

// Numbers the groups of the backbone graph's nodes (community per node,
// nodeSlot its person) by smallest slot and fills groups.
void numberGroups(std::int32_t personCount, const std::vector<std::int32_t>& nodeSlot,
                  const std::vector<std::int32_t>& community, PeerGroups& groups) {
  std::vector<std::int32_t> nodeOfSlot(index(personCount) + 1, -1);
  for (std::size_t v = 0; v < nodeSlot.size(); ++v) nodeOfSlot[index(nodeSlot[v])] = community[v];
  std::vector<std::int32_t> numberOf(community.size() + 1, 0);
  std::int32_t next = 0;
  for (std::int32_t slot = 1; slot <= personCount; ++slot) {
    const std::int32_t node = nodeOfSlot[index(slot)];
    if (node < 0) continue;
    if (numberOf[index(node)] == 0) {
      numberOf[index(node)] = ++next;
      groups.sizes.push_back(0);
    }
    groups.groupOf[index(slot)] = numberOf[index(node)];
    groups.sizes[index(numberOf[index(node)] - 1)] += 1;
  }
  groups.groupCount = next;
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

PeerGroups findBestPeerGroups(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                              const std::vector<std::int32_t>& order, Resolution resolution) {
  PeerGroups groups;
  groups.groupOf.assign(index(personCount) + 1, 0);
  std::vector<std::int32_t> nodeSlot;
  const LevelGraph graph = backboneGraph(personCount, ties, order, nodeSlot);
  if (nodeSlot.empty()) return groups;
  std::int64_t twiceWeight = 0;
  for (std::int64_t k : graph.degree) twiceWeight += k;
  const std::int32_t nodes = graph.nodes();
  std::vector<std::int32_t> best;
  Wide bestNumerator = 0;
  for (std::int32_t k = 0; k < kVisitingOrders; ++k) {
    std::vector<std::int32_t> community;
    if (k == 0) {
      community = refinedSearch(graph, twiceWeight, resolution);
    } else {
      const std::vector<std::int32_t> newIndex = hashedOrder(nodes, static_cast<std::uint64_t>(k));
      const std::vector<std::int32_t> found =
          refinedSearch(renumbered(graph, newIndex), twiceWeight, resolution);
      community.resize(index(nodes));
      for (std::int32_t v = 0; v < nodes; ++v) {
        community[index(v)] = found[index(newIndex[index(v)])];
      }
    }
    splitIntoComponents(graph, community);
    const Wide numerator = modularityNumerator(graph, twiceWeight, resolution, community);
    if (k == 0 || numerator > bestNumerator) {
      best = std::move(community);
      bestNumerator = numerator;
    }
  }
  numberGroups(personCount, nodeSlot, best, groups);
  groups.modularity = modularity(personCount, ties, groups.groupOf, resolution);
  return groups;
}

double modularity(std::int32_t personCount, const std::vector<BackboneTie>& ties,
                  const std::vector<std::int32_t>& groupOf, Resolution resolution) {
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
  Wide squares = 0;
  for (std::int64_t t : total) squares += static_cast<Wide>(t) * t;
  const double numerator =
      static_cast<double>(static_cast<Wide>(resolution.denominator) * twiceWeight * inner -
                          resolution.numerator * squares);
  const double denominator = static_cast<double>(resolution.denominator) *
                             static_cast<double>(twiceWeight) * static_cast<double>(twiceWeight);
  return numerator / denominator;
}

std::int32_t groupsWithAtLeast(const PeerGroups& groups, std::int32_t members) {
  return static_cast<std::int32_t>(
      std::count_if(groups.sizes.begin(), groups.sizes.end(),
                    [members](std::int32_t size) { return size >= members; }));
}

}  // namespace quorvane
