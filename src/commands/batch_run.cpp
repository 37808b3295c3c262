#include "commands/batch_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "check/check.h"
#include "commands/data_check_command.h"
#include "commands/input_guard.h"
#include "commands/study_lists.h"
#include "io/exit_status.h"
#include "io/failure_lines.h"
#include "run/result_files.h"
#include "run/run.h"
#include "tables/tables.h"
#include "text/text.h"
#include "threads/memory_budget.h"
#include "threads/worker_pool.h"

namespace quorvane {
namespace {

// A progress line appears only when the work takes longer than this, and is
// redrawn at this pace.
constexpr std::chrono::milliseconds kProgressDelay{1000};
constexpr std::chrono::milliseconds kProgressPace{250};
constexpr std::string_view kEraseLine = "\r\x1b[K";

// The console of a batch run: standard error, shared by every worker. Each
// line is written whole under the lock, so lines of runs at once never mix.
struct BatchConsole {
  Platform& platform;
  bool progressShown = false;  // a progress line stands at the cursor
  std::mutex lock;

  explicit BatchConsole(Platform& system) : platform(system) {}

  void line(std::string_view text) {
    // After a deadly signal the program is ending: no line may claim that
    // a run is done.
    if (platform.deadlySignalArrived()) return;
    std::lock_guard<std::mutex> guard(lock);
    const bool eraseProgress = std::exchange(progressShown, false);
    try {
      std::string bytes;
      bytes.reserve(text.size() + kEraseLine.size() + 1);
      if (eraseProgress) bytes.append(kEraseLine);
      bytes.append(escapeControls(text));
      bytes.push_back('\n');
      platform.writeStandardError(bytes);
    } catch (const std::bad_alloc&) {
      // Without memory for the whole line, in pieces.
      if (eraseProgress) platform.writeStandardError(kEraseLine);
      platform.writeStandardError(escapeControls(text));
      platform.writeStandardError("\n");
    }
  }

  void progress(std::string_view text) {
    std::string bytes(kEraseLine);
    bytes.append(escapeControls(text));
    std::lock_guard<std::mutex> guard(lock);
    progressShown = true;
    platform.writeStandardError(bytes);
  }

  bool isShowingProgress() {
    std::lock_guard<std::mutex> guard(lock);
    return progressShown;
  }

