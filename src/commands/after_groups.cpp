#include "commands/after_groups.h"

#include <string_view>
#include <utility>

#include "backbone/backbone_run.h"
#include "commands/study_lists.h"
#include "compare/compare.h"
#include "intake/intake.h"
#include "io/io.h"
#include "run/exit_status.h"
#include "run/result_files.h"
#include "run/run.h"
#include "stats/pair_statistics.h"
#include "tables/compare_tables.h"

namespace quorvane {
namespace {

// One data file read and analysed as a statistics run analyses it.
struct Analysed {
  bool opened = false;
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
  const Incidence incidence = incidenceFromRecords(
      population.nomineeCount, intake.records.members, intake.records.start,
      intake.records.recordClass, static_cast<std::int32_t>(intake.records.classHeaders.size()));
  const BackboneOptions options{levelProbability(settings.level.meaning), settings.correction,
                                settings.model};
  BackboneAnalysis analysis = analyseBackbone(incidence, options, nameOrder(population.roster));
  result.persons.names = std::move(intake.population.roster);
  result.persons.groupOf = std::move(analysis.groups.groupOf);
  result.persons.ties = std::move(analysis.ties);
  result.complete = true;
  return result;
}

constexpr std::string_view kPersonsPart = "_PERSONS";
constexpr std::string_view kCsvEnd = ".csv";

// A name of an earlier run's persons table, split: FOLDER/BASE, then the
// tag ("05E"; empty for a run without statistics). A name is one when its
// last part holds "_PERSONS" followed by ".csv" or by "_", a tag and ".csv".
struct PersonsTableName {
  bool isTable = false;
  std::string base;
  std::string tag;
};

PersonsTableName personsTableName(const Platform& platform, const std::string& name) {
  PersonsTableName result;
  const std::size_t lastPart = platform.directoryPartLength(name);
  const std::size_t at = name.rfind(kPersonsPart);
  if (at == std::string::npos || at <= lastPart) return result;
  const std::string_view rest = std::string_view(name).substr(at + kPersonsPart.size());
  if (rest.size() < kCsvEnd.size() || rest.substr(rest.size() - kCsvEnd.size()) != kCsvEnd) {
    return result;
  }
  const std::string_view tag = rest.substr(0, rest.size() - kCsvEnd.size());
  if (!tag.empty() && tag.front() != '_') return result;
  result.isTable = true;
  result.base = name.substr(0, at);
  result.tag = tag.empty() ? std::string() : std::string(tag.substr(1));
  return result;
}

// An earlier run's results, named by its persons table: that table and the
// pairs table of the same base and tag beside it. Its tag must be the one
// these options give, so that the comparison's name says what it compares.
Analysed readResultTables(Platform& platform, const std::string& personsFile,
                          const PersonsTableName& name, const RunSettings& settings) {
  Analysed result;
  const std::string tag = resultTag(settings);
  if (name.tag != tag) {
    platform.writeStandardError(
        "quorvane: " + personsFile + " is not a table of a statistics run with these settings" +
        " (their tables end in _" + tag + ".csv; give the options of that run)\n");
    result.opened = true;
    return result;
  }
  RunSettings earlier = settings;
  earlier.baseName = name.base;
  earlier.tablesWanted = true;
  const std::string pairsFile = resultFileName(ResultKind::pairsTable, earlier);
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
  const PersonsTableName table = personsTableName(platform, name);
  if (table.isTable) return readResultTables(platform, name, table, settings);
  return analyseDataFile(platform, name, settings);
}

// A data file's name without folder and extension; a persons table's base
// name without folder.
std::string analysisName(const Platform& platform, const std::string& name) {
  const PersonsTableName table = personsTableName(platform, name);
  const std::string& stem = table.isTable ? table.base : name;
  const std::string last = stem.substr(platform.directoryPartLength(stem));
  return table.isTable ? last : deriveBaseName(platform, last);
}

int usageError(Platform& platform, const std::string& message) {
  platform.writeStandardError("quorvane: " + message + "\n");
  return kExitUsage;
}

}  // namespace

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
    if (!analysed->complete && personsTableName(platform, *name).isTable) return kExitUsage;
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
  RunSettings naming = settings;
  naming.baseName = folder + "COMPARE_" + nameA + "_" + nameB;
  const Comparison comparison = compareAnalyses(a.persons, b.persons);
  const std::vector<std::string> lines = comparisonLines(comparison, nameA, nameB);

  Screen screen{&platform};
  screen.redirect = [&platform](std::string_view line, bool) {
    platform.writeStandardError(std::string(line) + "\n");
  };
  OutputSet outputs(screen);
  outputs.commitTogether = true;
  OutputFile table;
  openOutput(table, outputs, resultFileName(ResultKind::comparisonTable, naming));
  writeMovedTable(table, a.persons, comparison);
  closeFile(table);
  OutputFile text;
  openOutput(text, outputs, resultFileName(ResultKind::comparisonText, naming));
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
