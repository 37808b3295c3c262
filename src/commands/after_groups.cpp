#include "commands/after_groups.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "backbone/backbone_run.h"
#include "commands/batch_run.h"
#include "commands/input_guard.h"
#include "commands/study_lists.h"
#include "compare/compare.h"
#include "io/exit_status.h"
#include "io/failure_lines.h"
#include "io/io.h"
#include "run/data_file.h"
#include "run/result_files.h"
#include "run/run.h"
#include "stats/pair_statistics.h"
#include "tables/compare_tables.h"
#include "text/name_forms.h"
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
                                settings.model, settings.groups};
  // The groups a run with these settings reports: from the evidence, those
  // of the classes that pass their group test.
  NullModelOptions nullModel;
  nullModel.samples = settings.groups == GroupMethod::Evidence ? settings.nullSamples : 0;
  nullModel.seed = settings.seed;
  nullModel.threads = static_cast<std::int32_t>(std::max(1u, settings.analysisThreads));
  BackboneRun run = runBackbone(analysedIncidence(settings.groups, data.intake),
                                population.nominationCount, options, nullModel,
                                nameOrder(population.roster), data.intake.records.classHeaders);
  result.persons.names = std::move(data.intake.population.roster);
  result.persons.groupOf = std::move(run.analysis.groups.groupOf);
  result.persons.ties = std::move(run.analysis.ties);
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

// A path's parts, last first, without empty and "." parts.
std::vector<std::string> pathParts(const Platform& platform, std::string stem) {
  std::vector<std::string> parts;
  while (!stem.empty()) {
    const std::size_t folder = platform.directoryPartLength(stem);
    std::string part = stem.substr(folder);
    if (part.empty()) {  // a separator at the end ("wave1/")
      stem.pop_back();
      continue;
    }
    if (part != ".") parts.push_back(std::move(part));
    if (folder == 0) break;
    stem.resize(folder - 1);
  }
  return parts;
}

// The parts of a name, a relative one completed with the current folder, so
// that labels are the same however the two sides are named.
std::vector<std::string> completedParts(Platform& platform, std::string name) {
  if (!platform.isAbsolutePath(name)) {
    name = platform.currentDirectory() + platform.pathSeparator() + name;
  }
  // The generic form keeps '/' on Windows too, where the native one would
  // turn every '/' into '\' that a platform of '/' names cannot split.
  return pathParts(platform, std::filesystem::path(name).lexically_normal().generic_string());
}

// The name an analysis is known by, its path's parts last first: a data
// file's without its extension, a persons table's base name.
std::vector<std::string> analysisParts(Platform& platform, const std::string& name) {
  const PersonsTableName table = personsTableName(platform, name);
  std::string stem = name;
  if (table.isTable) {
    stem = table.base;
  } else {
    const std::size_t folder = platform.directoryPartLength(name);
    stem = name.substr(0, folder) + deriveBaseName(platform, name.substr(folder));
  }
  return completedParts(platform, stem);
}

// The last `count` parts, in path order, joined by '/'.
std::string lastParts(const std::vector<std::string>& parts, std::size_t count) {
  std::string text;
  for (std::size_t k = std::min(count, parts.size()); k > 0; --k) {
    if (!text.empty()) text.push_back('/');
    text += parts[k - 1];
  }
  return text;
}

// Two sides' labels: the fewest last parts of their paths that tell them
// apart (class3a and class4b; wave1/class3a and wave2/class3a).
std::pair<std::string, std::string> distinctLabels(const std::vector<std::string>& partsA,
                                                   const std::vector<std::string>& partsB) {
  const std::size_t most = std::max<std::size_t>(1, std::max(partsA.size(), partsB.size()));
  std::size_t count = 1;
  while (count < most && lastParts(partsA, count) == lastParts(partsB, count)) ++count;
  return {lastParts(partsA, count), lastParts(partsB, count)};
}