  void endProgress() {
    std::lock_guard<std::mutex> guard(lock);
    if (progressShown) platform.writeStandardError(kEraseLine);
    progressShown = false;
  }
};

// What the workers share: the runs to make, the next one to take, and what
// each made.
struct BatchWork {
  std::vector<RunSettings> runs;
  std::vector<RunSummary> summaries;
  std::string currentDirectory;
  // The options the data check of the done line's hint needs, as given
  // (" --roster r.csv"), so that the hint's check finds what the run's did.
  std::string checkOptions;
  bool quiet = false;
  bool verbose = false;  // the summary under each done line
  CommitOptions commit;
  std::atomic<std::size_t> next{0};
  std::size_t done = 0;   // guarded by phaseLock
  std::size_t ended = 0;  // runs whose summary is stored, guarded by phaseLock
  // Whether study tables follow the runs (the batch's files are then not
  // all in place when the last run ends).
  bool studyFollows = false;
  std::string phase;  // the phase a run is in, for a single file
  std::mutex phaseLock;
  std::condition_variable finished;
  // The memory the runs made at once share (none for one run at a time, or
  // when the system does not say how much there is).
  std::unique_ptr<MemoryBudget> memory;
  // The command's inputs, which no result file may be.
  std::shared_ptr<const std::vector<GuardedInput>> inputs;
};

std::string doneLine(const RunSettings& run, const RunSummary& summary, std::size_t findings,
                     const std::string& checkOptions) {
  std::string text = run.dataFileName + ": ";
  const std::string hint = findings == 0 ? std::string()
                                         : "; " + plural(findings, "finding", "findings") +
                                               ": run quorvane --check" + checkOptions + " " +
                                               run.dataFileName;
  if (summary.persons == 0) {
    text += "no persons: nothing to analyse; " +
            plural(summary.filesWritten, "result file", "result files") + " written";
    return text + hint;
  }
  text += plural(static_cast<std::size_t>(summary.persons), "person", "persons") + ", ";
  text += plural(static_cast<std::size_t>(summary.groups), "group", "groups");
  if (run.statsWanted) {
    text += ", " + plural(summary.significantPairs, "significant pair", "significant pairs");
  }
  text += ", " + plural(summary.filesWritten, "result file", "result files") + " written";
  return text + hint;
}

std::string checkOptionsOf(const BatchOptions& options) {
  std::string text;
  if (!options.rosterFile.empty()) text += " --roster " + options.rosterFile;
  if (!options.aliasesFile.empty()) text += " --aliases " + options.aliasesFile;
  if (!options.attributesFile.empty()) text += " --attributes " + options.attributesFile;
  return text;
}

void tellNotEnoughMemory(BatchConsole& console, const RunSettings& run) {
  try {
    console.line(notEnoughMemoryLine(run.dataFileName, console.platform.addressSpaceLimitBytes()));
  } catch (const std::bad_alloc&) {
    console.line("NOT ENOUGH MEMORY");
  }
}

// The done line with the run's summary under it, in one call, so that the
// summary stays under its done line when runs end at once; the summary only
// with --verbose.
void showDoneLine(BatchConsole& console, const RunSettings& run, const RunSummary& summary,
                  const std::string& checkOptions, bool verbose) {
  try {
    std::string text = doneLine(run, summary, summary.findings, checkOptions);
    if (verbose) {
      for (const std::string& line : summary.backboneSummary) text += "\n" + line;
    }
    console.line(text);
  } catch (const std::bad_alloc&) {
    tellNotEnoughMemory(console, run);
  }
}

// Counts a run as done on every way out of it, so that the wait for the
// runs ends whatever happened to one.
class DoneWhenLeft {
 public:
  explicit DoneWhenLeft(BatchWork& work) : work_(work) {}
  ~DoneWhenLeft() {
    std::lock_guard<std::mutex> guard(work_.phaseLock);
    ++work_.done;
    work_.finished.notify_all();
  }
  DoneWhenLeft(const DoneWhenLeft&) = delete;
  DoneWhenLeft& operator=(const DoneWhenLeft&) = delete;

