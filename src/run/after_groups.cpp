#include "run/after_groups.h"

#include <utility>

#include "backbone/backbone_files.h"
#include "intake/intake.h"
#include "run/exit_status.h"
#include "run/run.h"
#include "tables/compare_tables.h"

namespace quorvane {
namespace {

// The whole file's bytes; false with the system's reason.
bool readWholeFile(Platform& platform, const std::string& name, std::string& bytes,
                   std::string& reason) {
  std::unique_ptr<ReadableHandle> handle = platform.openFile(name, reason);
  if (!handle) return false;
  char buffer[1 << 16];
  for (;;) {
    const long got = handle->read(buffer, sizeof buffer, reason);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// One data file read and analysed as a statistics run analyses it.
struct Analysed {
  bool opened = false;
  bool complete = false;
  AnalysedPersons persons;
};

Analysed analyseDataFile(Platform& platform, const std::string& name,
                         const BackboneOptions& options) {
  Analysed result;
  InputFile data;
  std::string reason;
  if (!openInput(data, platform, name, reason)) {
    platform.writeStandardError("CANNOT OPEN DATA FILE: " + name + " (" + reason + ")\n");
    return result;
  }
  result.opened = true;
  OutputFile noReport;  // never opened: intake's listing goes nowhere
  Intake intake = readNominations(data, noReport, nullptr);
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
  BackboneAnalysis analysis = analyseBackbone(incidence, options);
  result.persons.names = std::move(intake.population.roster);
  result.persons.groupOf = std::move(analysis.groups.groupOf);
  result.persons.ties = std::move(analysis.ties);
  result.complete = true;
  return result;
}

// A data file's name without folder and extension.
std::string analysisName(const Platform& platform, const std::string& dataFile) {
  return deriveBaseName(platform, dataFile.substr(platform.directoryPartLength(dataFile)));
}

}  // namespace

Correction correctionOf(CorrectionKind kind) {
  switch (kind) {
    case CorrectionKind::Holm:
      return Correction::Holm;
    case CorrectionKind::None:
      return Correction::None;
    case CorrectionKind::BenjaminiHochberg:
      break;
  }
  return Correction::BenjaminiHochberg;
}

std::string resultTag(const std::string& level, const std::string& criterion) {
  return level + criterion;
}

bool readAttributesFile(Platform& platform, const std::string& name, AttributeTable& table,
                        std::string& message) {
  std::string bytes;
  std::string reason;
  if (!readWholeFile(platform, name, bytes, reason)) {
    message = "cannot read the attribute file " + name + " (" + reason + ")";
    return false;
  }
  AttributeError error;
  if (readAttributeTable(bytes, table, error)) return true;
  message = name + ":" + std::to_string(error.line) + ": ";
  if (error.column > 0) message += "column " + std::to_string(error.column) + ": ";
  message += error.what;
  return false;
}

int runCompare(Platform& platform, const BatchOptions& options) {
  if (!options.outputDirectory.empty() && !platform.isDirectory(options.outputDirectory)) {
    platform.writeStandardError("quorvane: --output-dir " + options.outputDirectory +
                                " is not an existing folder\n");
    return kExitUsage;
  }
  const BackboneOptions analysis{backboneLevelFor(options.level), correctionOf(options.correction)};
  const std::string& fileA = options.compared[0];
  const std::string& fileB = options.compared[1];
  const Analysed a = analyseDataFile(platform, fileA, analysis);
  const Analysed b = analyseDataFile(platform, fileB, analysis);
  if (!a.opened || !b.opened) return kExitNoData;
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
      folder + "COMPARE_" + nameA + "_" + nameB + "_" + resultTag(options.level, options.criterion);
  const Comparison comparison = compareAnalyses(a.persons, b.persons);
  const std::vector<std::string> lines = comparisonLines(comparison, nameA, nameB);

  Console console;
  console.platform = &platform;
  console.commitTogether = true;
  console.redirect = [&platform](std::string_view line, bool) {
    platform.writeStandardError(std::string(line) + "\n");
  };
  OutputFile table;
  openOutput(table, console, base + ".csv");
  writeMovedTable(table, a.persons, comparison);
  closeFile(table);
  OutputFile text;
  openOutput(text, console, base + ".txt");
  writeComparisonText(text, lines);
  closeFile(text);
  commitOutputs(console, CommitOptions{options.syncWanted});
  if (!options.quiet) {
    std::string note;
    for (const std::string& line : lines) note += line + "\n";
    platform.writeStandardError(note);
  }
  return console.outputFailed ? kExitIncomplete : kExitSuccess;
}

}  // namespace quorvane