std::pair<std::string, std::string> sideLabels(Platform& platform, const std::string& a,
                                               const std::string& b) {
  return distinctLabels(analysisParts(platform, a), analysisParts(platform, b));
}

// A label as a part of a file or column name: its folders joined by '-'.
std::string fileLabel(std::string label) {
  std::replace(label.begin(), label.end(), '/', '-');
  return label;
}

// The files a comparison reads: each side's data file, or its persons
// table and the pairs table beside it, and the aliases.
std::vector<CommandInput> comparedInputs(const Platform& platform,
                                         const std::vector<std::string>& compared,
                                         const std::string& aliasesFile,
                                         const RunSettings& settings) {
  std::vector<CommandInput> inputs;
  for (const std::string& name : compared) {
    const PersonsTableName table = personsTableName(platform, name);
    if (table.isTable) {
      inputs.push_back({name, "table"});
      inputs.push_back({pairsTableBeside(table, settings), "table"});
    } else {
      inputs.push_back({name, "data file"});
    }
  }
  if (!aliasesFile.empty()) inputs.push_back({aliasesFile, "aliases file"});
  return inputs;
}

// The folder the comparison's files go into, with its separator: the output
// folder, else the folder of `fileA`.
std::string comparisonFolder(const Platform& platform, const BatchOptions& options,
                             const std::string& fileA) {
  std::string folder = options.outputDirectory;
  if (folder.empty()) return fileA.substr(0, platform.directoryPartLength(fileA));
  if (platform.directoryPartLength(folder) != folder.size())
    folder.push_back(platform.pathSeparator());
  return folder;
}

// The settings a comparison of two analyses is named by: FOLDER/COMPARE_A_B,
// A and B the sides' labels.
RunSettings pairNaming(Platform& platform, const BatchOptions& options, const RunSettings& settings,
                       const std::string& fileA, const std::string& fileB) {
  const auto [nameA, nameB] = sideLabels(platform, fileA, fileB);
  RunSettings naming = settings;
  naming.baseName = comparisonFolder(platform, options, fileA) + "COMPARE_" + fileLabel(nameA) +
                    "_" + fileLabel(nameB);
  return naming;
}

// The two files of one comparison (not the table of two waves).
void addPairFiles(const RunSettings& naming, std::vector<CommandOutput>& written) {
  forEachResultFile(ResultWriter::comparison, naming,
                    [&](ResultKind kind, const std::string& name) {
                      if (kind != ResultKind::studyComparison)
                        written.push_back({name, "--compare"});
                    });
}

// One comparison of two analyses, its two files written and committed
// together. The exit status; the comparison itself when both were made.
struct OneComparison {
  int status = kExitSuccess;
  std::optional<Comparison> comparison;
};

OneComparison compareTwo(Platform& platform, const BatchOptions& options,
                         const RunSettings& settings, const std::string& fileA,
                         const std::string& fileB, bool sentences) {
  OneComparison result;
  const auto [nameA, nameB] = sideLabels(platform, fileA, fileB);
  const RunSettings naming = pairNaming(platform, options, settings, fileA, fileB);
  // Nothing the comparison reads may be one of its files.
  std::vector<CommandOutput> written;
  addPairFiles(naming, written);
  const std::vector<CommandInput> inputs =
      comparedInputs(platform, {fileA, fileB}, options.aliasesFile, settings);
  const std::string harmed = inputWrittenAs(platform, inputs, written, platform.currentDirectory());
  if (!harmed.empty()) {
    result.status = usageError(platform, harmed);
    return result;
  }
  const Analysed a = analysisOf(platform, fileA, settings);
  const Analysed b = analysisOf(platform, fileB, settings);
  if (!a.opened || !b.opened) {
    result.status = kExitNoData;
    return result;
  }
  // A table that is not one of a statistics run's is the caller's mistake.
  for (const auto& [analysed, name] : {std::pair{&a, &fileA}, std::pair{&b, &fileB}}) {
    if (!analysed->complete && personsTableName(platform, *name).isTable) {
      result.status = kExitUsage;
      return result;
    }
  }
  if (!a.complete || !b.complete) {
    result.status = kExitIncomplete;
    return result;
  }
  Comparison comparison = compareAnalyses(a.persons, b.persons);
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
  if (!outputs.outputFailed) platform.everyResultPlaced();
  if (!options.quiet) {
    std::string note;
    if (sentences) {
      for (const std::string& line : lines) note += line + "\n";
    } else {
      note = nameA + " and " + nameB + ": " +
             plural(comparison.common, "common person", "common persons") + ", " +
             std::to_string(comparison.movedCount) + " moved, 2 result files written\n";
    }
    platform.writeStandardError(escapeControls(note));
  }
  result.status = outputs.outputFailed ? kExitIncomplete : kExitSuccess;
  result.comparison = std::move(comparison);
  return result;
}