 private:
  BatchWork& work_;
};

int worstStatus(const std::vector<RunSummary>& summaries);

void runOne(Platform& platform, BatchConsole& console, BatchWork& work, std::size_t index,
            const std::shared_ptr<WriteBehind>& writer) {
  const DoneWhenLeft counted(work);
  work.summaries[index].status = kExitIncomplete;  // until the run says otherwise
  const RunSettings& run = work.runs[index];
  // Only failures are shown as they come; the progress line names the phase.
  ConsoleRedirect redirect = [&console](std::string_view line, bool failure) {
    if (failure) console.line(line);
  };
  PhaseCallback onPhase = [&work](std::string_view phase) {
    std::lock_guard<std::mutex> guard(work.phaseLock);
    work.phase.assign(phase);
  };
  RunSummary summary;
  try {
    summary = runWithoutDialogue(platform, run, work.currentDirectory, redirect, work.commit,
                                 onPhase, RunShares{writer, work.memory.get(), work.inputs});
  } catch (const std::bad_alloc&) {
    // Not even the message found room inside the run; the batch goes on.
    summary = RunSummary{};
    summary.status = kExitIncomplete;
    tellNotEnoughMemory(console, run);
  }
  {
    std::lock_guard<std::mutex> guard(work.phaseLock);
    work.summaries[index] = std::move(summary);
    // The last run to end sees every summary: when all ended well, every
    // file of the batch is in place before its done line is shown.
    if (++work.ended == work.runs.size() && !work.studyFollows &&
        worstStatus(work.summaries) == kExitSuccess) {
      platform.everyResultPlaced();
    }
  }
  // Only this worker writes its summary; the others read it after the join.
  const RunSummary& stored = work.summaries[index];
  if (!work.quiet && stored.status != kExitNoData) {
    showDoneLine(console, run, stored, work.checkOptions, work.verbose);
  }
}

// Each worker's runs share one writer: its thread is started once, and the
// blocks of one run's files serve the next run's. Made afresh for each run,
// a batch of 60 schools of 300 on 15 threads started 60 writer threads and
// took a block of 320 KiB from the system for every result file and every
// block in flight, each given back at its run's end and faulted in page by
// page again, while the threads contended for the lock of the process's
// memory map (45 instead of 90 threads, 16 000 instead of 20 500 page
// faults a batch).
void workOnRuns(Platform& platform, BatchConsole& console, BatchWork& work) {
  std::shared_ptr<WriteBehind> writer;
  try {
    writer = std::make_shared<WriteBehind>();
  } catch (const std::bad_alloc&) {
    // Each run then makes its own.
  }
  for (;;) {
    const std::size_t index = work.next.fetch_add(1);
    if (index >= work.runs.size()) return;
    runOne(platform, console, work, index, writer);
  }
}

std::string progressTextOf(BatchWork& work) {
  std::lock_guard<std::mutex> guard(work.phaseLock);
  if (work.runs.size() == 1) return work.runs.front().dataFileName + ": " + work.phase;
  return std::to_string(work.done) + " of " + std::to_string(work.runs.size()) + " files done";
}

// Waits for every run; on a terminal, shows how far the work is once it has
// taken longer than the delay.
void waitForRuns(BatchConsole& console, BatchWork& work, bool showProgress) {
  const auto start = std::chrono::steady_clock::now();
  std::string shown;
  std::unique_lock<std::mutex> guard(work.phaseLock);
  while (work.done < work.runs.size()) {
    work.finished.wait_for(guard, kProgressPace);
    if (!showProgress || work.done == work.runs.size() ||
        std::chrono::steady_clock::now() - start < kProgressDelay) {
      continue;
    }
    guard.unlock();
    try {
      std::string text = progressTextOf(work);
      // Redrawn when it changes, or when a done line has wiped it.
      if (text != shown || !console.isShowingProgress()) console.progress(text);
      shown = std::move(text);
    } catch (const std::bad_alloc&) {
      // No memory for the progress line: the work goes on without it.
    }
    guard.lock();
  }
  guard.unlock();
  console.endProgress();
}

unsigned jobsFor(const BatchOptions& options, std::size_t runs) {
  unsigned jobs = options.jobs;
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(jobs, runs));
}

// A data file's run: the invocation's settings with the file's own name and
// base name.
RunSettings runSettingsFor(const Platform& platform, const BatchOptions& options,
                           const std::string& dataFile) {
  RunSettings run = options.run;
  run.dataFileName = dataFile;
  run.findingsCounted = !options.quiet;  // for the done line
  run.baseName = batchBaseName(platform, dataFile, options.outputDirectory, options.keepFolders);
  // The false-positive check's samples share the processors with the runs
  // made at once; its result does not depend on how many threads it gets.
  // Given with --threads, or the processors this process may use (its CPU
  // affinity) over the runs made at once.
  unsigned processors = platform.usableProcessors();
  if (processors == 0) processors = std::max(1u, std::thread::hardware_concurrency());
  run.analysisThreads =
      options.threads > 0
          ? options.threads
          : std::max(1u, processors / std::max(1u, jobsFor(options, options.dataFiles.size())));
  return run;
}

// The roster, the aliases and the attribute table the options name. False,
// with the one-line message, when one cannot be read or used.
bool readListsOf(Platform& platform, const BatchOptions& options, StudyLists& lists,
                 AttributeTable& attributes, std::string& error) {
  if (!readStudyLists(platform, options.rosterFile, options.aliasesFile, lists, error)) {
    return false;
  }
  return options.attributesFile.empty() ||
         readAttributesFile(platform, options.attributesFile, attributes, error,
                            options.missingCodes, lists.hasAliases ? &lists.aliases : nullptr);
}

// A list that cannot serve is a usage error; one that does not fit in
// memory ends the command as a run that runs out of memory does.
int listFailure(Platform& platform, const std::string& message) {
  if (message.rfind("NOT ENOUGH MEMORY", 0) != 0) return usageError(platform, message);
  platform.writeStandardError(escapeControls(message) + "\n");
  return kExitIncomplete;
}

int worstStatus(const std::vector<RunSummary>& summaries) {
  int worst = kExitSuccess;
  for (const RunSummary& summary : summaries) worst = std::max(worst, summary.status);
  return worst;
}

// Why a data file's folder cannot be kept below the output folder (an
// absolute name, or one that goes up with ".."), or empty when it can.
std::string unkeptFolder(const Platform& platform, const std::string& dataFile) {
  if (platform.isAbsolutePath(dataFile) || platform.directoryPartLength(dataFile) == 2) {
    return "--keep-folders takes data files named relative to the current folder, not " + dataFile;
  }
  const std::filesystem::path name(dataFile);
  for (const std::filesystem::path& part : name) {
    if (part == "..")
      return "--keep-folders takes data files below the current folder, not " + dataFile;
  }
  return std::string();
}

// The folders --keep-folders puts results into, each made once before the
// runs. A folder that cannot be made is reported; its files' runs then
// report the files they cannot write.
void createResultFolders(Platform& platform, BatchConsole& console,
                         const std::vector<RunSettings>& runs) {
  std::unordered_map<std::string, bool> made;
  for (const RunSettings& run : runs) {
    const std::size_t length = platform.directoryPartLength(run.baseName);
    if (length == 0) continue;
    const std::string folder = run.baseName.substr(0, length - 1);
    if (!made.emplace(folder, true).second || platform.isDirectory(folder)) continue;
    std::string reason;
    if (!platform.createFolders(folder, reason)) {
      console.line("CANNOT CREATE FOLDER " + folder + " (" + reason + ")");
    }
  }
}

// The base name of the study tables: NAME in the output folder, or in the
// current one.
std::string studyBaseName(const Platform& platform, const BatchOptions& options) {
  if (options.combinedName.empty()) return std::string();
  if (options.outputDirectory.empty()) return options.combinedName;
  std::string base = options.outputDirectory;
  if (platform.directoryPartLength(base) != base.size()) base.push_back(platform.pathSeparator());
  return base + options.combinedName;
}

// The study tables' settings: the invocation's, named for the study, with
// the runs' attribute table (the study's context table needs one).
RunSettings studySettings(const Platform& platform, const BatchOptions& options,
                          const AttributeTable* attributes) {
  RunSettings settings = options.run;
  settings.baseName = studyBaseName(platform, options);
  settings.attributes = attributes;
  if (!settings.statsWanted) dropStatistics(settings);
  return settings;
}

// One study table: the table of every run that wrote its tables, in order,
// with what its syntax needs to know of it once written.
struct StudyTable {
  std::string name;  // the study table's file name
  ResultKind kind;   // the study table's kind
  std::string header;
  std::size_t longestRow = 1;
};

// Whether the run put in place every table the study is made of: such a
// file is in the study even when another of its result files failed.
bool tablesPlaced(const RunSummary& summary, const std::vector<StudyTable>& tables) {
  for (const StudyTable& table : tables) {
    const ResultKind kind = runTableOf(table.kind);
    if (std::find(summary.placedKinds.begin(), summary.placedKinds.end(), kind) ==
        summary.placedKinds.end()) {
      return false;
    }
  }
  return true;
}

// Copies each such run's table into the study table. False (with the
// message shown) when a run's table cannot be read.
bool copyStudyTable(Platform& platform, OutputSet& outputs, StudyTable& table,
                    const BatchWork& work, const std::vector<std::size_t>& completed) {
  OutputFile study;
  if (!openOutput(study, outputs, table.name)) return false;
  bool first = true;
  for (std::size_t index : completed) {
    const RunSettings& run = work.runs[index];
    const std::string name = resultFileName(runTableOf(table.kind), run);
    InputFile input;
    std::string reason;
    bool read = openInput(input, platform, name, reason);
    if (read) {
      read = copyStudyRows(study, input, run.dataFileName, work.summaries[index].classHeader, first,
                           &table.header, &table.longestRow);
      reason = input.readError;
    }
    closeFile(input);
    if (!read) {
      consoleFailure(outputs.screen, "CANNOT READ " + name + " (" + reason + ")");
      closeFile(study);
      return false;
    }
    first = false;
  }
  closeFile(study);
  return !outputs.outputFailed;
}

// The files table: a row per completed run, its figures as the run made them.
bool writeFilesTableOf(OutputSet& outputs, StudyTable& table, const BatchWork& work,
                       const std::vector<std::size_t>& completed) {
  std::vector<FileRow> rows;
  table.header.clear();
  appendFilesHeader(table.header);
  for (std::size_t index : completed) {
    const RunSummary& summary = work.summaries[index];
    rows.push_back(FileRow{work.runs[index].dataFileName, summary.classHeader, summary.figures});
    table.longestRow =
        std::max(table.longestRow, rows.back().file.size() + rows.back().className.size() + 2);
  }
  OutputFile study;
  if (!openOutput(study, outputs, table.name)) return false;
  writeFilesTable(study, rows);
  closeFile(study);
  return !outputs.outputFailed;
}

// The dataset a study table is read into.
std::string datasetOf(ResultKind kind) {
  switch (kind) {
    case ResultKind::studyPairs:
      return "pairs";
    case ResultKind::studyGroups:
      return "groups";
    case ResultKind::studyContext:
      return "context";
    case ResultKind::studyFiles:
      return "files";
    default:
      return "persons";
  }
}

// The syntax of the study tables written before it (in kind order, so every
// table comes before the syntax), each named by its last part: the syntax
// lies beside them.
bool writeStudySyntaxOf(const Platform& platform, OutputSet& outputs, const StudyTable& syntax,
                        const std::vector<StudyTable>& tables) {
  std::vector<StudySyntaxTable> read;
  for (const StudyTable& table : tables) {
    if (table.kind == ResultKind::studyTablesSyntax || table.header.empty()) continue;
    read.push_back(StudySyntaxTable{table.name.substr(platform.directoryPartLength(table.name)),
                                    table.header, datasetOf(table.kind), table.longestRow});
  }
  OutputFile study;
  if (!openOutput(study, outputs, syntax.name)) return false;
  writeStudySyntax(study, read);
  closeFile(study);
  return !outputs.outputFailed;
}

// The study tables of --combined, from the tables of the runs that wrote
// them, put in place together once every one is whole, under the lock of
// the study's name; the earlier ones stay when no run wrote its tables.
// Returns the exit status of this part: 0, or 1 when a table could not be
// read or written (nothing replaced then).
int writeStudyTables(Platform& platform, BatchConsole& batchConsole, const BatchOptions& options,
                     const BatchWork& work) {
  std::vector<StudyTable> tables;
  const AttributeTable* attributes = work.runs.empty() ? nullptr : work.runs.front().attributes;
  forEachResultFile(ResultWriter::study, studySettings(platform, options, attributes),
                    [&tables](ResultKind kind, const std::string& name) {
                      tables.push_back({name, kind, {}, 1});
                    });
  std::vector<std::size_t> completed;
  std::string leftOut;
  for (std::size_t i = 0; i < work.runs.size(); ++i) {
    if (tablesPlaced(work.summaries[i], tables)) {
      completed.push_back(i);
    } else {
      leftOut += (leftOut.empty() ? "" : ", ") + work.runs[i].dataFileName;
    }
  }
  // Tables of no file would replace the earlier study by empty ones.
  if (completed.empty()) {
    if (!options.quiet) {
      batchConsole.line(options.combinedName +
                        ": no data file's tables were written; the earlier study tables are kept");
    }
    return kExitSuccess;
  }
  Screen console;
  console.platform = &platform;
  console.redirect = [&batchConsole](std::string_view line, bool failure) {
    if (failure) batchConsole.line(line);
  };
  OutputSet outputs(console);
  outputs.commitTogether = true;
  outputs.guardedInputs = work.inputs;
  bool whole = true;
  for (StudyTable& table : tables) {
    if (!whole) break;
    if (table.kind == ResultKind::studyFiles) {
      whole = writeFilesTableOf(outputs, table, work, completed);
    } else if (table.kind == ResultKind::studyTablesSyntax) {
      whole = writeStudySyntaxOf(platform, outputs, table, tables);
    } else {
      whole = copyStudyTable(platform, outputs, table, work, completed);
    }
  }
  if (!whole) {
    discardOutputs(outputs);
    return kExitIncomplete;
  }
  {
    // Another batch putting the same study in place waits, so the tables
    // in place are always one batch's.
    const std::unique_ptr<HeldLock> lock = platform.lockResultName(tables.front().name);
    if (!commitOutputs(outputs, work.commit)) return kExitIncomplete;
  }
  if (!options.quiet) {
    std::string text = options.combinedName + ": the tables of " +
                       plural(completed.size(), "data file", "data files");
    if (!leftOut.empty()) {
      text += " of " + std::to_string(work.runs.size()) +
              " (left out, as their tables were not written: " + leftOut + ")";
    }
    text += ", " + plural(tables.size(), "result file", "result files") + " written";
    batchConsole.line(text);
  }
  return kExitSuccess;
}

}  // namespace

