#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {
namespace {

// Indices of p in ascending order of p, equal values in index order. The
// unlisted tests all have p = 1 and rank after every listed one; among equal
// values the order does not change an adjusted value (both corrections give
// tied p-values the same result), so this one order serves.
std::vector<std::size_t> ascendingOrder(const std::vector<double>& p) {
  std::vector<std::size_t> order(p.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  return order;
}

}  // namespace

std::vector<double> benjaminiHochberg(const std::vector<double>& p, std::int64_t totalTests) {
  const std::vector<std::size_t> order = ascendingOrder(p);
  std::vector<double> q(p.size(), 1.0);
  const double m = static_cast<double>(totalTests);
  // The unlisted tests (rank above p.size(), p = 1) give m / j >= 1 at every
  // rank j <= m: they never lower a capped q-value, so the running minimum
  // starts at the cap.
  double running = 1.0;
  for (std::size_t r = order.size(); r-- > 0;) {
    const double rank = static_cast<double>(r + 1);
    running = std::min(running, m * p[order[r]] / rank);
    // m / rank >= 1, so in exact arithmetic q >= p; rounding of m p / rank
    // can fall one unit below p, which is kept from showing.
    q[order[r]] = std::max(running, p[order[r]]);
  }
  return q;
}

std::vector<double> holm(const std::vector<double>& p, std::int64_t totalTests) {
  const std::vector<std::size_t> order = ascendingOrder(p);
  std::vector<double> adjusted(p.size(), 1.0);
  // The unlisted tests rank last and so never raise a listed one's maximum.
  double running = 0.0;
  for (std::size_t r = 0; r < order.size(); ++r) {
    const double factor = static_cast<double>(totalTests - static_cast<std::int64_t>(r));
    running = std::max(running, std::min(1.0, factor * p[order[r]]));
    adjusted[order[r]] = running;
  }
  return adjusted;
}

std::vector<BackboneTie> selectBackbone(const PairTests& tests, const std::vector<double>& decisive,
                                        double level) {
  std::vector<BackboneTie> ties;
  for (std::size_t k = 0; k < tests.pairs.size(); ++k) {
    if (decisive[k] <= level) {
      const PairTest& pair = tests.pairs[k];
      ties.push_back(BackboneTie{pair.first, pair.second, pair.together});
    }
  }
  return ties;
}

namespace {

std::vector<double> pValues(const PairTests& tests) {
  std::vector<double> p;
  p.reserve(tests.pairs.size());
  for (const PairTest& pair : tests.pairs) p.push_back(pair.p);
  return p;
}

}  // namespace

BackboneAnalysis analyseBackbone(const Incidence& incidence, const BackboneOptions& options,
                                 const std::vector<std::int32_t>& order) {
  BackboneAnalysis analysis;
  analysis.tests = testPairs(incidence, options.model, order);
  const std::vector<double> p = pValues(analysis.tests);
  analysis.qValues = benjaminiHochberg(p, analysis.tests.totalPairs);
  analysis.holmValues = holm(p, analysis.tests.totalPairs);
  const std::vector<double>& decisive =
      options.correction == Correction::BenjaminiHochberg ? analysis.qValues
      : options.correction == Correction::Holm            ? analysis.holmValues
                                                          : p;
  analysis.ties = selectBackbone(analysis.tests, decisive, options.level);
  analysis.groups = findPeerGroupsByClass(classLayout(incidence, order), incidence.personCount,
                                          analysis.ties, order);
  return analysis;
}

}  // namespace quorvane
