#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {
namespace {

// The margins are met within 1e-12 absolutely; the sweeps aim a little
// closer, as the sums over the fixed cells round on their own.
constexpr double kMarginTolerance = 0.5e-12;

// How close a person's margin can be told to be met: kMarginTolerance, or,
// for margins of a thousand groups and more, the rounding of the sum that
// tells it (each of its terms off by a few units of rounding, and the sum by
// one unit a term): a margin of 2000 over seven group types cannot be shown
// within 1e-12 by such a sum, and sweeping on for it only stalls the fit.
double marginTolerance(double target, double terms) {
  const double rounding = (terms + 4.0) * std::numeric_limits<double>::epsilon() * target;
  return std::max(kMarginTolerance, rounding);
}
// The fit of the open cells stops as soon as the margins are met (tens to a
// few hundred sweeps on the seeded schools). When it has not after
// kSweepsBeforeSearch, some open cell is likely forced in a way no single
// person or group shows (x or y then runs off to infinity or 0): the cells
// are searched for it (see forcedByTheWholeIncidence) and the fit starts
// again; kMaxSweeps bounds the time in any case.
constexpr std::int32_t kSweepsBeforeSearch = 3000;
constexpr std::int32_t kMaxSweeps = 100000;
constexpr int kMaxNewtonSteps = 200;

std::size_t at(std::int64_t value) {
  return static_cast<std::size_t>(value);
}

// The types of the fit and the state of their cells while fixed cells are
// taken off and the open ones fitted. A "person" of the fit is a row: a
// person in one of their classes.
struct FitState {
  std::vector<std::int64_t> typePersons;    // m_t: the rows of the type
  std::vector<std::int64_t> typeDegree;     // g'_ic of the type's rows
  std::vector<std::int64_t> groupSize;      // s'_k of the group type's groups
  std::vector<std::size_t> classTypeStart;  // group types of each class: from here
  std::vector<std::size_t> classTypeEnd;    // to here
  std::vector<std::int32_t> cellPersonType;
  std::vector<std::size_t> byGroupStart;  // cells of each group type
  std::vector<std::size_t> byGroupCell;
  std::vector<bool> open;
  std::vector<std::int64_t> personLeft;  // margins not yet met by fixed cells
  std::vector<std::int64_t> groupLeft;
  std::vector<std::int64_t> personOpen;  // groups still open to each row of the type
  std::vector<std::int64_t> groupOpen;   // rows still open to each group of the type
  std::vector<bool> personFree;          // has open cells to fit
  std::vector<bool> groupFree;
};

// The types, numbered in the order of their keys: a row type's key is the
// rank of its class, then g'_ic; a group type's the rank of its class, then
// its size. The numbers fix the order in which every sum of the fit and
// every tail adds its terms, so keys the order of the records cannot change
// keep the last bits of the p-values the same for any order.
void makeTypes(const Incidence& incidence, const ClassLayout& layout, TwoMarginModel& model,
               FitState& state) {
  model.rowStart = layout.personClassStart;
  model.rowClass = layout.personClasses;
  std::map<std::pair<std::int32_t, std::int64_t>, std::int32_t> rowKey;
  for (std::size_t e = 0; e < layout.personClasses.size(); ++e) {
    rowKey.emplace(
        std::make_pair(layout.rank[at(layout.personClasses[e])], layout.personClassGroups[e]), 0);
  }
  std::vector<std::int32_t> classByRank(at(layout.classCount), 0);
  for (std::int32_t c = 0; c < layout.classCount; ++c) classByRank[at(layout.rank[at(c)])] = c;
  for (auto& [key, type] : rowKey) {
    type = static_cast<std::int32_t>(state.typeDegree.size());
    state.typeDegree.push_back(key.second);
    model.typeClass.push_back(classByRank[at(key.first)]);
  }
  state.typePersons.assign(rowKey.size(), 0);
  model.rowType.assign(layout.personClasses.size(), 0);
  for (std::size_t e = 0; e < layout.personClasses.size(); ++e) {
    model.rowType[e] = rowKey.at(
        std::make_pair(layout.rank[at(layout.personClasses[e])], layout.personClassGroups[e]));
    state.typePersons[at(model.rowType[e])] += 1;
  }
  // Group types class by class in the order of rank, sizes ascending within
  // a class, so that a class's types are one range.
  model.groupType.assign(incidence.listedGroups(), 0);
  state.classTypeStart.assign(at(layout.classCount), 0);
  state.classTypeEnd.assign(at(layout.classCount), 0);
  auto sizeOf = [&](std::size_t k) {
    return static_cast<std::int64_t>(incidence.groupStart[k + 1] - incidence.groupStart[k]);
  };
  for (const std::int32_t c : classByRank) {
    std::map<std::int64_t, std::int32_t> sizes;
    for (std::size_t g = layout.classGroupStart[at(c)]; g < layout.classGroupStart[at(c) + 1];
         ++g) {
      sizes.emplace(sizeOf(at(layout.classGroups[g])), 0);
    }
    state.classTypeStart[at(c)] = state.groupSize.size();
    for (auto& [size, type] : sizes) {
      type = static_cast<std::int32_t>(state.groupSize.size());
      state.groupSize.push_back(size);
      model.groupTypeCount.push_back(0);
      model.groupTypeClass.push_back(c);
    }
    state.classTypeEnd[at(c)] = state.groupSize.size();
    for (std::size_t g = layout.classGroupStart[at(c)]; g < layout.classGroupStart[at(c) + 1];
         ++g) {
      const std::size_t k = at(layout.classGroups[g]);
      model.groupType[k] = sizes.at(sizeOf(k));
      model.groupTypeCount[at(model.groupType[k])] += 1;
    }
  }
}

// The cells: for each row type the group types of its class, and the same
// cells listed by group type.
void makeCells(TwoMarginModel& model, FitState& state) {
  const std::size_t personTypes = state.typePersons.size();
  model.cellStart.assign(personTypes + 1, 0);
  for (std::size_t t = 0; t < personTypes; ++t) {
    const std::size_t c = at(model.typeClass[t]);
    for (std::size_t u = state.classTypeStart[c]; u < state.classTypeEnd[c]; ++u) {
      model.cellGroupType.push_back(static_cast<std::int32_t>(u));
      state.cellPersonType.push_back(static_cast<std::int32_t>(t));
    }
    model.cellStart[t + 1] = model.cellGroupType.size();
  }
  const std::size_t cells = model.cellGroupType.size();
  const std::size_t groupTypes = state.groupSize.size();
  state.byGroupStart.assign(groupTypes + 1, 0);
  for (std::int32_t u : model.cellGroupType) state.byGroupStart[at(u) + 1] += 1;
  for (std::size_t u = 1; u <= groupTypes; ++u) state.byGroupStart[u] += state.byGroupStart[u - 1];
  state.byGroupCell.resize(cells);
  std::vector<std::size_t> next(state.byGroupStart.begin(), state.byGroupStart.end() - 1);
  for (std::size_t e = 0; e < cells; ++e) state.byGroupCell[next[at(model.cellGroupType[e])]++] = e;
  model.cellP.assign(cells, 0.0);
  model.cellQ.assign(cells, 1.0);
  state.open.assign(cells, true);
  state.personLeft = state.typeDegree;
  state.groupLeft = state.groupSize;
  state.personOpen.assign(personTypes, 0);
  state.groupOpen.assign(groupTypes, 0);
  for (std::size_t e = 0; e < cells; ++e) {
    const std::size_t t = at(state.cellPersonType[e]);
    const std::size_t u = at(model.cellGroupType[e]);
    state.personOpen[t] += model.groupTypeCount[u];
    state.groupOpen[u] += state.typePersons[t];
  }
  state.personFree.assign(personTypes, true);
  state.groupFree.assign(groupTypes, true);
}

void fixCell(TwoMarginModel& model, FitState& state, std::size_t e, bool one) {
  state.open[e] = false;
  model.cellP[e] = one ? 1.0 : 0.0;
  model.cellQ[e] = one ? 0.0 : 1.0;
  const std::size_t t = at(state.cellPersonType[e]);
  const std::size_t u = at(model.cellGroupType[e]);
  state.personOpen[t] -= model.groupTypeCount[u];
  state.groupOpen[u] -= state.typePersons[t];
  if (one) {
    state.personLeft[t] -= model.groupTypeCount[u];
    state.groupLeft[u] -= state.typePersons[t];
  }
}

// Takes off every cell the margins force, until none is left: a person (or
// group) whose margin left is 0 is in none of its open cells, one whose
// margin left is the number of its open cells is in all of them.
void fixForcedCells(TwoMarginModel& model, FitState& state) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::size_t t = 0; t < state.personFree.size(); ++t) {
      if (!state.personFree[t]) continue;
      const bool none = state.personLeft[t] == 0;
      if (!none && state.personLeft[t] != state.personOpen[t]) continue;
      for (std::size_t e = model.cellStart[t]; e < model.cellStart[t + 1]; ++e) {
        if (state.open[e]) fixCell(model, state, e, !none);
      }
      state.personFree[t] = false;
      changed = true;
    }
    for (std::size_t u = 0; u < state.groupFree.size(); ++u) {
      if (!state.groupFree[u]) continue;
      const bool none = state.groupLeft[u] == 0;
      if (!none && state.groupLeft[u] != state.groupOpen[u]) continue;
      for (std::size_t c = state.byGroupStart[u]; c < state.byGroupStart[u + 1]; ++c) {
        const std::size_t e = state.byGroupCell[c];
        if (state.open[e]) fixCell(model, state, e, !none);
      }
      state.groupFree[u] = false;
      changed = true;
    }
  }
}

