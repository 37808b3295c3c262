#include "support/picture_from_data.h"

#include <string>
#include <vector>

#include "backbone/backbone_files.h"
#include "intake/intake.h"
#include "picture/map_input.h"
#include "stats/stats.h"
#include "support/fake_platform.h"
#include "tables/tables.h"
#include "text/text.h"

namespace quorvane::testing {

bool mapPageInputFromData(const std::string& dataFileName, const std::string& bytes,
                          MapPageInput& input, std::string& error) {
  FakePlatform platform;
  platform.files[dataFileName] = bytes;
  Console console{&platform};
  InputFile data;
  if (!openInput(data, platform, dataFileName, error)) return false;
  OutputFile report;
  openOutput(report, console, "report.txt");
  Intake intake = readNominations(data, report, nullptr);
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
  const BackboneRun backbone =
      runBackbone(incidence, population.nominationCount,
                  BackboneOptions{backboneLevelFor("05"), Correction::BenjaminiHochberg},
                  NullModelOptions{20, 20091, 1});
  const std::vector<TablePair> pairs =
      pairsForTables(population, table, significanceTestFor("E", "05"), &backbone);
  input = mapPageInputFor(population, backbone, pairs, MapPageHeading{dataFileName, "05", "E"});
  return true;
}

}  // namespace quorvane::testing
