#include "run/after_groups.h"

#include <string_view>
#include <utility>

#include "backbone/backbone_run.h"
#include "compare/compare.h"
#include "intake/intake.h"
#include "io/io.h"
#include "run/exit_status.h"
#include "run/run.h"
#include "run/study_lists.h"
#include "stats/pair_statistics.h"
#include "tables/compare_tables.h"

namespace quorvane {
namespace {

// One data file read and analysed as a statistics run analyses it.
struct Analysed {
  // False leads to kExitNoData. A table refused for its tag also sets it, so that runCompare gets
  // past that test and answers with kExitUsage.
  bool opened = false;
  // Set last, once persons is filled; persons must not be used while this is false.
  bool complete = false;
  AnalysedPersons persons;
};

Analysed analyseDataFile(Platform& platform, const std::string& name, const RunSettings& settings) {
  Analysed result;
  InputFile data;
  std::string reason;
  if (!openInput(data, platform, name, reason)) {
    platform.writeStandardError("CANNOT OPEN DATA FILE: " + name + " (" + reason + ")\n");
    return result;
  }
  result.opened = true;
  OutputFile noReport;  // never opened: intake's listing goes nowhere
  Intake intake = readNominations(data, noReport, nullptr, nullptr, settings.aliases);
  closeFile(data);
  if (intake.outcome == IntakeOutcome::TooManyPersons) {
    platform.writeStandardError("TOO MANY PERSONS: " + name + " NAMES MORE THAN " +
                                std::to_string(kMaxPersons) + "\n");
    return result;
  }
  if (intake.outcome == IntakeOutcome::ReadFailed) {
    platform.writeStandardError("CANNOT READ DATA FILE: " + name + " (" + intake.readError + ")\n");
    return result;
  }
  const Population& population = intake.population;
  const Incidence incidence = incidenceFromRecords(population.nomineeCount, population.groupCount,
                                                   intake.records.members, intake.records.start);
  const BackboneOptions options{levelProbability(settings.level.meaning), settings.correction};
  BackboneAnalysis analysis = analyseBackbone(incidence, options, nameOrder(population.roster));
  result.persons.names = std::move(intake.population.roster);
  result.persons.groupOf = std::move(analysis.groups.groupOf);
  result.persons.ties = std::move(analysis.ties);
  result.complete = true;
  return result;
}

constexpr std::string_view kPersonsTableEnd = "_PERSONS.csv";

bool namesPersonsTable(const std::string& name) {
  return name.size() > kPersonsTableEnd.size() &&
         name.compare(name.size() - kPersonsTableEnd.size(), kPersonsTableEnd.size(),
                      kPersonsTableEnd) == 0;
}

// An earlier run's results, named by its persons table: that table and the
// pairs table of the same base and tag beside it.
Analysed readResultTables(Platform& platform, const std::string& personsFile,
                          const RunSettings& settings) {
  Analysed result;
  const std::string base = personsFile.substr(0, personsFile.size() - kPersonsTableEnd.size());
  const std::string pairsFile = base + "_PAIRS_" + afterGroupsTag(settings) + ".csv";
  CsvTable persons;
  CsvTable pairs;
  std::string error;
  if (!readCsvFile(platform, "--compare", personsFile, persons, error) ||
      !readCsvFile(platform, "--compare", pairsFile, pairs, error)) {
    platform.writeStandardError("quorvane: " + error + "\n");
    return result;
  }
  result.opened = true;
  if (!analysedFromTables(persons, personsFile, pairs, pairsFile, result.persons, error)) {
    platform.writeStandardError("quorvane: " + error + "\n");
    return result;
  }
  result.complete = true;
  return result;
}

// A data file, or an earlier run's tables when the name is a persons table.
Analysed analysisOf(Platform& platform, const std::string& name, const RunSettings& settings) {
  if (namesPersonsTable(name)) return readResultTables(platform, name, settings);
  return analyseDataFile(platform, name, settings);
}

// A data file's name without folder and extension; a persons table's base
// name without folder.
std::string analysisName(const Platform& platform, const std::string& name) {
  const std::string last = name.substr(platform.directoryPartLength(name));
  if (namesPersonsTable(last)) return last.substr(0, last.size() - kPersonsTableEnd.size());
  return deriveBaseName(platform, last);
}

int usageError(Platform& platform, const std::string& message) {
  platform.writeStandardError("quorvane: " + message + "\n");
  return kExitUsage;
}

}  // namespace

std::string afterGroupsTag(const RunSettings& settings) {
  return settings.level.text + settings.criterion;
}

int runCompare(Platform& platform, const BatchOptions& options) {
  if (!options.outputDirectory.empty() && !platform.isDirectory(options.outputDirectory)) {
    return usageError(platform,
                      "--output-dir " + options.outputDirectory + " is not an existing folder");
  }
  StudyLists lists;
  std::string listError;
  if (!readStudyLists(platform, std::string(), options.aliasesFile, lists, listError)) {
    return usageError(platform, listError);
  }
  RunSettings settings = options.run;
  if (lists.hasAliases) settings.aliases = &lists.aliases;
  const std::string& fileA = options.compared[0];
  const std::string& fileB = options.compared[1];
  const Analysed a = analysisOf(platform, fileA, settings);
  const Analysed b = analysisOf(platform, fileB, settings);
  if (!a.opened || !b.opened) return kExitNoData;
  // A table that is not one of a statistics run's is the caller's mistake.
  for (const auto& [analysed, name] : {std::pair{&a, &fileA}, std::pair{&b, &fileB}}) {
    if (!analysed->complete && namesPersonsTable(*name)) return kExitUsage;
  }
  if (!a.complete || !b.complete) return kExitIncomplete;

  const std::string nameA = analysisName(platform, fileA);
  const std::string nameB = analysisName(platform, fileB);
  std::string folder = options.outputDirectory;
  if (folder.empty()) {
    folder = fileA.substr(0, platform.directoryPartLength(fileA));
  } else if (platform.directoryPartLength(folder) != folder.size()) {
    folder.push_back(platform.pathSeparator());
  }
  const std::string base =
      folder + "COMPARE_" + nameA + "_" + nameB + "_" + afterGroupsTag(settings);
  const Comparison comparison = compareAnalyses(a.persons, b.persons);
  const std::vector<std::string> lines = comparisonLines(comparison, nameA, nameB);

  Screen screen{&platform};
  screen.redirect = [&platform](std::string_view line, bool) {
    platform.writeStandardError(std::string(line) + "\n");
  };
  OutputSet outputs(screen);
  outputs.commitTogether = true;
  OutputFile table;
  openOutput(table, outputs, base + ".csv");
  writeMovedTable(table, a.persons, comparison);
  closeFile(table);
  OutputFile text;
  openOutput(text, outputs, base + ".txt");
  writeComparisonText(text, lines);
  closeFile(text);
  commitOutputs(outputs, CommitOptions{options.syncWanted});
  if (!options.quiet) {
    std::string note;
    for (const std::string& line : lines) note += line + "\n";
    platform.writeStandardError(note);
  }
  return outputs.outputFailed ? kExitIncomplete : kExitSuccess;
}

}  // namespace quorvane