// The root of sum_j w_j x v_j / (1 + x v_j) = target in x > 0, where the
// open cells give the weights w_j (how many groups or persons the cell
// stands for) and the other side's parameters v_j. The sum is increasing and
// concave in x, so Newton's method started below the root stays below it
// and rises to it; target / sum_j w_j v_j is below the root, and so is the
// previous value when the sum there falls short of the target.
template <typename Cells>
double solveOne(const Cells& cells, double target, double previous) {
  auto shortfall = [&](double x, double& slope) {
    double sum = 0.0;
    slope = 0.0;
    cells([&](double w, double v) {
      const double d = 1.0 + x * v;
      sum += w * (x * v / d);
      slope += w * (v / (d * d));
    });
    return sum - target;
  };
  double slope = 0.0;
  double x = previous;
  if (!(x > 0.0) || shortfall(x, slope) > 0.0) {
    double weight = 0.0;
    cells([&](double w, double v) { weight += w * v; });
    x = target / weight;
  }
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const double f = shortfall(x, slope);
    if (f >= 0.0) break;
    const double next = x - f / slope;
    if (!(next > x)) break;
    x = next;
  }
  return x;
}

// Returns whether the margins were met within kMaxSweeps sweeps, at most
// `limit` of them.
bool fitOpenCells(TwoMarginModel& model, FitState& state, std::int32_t limit) {
  const std::size_t personTypes = state.typePersons.size();
  const std::size_t groupTypes = state.groupSize.size();
  std::vector<double> x(personTypes, 0.0);
  std::vector<double> y(groupTypes, 1.0);
  bool anyFree = false;
  for (bool free : state.personFree) anyFree = anyFree || free;
  model.converged = true;
  if (!anyFree) return true;
  auto personCells = [&](std::size_t t) {
    return [&, t](auto&& use) {
      for (std::size_t e = model.cellStart[t]; e < model.cellStart[t + 1]; ++e) {
        if (!state.open[e]) continue;
        const std::size_t u = at(model.cellGroupType[e]);
        use(static_cast<double>(model.groupTypeCount[u]), y[u]);
      }
    };
  };
  auto groupCells = [&](std::size_t u) {
    return [&, u](auto&& use) {
      for (std::size_t c = state.byGroupStart[u]; c < state.byGroupStart[u + 1]; ++c) {
        const std::size_t e = state.byGroupCell[c];
        if (!state.open[e]) continue;
        const std::size_t t = at(state.cellPersonType[e]);
        use(static_cast<double>(state.typePersons[t]), x[t]);
      }
    };
  };
  model.converged = false;
  for (std::int32_t sweep = 1; sweep <= limit; ++sweep) {
    model.sweeps += 1;
    for (std::size_t t = 0; t < personTypes; ++t) {
      if (state.personFree[t]) {
        x[t] = solveOne(personCells(t), static_cast<double>(state.personLeft[t]), x[t]);
      }
    }
    for (std::size_t u = 0; u < groupTypes; ++u) {
      if (state.groupFree[u]) {
        y[u] = solveOne(groupCells(u), static_cast<double>(state.groupLeft[u]), y[u]);
      }
    }
    // The groups have just been solved; the persons' margins tell whether
    // the alternation has settled.
    bool settled = true;
    for (std::size_t t = 0; t < personTypes && settled; ++t) {
      if (!state.personFree[t]) continue;
      double sum = 0.0;
      double terms = 0.0;
      personCells(t)([&](double w, double v) {
        sum += w * (x[t] * v / (1.0 + x[t] * v));
        terms += 1.0;
      });
      const double target = static_cast<double>(state.personLeft[t]);
      settled = (sum > target ? sum - target : target - sum) <= marginTolerance(target, terms);
    }
    if (settled) {
      model.converged = true;
      break;
    }
  }
  for (std::size_t e = 0; e < model.cellP.size(); ++e) {
    if (!state.open[e]) continue;
    const double xy = x[at(state.cellPersonType[e])] * y[at(model.cellGroupType[e])];
    model.cellP[e] = xy / (1.0 + xy);
    model.cellQ[e] = 1.0 / (1.0 + xy);
  }
  return model.converged;
}

