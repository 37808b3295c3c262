// backbone_run: the backbone analysis of one run and the values it gives
// each pair.
//
// Owns the run's whole backbone analysis (observed tests, correction, groups,
// centrality and the false-positive check, made in one call), the lookup of
// one pair's exact test in it, and the results of every ordered pair that
// the tables and the map page show (the legacy statistics with the exact
// test's values). It takes the population, the incidence and the test as
// parameters and returns plain values; it writes no file and knows no file
// format, and never touches the console, the platform or the run's options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "backbone/backbone.h"
#include "intake/population.h"
#include "stats/pair_statistics.h"

namespace quorvane {

struct BackboneRun {
  BackboneOptions options;
  NullModelOptions nullModel;
  std::int32_t persons = 0;
  std::int64_t groupRecords = 0;     // n
  std::int64_t trades = 0;           // curveball trades per sample
  std::int64_t repeatedReports = 0;  // reports counted once (groups from the evidence)
  // Per class: its header word, the persons it allows and its groups.
  std::vector<std::string> classHeaders;
  std::vector<std::int64_t> classPersons;
  std::vector<std::int64_t> classGroups;
  std::vector<std::int32_t> stratum;  // each slot's class: the check trades within them
  BackboneAnalysis analysis;
  Centrality centrality;
  FalsePositiveCheck check;
  // Where each first slot's pairs start in analysis.tests.pairs (persons + 2
  // entries), so a pair's test is found without a scan.
  std::vector<std::size_t> pairRowStart;
};

// The whole analysis: the observed tests, the correction, the backbone ties
// and groups, the centrality from the legacy nomination counts, and the
// false-positive check with nullModel.samples samples (none when 0), its
// trades kept within the strata of the classes. order is the visiting order
// of the peer groups (nameOrder of the roster; empty = slot order).
// classHeaders names the incidence's classes for the summary (missing words
// are empty). Each group's centrality is relative to the top group of its
// class.
BackboneRun runBackbone(const Incidence& incidence, const std::vector<Count>& nominations,
                        const BackboneOptions& options, const NullModelOptions& nullModel,
                        const std::vector<std::int32_t>& order = {},
                        const std::vector<std::string>& classHeaders = {});

// runBackbone in two steps, for a caller with other work to do while the
// check runs: everything but the check (run.check left empty), then the
// check's figures for run.check, read from the run (its options and
// nullModel) and the same incidence and order. Only reads the run, so other
// threads may read it meanwhile.
BackboneRun runObservedBackbone(const Incidence& incidence, const std::vector<Count>& nominations,
                                const BackboneOptions& options, const NullModelOptions& nullModel,
                                const std::vector<std::int32_t>& order,
                                const std::vector<std::string>& classHeaders);
FalsePositiveCheck falsePositiveCheckOf(const BackboneRun& run, const Incidence& incidence,
                                        const std::vector<std::int32_t>& order);
// With groups from the evidence, once run.check is made: the groups of the
// classes whose test does not pass are dropped (their persons are in no
// group) and the centrality made again. Nothing otherwise, nor without the
// test (0 samples: the groups are reported untested).
void settleGroups(BackboneRun& run, const std::vector<Count>& nominations);
// Whether the run's groups are tested class by class (groups from the
// evidence, with samples): the groups table then has their class's p and q.
bool hasGroupTest(const BackboneRun& run);

// The values of the unordered pair {a, b} (a != b). A pair that never shared
// a group has p = q = Holm = 1 and is no tie.
struct PairBackbone {
  double p = 1.0;
  double q = 1.0;
  double holm = 1.0;
  bool tie = false;
};
PairBackbone pairBackbone(const BackboneRun& run, Person a, Person b);

// The results of an ordered pair (x, y), x != y, with m >= 1.
struct PairResult {
  Person x = 0;
  Person y = 0;
  PairCounts counts;
  PairStatistics statistics;
  // The exact test of {x, y}, when the run made a backbone analysis
  // (analysed); otherwise backbone holds the values of a pair never tested.
  bool analysed = false;
  PairBackbone backbone;
};

// Every ordered pair that shared a group at least once, in slot order of x,
// then of y, with the statistics the report's grid shows for it. Pairs with
// m = 0 are left out: they can never pass either test, and the list stays
// proportional to the data instead of to the square of the roster. With a
// backbone analysis each pair also gets its exact test's values.
std::vector<PairResult> pairResults(const Population& population, const CoOccurrenceTable& table,
                                    const SignificanceTest& test,
                                    const BackboneRun* backbone = nullptr);

// The same pairs, made one at a time as they are visited and never kept, so
// that the tables and the page that show every pair hold one at a time; or
// pairs listed by the caller.
class PairResults {
 public:
  PairResults(const Population& population, const CoOccurrenceTable& table,
              const SignificanceTest& test, const BackboneRun* backbone = nullptr);
  // Not explicit: a list serves wherever pairs are asked for.
  PairResults(std::vector<PairResult> listed);
  PairResults(std::initializer_list<PairResult> listed) : listed_(listed) {}

  // Calls visit with each pair, in the order above (or the list's).
  void forEach(const std::function<void(const PairResult&)>& visit) const;

 private:
  const Population* population_ = nullptr;  // null: the listed pairs
  const CoOccurrenceTable* table_ = nullptr;
  SignificanceTest test_{};
  const BackboneRun* backbone_ = nullptr;
  std::vector<PairResult> listed_;
};

}  // namespace quorvane