// The data files of a wave's folder: its files ending in .dat (any case),
// by name.
bool dataFilesIn(Platform& platform, const std::string& folder, std::vector<std::string>& names,
                 std::string& reason) {
  std::vector<std::string> all;
  if (!platform.listFiles(folder, all, reason)) return false;
  names.clear();
  for (const std::string& name : all) {
    if (name.size() > 4 && foldLetterCase(name.substr(name.size() - 4)) == ".dat") {
      names.push_back(name);
    }
  }
  return true;
}

// Two waves: each side's data files by their last part (the class), and the
// sides' folders as given.
struct Waves {
  std::string folderA, folderB;
  std::vector<std::pair<std::string, std::string>> filesA, filesB;  // last part, whole name
};

std::string joinedPath(const Platform& platform, const std::string& folder,
                       const std::string& name) {
  if (folder.empty() || platform.directoryPartLength(folder) == folder.size()) {
    return folder + name;
  }
  return folder + platform.pathSeparator() + name;
}

// The waves of the command line: two folders (their data files), or more
// than two data files, which must lie in two folders (wave1/*.dat
// wave2/*.dat). Empty error on success.
std::string wavesOf(Platform& platform, const std::vector<std::string>& compared, Waves& waves) {
  if (compared.size() == 2) {
    waves.folderA = compared[0];
    waves.folderB = compared[1];
    for (const auto& [folder, files] :
         {std::pair{&waves.folderA, &waves.filesA}, std::pair{&waves.folderB, &waves.filesB}}) {
      std::vector<std::string> names;
      std::string reason;
      if (!dataFilesIn(platform, *folder, names, reason)) {
        return "cannot read --compare folder " + *folder + " (" + reason + ")";
      }
      for (const std::string& name : names) {
        files->emplace_back(name, joinedPath(platform, *folder, name));
      }
    }
    return std::string();
  }
  for (const std::string& name : compared) {
    const std::size_t length = platform.directoryPartLength(name);
    const std::string folder = name.substr(0, length);
    if (waves.filesA.empty() || folder == waves.folderA) {
      waves.folderA = folder;
      waves.filesA.emplace_back(name.substr(length), name);
    } else if (waves.filesB.empty() || folder == waves.folderB) {
      waves.folderB = folder;
      waves.filesB.emplace_back(name.substr(length), name);
    } else {
      return "--compare takes two data files, two folders, or the data files of two folders, "
             "not of three (" +
             waves.folderA + ", " + waves.folderB + ", " + folder + ")";
    }
  }
  if (waves.filesB.empty()) {
    return "--compare of more than two data files takes them from two folders, not one";
  }
  auto byName = [](auto& files) { std::sort(files.begin(), files.end()); };
  byName(waves.filesA);
  byName(waves.filesB);
  return std::string();
}