// The cells the margins force, found on the whole observed incidence: with
// the rows and groups as nodes, an edge from group k to row (i, c) where
// b_ik = 1 and from (i, c) to k where b_ik = 0 (k a group of class c), a
// cell can change in some matrix with the same margins exactly when it lies
// on a cycle, i.e. when the row and the group are in one strongly connected
// component. The components come from Tarjan's algorithm, without
// recursion. Returns, per cell of the model, -1 when free, else the forced
// value (0 or 1).
std::vector<std::int8_t> forcedByTheWholeIncidence(const Incidence& incidence,
                                                   const ClassLayout& layout,
                                                   const TwoMarginModel& model) {
  const std::size_t persons = at(incidence.personCount);
  const std::size_t rowCount = layout.personClasses.size();
  const std::size_t groups = incidence.listedGroups();
  const std::size_t nodes = rowCount + groups;  // row e is node e, group k node rowCount + k
  const PersonRows named = personRows(incidence);
  // The groups of row e's class, each with whether it names the row's person.
  auto groupsOfRow = [&](std::size_t slot, std::size_t e, auto&& use) {
    const std::size_t c = at(layout.personClasses[e]);
    std::size_t n = named.start[slot];
    for (std::size_t g = layout.classGroupStart[c]; g < layout.classGroupStart[c + 1]; ++g) {
      const std::int32_t k = layout.classGroups[g];
      while (n < named.start[slot + 1] && named.groups[n] < k) ++n;
      use(at(k), n < named.start[slot + 1] && named.groups[n] == k);
    }
  };
  // The row of a group's member: the member's entry of the group's class.
  std::vector<std::int32_t> classOfGroup(groups, 0);
  for (std::int32_t c = 0; c < layout.classCount; ++c) {
    for (std::size_t g = layout.classGroupStart[at(c)]; g < layout.classGroupStart[at(c) + 1];
         ++g) {
      classOfGroup[at(layout.classGroups[g])] = c;
    }
  }
  auto rowOf = [&](std::size_t slot, std::int32_t c) {
    std::size_t e = layout.personClassStart[slot];
    while (layout.personClasses[e] != c) ++e;
    return e;
  };
  std::vector<std::size_t> start(nodes + 1, 0);
  std::vector<std::size_t> target;
  for (std::size_t slot = 1; slot <= persons; ++slot) {
    for (std::size_t e = layout.personClassStart[slot]; e < layout.personClassStart[slot + 1];
         ++e) {
      groupsOfRow(slot, e, [&](std::size_t k, bool in) {
        if (!in) target.push_back(rowCount + k);
      });
      start[e + 1] = target.size();
    }
  }
  for (std::size_t k = 0; k < groups; ++k) {
    for (std::size_t m = incidence.groupStart[k]; m < incidence.groupStart[k + 1]; ++m) {
      target.push_back(rowOf(at(incidence.members[m]), classOfGroup[k]));
    }
    start[rowCount + k + 1] = target.size();
  }
  // Tarjan's strongly connected components, with an explicit stack of
  // (node, next edge) frames.
  constexpr std::size_t kUnseen = static_cast<std::size_t>(-1);
  std::vector<std::size_t> order(nodes, kUnseen);
  std::vector<std::size_t> low(nodes, 0);
  std::vector<std::size_t> component(nodes, kUnseen);
  std::vector<std::size_t> stack;
  std::vector<std::pair<std::size_t, std::size_t>> frames;
  std::size_t counter = 0;
  std::size_t components = 0;
  for (std::size_t root = 0; root < nodes; ++root) {
    if (order[root] != kUnseen) continue;
    frames.emplace_back(root, start[root]);
    order[root] = low[root] = counter++;
    stack.push_back(root);
    while (!frames.empty()) {
      auto& [v, next] = frames.back();
      if (next < start[v + 1]) {
        const std::size_t w = target[next++];
        if (order[w] == kUnseen) {
          order[w] = low[w] = counter++;
          stack.push_back(w);
          frames.emplace_back(w, start[w]);
        } else if (component[w] == kUnseen) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      const std::size_t done = v;
      frames.pop_back();
      if (!frames.empty()) low[frames.back().first] = std::min(low[frames.back().first], low[done]);
      if (low[done] != order[done]) continue;
      for (;;) {
        const std::size_t w = stack.back();
        stack.pop_back();
        component[w] = components;
        if (w == done) break;
      }
      components += 1;
    }
  }
  // Rows of a type have the same cells, so one cell of each (row type,
  // group type) pair tells for all of them.
  std::vector<std::int8_t> forced(model.cellP.size(), -1);
  std::vector<bool> seen(model.cellP.size(), false);
  for (std::size_t slot = 1; slot <= persons; ++slot) {
    for (std::size_t e = layout.personClassStart[slot]; e < layout.personClassStart[slot + 1];
         ++e) {
      const std::size_t t = at(model.rowType[e]);
      groupsOfRow(slot, e, [&](std::size_t k, bool in) {
        const auto begin =
            model.cellGroupType.begin() + static_cast<std::ptrdiff_t>(model.cellStart[t]);
        const auto end =
            model.cellGroupType.begin() + static_cast<std::ptrdiff_t>(model.cellStart[t + 1]);
        const std::size_t cell = static_cast<std::size_t>(
            std::lower_bound(begin, end, model.groupType[k]) - model.cellGroupType.begin());
        if (seen[cell]) return;
        seen[cell] = true;
        if (component[e] != component[rowCount + k]) forced[cell] = in ? 1 : 0;
      });
    }
  }
  return forced;
}

// max |expected - observed| over every person and group, fixed cells included.
double largestMarginError(const TwoMarginModel& model, const FitState& state) {
  double worst = 0.0;
  std::vector<double> groupSum(state.groupSize.size(), 0.0);
  for (std::size_t t = 0; t < state.typePersons.size(); ++t) {
    double sum = 0.0;
    for (std::size_t e = model.cellStart[t]; e < model.cellStart[t + 1]; ++e) {
      const std::size_t u = at(model.cellGroupType[e]);
      sum += static_cast<double>(model.groupTypeCount[u]) * model.cellP[e];
      groupSum[u] += static_cast<double>(state.typePersons[t]) * model.cellP[e];
    }
    const double target = static_cast<double>(state.typeDegree[t]);
    worst = std::max(worst, sum > target ? sum - target : target - sum);
  }
  for (std::size_t u = 0; u < groupSum.size(); ++u) {
    const double target = static_cast<double>(state.groupSize[u]);
    worst = std::max(worst, groupSum[u] > target ? groupSum[u] - target : target - groupSum[u]);
  }
  return worst;
}

}  // namespace