std::string missingOutputFolder(Platform& platform, const BatchOptions& options) {
  if (options.outputDirectory.empty() || platform.isDirectory(options.outputDirectory)) {
    return std::string();
  }
  return "--output-dir " + options.outputDirectory + " is not an existing folder";
}

std::string batchBaseName(const Platform& platform, const std::string& dataFileName,
                          const std::string& outputDirectory, bool keepFolders) {
  if (outputDirectory.empty()) return deriveBaseName(platform, dataFileName);
  const std::size_t folderLength = platform.directoryPartLength(dataFileName);
  std::string base = outputDirectory;
  if (platform.directoryPartLength(base) != base.size()) base.push_back(platform.pathSeparator());
  if (keepFolders) base += dataFileName.substr(0, folderLength);
  return base + deriveBaseName(platform, dataFileName.substr(folderLength));
}

namespace {

// Where a base name's results go, as one text for every way of naming that
// place: the identity of the folder (so that a link to it, or a path through
// "..", is the same folder) and the base name's last part; the whole path,
// made plain, when the system cannot tell the folder's identity.
std::string resultPlaceKey(Platform& platform, const std::string& base,
                           const std::string& currentDirectory) {
  const std::size_t folderLength = platform.directoryPartLength(base);
  const std::string folder = folderLength == 0 ? std::string(".") : base.substr(0, folderLength);
  const FileIdentity identity = platform.identify(folder);
  if (identity.known) {
    return std::to_string(identity.volume) + ":" + std::to_string(identity.file) + "/" +
           base.substr(folderLength);
  }
  std::string whole = base;
  if (!platform.isAbsolutePath(base)) {
    whole = currentDirectory;
    whole.push_back(platform.pathSeparator());
    whole += base;
  }
  return std::filesystem::path(whole).lexically_normal().generic_string();
}

// Every file the batch reads: the data files, the roster, the aliases and
// the attribute file.
std::vector<CommandInput> inputsOf(const BatchOptions& options) {
  std::vector<CommandInput> inputs;
  for (std::size_t i = 0; i < options.dataFiles.size(); ++i) {
    inputs.push_back({options.dataFiles[i], "data file", i});
  }
  if (!options.rosterFile.empty()) inputs.push_back({options.rosterFile, "roster"});
  if (!options.aliasesFile.empty()) inputs.push_back({options.aliasesFile, "aliases file"});
  if (!options.attributesFile.empty()) inputs.push_back({options.attributesFile, "attribute file"});
  return inputs;
}

// Every file the batch writes: each run's result files, then the study
// tables.
std::vector<CommandOutput> outputsOf(const Platform& platform, const BatchOptions& options,
                                     const std::vector<RunSettings>& runs) {
  std::vector<CommandOutput> outputs;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    forEachResultFile(ResultWriter::run, runs[i], [&](ResultKind, const std::string& name) {
      outputs.push_back({name, runs[i].dataFileName, i});
    });
  }
  if (!options.combinedName.empty()) {
    const AttributeTable* attributes = runs.empty() ? nullptr : runs.front().attributes;
    forEachResultFile(ResultWriter::study, studySettings(platform, options, attributes),
                      [&](ResultKind, const std::string& name) {
                        outputs.push_back({name, "--combined " + options.combinedName});
                      });
  }
  return outputs;
}

}  // namespace

