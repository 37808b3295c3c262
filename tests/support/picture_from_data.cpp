/*
 * Runs the program's intake and analysis on bytes held in memory and turns the results into a map
 * page input. The reading goes through a FakePlatform that lives only for the call. The intake's
 * records feed two paths, the co-occurrence table and the backbone, which meet again in
 * pairResults; the classes are filled in last, from the trace. On failure input is left untouched.
 */
#include "support/picture_from_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backbone/backbone_run.h"
#include "intake/intake.h"
#include "io/io.h"
#include "run/map_input.h"
#include "stats/stats.h"
#include "support/fake_platform.h"
#include "tables/tables.h"

namespace quorvane::testing {
namespace {

// A stand-in for classes from header records until the run itself knows
// them: each T record starts a class named by its word, and a person
// belongs to the class in which the data first name them.
void assignClasses(const RecordTrace& trace, const GroupRecords& records, MapPageInput& input) {
  // Still -1 before the first header, so a person named there keeps a negative index and can be
  // claimed by a later class.
  std::int32_t current = -1;
  for (const TracedRecord& record : trace.records) {
    if (record.kind == TracedKind::Header) {
      input.classes.push_back(MapClass{record.recordWord});
      current = static_cast<std::int32_t>(input.classes.size()) - 1;
    } else if (record.kind == TracedKind::Group && record.group < records.start.size()) {
      // A group's members run up to the next group's start, the last group's to the end: with
      // starts 0 and 3 and five members, group 1 covers positions 3 and 4. Members are person
      // numbers from 1, hence the minus 1 below.
      std::size_t end = record.group + 1 < records.start.size() ? records.start[record.group + 1]
                                                                : records.members.size();
      for (std::size_t k = records.start[record.group]; k < end; ++k) {
        MapPerson& person = input.persons[static_cast<std::size_t>(records.members[k] - 1)];
        if (person.classIndex < 0) person.classIndex = current;
      }
    }
  }
}

}  // namespace

bool mapPageInputFromData(const std::string& dataFileName, const std::string& bytes,
                          MapPageInput& input, std::string& error) {
  FakePlatform platform;
  platform.files[dataFileName] = bytes;
  Screen screen{&platform};
  OutputSet console{screen};
  InputFile data;
  if (!openInput(data, platform, dataFileName, error)) return false;
  OutputFile report;
  openOutput(report, console, "report.txt");
  RecordTrace trace;
  Intake intake = readNominations(data, report, nullptr, &trace);
  closeFile(report);
  closeFile(data);
  if (intake.outcome != IntakeOutcome::Complete) {
    error = "the intake did not complete";
    return false;
  }
  const Population& population = intake.population;
  const CoOccurrenceTable table = buildCoOccurrenceTable(population, intake.records);
  const Incidence incidence = incidenceFromRecords(
      population.nomineeCount, intake.records.members, intake.records.start,
      intake.records.recordClass, static_cast<std::int32_t>(intake.records.classHeaders.size()));
  const BackboneRun backbone = runBackbone(
      incidence, population.nominationCount,
      BackboneOptions{levelProbability(significanceLevelFor("05")), Correction::BenjaminiHochberg,
                      PairModel::Sdsm},
      NullModelOptions{20, 20091, 1}, nameOrder(population.roster), intake.records.classHeaders);
  const std::vector<PairResult> pairs = pairResults(
      population, table, significanceTestFor("E", significanceLevelFor("05")), &backbone);
  input = mapPageInputFor(population, backbone, pairs, backboneSummaryLines(backbone),
                          MapPageHeading{dataFileName, "05", "E"});
  // Must follow the assignment to input above, which replaces the whole object and would wipe the
  // class list and indexes.
  assignClasses(trace, intake.records, input);
  return true;
}

}  // namespace quorvane::testing
