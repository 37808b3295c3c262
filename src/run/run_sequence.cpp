#include <new>
#include <unordered_set>
#include <utility>

#include "backbone/backbone_files.h"
#include "exports/exports.h"
#include "intake/intake.h"
#include "picture/map_input.h"
#include "picture/picture.h"
#include "reliability/reliability.h"
#include "run/exit_status.h"
#include "run/run.h"
#include "stats/stats.h"
#include "tables/tables.h"

namespace quorvane {
namespace {

constexpr std::string_view kAsteriskLine =
    " ************************************************************************";

void writeBanner(RunState& state) {
  Console& console = state.console;
  // A run without a dialogue shows no banner but reads the clock as the
  // dialogue does, so both see the clock at the same points.
  LocalTime now = state.platform.localTime();
  if (!state.dialogue) return;
  consoleLine(console, "      ");
  consoleLine(console, "  (Adapted from Morlequist & Drun's, 1991 quor3501/3505");
  consoleLine(console, "      and Morlequist, Pell & Drun's, 2001 quor4)");
  consoleLine(console, "   Velmoria State University; Department of Psychology");
  consoleEndLine(console);
  consoleLine(console, "RUN DATE:  " + dateText(now) + "            " + timeText(now));
  consoleEndLine(console);
  consoleEndLine(console);
}

std::string ask(Console& console, std::string_view prompt) {
  consoleWrite(console, prompt);
  return consoleReadLine(console).text;
}

// Asks for the data file until one can be opened. Returns false when the
// input ends first.
bool askForDataFile(RunState& state) {
  for (;;) {
    consoleWrite(state.console, "INPUT (DATA) FILE                                    ? ");
    ConsoleAnswer answer = consoleReadLine(state.console);
    if (answer.inputEnded) return false;
    std::string reason;
    if (openInput(state.dataFile, state.platform, answer.text, reason)) {
      state.console.dataFile = state.dataFile.identity;
      state.options.dataFileName = answer.text;
      state.options.baseName = deriveBaseName(state.platform, answer.text);
      return true;
    }
    consoleLine(state.console, "CANNOT OPEN DATA FILE: " + answer.text + " (" + reason + ")");
  }
}

void askRunOptions(RunState& state) {
  Console& console = state.console;
  RunOptions& options = state.options;
  consoleEndLine(console);
  consoleLine(console, "DO YOU WANT THE STATS ON SIG ASSOCIATIONS FOR THE");
  consoleLine(console, "                      SOCIAL COGNITIVE MAP (SCM)?");
  options.statsWanted =
      answerIsYes(ask(console, " - 'Y' = YES OR 'N' = NO:                            ? "));
  if (!options.statsWanted) return;
  consoleEndLine(console);
  consoleLine(console, "CRITERION FOR SIGNIFICANCE TESTING");
  options.criterion =
      normaliseCriterion(ask(console, " - 'Z' = BINOMIAL Z-TEST OR 'E' = EXACT STIRL-APP:   ? "));
  consoleEndLine(console);
  consoleLine(console, "LEVEL OF SIGNIFICANCE TESTING");
  options.level =
      normaliseLevel(ask(console, " - '1' <= .01 OR '2' <= .025 or '5' <= .05:          ? "));
}

// Creates one result file; a file that cannot be created has been reported
// by then.
void openResult(RunState& state, OutputFile& file, const std::string& name) {
  ++state.resultFilesOpened;
  openOutput(file, state.console, name);
}

void openFileSet(RunState& state) {
  state.files = resultFileNames(state.options);
  openResult(state, state.report, state.files.reportFileName);
  if (state.options.statsWanted) {
    openResult(state, state.subjectiveFile, state.files.subjectiveFileName);
  }
  writeReportHeader(state);
  writeHeaderClosingGroup(state);
}

// A run that stops early: the earlier results stay as they were.
void closeEveryFile(RunState& state) {
  closeFile(state.dataFile);
  closeFile(state.subjectiveFile);
  closeFile(state.report);
  discardOutputs(state.console);
}

void askForMatrices(RunState& state) {
  if (!state.dialogue) return;
  Console& console = state.console;
  consoleEndLine(console);
  beep(console);
  consoleLine(console, "DO YOU WANT A CO-OCCURENCE MATRIX TO BE CREATED?");
  state.options.matricesWanted =
      answerIsYes(ask(console, " - 'Y' = YES OR 'N' = NO                             ? "));
}

// What the headings of the result files show: the data file and the
// platform's clock, read anew for each heading.
Heading headingOf(RunState& state) {
  Platform& platform = state.platform;
  return Heading{state.options.dataFileName, [&platform] { return platform.localTime(); }};
}

// Creates one export's file, prints its progress line and lets the export
// write it; a file that cannot be created has been reported by then.
template <typename Write>
void writeExport(RunState& state, const std::string& fileName, std::string_view progress,
                 Write write) {
  OutputFile file;
  openResult(state, file, fileName);
  consoleLine(state.console, progress);
  write(file);
  closeFile(file);
}

std::string spssDataPathOf(RunState& state) {
  Platform& platform = state.platform;
  const std::string& name = state.files.spssDataFileName;
  const std::string directory =
      state.currentDirectory.empty() ? platform.currentDirectory() : state.currentDirectory;
  return spssDataFilePath(name, platform.isAbsolutePath(name), directory, platform.pathSeparator());
}

void writeMatrices(RunState& state) {
  Console& console = state.console;
  const FileNames& files = state.files;
  const Population& population = state.intake.population;
  const CoOccurrenceTable& table = state.coOccurrence;
  consoleEndLine(console);
  consoleLine(console, "CREATING CO-OCCURENCE MATRICES - PLEASE WAIT:");
  consoleLine(console, "** NOTE: You may have to wait a couple of minutes for larger samples");
  const Heading heading = headingOf(state);
  writeExport(state, files.wordMatrixFileName,
              "  ~ Writing co-occurence matrix for display in Word...", [&](OutputFile& file) {
                writeWordMatrix(file, population, table, heading, files.wordMatrixFileName);
              });
  writeExport(state, files.spssDataFileName,
              "  ~ Writing co-occurence matrix for input into SPSS...",
              [&](OutputFile& file) { writeSpssData(file, population, table); });
  const std::string dataPath = spssDataPathOf(state);
  writeExport(state, files.spssSyntaxFileName, "  ~ Writing syntax for SPSS...",
              [&](OutputFile& file) { writeSpssSyntax(file, population, dataPath); });
  writeMatrixFilesNote(state.report, files.wordMatrixFileName, files.spssDataFileName,
                       files.spssSyntaxFileName);
  consoleLine(console, "  ~ Writing descriptive info for each nominee...");
  writeNomineeSummary(state.report, population, state.options.level);
}

// The number of ordered pairs marked by either test: a pair marked by both
// is listed twice. (A name holding "-" could make two pairs' texts alike;
// the count is for the done line only.)
std::size_t distinctPairTexts(const std::vector<std::string>& marked) {
  return std::unordered_set<std::string>(marked.begin(), marked.end()).size();
}

// The statistics pages, then the two files of the pairs they marked and the
// closing note. The subjective file was completed during intake; the first
// two reliability lines only tell the user so.
void writeStatistics(RunState& state) {
  Console& console = state.console;
  const FileNames& files = state.files;
  consoleLine(console, "  ~ Computing and writing network statistics...");
  std::vector<std::string> marked = writeStatisticsPages(
      state.report, state.intake.population, state.coOccurrence,
      significanceTestFor(state.options.criterion, state.options.level), headingOf(state));

  consoleLine(console, "  ~ Creating subjective KAPPA Output File...");
  consoleLine(console, "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE ");
  OutputFile objective;
  openResult(state, objective, files.objectiveFileName);
  if (!state.dialogue) state.significantPairs = distinctPairTexts(marked);
  const std::vector<std::string> pairs = orderSignificantPairs(std::move(marked));
  writeObjectiveFile(objective, pairs);
  closeFile(objective);
  OutputFile map;
  openResult(state, map, files.mapFileName);
  writeMapFile(map, pairs);
  closeFile(map);
  consoleLine(console,
              "DONE OBJECTIVE MAP: NOTE N=1 CAN STILL BE SIGNIFICANT - TAKE OUT MANUALLY!");
  writeClosingNote(state.report, files.subjectiveFileName, files.objectiveFileName);
}

// The exact tests, backbone, peer groups, centrality and false-positive
// check of a statistics run with tables.
BackboneRun analyseBackboneOf(RunState& state) {
  const Population& population = state.intake.population;
  const RunOptions& options = state.options;
  consoleLine(state.console, "  ~ Testing pairs and finding peer groups...");
  const Incidence incidence =
      incidenceFromRecords(population.nomineeCount, state.intake.records.members,
                           state.intake.records.start, state.intake.records.recordClass,
                           static_cast<std::int32_t>(state.intake.records.classHeaders.size()));
  const BackboneOptions analysis{backboneLevelFor(options.level), options.correction,
                                 options.model};
  const NullModelOptions nullModel{
      options.nullSamples, options.seed,
      static_cast<std::int32_t>(std::max(1u, options.analysisThreads))};
  return runBackbone(incidence, population.nominationCount, analysis, nullModel,
                     state.intake.records.classHeaders);
}

void writePersonsTableOf(RunState& state, const BackboneRun* backbone) {
  OutputFile persons;
  openResult(state, persons, state.files.personsTableFileName);
  const std::vector<std::string> classWords =
      classWordsOfPersons(state.intake.population.nomineeCount, state.intake.records);
  writePersonsTable(persons, state.intake.population, backbone, &classWords);
  closeFile(persons);
}

// The tables of a statistics run: the persons, the pairs, the graph of their
// ties, the peer groups and the backbone summary.
void writeBackboneTables(RunState& state, const BackboneRun& backbone,
                         const std::vector<TablePair>& pairs) {
  const Population& population = state.intake.population;
  const FileNames& files = state.files;
  consoleLine(state.console, "  ~ Writing the tables...");
  writePersonsTableOf(state, &backbone);
  OutputFile table;
  openResult(state, table, files.pairsTableFileName);
  writePairsTable(table, population, pairs);
  closeFile(table);
  OutputFile graph;
  openResult(state, graph, files.tiesGraphFileName);
  writeTiesGraph(graph, population, pairs, &backbone);
  closeFile(graph);
  OutputFile groups;
  openResult(state, groups, files.groupsTableFileName);
  writeGroupsTable(groups, population, backbone);
  closeFile(groups);
  OutputFile summary;
  openResult(state, summary, files.summaryFileName);
  writeSummary(summary, backbone);
  closeFile(summary);
}

void writeMapPageOf(RunState& state, const BackboneRun& backbone,
                    const std::vector<TablePair>& pairs) {
  consoleLine(state.console, "  ~ Drawing the map page...");
  const RunOptions& options = state.options;
  const MapPageInput input =
      mapPageInputFor(state.intake.population, backbone, pairs,
                      MapPageHeading{options.dataFileName, options.level, options.criterion});
  OutputFile page;
  openResult(state, page, state.files.mapPageFileName);
  writeMapPage(page, input);
  closeFile(page);
}

// What a command-line run asks for beyond the legacy files: the tables for
// other programs (the persons in every run, the rest in a statistics run) and
// the map page of a statistics run; both rest on the backbone analysis, which
// is made once.
void writeTablesAndPage(RunState& state) {
  const RunOptions& options = state.options;
  if (!options.statsWanted) {
    if (!options.tablesWanted) return;
    consoleLine(state.console, "  ~ Writing the tables...");
    writePersonsTableOf(state, nullptr);
    return;
  }
  const BackboneRun backbone = analyseBackboneOf(state);
  const std::vector<TablePair> pairs =
      pairsForTables(state.intake.population, state.coOccurrence,
                     significanceTestFor(options.criterion, options.level), &backbone);
  if (options.tablesWanted) writeBackboneTables(state, backbone, pairs);
  if (options.pageWanted) writeMapPageOf(state, backbone, pairs);
  state.backboneSummary = summaryLines(backbone);
}

// Intake to the last phase. Returns false when intake stopped at the roster's
// capacity or at a failing read of the data file (the message has been shown).
bool runPhases(RunState& state) {
  Console& console = state.console;
  consoleEndLine(console);
  consoleLine(console, "GATHERING DESCRIPTIVE INFORMATION - PLEASE WAIT:");
  consoleLine(console, "  ~ Writing informants and their nominations...");
  state.intake = readNominations(state.dataFile, state.report,
                                 state.options.statsWanted ? &state.subjectiveFile : nullptr);
  switch (state.intake.outcome) {
    case IntakeOutcome::TooManyPersons:
      consoleFailure(console, "TOO MANY PERSONS: " + state.options.dataFileName +
                                  " NAMES MORE THAN " + std::to_string(kMaxPersons));
      return false;
    case IntakeOutcome::ReadFailed:
      consoleFailure(console, "CANNOT READ DATA FILE: " + state.options.dataFileName + " (" +
                                  state.intake.readError + ")");
      return false;
    case IntakeOutcome::Complete:
      break;
  }
  const Population& population = state.intake.population;
  consoleLine(console, "  ~ Writing descriptive info for total sample...");
  writeSampleSummary(state.report, population, state.files.mapFileName);
  closeFile(state.dataFile);
  closeFile(state.subjectiveFile);

  askForMatrices(state);
  if (state.options.matricesWanted || state.options.statsWanted) {
    state.coOccurrence = buildCoOccurrenceTable(population, state.intake.records);
  }
  if (state.options.matricesWanted) writeMatrices(state);
  if (state.options.statsWanted) writeStatistics(state);
  if (state.options.tablesWanted || state.options.pageWanted) writeTablesAndPage(state);
  return true;
}

void writeEndScreen(RunState& state) {
  Console& console = state.console;
  // Every write must have reached the system before the screen may claim
  // success.
  closeFile(state.report);
  commitOutputs(console, state.commit);
  consoleEndLine(console);
  consoleLine(console, kAsteriskLine);
  consoleLine(console,
              console.outputFailed
                  ? "                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE"
                  : "                       OUTPUT FILES HAVE BEEN CREATED");
  consoleLine(console, " Open " + state.files.reportFileName +
                           " in MS WORD, 8pt font, landscape, .5in margins");
  consoleLine(console, kAsteriskLine);
  consoleEndLine(console);
  showCursor(console);
  consoleLine(console, "PRESS 'q' TO QUIT PROGRAM");
}

// The file set and every phase, once the data file is open and the options
// are set. Returns false when the run stopped early (its files are closed).
bool runFileSet(RunState& state) {
  try {
    openFileSet(state);
    if (runPhases(state)) return true;
  } catch (const std::bad_alloc&) {
    // The tables grow with the data; a file too large for this machine's
    // memory ends the run with a message instead of a crash.
    consoleFailure(state.console, "NOT ENOUGH MEMORY: " + state.options.dataFileName +
                                      " NEEDS MORE MEMORY THAN THIS MACHINE HAS");
  }
  closeEveryFile(state);
  return false;
}

}  // namespace

int runQuorvane(Platform& platform, const CommitOptions& commit) {
  RunState state(platform);
  state.commit = commit;
  // Every result file replaces its earlier version at the end, all together.
  state.console.commitTogether = true;
  state.currentDirectory = state.platform.currentDirectory();
  state.platform.prepareForKeys();
  writeBanner(state);
  if (!askForDataFile(state)) {
    state.platform.writeStandardError(
        "quorvane: the input ended before a data file could be opened\n");
    return kExitNoData;
  }
  askRunOptions(state);
  if (!runFileSet(state)) return kExitIncomplete;
  writeEndScreen(state);
  waitForQuitKey(state.console);
  return state.console.outputFailed ? kExitIncomplete : kExitSuccess;
}

RunSummary runWithoutDialogue(Platform& platform, const RunOptions& options,
                              const std::string& currentDirectory, ConsoleRedirect console,
                              const CommitOptions& commit) {
  RunState state(platform);
  state.dialogue = false;
  state.commit = commit;
  state.console.commitTogether = true;
  state.console.redirect = std::move(console);
  state.currentDirectory = currentDirectory;
  state.options = options;
  writeBanner(state);
  RunSummary summary;
  std::string reason;
  if (!openInput(state.dataFile, state.platform, options.dataFileName, reason)) {
    consoleFailure(state.console,
                   "CANNOT OPEN DATA FILE: " + options.dataFileName + " (" + reason + ")");
    summary.status = kExitNoData;
    return summary;
  }
  state.console.dataFile = state.dataFile.identity;
  const bool complete = runFileSet(state);
  if (complete) {
    closeFile(state.report);
    commitOutputs(state.console, state.commit);
  }
  summary.status = !complete || state.console.outputFailed ? kExitIncomplete : kExitSuccess;
  summary.persons = state.intake.population.nomineeCount;
  summary.groups = state.intake.population.groupCount;
  summary.significantPairs = state.significantPairs;
  summary.backboneSummary = std::move(state.backboneSummary);
  summary.filesWritten = state.resultFilesOpened - state.console.failedFiles;
  return summary;
}

}  // namespace quorvane