TwoMarginModel fitTwoMargins(const Incidence& incidence, const ClassLayout& layout) {
  TwoMarginModel model;
  FitState state;
  makeTypes(incidence, layout, model, state);
  makeCells(model, state);
  fixForcedCells(model, state);
  if (!fitOpenCells(model, state, kSweepsBeforeSearch)) {
    const std::vector<std::int8_t> forced = forcedByTheWholeIncidence(incidence, layout, model);
    for (std::size_t e = 0; e < forced.size(); ++e) {
      if (state.open[e] && forced[e] >= 0) fixCell(model, state, e, forced[e] == 1);
    }
    fixForcedCells(model, state);
    fitOpenCells(model, state, kMaxSweeps - model.sweeps);
  }
  model.largestMarginError = largestMarginError(model, state);
  return model;
}

double TwoMarginModel::probability(std::int32_t slot, std::size_t group) const {
  const std::int32_t u = groupType[group];
  const std::int32_t c = groupTypeClass[at(u)];
  std::size_t e = rowStart[at(slot)];
  while (e < rowStart[at(slot) + 1] && rowClass[e] != c) ++e;
  if (e == rowStart[at(slot) + 1]) return 0.0;
  const std::size_t t = at(rowType[e]);
  const auto begin = cellGroupType.begin() + static_cast<std::ptrdiff_t>(cellStart[t]);
  const auto end = cellGroupType.begin() + static_cast<std::ptrdiff_t>(cellStart[t + 1]);
  const auto found = std::lower_bound(begin, end, u);
  return cellP[static_cast<std::size_t>(found - cellGroupType.begin())];
}