std::string clashingResultNames(Platform& platform, const std::vector<std::string>& dataFiles,
                                const std::vector<std::string>& baseNames,
                                const std::string& currentDirectory) {
  std::unordered_map<std::string, std::size_t> firstWith;
  for (std::size_t i = 0; i < baseNames.size(); ++i) {
    const std::string& base = baseNames[i];
    const std::string key = resultPlaceKey(platform, base, currentDirectory);
    auto [found, added] = firstWith.emplace(key, i);
    if (added) continue;
    return dataFiles[found->second] + " and " + dataFiles[i] +
           " would write the same result files (" + base + "_...)";
  }
  return std::string();
}

int runBatch(Platform& platform, const BatchOptions& options) {
  const std::string missingFolder = missingOutputFolder(platform, options);
  if (!missingFolder.empty()) return usageError(platform, missingFolder);
  if (options.keepFolders) {
    for (const std::string& dataFile : options.dataFiles) {
      const std::string problem = unkeptFolder(platform, dataFile);
      if (!problem.empty()) return usageError(platform, problem);
    }
  }
  StudyLists lists;
  AttributeTable attributes;
  std::string listError;
  if (!readListsOf(platform, options, lists, attributes, listError)) {
    return listFailure(platform, listError);
  }
  BatchWork work;
  work.currentDirectory = platform.currentDirectory();
  work.quiet = options.quiet;
  work.checkOptions = checkOptionsOf(options);
  work.verbose = options.verbose;
  work.commit.sync = options.syncWanted;
  std::vector<std::string> baseNames;
  for (const std::string& dataFile : options.dataFiles) {
    work.runs.push_back(runSettingsFor(platform, options, dataFile));
    if (lists.hasRoster) work.runs.back().roster = &lists.roster;
    if (lists.hasAliases) work.runs.back().aliases = &lists.aliases;
    if (!options.attributesFile.empty()) work.runs.back().attributes = &attributes;
    baseNames.push_back(work.runs.back().baseName);
  }
  // The study tables must not overwrite a data file's results either.
  std::vector<std::string> owners = options.dataFiles;
  if (!options.combinedName.empty()) {
    owners.push_back("--combined " + options.combinedName);
    baseNames.push_back(studyBaseName(platform, options));
  }
  const std::string clash = clashingResultNames(platform, owners, baseNames, work.currentDirectory);
  if (!clash.empty()) return usageError(platform, clash);
  const std::vector<CommandInput> inputs = inputsOf(options);
  const std::string harmed = inputWrittenAs(
      platform, inputs, outputsOf(platform, options, work.runs), work.currentDirectory);
  if (!harmed.empty()) return usageError(platform, harmed);
  work.inputs = guardedInputs(platform, inputs);
  work.summaries.resize(work.runs.size());
  work.studyFollows = !options.combinedName.empty();
  const std::uint64_t memory = platform.usableMemoryBytes();
  if (jobsFor(options, work.runs.size()) > 1 && memory > 0) {
    work.memory = std::make_unique<MemoryBudget>(memory);
  }

  BatchConsole console(platform);
  if (options.keepFolders) createResultFolders(platform, console, work.runs);
  const bool showProgress = !options.quiet && platform.standardErrorIsTerminal();
  WorkerPool workers([&platform, &console, &work] { workOnRuns(platform, console, work); });
  // With no worker thread the calling thread makes every run, without a
  // progress line, and finds them all done.
  if (workers.startThreads(jobsFor(options, work.runs.size())) == 0) {
    workOnRuns(platform, console, work);
  }
  waitForRuns(console, work, showProgress);
  workers.join();
  const int status = worstStatus(work.summaries);
  if (options.combinedName.empty()) return status;
  const int studyStatus = writeStudyTables(platform, console, options, work);
  if (status == kExitSuccess && studyStatus == kExitSuccess) platform.everyResultPlaced();
  return std::max(status, studyStatus);
}

int runDataChecks(Platform& platform, const BatchOptions& options) {
  StudyLists lists;
  AttributeTable attributes;
  std::string listError;
  if (!readListsOf(platform, options, lists, attributes, listError)) {
    return listFailure(platform, listError);
  }
  CheckOptions check;
  check.shown = options.shownFindings;
  if (lists.hasRoster) check.roster = &lists.roster;
  if (lists.hasAliases) check.aliases = &lists.aliases;
  if (options.attributesFile.empty()) return runDataCheck(platform, options.dataFiles, check);
  return runDataCheck(platform, options.dataFiles, check, &attributes, options.attributesFile);
}

}  // namespace quorvane
