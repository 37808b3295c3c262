#include "backbone/backbone_run.h"

#include <algorithm>
#include <utility>

namespace quorvane {
namespace {

// Turns counts per first slot into starts. With 3 persons and the pairs (1,3) and (2,3), the
// counts 0,0,1,1,0 become 0,0,1,2,2, so slot 2 has the range from 1 up to 2. The pairs must be
// ordered by first.
std::vector<std::size_t> pairRowStarts(const PairTests& tests, std::int32_t persons) {
  std::vector<std::size_t> start(static_cast<std::size_t>(persons) + 2, 0);
  for (const PairTest& pair : tests.pairs) start[static_cast<std::size_t>(pair.first) + 1] += 1;
  for (std::size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
  return start;
}

}  // namespace

BackboneRun runBackbone(const Incidence& incidence, const std::vector<Count>& nominations,
                        const BackboneOptions& options, const NullModelOptions& nullModel,
                        const std::vector<std::int32_t>& order,
                        const std::vector<std::string>& classHeaders) {
  BackboneRun run =
      runObservedBackbone(incidence, nominations, options, nullModel, order, classHeaders);
  run.check = falsePositiveCheckOf(run, incidence, order);
  settleGroups(run, nominations);
  return run;
}

bool hasGroupTest(const BackboneRun& run) {
  return run.options.groups == GroupMethod::Evidence && run.nullModel.samples > 0;
}

void settleGroups(BackboneRun& run, const std::vector<Count>& nominations) {
  if (run.options.groups != GroupMethod::Evidence || run.check.classes.empty()) return;
  std::vector<bool> keep;
  for (const ClassVerdict& verdict : run.check.classes) keep.push_back(verdict.structure);
  run.analysis.groups = keepGroupsOfClasses(run.analysis.groups, keep);
  run.centrality = computeCentrality(run.analysis.groups, nominations, run.analysis.groups.classOf);
}

FalsePositiveCheck falsePositiveCheckOf(const BackboneRun& run, const Incidence& incidence,
                                        const std::vector<std::int32_t>& order) {
  if (run.nullModel.samples <= 0) return FalsePositiveCheck{};
  return checkFalsePositives(incidence, run.options, run.nullModel, run.stratum, order,
                             run.analysis.classModularity);
}

BackboneRun runObservedBackbone(const Incidence& incidence, const std::vector<Count>& nominations,
                                const BackboneOptions& options, const NullModelOptions& nullModel,
                                const std::vector<std::int32_t>& order,
                                const std::vector<std::string>& classHeaders) {
  BackboneRun run;
  const ClassLayout layout = classLayout(incidence);
  run.classHeaders = classHeaders;
  run.classHeaders.resize(static_cast<std::size_t>(layout.classCount));
  run.classPersons = layout.classPersons;
  for (std::size_t c = 0; c + 1 < layout.classGroupStart.size(); ++c) {
    run.classGroups.push_back(
        static_cast<std::int64_t>(layout.classGroupStart[c + 1] - layout.classGroupStart[c]));
  }
  run.options = options;
  run.nullModel = nullModel;
  run.persons = incidence.personCount;
  run.groupRecords = incidence.groupCount;
  run.stratum = layout.stratum;
  run.trades = curveballTrades(incidence, run.stratum);
  run.analysis = analyseBackbone(incidence, options, order);
  // Centrality reads the groups and the classOf that the analysis has just set, so this can't move
  // above it.
  run.centrality = computeCentrality(run.analysis.groups, nominations, run.analysis.groups.classOf);
  run.pairRowStart = pairRowStarts(run.analysis.tests, incidence.personCount);
  return run;
}

PairBackbone pairBackbone(const BackboneRun& run, Person a, Person b) {
  const Person first = std::min(a, b);
  const Person second = std::max(a, b);
  const std::vector<PairTest>& pairs = run.analysis.tests.pairs;
  const auto begin = pairs.begin() + static_cast<std::ptrdiff_t>(run.pairRowStart[slotOf(first)]);
  const auto end = pairs.begin() + static_cast<std::ptrdiff_t>(run.pairRowStart[slotOf(first) + 1]);
  const auto found = std::lower_bound(
      begin, end, second, [](const PairTest& pair, Person slot) { return pair.second < slot; });
  PairBackbone values;
  if (found == end || found->second != second) return values;
  values.p = found->p;
  const Adjusted adjusted = adjustedValue(run.analysis.adjusted, found->p);
  values.q = adjusted.q;
  values.holm = adjusted.holm;
  const double decisive = run.options.correction == Correction::BenjaminiHochberg ? values.q
                          : run.options.correction == Correction::Holm            ? values.holm
                          : run.options.correction == Correction::DiscreteBH      ? adjusted.dbh
                                                                                  : values.p;
  values.tie = decisive <= run.options.level;
  return values;
}

namespace {

template <typename Visit>
void visitPairResults(const Population& population, const CoOccurrenceTable& table,
                      const SignificanceTest& test, const BackboneRun* backbone, Visit&& visit) {
  for (Person x = 1; x <= table.size; ++x) {
    const Cell* row = table.row(x);
    for (Person y = 1; y <= table.size; ++y) {
      const Cell together = row[slotOf(y - 1)];
      // Leaves out pairs never named together and a person paired with themselves. Both orders are
      // walked, so persons 2 and 5 come up as (2,5) and again as (5,2) where both cells are at
      // least 1.
      if (together < 1 || y == x) continue;
      PairResult pair;
      pair.x = x;
      pair.y = y;
      pair.counts = PairCounts{population.groupCount, population.nominations(x),
                               population.nominations(y), together};
      pair.statistics = computePairStatistics(pair.counts, test);
      if (backbone != nullptr) {
        pair.analysed = true;
        pair.backbone = pairBackbone(*backbone, x, y);
      }
      // The pair lasts only for this pass of the loop, so a visitor has to copy what it wants to
      // keep.
      visit(pair);
    }
  }
}

}  // namespace

std::vector<PairResult> pairResults(const Population& population, const CoOccurrenceTable& table,
                                    const SignificanceTest& test, const BackboneRun* backbone) {
  std::vector<PairResult> pairs;
  visitPairResults(population, table, test, backbone,
                   [&pairs](const PairResult& pair) { pairs.push_back(pair); });
  return pairs;
}

// Keeps the addresses of the population, the table and the backbone, not copies, so these have to
// outlive the object. No pair is computed until forEach runs.
PairResults::PairResults(const Population& population, const CoOccurrenceTable& table,
                         const SignificanceTest& test, const BackboneRun* backbone)
    : population_(&population), table_(&table), test_(test), backbone_(backbone) {}

PairResults::PairResults(std::vector<PairResult> listed) : listed_(std::move(listed)) {}

void PairResults::forEach(const std::function<void(const PairResult&)>& visit) const {
  // A null population means the pairs come from the stored list. Otherwise they are worked out
  // again on each call and handed over one at a time, without a list of them in memory.
  if (population_ == nullptr) {
    for (const PairResult& pair : listed_) visit(pair);
    return;
  }
  visitPairResults(*population_, *table_, test_, backbone_, visit);
}

}  // namespace quorvane
