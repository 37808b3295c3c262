#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <utility>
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

std::vector<double> discreteQValues(const std::vector<double>& p,
                                    const std::vector<std::int64_t>& counts,
                                    const AttainableValues& attainable) {
  // Each attainable value raises F by its distribution's tests times the
  // step from the next smaller value (or from 0): F at t is then the sum of
  // the steps at or below t. The steps are added in ascending order of
  // their values (the place in the list breaking ties), so F does not
  // depend on how the distributions are numbered beyond that.
  struct Step {
    double value;
    std::size_t place;
    double rise;
  };
  std::vector<Step> steps;
  steps.reserve(attainable.values.size());
  for (std::size_t d = 0; d + 1 < attainable.start.size(); ++d) {
    const double tests = static_cast<double>(attainable.tests[d]);
    const std::size_t end = attainable.start[d + 1];
    for (std::size_t k = attainable.start[d]; k < end; ++k) {
      const double below = k + 1 < end ? attainable.values[k + 1] : 0.0;
      steps.push_back(Step{attainable.values[k], k, tests * (attainable.values[k] - below)});
    }
  }
  std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
    return a.value < b.value || (a.value == b.value && a.place < b.place);
  });
  std::vector<double> reached(p.size(), 0.0);
  double sum = 0.0;
  std::size_t next = 0;
  std::int64_t family = 0;
  for (const std::int64_t tests : attainable.tests) family += tests;
  for (std::size_t d = 0; d < p.size(); ++d) {
    while (next < steps.size() && steps[next].value <= p[d]) sum += steps[next++].rise;
    // At 1 every test has reached its largest value, 1.
    reached[d] = p[d] >= 1.0 ? static_cast<double>(family) : sum;
  }
  // The unlisted tests (p = 1) rank last, where F = m and F / j >= 1: the
  // running minimum starts at the cap.
  std::int64_t through = 0;
  for (const std::int64_t count : counts) through += count;
  std::vector<double> q(p.size(), 1.0);
  double running = 1.0;
  for (std::size_t d = p.size(); d-- > 0;) {
    running = std::min(running, reached[d] / static_cast<double>(through));
    q[d] = running;
    through -= counts[d];
  }
  return q;
}

AdjustedValues adjustValues(const PairTests& tests, const AttainableValues* attainable) {
  // The distinct p-values with how many pairs have each, ascending.
  std::unordered_map<double, std::int64_t> counts;
  for (const PairTest& pair : tests.pairs) counts[pair.p] += 1;
  std::vector<std::pair<double, std::int64_t>> distinct(counts.begin(), counts.end());
  counts = {};
  std::sort(distinct.begin(), distinct.end());
  AdjustedValues values;
  values.p.reserve(distinct.size());
  for (const auto& value : distinct) values.p.push_back(value.first);
  values.q.assign(distinct.size(), 1.0);
  values.holm.assign(distinct.size(), 1.0);
  const double m = static_cast<double>(tests.totalPairs);
  // benjaminiHochberg's running minimum: over a run of tied p-values its
  // smallest term is the one of the run's last rank (x / j falls as j
  // grows, in floating point too), so one step per run gives its values.
  std::int64_t through = static_cast<std::int64_t>(tests.pairs.size());
  double running = 1.0;
  for (std::size_t d = distinct.size(); d-- > 0;) {
    const double p = distinct[d].first;
    running = std::min(running, m * p / static_cast<double>(through));
    values.q[d] = std::max(running, p);
    through -= distinct[d].second;
  }
  // holm's running maximum: the largest term of a run is the one of its
  // first rank (the largest factor).
  std::int64_t before = 0;
  running = 0.0;
  for (std::size_t d = 0; d < distinct.size(); ++d) {
    const double factor = static_cast<double>(tests.totalPairs - before);
    running = std::max(running, std::min(1.0, factor * distinct[d].first));
    values.holm[d] = running;
    before += distinct[d].second;
  }
  if (attainable != nullptr) {
    std::vector<std::int64_t> tied;
    tied.reserve(distinct.size());
    for (const auto& value : distinct) tied.push_back(value.second);
    values.dbh = discreteQValues(values.p, tied, *attainable);
  }
  // All rise with p: past the first p-value where all are 1 they stay 1.
  auto below = [&](std::size_t k) {
    return values.q[k] < 1.0 || values.holm[k] < 1.0 ||
           (!values.dbh.empty() && values.dbh[k] < 1.0);
  };
  std::size_t kept = 0;
  while (kept < distinct.size() && below(kept)) ++kept;
  values.p.resize(kept);
  values.q.resize(kept);
  values.holm.resize(kept);
  if (!values.dbh.empty()) values.dbh.resize(kept);
  values.dbh.shrink_to_fit();
  values.p.shrink_to_fit();
  values.q.shrink_to_fit();
  values.holm.shrink_to_fit();
  return values;
}

Adjusted adjustedValue(const AdjustedValues& values, double p) {
  const auto found = std::lower_bound(values.p.begin(), values.p.end(), p);
  if (found == values.p.end() || *found != p) return {};
  const auto k = static_cast<std::size_t>(found - values.p.begin());
  return Adjusted{values.q[k], values.holm[k], values.dbh.empty() ? 1.0 : values.dbh[k]};
}

BackboneAnalysis analyseBackbone(const Incidence& incidence, const BackboneOptions& options,
                                 const std::vector<std::int32_t>& order,
                                 std::vector<PairTest> room) {
  BackboneAnalysis analysis;
  const bool discrete = options.correction == Correction::DiscreteBH;
  AttainableValues attainable;
  analysis.tests =
      testPairs(incidence, options.model, order, std::move(room), discrete ? &attainable : nullptr);
  analysis.adjusted = adjustValues(analysis.tests, discrete ? &attainable : nullptr);
  attainable = {};
  for (const PairTest& pair : analysis.tests.pairs) {
    const Adjusted adjusted = adjustedValue(analysis.adjusted, pair.p);
    const double decisive = options.correction == Correction::BenjaminiHochberg ? adjusted.q
                            : options.correction == Correction::Holm            ? adjusted.holm
                            : discrete                                          ? adjusted.dbh
                                                                                : pair.p;
    if (decisive <= options.level)
      analysis.ties.push_back(BackboneTie{pair.first, pair.second, pair.together});
  }
  if (options.groups == GroupMethod::Evidence) {
    addEvidenceGroups(analysis, incidence, order);
    return analysis;
  }
  analysis.groups = findPeerGroupsByClass(classLayout(incidence, order), incidence.personCount,
                                          analysis.ties, order, options.communities);
  return analysis;
}

}  // namespace quorvane
