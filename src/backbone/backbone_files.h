// backbone_files: the backbone analysis of one run and the files that show it.
//
// Owns the run's whole backbone analysis (observed tests, correction, groups,
// centrality and the false-positive check, made in one call), the groups
// table BASE_GROUPS_<level><criterion>.csv, the summary's sentences (the text
// of BASE_SUMMARY_<level><criterion>.txt and of the note on standard error),
// and the values the pairs and persons tables take from the analysis. It
// takes the population and the incidence as parameters and writes only to
// the files it is handed; it never touches the console, the platform or the
// run's options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backbone/backbone.h"
#include "intake/population.h"
#include "text/text.h"

namespace quorvane {

// The level a run's level answer stands for: "05" 0.05, "02" 0.025, "01"
// 0.01; negative for any other answer, so that no pair is a backbone tie.
double backboneLevelFor(std::string_view level);

struct BackboneRun {
  BackboneOptions options;
  NullModelOptions nullModel;
  std::int32_t persons = 0;
  std::int64_t groupRecords = 0;  // n
  std::int64_t trades = 0;        // curveball trades per sample
  // Per class: its header word, the persons it allows and its groups.
  std::vector<std::string> classHeaders;
  std::vector<std::int64_t> classPersons;
  std::vector<std::int64_t> classGroups;
  BackboneAnalysis analysis;
  Centrality centrality;
  FalsePositiveCheck check;
  // Where each first slot's pairs start in analysis.tests.pairs (persons + 2
  // entries), so a pair's test is found without a scan.
  std::vector<std::size_t> pairRowStart;
};

// The whole analysis: the observed tests, the correction, the backbone ties
// and groups, the centrality from the legacy nomination counts, and the
// false-positive check with nullModel.samples samples (none when 0).
// classHeaders names the incidence's classes for the summary (missing
// words are empty).
BackboneRun runBackbone(const Incidence& incidence, const std::vector<Count>& nominations,
                        const BackboneOptions& options, const NullModelOptions& nullModel,
                        const std::vector<std::string>& classHeaders = {});

// The values of the unordered pair {a, b} (a != b) for the pairs table. A
// pair that never shared a group has p = q = Holm = 1 and is no tie.
struct PairBackbone {
  double p = 1.0;
  double q = 1.0;
  double holm = 1.0;
  bool tie = false;
};
PairBackbone pairBackbone(const BackboneRun& run, Person a, Person b);

// The persons table's group, relative_centrality and centrality fields of
// person p, each preceded by a comma: group 0 and two empty fields for a
// person in no group.
void appendPersonBackbone(std::string& out, const BackboneRun& run, Person p);

// BASE_GROUPS_<level><criterion>.csv: group,size,base,centrality_value,
// centrality,members, one row per group; members are the names in slot
// order, separated by one blank.
void writeGroupsTable(OutputFile& file, const Population& population, const BackboneRun& run);

// The summary in plain sentences, one per line, without line ends.
std::vector<std::string> summaryLines(const BackboneRun& run);
// BASE_SUMMARY_<level><criterion>.txt: the summary's lines, each ended CR LF.
void writeSummary(OutputFile& file, const BackboneRun& run);

}  // namespace quorvane