// Two waves compared class by class: a comparison per pair of data files of
// one name, and the study comparison table of them all, the files of one
// side only among its rows.
int compareWaves(Platform& platform, const BatchOptions& options, const RunSettings& settings,
                 const Waves& waves) {
  std::vector<ClassComparison> rows;
  std::map<std::string, std::pair<std::string, std::string>> byClass;
  for (const auto& [last, name] : waves.filesA) byClass[last].first = name;
  for (const auto& [last, name] : waves.filesB) byClass[last].second = name;
  int status = kExitSuccess;
  const auto [labelA, labelB] = distinctLabels(completedParts(platform, waves.folderA),
                                               completedParts(platform, waves.folderB));
  const std::string& sideA = labelA;
  const std::string& sideB = labelB;
  RunSettings naming = settings;
  std::string folder = options.outputDirectory;
  if (!folder.empty() && platform.directoryPartLength(folder) != folder.size()) {
    folder.push_back(platform.pathSeparator());
  }
  naming.baseName = folder + "COMPARE_" + fileLabel(labelA) + "_" + fileLabel(labelB);
  const std::string tableName = resultFileName(ResultKind::studyComparison, naming);
  // Nothing the comparisons read may be one of their files.
  std::vector<std::string> read;
  std::vector<CommandOutput> written{{tableName, "--compare"}};
  for (const auto& [last, names] : byClass) {
    for (const std::string& name : {names.first, names.second}) {
      if (!name.empty()) read.push_back(name);
    }
    if (!names.first.empty() && !names.second.empty()) {
      addPairFiles(pairNaming(platform, options, settings, names.first, names.second), written);
    }
  }
  const std::vector<CommandInput> inputs =
      comparedInputs(platform, read, options.aliasesFile, settings);
  const std::string harmed = inputWrittenAs(platform, inputs, written, platform.currentDirectory());
  if (!harmed.empty()) return usageError(platform, harmed);
  for (const auto& [last, names] : byClass) {
    ClassComparison row;
    row.className = deriveBaseName(platform, last);
    row.fileA = names.first;
    row.fileB = names.second;
    if (names.first.empty() || names.second.empty()) {
      if (!options.quiet) {
        const std::string& present = names.first.empty() ? names.second : names.first;
        const std::string& absent = names.first.empty() ? sideA : sideB;
        platform.writeStandardError(
            escapeControls(present + ": no data file of this name in " + absent + "\n"));
      }
    } else {
      OneComparison one = compareTwo(platform, options, settings, names.first, names.second, false);
      status = std::max(status, one.status);
      row.comparison = std::move(one.comparison);
    }
    rows.push_back(std::move(row));
  }
  Screen screen{&platform};
  screen.redirect = [&platform](std::string_view line, bool) {
    platform.writeStandardError(std::string(line) + "\n");
  };
  OutputSet outputs(screen);
  outputs.guardedInputs = guardedInputs(platform, inputs);
  OutputFile table;
  openOutput(table, outputs, tableName);
  writeClassComparisonTable(table, rows);
  closeFile(table);
  commitOutputs(outputs, CommitOptions{options.syncWanted});
  if (outputs.outputFailed) return std::max<int>(status, kExitIncomplete);
  if (!options.quiet) {
    std::size_t compared = 0;
    for (const ClassComparison& row : rows)
      if (row.comparison) ++compared;
    platform.writeStandardError(escapeControls(
        tableName + ": " + plural(compared, "class", "classes") + " compared, " +
        plural(rows.size() - compared, "data file", "data files") + " on one side only\n"));
  }
  return status;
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
  // A data file's group test runs on the processors this process may use.
  settings.analysisThreads = std::max(1u, platform.usableProcessors());
  const std::vector<std::string>& compared = options.compared;
  const bool folders = compared.size() == 2 && platform.isDirectory(compared[0]) &&
                       platform.isDirectory(compared[1]);
  if (folders || compared.size() > 2) {
    Waves waves;
    const std::string error = wavesOf(platform, compared, waves);
    if (!error.empty()) return usageError(platform, error);
    return compareWaves(platform, options, settings, waves);
  }
  return compareTwo(platform, options, settings, compared[0], compared[1], true).status;
}

}  // namespace quorvane