namespace {

// A count capped at top = mass.size() - 1: mass[a] = P(X = a) below the top,
// mass[top] = P(X >= top). Below the top only lo..hi can be non-zero (hi <
// lo when none is), which the products use to skip the zeros: in a school
// or a file of large counts most of a long count underflows.
struct CappedCount {
  std::vector<double> mass;
  std::size_t lo = 1;
  std::size_t hi = 0;
};

// Powers of two for scaling a long product: multiplying by them is exact in
// the normal range, so a value kept as value * 2^(500 scale) has the bits the
// plain product would have had wherever that is a normal number.
constexpr double kScaleUp = 0x1p500;
constexpr double kScaleDown = 0x1p-500;

struct Scaled {
  double value = 1.0;
  std::int64_t scale = 0;
};

void rescale(Scaled& x) {
  while (x.value != 0.0 && x.value < kScaleDown) {
    x.value *= kScaleUp;
    x.scale -= 1;
  }
  while (x.value > kScaleUp) {
    x.value *= kScaleDown;
    x.scale += 1;
  }
}

double plain(Scaled x) {
  double v = x.value;
  for (; x.scale < 0 && v != 0.0; ++x.scale) v *= kScaleDown;
  for (; x.scale > 0; --x.scale) v *= kScaleUp;
  return v;
}

std::int64_t bitLength(std::int64_t value) {
  std::int64_t bits = 0;
  for (; value > 0; value >>= 1) ++bits;
  return bits;
}

// base^count, made as the counts of single trials used to make it: one by
// one for a few trials, by the binary powers of base for many, so that a
// tail's first term keeps its bits.
Scaled powerOf(double base, std::int64_t count, bool oneByOne) {
  Scaled power;
  if (oneByOne) {
    for (std::int64_t t = 0; t < count; ++t) {
      power.value *= base;
      rescale(power);
    }
    return power;
  }
  Scaled square{base, 0};
  for (std::int64_t rest = count;;) {
    if (rest & 1) {
      power.value *= square.value;
      power.scale += square.scale;
      rescale(power);
    }
    rest >>= 1;
    if (rest == 0) break;
    square.value *= square.value;
    square.scale *= 2;
    rescale(square);
  }
  return power;
}

// The capped count of `kind.count` trials of one kind, built directly:
// t_0 = q^count, then t_{x+1} = t_x (count - x) p / ((x + 1) q) up to the
// top, and the top state as the sum of the terms from there on, relative to
// its first, until they no longer change it. Past the mode a term that is 0
// as a double makes every later one 0.
void binomialCount(const TrialKind& kind, std::size_t top, CappedCount& out) {
  std::fill(out.mass.begin(), out.mass.end(), 0.0);
  out.lo = 1;
  out.hi = 0;
  const auto n = kind.count;
  const auto topCount = static_cast<std::int64_t>(top);
  const bool oneByOne = n <= 2 * bitLength(n) * topCount;
  if (kind.q == 0.0) {  // every trial succeeds
    const double all = plain(powerOf(kind.p, n, oneByOne));
    const std::size_t x = n >= topCount ? top : static_cast<std::size_t>(n);
    out.mass[x] = all;
    if (x < top) out.lo = out.hi = x;
    return;
  }
  auto ratio = [&](std::int64_t x) {
    return (static_cast<double>(n - x) * kind.p) / (static_cast<double>(x + 1) * kind.q);
  };
  Scaled term = powerOf(kind.q, n, oneByOne);
  std::int64_t x = 0;
  for (; x < topCount; ++x) {
    const double value = plain(term);
    out.mass[static_cast<std::size_t>(x)] = value;
    if (value != 0.0) {
      if (out.lo > out.hi) out.lo = static_cast<std::size_t>(x);
      out.hi = static_cast<std::size_t>(x);
    }
    if (x == n) return;  // no trial left: nothing at or past the top
    const double r = ratio(x);
    if (value == 0.0 && r <= 1.0 && out.lo <= out.hi) return;
    term.value *= r;
    rescale(term);
  }
  // sum_{y >= top} t_y / t_top, kept with t_top's scale as it grows.
  double sum = 1.0;
  double relative = 1.0;
  for (; x < n; ++x) {
    const double r = ratio(x);
    relative *= r;
    sum += relative;
    if (relative > kScaleUp) {
      relative *= kScaleDown;
      sum *= kScaleDown;
      term.scale += 1;
    }
    if (r <= 1.0 && relative <= sum * 0x1p-64) break;
  }
  term.value *= sum;
  rescale(term);
  out.mass[top] = plain(term);
}

// The capped count of the sum of two independent capped counts: capping is
// monotone, so a sum at or past the top is at the top whatever was capped.
// Below the top each row a takes b < top - a; the rest of the row goes to
// the top at once, as one[a] times the other's mass from top - a on.
void addCapped(const CappedCount& one, const CappedCount& other, std::vector<double>& suffix,
               CappedCount& sum) {
  const std::size_t top = one.mass.size() - 1;
  std::fill(sum.mass.begin(), sum.mass.end(), 0.0);
  suffix[top] = other.mass[top];
  for (std::size_t b = top; b > 0; --b) suffix[b - 1] = suffix[b] + other.mass[b - 1];
  double atTop = 0.0;
  if (one.lo <= one.hi) {
    for (std::size_t a = one.lo; a <= one.hi; ++a) {
      const double x = one.mass[a];
      if (x == 0.0) continue;
      if (other.lo <= other.hi) {
        const std::size_t end = std::min(other.hi + 1, top - a);
        double* const row = sum.mass.data() + a;
        for (std::size_t b = other.lo; b < end; ++b) row[b] += x * other.mass[b];
      }
      atTop += x * suffix[top - a];
    }
  }
  atTop += one.mass[top] * suffix[0];
  sum.mass[top] = atTop;
  sum.lo = 1;
  sum.hi = 0;
  if (one.lo <= one.hi && other.lo <= other.hi && one.lo + other.lo < top) {
    std::size_t lo = one.lo + other.lo;
    std::size_t hi = std::min(one.hi + other.hi, top - 1);
    while (lo <= hi && sum.mass[lo] == 0.0) ++lo;
    while (hi > lo && sum.mass[hi] == 0.0) --hi;
    if (lo <= hi) {
      sum.lo = lo;
      sum.hi = hi;
    }
  }
}

}  // namespace

