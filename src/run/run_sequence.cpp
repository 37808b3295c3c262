#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "backbone/backbone_run.h"
#include "check/check.h"
#include "compare/compare.h"
#include "exports/exports.h"
#include "intake/intake.h"
#include "io/exit_status.h"
#include "io/failure_lines.h"
#include "picture/picture.h"
#include "reliability/reliability.h"
#include "run/data_file.h"
#include "run/map_input.h"
#include "run/run.h"
#include "run/run_steps.h"
#include "stats/stats.h"
#include "tables/compare_tables.h"
#include "tables/tables.h"
#include "threads/memory_estimate.h"
#include "threads/worker_pool.h"

namespace quorvane {
namespace {

// How the false-positive check tells how many of its samples are done.
using CheckProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// A phase's progress line, "  ~ <phase>", and the same phase to the caller's
// phase callback (a batch run's progress).
void startPhase(RunState& state, std::string_view phase) {
  consoleLine(state.console, "  ~ " + std::string(phase));
  if (state.onPhase) {
    std::lock_guard<std::mutex> guard(state.phaseLock);
    state.onPhase(phase);
  }
}

// Creates one result file; a file that cannot be created has been reported
// by then.
void openResult(RunState& state, OutputFile& file, const std::string& name) {
  openOutput(file, state.outputs, name);
}

void openFileSet(RunState& state) {
  state.files = resultNames(state.settings);
  openResult(state, state.report, state.files[ResultKind::report]);
  if (state.settings.statsWanted) {
    openResult(state, state.subjectiveFile, state.files[ResultKind::subjectiveKappa]);
  }
  writeReportHeader(state);
  writeHeaderClosingGroup(state);
}

// A run that stops early: the earlier results stay as they were.
void closeEveryFile(RunState& state) {
  closeFile(state.dataFile);
  closeFile(state.subjectiveFile);
  closeFile(state.report);
  discardOutputs(state.outputs);
}

// A run that ran out of memory: its files are removed unfinished.
void abandonEveryFile(RunState& state) {
  closeFile(state.dataFile);
  abandonOutput(state.subjectiveFile);
  abandonOutput(state.report);
  discardOutputs(state.outputs);
}

// What the headings of the result files show: the data file and the
// platform's clock, read anew for each heading.
Heading headingOf(RunState& state) {
  Platform& platform = state.platform;
  return Heading{state.settings.dataFileName, [&platform] { return platform.localTime(); }};
}

// Creates one result file and lets `write` fill it; a file that cannot be
// created has been reported by then.
template <typename Write>
void writeResult(RunState& state, const std::string& fileName, Write write) {
  OutputFile file;
  openResult(state, file, fileName);
  write(file);
  closeFile(file);
}

// An export's file, created before its phase starts.
template <typename Write>
void writeExport(RunState& state, const std::string& fileName, std::string_view phase,
                 Write write) {
  writeResult(state, fileName, [&](OutputFile& file) {
    startPhase(state, phase);
    write(file);
  });
}

std::string spssDataPathOf(RunState& state) {
  Platform& platform = state.platform;
  const std::string& name = state.files[ResultKind::spssData];
  const std::string directory =
      state.currentDirectory.empty() ? platform.currentDirectory() : state.currentDirectory;
  return spssDataFilePath(name, platform.isAbsolutePath(name), directory, platform.pathSeparator());
}

void writeMatrices(RunState& state) {
  Screen& console = state.console;
  const ResultNames& files = state.files;
  const Population& population = state.intake.population;
  const CoOccurrenceTable& table = state.coOccurrence;
  consoleEndLine(console);
  consoleLine(console, "CREATING CO-OCCURENCE MATRICES - PLEASE WAIT:");
  consoleLine(console, "** NOTE: You may have to wait a couple of minutes for larger samples");
  const Heading heading = headingOf(state);
  writeExport(state, files[ResultKind::wordMatrix],
              "Writing co-occurence matrix for display in Word...", [&](OutputFile& file) {
                writeWordMatrix(file, population, table, heading, files[ResultKind::wordMatrix]);
              });
  writeExport(state, files[ResultKind::spssData],
              "Writing co-occurence matrix for input into SPSS...",
              [&](OutputFile& file) { writeSpssData(file, population, table); });
  const std::string dataPath = spssDataPathOf(state);
  writeExport(state, files[ResultKind::spssSyntax], "Writing syntax for SPSS...",
              [&](OutputFile& file) { writeSpssSyntax(file, population, dataPath); });
  writeMatrixFilesNote(state.report, files[ResultKind::wordMatrix], files[ResultKind::spssData],
                       files[ResultKind::spssSyntax]);
  startPhase(state, "Writing descriptive info for each nominee...");
  writeNomineeSummary(state.report, population, state.settings.level.text);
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
void writeStatistics(RunState& state, const SignificanceTest& test) {
  Screen& console = state.console;
  const ResultNames& files = state.files;
  startPhase(state, "Computing and writing network statistics...");
  std::vector<std::string> marked = writeStatisticsPages(
      state.report, state.intake.population, state.coOccurrence, test, headingOf(state));

  startPhase(state, "Creating subjective KAPPA Output File...");
  consoleLine(console, "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE ");
  OutputFile objective;
  openResult(state, objective, files[ResultKind::objectiveKappa]);
  if (!state.dialogue) state.significantPairs = distinctPairTexts(marked);
  const std::vector<std::string> pairs = orderSignificantPairs(std::move(marked));
  writeObjectiveFile(objective, pairs);
  closeFile(objective);
  OutputFile map;
  openResult(state, map, files[ResultKind::significanceMap]);
  writeMapFile(map, pairs);
  closeFile(map);
  consoleLine(console,
              "DONE OBJECTIVE MAP: NOTE N=1 CAN STILL BE SIGNIFICANT - TAKE OUT MANUALLY!");
  writeClosingNote(state.report, files[ResultKind::subjectiveKappa],
                   files[ResultKind::objectiveKappa]);
}

// The false-positive check's samples, seed, threads and progress.
NullModelOptions nullModelOf(const RunSettings& settings, std::int32_t threads,
                             const CheckProgress& progress) {
  NullModelOptions nullModel;
  nullModel.samples = settings.nullSamples;
  nullModel.seed = settings.seed;
  nullModel.threads = threads;
  if (progress) nullModel.progress = progress;
  return nullModel;
}

// The false-positive check's threads, as the machine's memory allows.
std::int32_t checkThreadsOf(const RunState& state) {
  return static_cast<std::int32_t>(
      state.checkThreads > 0
          ? state.checkThreads
          : static_cast<std::int64_t>(std::max(1u, state.settings.analysisThreads)));
}

// The check can take minutes: the batch's progress line follows its
// samples. Empty when the run has no phase callback.
CheckProgress checkProgressOf(RunState& state) {
  if (!state.onPhase) return nullptr;
  // The group test may stop before its largest number of samples.
  const bool groupTest = state.settings.groups == GroupMethod::Evidence;
  return [&lock = state.phaseLock, &onPhase = state.onPhase, groupTest](std::int64_t done,
                                                                        std::int64_t total) {
    std::lock_guard<std::mutex> guard(lock);
    onPhase((groupTest ? "Group test: " : "False-positive check: ") + std::to_string(done) +
            (groupTest ? " of at most " : " of ") + std::to_string(total) + " samples");
  };
}

// The persons table and the syntax that reads the tables, with the roster of
// the file's classes when there is a roster, and the groups table's
// stability column when split halves were made.
// The roster's persons of the file's classes, with who reported groups.
RosterPersons rosterPersonsOfRun(const RunSettings& settings, const Intake& intake) {
  return rosterPersonsOf(intake.population, settings.roster, intake.records.classHeaders,
                         intake.informants);
}

void writePersonsTableOf(RunState& state, const BackboneRun* backbone,
                         bool groupStability = false) {
  const RosterPersons rosterPersons = rosterPersonsOfRun(state.settings, state.intake);
  const Roster* classRoster = rosterPersons.classRoster();
  const std::vector<std::string> classWords =
      classWordsOfPersons(state.intake.population.nomineeCount, state.intake.records);
  writeResult(state, state.files[ResultKind::personsTable], [&](OutputFile& file) {
    writePersonsTable(file, state.intake.population, backbone, &classWords, &rosterPersons);
  });
  // The syntax lies beside the tables and names them by their last part.
  const Platform& platform = state.platform;
  auto lastPart = [&platform](const std::string& name) {
    return name.substr(platform.directoryPartLength(name));
  };
  const ResultNames& files = state.files;
  const TableNames names{lastPart(files[ResultKind::personsTable]),
                         lastPart(files[ResultKind::pairsTable]),
                         lastPart(files[ResultKind::groupsTable])};
  writeResult(state, files[ResultKind::tablesSyntax], [&](OutputFile& file) {
    writeTablesSyntax(file, names, state.intake.population, backbone, &classWords, classRoster,
                      groupStability);
  });
}

// The split halves of a statistics run, when asked for.
SplitHalf splitHalvesOf(RunState& state, const BackboneRun& backbone) {
  startPhase(state, "Analysing split halves of the informants...");
  const Population& population = state.intake.population;
  const GroupRecords& records = state.intake.records;
  // Only the end of the data makes a record without a kind word, and it
  // comes last: the first n records are the groups.
  const InformantRecords informants{population.nomineeCount,
                                    records.members,
                                    records.start,
                                    records.informantOf,
                                    population.groupCount,
                                    records.recordClass,
                                    static_cast<std::int32_t>(records.classHeaders.size()),
                                    state.intake.informants};
  const SplitHalfOptions options{
      state.settings.splitHalves, state.settings.seed,
      static_cast<std::int32_t>(std::max(1u, state.settings.analysisThreads)),
      state.settings.nullSamples};
  return splitHalves(informants, backbone.options, backbone.analysis.groups, options,
                     nameOrder(population.roster));
}

ContextScores contextScoresOf(const RunSettings& settings, const Intake& intake,
                              const BackboneRun& backbone) {
  return contextScores(intake.population.roster, backbone.analysis.groups.groupOf,
                       backbone.analysis.ties, *settings.attributes);
}

void writeContextTableOf(RunState& state, const BackboneRun& backbone,
                         const ContextScores& scores) {
  const Population& population = state.intake.population;
  const AttributeTable& attributes = *state.settings.attributes;
  const std::vector<Roster::Entry> neverNamed =
      rosterPersonsOfRun(state.settings, state.intake).neverNamedEntries();
  writeResult(state, state.files[ResultKind::context], [&](OutputFile& file) {
    writeContextTable(file, population.roster, backbone.analysis.groups.groupOf, attributes, scores,
                      neverNamed);
  });
}

// The tables of a statistics run: the persons, the pairs, the graph of their
// ties, the peer groups (with their stability when split halves were made)
// and the backbone summary.
void writeBackboneTables(RunState& state, const BackboneRun& backbone, const PairResults& pairs,
                         const std::vector<std::string>& summaryLines, const SplitHalf* halves) {
  const Population& population = state.intake.population;
  const ResultNames& files = state.files;
  startPhase(state, "Writing the tables...");
  writePersonsTableOf(state, &backbone, halves != nullptr);
  writeResult(state, files[ResultKind::pairsTable],
              [&](OutputFile& file) { writePairsTable(file, population, pairs); });
  const RosterPersons rosterPersons = rosterPersonsOfRun(state.settings, state.intake);
  const std::vector<std::string> classWords =
      classWordsOfPersons(population.nomineeCount, state.intake.records);
  writeResult(state, files[ResultKind::tiesGraph], [&](OutputFile& file) {
    writeTiesGraph(file, population, pairs, &backbone, &classWords, &rosterPersons);
  });
  writeResult(state, files[ResultKind::groupsTable], [&](OutputFile& file) {
    writeGroupsTable(file, population, backbone, halves != nullptr ? &halves->stability : nullptr);
  });
  writeResult(state, files[ResultKind::summary],
              [&](OutputFile& file) { writeSummary(file, summaryLines); });
}

// The map page's input. It reads only what intake and the analysis made, so
// it may be made beside the legacy files' phases.
MapPageInput mapPageInputOf(const RunSettings& settings, const Intake& intake,
                            const BackboneRun& backbone, const PairResults& pairs,
                            const std::vector<std::string>& summaryLines,
                            const ContextScores* scores, const SplitHalf* halves = nullptr) {
  MapPageInput input = mapPageInputFor(
      intake.population, backbone, pairs, summaryLines,
      MapPageHeading{settings.dataFileName, settings.level.text, settings.criterion});
  addPageClasses(input, intake.records, backbone);
  if (scores != nullptr) addPageAttributes(input, *settings.attributes, *scores);
  addPageRosterPersons(input, rosterPersonsOfRun(settings, intake).neverNamedEntries());
  if (halves != nullptr) addPageStability(input, halves->stability);
  return input;
}

// What the tables and the page rest on: the analysis, the summary's lines
// (the settings, then the analysis's), the attributes' context scores and,
// when no split halves are asked for (their lines end the summary the page
// shows), the page's text. None of it writes a file or a console line, so
// it is made on a thread of its own while the legacy files are written.
struct BeyondLegacy {
  BackboneRun backbone;
  std::vector<std::string> summaryLines;
  ContextScores scores;  // when attributes were given
  std::optional<std::string> pageText;
};

// What the analysis beside the legacy files reads. None of it changes while
// the analysis runs; what the analysis tells goes to the check's progress
// callback alone.
struct BeyondLegacyInputs {
  const RunSettings& settings;
  const Intake& intake;
  const CoOccurrenceTable& coOccurrence;
  const SignificanceTest& test;
  std::int32_t checkThreads = 1;  // the false-positive check's threads
  CheckProgress progress;         // may be empty
};

BeyondLegacy beyondLegacyOf(const BeyondLegacyInputs& in) {
  const RunSettings& settings = in.settings;
  const Population& population = in.intake.population;
  std::int64_t repeated = 0;
  const Incidence incidence = analysedIncidence(settings.groups, in.intake, &repeated);
  const std::vector<std::int32_t> order = nameOrder(population.roster);
  BeyondLegacy made;
  made.backbone = runObservedBackbone(
      incidence, population.nominationCount,
      BackboneOptions{levelProbability(settings.level.meaning), settings.correction, settings.model,
                      settings.groups},
      nullModelOf(settings, in.checkThreads, in.progress), order, in.intake.records.classHeaders);
  made.backbone.repeatedReports = repeated;
  const BackboneRun& backbone = made.backbone;
  const PairResults pairs(population, in.coOccurrence, in.test, &backbone);
  const bool pageHere = settings.pageWanted && settings.splitHalves == 0;
  // With groups from the backbone the map's layout rests on the observed
  // analysis alone (not on the check or the summary), so the page's input is
  // made before the check and laid out on a thread of its own while the
  // check runs; the check's figures and the summary join the input once both
  // are done. Groups from the evidence are known only once their test is.
  const bool groupsBeforeCheck = settings.groups == GroupMethod::Backbone;
  std::optional<MapPageInput> input;
  if (pageHere && groupsBeforeCheck) {
    if (settings.attributes != nullptr) {
      made.scores = contextScoresOf(settings, in.intake, backbone);
    }
    input = mapPageInputOf(settings, in.intake, backbone, pairs, {},
                           settings.attributes != nullptr ? &made.scores : nullptr);
  }
  std::optional<MapLayout> layout;
  {
    WorkerPool layoutBeside([&] { layout = layoutMap(*input); });
    if (input && backbone.nullModel.samples > 0) layoutBeside.startThread();
    FalsePositiveCheck check = falsePositiveCheckOf(backbone, incidence, order);
    layoutBeside.join();
    made.backbone.check = std::move(check);
  }
  settleGroups(made.backbone, population.nominationCount);
  if (settings.attributes != nullptr) made.scores = contextScoresOf(settings, in.intake, backbone);
  const ContextScores* scores = settings.attributes != nullptr ? &made.scores : nullptr;
  if (pageHere && !input) input = mapPageInputOf(settings, in.intake, backbone, pairs, {}, scores);
  made.summaryLines = backboneSummaryLines(backbone, settings.programVersion);
  made.summaryLines.insert(made.summaryLines.begin(), settingsSentence(settings));
  if (pageHere) {
    input->nullCheck = mapNullCheck(backbone);
    input->summary = made.summaryLines;
    made.pageText = layout ? mapPageText(*input, *layout) : mapPageText(*input);
  }
  return made;
}

// What a command-line run asks for beyond the legacy files: the tables for
// other programs (the persons in every run, the rest in a statistics run) and
// the map page of a statistics run; both rest on the backbone analysis and
// its summary, which are made once.
void writeTablesAndPage(RunState& state, const SignificanceTest& test,
                        BeyondLegacy* made) {  // made when statsWanted
  const RunSettings& settings = state.settings;
  if (!settings.statsWanted) {
    if (!settings.tablesWanted) return;
    startPhase(state, "Writing the tables...");
    writePersonsTableOf(state, nullptr);
    return;
  }
  startPhase(state, "Testing pairs and finding peer groups...");
  const BackboneRun& backbone = made->backbone;
  const PairResults pairs(state.intake.population, state.coOccurrence, test, &backbone);
  std::vector<std::string> summaryLines = std::move(made->summaryLines);
  SplitHalf halves;
  const SplitHalf* halvesMade = nullptr;
  if (settings.splitHalves > 0) {
    halves = splitHalvesOf(state, backbone);
    halvesMade = &halves;
    for (std::string& line : splitHalfLines(halves, settings.seed)) {
      summaryLines.push_back(std::move(line));
    }
  }
  if (settings.attributes != nullptr) {
    for (std::string& line : attributeReadingLines(*settings.attributes)) {
      summaryLines.push_back(std::move(line));
    }
  }
  if (settings.tablesWanted) writeBackboneTables(state, backbone, pairs, summaryLines, halvesMade);
  addAnalysisFigures(state.figures, backbone,
                     halvesMade != nullptr && halves.adjustedRandSummary.values > 0
                         ? &halves.adjustedRandSummary.mean
                         : nullptr);
  const ContextScores* scores = settings.attributes != nullptr ? &made->scores : nullptr;
  if (scores != nullptr) writeContextTableOf(state, backbone, *scores);
  if (settings.pageWanted) {
    startPhase(state, "Drawing the map page...");
    const std::string page =
        made->pageText ? std::move(*made->pageText)
                       : mapPageText(mapPageInputOf(settings, state.intake, backbone, pairs,
                                                    summaryLines, scores, halvesMade));
    writeResult(state, state.files[ResultKind::mapPage],
                [&](OutputFile& file) { writeText(file, page); });
  }
  state.backboneSummary = std::move(summaryLines);
}

// The run's share of the memory of the files run at once, held to its end;
// a run whose share does not fit beside the others' waits for them.
void takeMemoryShare(RunState& state, std::uint64_t peak) {
  MemoryBudget* budget = state.memoryBudget;
  if (budget == nullptr) return;
  if (!budget->tryTake(peak)) {
    startPhase(state, "Waiting for memory that files run at once hold...");
    budget->take(peak);
  }
  state.memoryShare.emplace(*budget, peak);
}

// A run is large when its estimated peak or its check's time is.
constexpr std::uint64_t kLargePeak = 1ull << 30;
constexpr double kLongCheckSeconds = 60.0;

std::string mebibytes(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

std::string durationText(double seconds) {
  const auto whole = [](double value) { return std::to_string(std::llround(value)); };
  if (seconds < 120.0) return "about " + whole(std::max(1.0, seconds)) + " seconds";
  if (seconds < 7200.0) return "about " + whole(seconds / 60.0) + " minutes";
  return "about " + whole(seconds / 3600.0) + " hours";
}

// What a large run will do, said before its heavy phases: on standard error
// for the dialogue (its screen stays as it is), in a batch's console
// otherwise.
void tellLargeRun(RunState& state, const std::string& line) {
  if (state.dialogue) {
    state.platform.writeStandardError(programErrorText(line));
  } else {
    consoleFailure(state.console, line);
  }
}

// The samples the check draws at most: the group test draws enough that a
// class beating them all passes over the classes.
std::int64_t checkSamplesAtMost(const RunSettings& settings, const Intake& intake) {
  if (settings.groups != GroupMethod::Evidence) return settings.nullSamples;
  const auto classes =
      static_cast<std::int32_t>(std::max<std::size_t>(1, intake.records.classHeaders.size()));
  return groupTestSamples(settings.nullSamples, classes,
                          groupTestLevel(levelProbability(settings.level.meaning)));
}

std::string largeRunLine(const RunSettings& settings, const MemoryDemand& demand,
                         std::uint64_t peak, std::int64_t samples) {
  std::string line = settings.dataFileName + ": a large run: estimated peak " + mebibytes(peak);
  const double seconds = estimatedCheckSeconds(demand, samples);
  if (seconds > 0.0) {
    const bool groupTest = settings.groups == GroupMethod::Evidence;
    line += (groupTest ? "; the group test: up to " : "; the false-positive check: ") +
            std::to_string(samples) + " samples on " + std::to_string(demand.checkThreads) +
            (demand.checkThreads == 1 ? " thread, " : " threads, ") + durationText(seconds) +
            " (a rough estimate from the file's size)";
  }
  return line;
}

// Whether the run's peak, as the sizes intake found give it, fits in the
// machine's memory; if not, says so. A run the system would end part way is
// refused before its analysis starts, its earlier results untouched.
bool fitsInMemory(RunState& state) {
  const RunSettings& settings = state.settings;
  const std::uint64_t memory = state.platform.usableMemoryBytes();
  if (memory == 0) return true;
  const Population& population = state.intake.population;
  MemoryDemand demand;
  demand.persons = population.nomineeCount;
  demand.groups = static_cast<std::int64_t>(state.intake.records.start.size());
  demand.memberships = static_cast<std::int64_t>(state.intake.records.members.size());
  demand.table = settings.matricesWanted || settings.statsWanted;
  demand.analysis =
      settings.statsWanted && (settings.tablesWanted || settings.pageWanted ||
                               settings.attributes != nullptr || settings.splitHalves > 0);
  if (demand.analysis) {
    demand.pairsTogether = pairsNamedTogether(state.coOccurrence);
    demand.evidenceGroups = settings.groups == GroupMethod::Evidence;
    if (demand.evidenceGroups) {
      demand.evidencePairs =
          demand.pairsTogether -
          pairsInEveryGroupOfTheirClass(state.intake.records, population.nomineeCount);
    }
    demand.checkThreads = std::min<std::int64_t>(std::max(1u, settings.analysisThreads),
                                                 std::max<std::int64_t>(0, settings.nullSamples));
    demand.wholeSamples =
        settings.model != PairModel::FixedRow || state.intake.records.classHeaders.size() > 1;
    if (demand.checkThreads > 0) {
      demand.samplePairs = pairsASampleCanName(state.intake.records, population.nomineeCount);
      demand.samplesVary = samplesCanDiffer(incidenceOf(state.intake));
    }
    // The check may take half the machine's memory; beyond that it runs on
    // fewer threads, down to one.
    if (demand.checkThreads > 1) {
      demand.checkThreads = checkThreadsWithin(demand, memory / 2);
      state.checkThreads = demand.checkThreads;
    }
  }
  const std::uint64_t peak = estimatedPeakBytes(demand);
  if (peak <= memory) {
    const std::int64_t samples = checkSamplesAtMost(settings, state.intake);
    if (peak > kLargePeak || estimatedCheckSeconds(demand, samples) > kLongCheckSeconds) {
      tellLargeRun(state, largeRunLine(settings, demand, peak, samples));
    }
    takeMemoryShare(state, peak);
    return true;
  }
  consoleFailure(state.console, notEnoughMemoryLine(settings.dataFileName,
                                                    state.platform.addressSpaceLimitBytes()));
  tellLargeRun(state, settings.dataFileName + ": estimated peak " + mebibytes(peak) +
                          ", more than the " + mebibytes(memory) + " this machine can give");
  return false;
}

// How many findings the data check has for the data file the run has read,
// so that a batch's done line can point to it: the check of this reading,
// with the run's roster, aliases and attribute names. 0 when memory runs
// out for it (the run goes on without the count).
std::size_t findingCountOf(const RunSettings& settings, const Intake& intake,
                           const RecordTrace& trace, bool byteOrderMarkSkipped) {
  CheckOptions options;
  options.roster = settings.roster;
  options.aliases = settings.aliases;
  try {
    DataCheck check = checkReading(intake, trace, byteOrderMarkSkipped, options);
    // The hint repeats --attributes, so its check's names count too.
    if (settings.attributes != nullptr) {
      checkAttributeNames(check, std::string(), settings.attributes->names,
                          settings.attributes->lines);
    }
    return findingCount(check);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Intake to the last phase. Returns false when intake stopped at the roster's
// capacity or at a failing read of the data file (the message has been shown).
bool runPhases(RunState& state) {
  Screen& console = state.console;
  consoleEndLine(console);
  consoleLine(console, "GATHERING DESCRIPTIVE INFORMATION - PLEASE WAIT:");
  startPhase(state, "Writing informants and their nominations...");
  DataFileReading reading;
  reading.report = &state.report;
  reading.subjective = state.settings.statsWanted ? &state.subjectiveFile : nullptr;
  reading.aliases = state.settings.aliases;
  RecordTrace trace;
  if (state.settings.findingsCounted) reading.trace = &trace;
  const bool byteOrderMarkSkipped = state.dataFile.byteOrderMarkSkipped;
  std::string failure;
  state.intake = readDataFile(state.dataFile, state.settings.dataFileName, reading, failure);
  if (state.settings.findingsCounted) {
    state.findings = findingCountOf(state.settings, state.intake, trace, byteOrderMarkSkipped);
  }
  if (!failure.empty()) {
    consoleFailure(console, failure);
    return false;
  }
  const Population& population = state.intake.population;
  startPhase(state, "Writing descriptive info for total sample...");
  writeSampleSummary(state.report, population, state.files[ResultKind::significanceMap]);
  closeFile(state.subjectiveFile);

  askForMatrices(state);
  if (state.settings.matricesWanted || state.settings.statsWanted) {
    state.coOccurrence = buildCoOccurrenceTable(population, state.intake.records);
  }
  if (!fitsInMemory(state)) return false;
  const RunSettings& settings = state.settings;
  const bool beyondLegacy = settings.tablesWanted || settings.pageWanted ||
                            settings.attributes != nullptr || settings.splitHalves > 0;
  // The backbone analysis and the page's text read only what intake made,
  // so they are made on a thread of its own while the legacy matrices and
  // statistics are written (the false-positive check and the page's layout
  // are most of what the tables and the page cost); they are taken where
  // the tables begin, after the legacy files as before. A thread that cannot
  // start leaves them to this one.
  const SignificanceTest test = significanceTestFor(settings.criterion, settings.level.meaning);
  const BeyondLegacyInputs inputs{settings, state.intake,          state.coOccurrence,
                                  test,     checkThreadsOf(state), checkProgressOf(state)};
  std::optional<BeyondLegacy> made;
  WorkerPool beside([&inputs, &made] { made = beyondLegacyOf(inputs); });
  if (settings.statsWanted && beyondLegacy) beside.startThread();
  if (settings.matricesWanted) writeMatrices(state);
  if (settings.statsWanted) writeStatistics(state, test);
  if (beyondLegacy) {
    beside.join();  // the analysis's own failure (memory) is thrown here
    if (settings.statsWanted && !made) made = beyondLegacyOf(inputs);
    writeTablesAndPage(state, test, made ? &*made : nullptr);
  }
  return true;
}

// The file set and every phase, once the data file is open and the settings
// are made (a run without statistics has no criterion and no level). Returns false when the run
// stopped early (its files are closed).
bool runFileSet(RunState& state) {
  if (!state.settings.statsWanted) dropStatistics(state.settings);
  try {
    openFileSet(state);
    if (runPhases(state)) return true;
  } catch (const std::bad_alloc&) {
    // The tables grow with the data; a file too large for this machine's
    // memory ends the run with a message instead of a crash, and its files
    // go without a further allocation.
    abandonEveryFile(state);
    consoleFailure(state.console, notEnoughMemoryLine(state.settings.dataFileName,
                                                      state.platform.addressSpaceLimitBytes()));
    return false;
  }
  closeEveryFile(state);
  return false;
}

}  // namespace

int runQuorvane(Platform& platform, const CommitOptions& commit) {
  RunState state(platform);
  state.commit = commit;
  // Every result file replaces its earlier version at the end, all together.
  state.outputs.commitTogether = true;
  state.outputs.syncResults = commit.sync;
  state.currentDirectory = state.platform.currentDirectory();
  state.platform.prepareForKeys();
  writeBanner(state);
  if (!askForDataFile(state)) {
    state.platform.writeStandardError(
        programErrorText("the input ended before a data file could be opened"));
    return kExitNoData;
  }
  askRunSettings(state);
  if (!runFileSet(state)) return kExitIncomplete;
  writeEndScreen(state);
  waitForQuitKey(state.console);
  return state.outputs.outputFailed ? kExitIncomplete : kExitSuccess;
}

RunSummary runWithoutDialogue(Platform& platform, const RunSettings& settings,
                              const std::string& currentDirectory, ConsoleRedirect console,
                              const CommitOptions& commit, PhaseCallback onPhase,
                              RunShares shares) {
  RunState state(platform);
  state.outputs.writer = std::move(shares.writer);
  state.memoryBudget = shares.memory;
  state.outputs.guardedInputs = std::move(shares.inputs);
  state.dialogue = false;
  state.onPhase = std::move(onPhase);
  state.commit = commit;
  state.outputs.commitTogether = true;
  state.outputs.syncResults = commit.sync;
  state.console.redirect = std::move(console);
  state.currentDirectory = currentDirectory;
  state.settings = settings;
  writeBanner(state);
  RunSummary summary;
  std::string failure;
  if (!openDataFile(state.dataFile, state.platform, settings.dataFileName, failure)) {
    consoleFailure(state.console, failure);
    summary.status = kExitNoData;
    return summary;
  }
  state.outputs.dataFile = state.dataFile.identity;
  const bool complete = runFileSet(state);
  if (complete) {
    closeFile(state.report);
    commitOutputs(state.outputs, state.commit);
  }
  summary.status = !complete || state.outputs.outputFailed ? kExitIncomplete : kExitSuccess;
  summary.persons = state.intake.population.nomineeCount;
  summary.groups = state.intake.population.groupCount;
  summary.classHeader = state.intake.classHeader;
  summary.significantPairs = state.significantPairs;
  summary.findings = state.findings;
  summary.backboneSummary = std::move(state.backboneSummary);
  summary.figures = withIntakeFigures(state.figures, state.intake.population);
  summary.filesWritten = state.outputs.placedFiles;
  for (std::size_t k = 0; k < kResultKindCount; ++k) {
    const std::string& name = state.files.names[k];
    if (name.empty()) continue;
    const std::vector<std::string>& placed = state.outputs.placedNames;
    if (std::find(placed.begin(), placed.end(), name) != placed.end()) {
      summary.placedKinds.push_back(static_cast<ResultKind>(k));
    }
  }
  return summary;
}

}  // namespace quorvane
