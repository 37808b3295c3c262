#include "commands/after_groups.h"

#include <string_view>
#include <utility>

#include "backbone/backbone_run.h"
#include "commands/batch_run.h"
#include "commands/input_guard.h"
#include "commands/study_lists.h"
#include "compare/compare.h"
#include "io/io.h"
#include "run/data_file.h"
#include "run/exit_status.h"
#include "run/failure_lines.h"
#include "run/result_files.h"
#include "run/run.h"
#include "stats/pair_statistics.h"
#include "tables/compare_tables.h"
#include "text/text.h"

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
  DataFileIntake data = openAndReadDataFile(platform, name, settings.aliases);
  result.opened = data.opened;
  if (!data.complete()) {
    platform.writeStandardError(data.failureLine + "\n");
    return result;
  }
  const Population& population = data.intake.population;
  const BackboneOptions options{levelProbability(settings.level.meaning), settings.correction,
                                settings.model};
  BackboneAnalysis analysis =
      analyseBackbone(incidenceOf(data.intake), options, nameOrder(population.roster));
  result.persons.names = std::move(data.intake.population.roster);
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

// The pairs table of the run whose persons table is named, with these
// settings' tag.
std::string pairsTableBeside(const PersonsTableName& name, const RunSettings& settings) {
  RunSettings earlier = settings;
  earlier.baseName = name.base;
  earlier.tablesWanted = true;
  return resultFileName(ResultKind::pairsTable, earlier);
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
        programErrorText(personsFile + " is not a table of a statistics run with these settings" +
                         " (their tables end in _" + tag + ".csv; give the options of that run)"));
    result.opened = true;
    return result;
  }
  const std::string pairsFile = pairsTableBeside(name, settings);
  CsvTable persons;
  CsvTable pairs;
  std::string error;
  if (!readCsvFile(platform, "--compare", personsFile, persons, error) ||
      !readCsvFile(platform, "--compare", pairsFile, pairs, error)) {
    platform.writeStandardError(programErrorText(error));
    return result;
  }
  result.opened = true;
  if (!analysedFromTables(persons, personsFile, pairs, pairsFile, result.persons, error)) {
    platform.writeStandardError(programErrorText(error));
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

// The files the comparison reads: each side's data file, or its persons
// table and the pairs table beside it, and the aliases.
std::vector<CommandInput> comparedInputs(const Platform& platform, const BatchOptions& options,
                                         const RunSettings& settings) {
  std::vector<CommandInput> inputs;
  for (const std::string& name : options.compared) {
    const PersonsTableName table = personsTableName(platform, name);
    if (table.isTable) {
      inputs.push_back({name, "table"});
      inputs.push_back({pairsTableBeside(table, settings), "table"});
    } else {
      inputs.push_back({name, "data file"});
    }
  }
  if (!options.aliasesFile.empty()) inputs.push_back({options.aliasesFile, "aliases file"});
  return inputs;
}

// The comparison's settings, named for its files: FOLDER/COMPARE_A_B in the
// output folder, or else in A's folder.
RunSettings comparisonNaming(const Platform& platform, const BatchOptions& options,
                             const RunSettings& settings) {
  const std::string& fileA = options.compared[0];
  std::string folder = options.outputDirectory;
  if (folder.empty()) {
    folder = fileA.substr(0, platform.directoryPartLength(fileA));
  } else if (platform.directoryPartLength(folder) != folder.size()) {
    folder.push_back(platform.pathSeparator());
  }
  RunSettings naming = settings;
  naming.baseName = folder + "COMPARE_" + analysisName(platform, fileA) + "_" +
                    analysisName(platform, options.compared[1]);
  return naming;
}

}  // namespace

int runCompare(Platform& platform, const BatchOptions& options) {
  const std::string missingFolder = missingOutputFolder(platform, options);
  if (!missingFolder.empty()) return usageError(platform, missingFolder);
  StudyLists lists;
  std::string listError;
  if (!readStudyLists(platform, std::string(), options.aliasesFile, lists, listError)) {
    return usageError(platform, listError);
  }
  RunSettings settings = options.run;
  if (lists.hasAliases) settings.aliases = &lists.aliases;
  const std::string& fileA = options.compared[0];
  const std::string& fileB = options.compared[1];
  // Nothing the comparison reads may be one of its files.
  const RunSettings naming = comparisonNaming(platform, options, settings);
  std::vector<CommandOutput> written;
  forEachResultFile(ResultWriter::comparison, naming, [&](ResultKind, const std::string& name) {
    written.push_back({name, "--compare"});
  });
  const std::vector<CommandInput> inputs = comparedInputs(platform, options, settings);
  const std::string harmed = inputWrittenAs(platform, inputs, written, platform.currentDirectory());
  if (!harmed.empty()) return usageError(platform, harmed);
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
  const Comparison comparison = compareAnalyses(a.persons, b.persons);
  const std::vector<std::string> lines = comparisonLines(comparison, nameA, nameB);

  Screen screen{&platform};
  screen.redirect = [&platform](std::string_view line, bool) {
    platform.writeStandardError(escapeControls(std::string(line) + "\n"));
  };
  OutputSet outputs(screen);
  outputs.commitTogether = true;
  outputs.guardedInputs = guardedInputs(platform, inputs);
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
    platform.writeStandardError(escapeControls(note));
  }
  return outputs.outputFailed ? kExitIncomplete : kExitSuccess;
}

}  // namespace quorvane