std::vector<double> poissonBinomialTails(const std::vector<TrialKind>& kinds,
                                         std::int64_t largest) {
  // The masses sum to 1, so the largest of them never drops below
  // 1 / (largest + 1), and the top state needs no subtraction.
  const std::size_t top = at(largest);
  std::vector<double> tail(top + 1, 0.0);
  tail[0] = 1.0;
  if (top == 0) return tail;
  CappedCount mass{std::vector<double>(top + 1, 0.0), 0, 0};
  mass.mass[0] = 1.0;
  CappedCount kind{std::vector<double>(top + 1, 0.0)};
  CappedCount scratch{std::vector<double>(top + 1, 0.0)};
  std::vector<double> suffix(top + 1, 0.0);
  bool first = true;
  for (const TrialKind& k : kinds) {
    if (k.count <= 0 || !(k.p > 0.0)) continue;
    if (first) {
      binomialCount(k, top, mass);
      first = false;
      continue;
    }
    binomialCount(k, top, kind);
    addCapped(mass, kind, suffix, scratch);
    std::swap(mass, scratch);
  }
  // The roundings of the sums may take a tail a few units in the last place
  // past 1; a probability is at most 1.
  tail[top] = std::min(1.0, mass.mass[top]);
  for (std::size_t c = top; c > 1; --c) tail[c - 1] = std::min(1.0, tail[c] + mass.mass[c - 1]);
  return tail;
}

}  // namespace quorvane
