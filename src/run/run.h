// run: the one run of quorvane, as the commands and the program's entry see
// it.
//
// runQuorvane is the console dialogue: banner, questions, file names, the
// main report's header, then every phase in its fixed order, and the end
// screen. runWithoutDialogue is the same run with its settings made
// beforehand, for the commands; it tells its caller what it made in a
// RunSummary, each phase as it starts through a PhaseCallback, and shares a
// writer thread and a memory budget with the runs made beside it
// (RunShares). The run alone holds its state and hands each phase the
// pieces it reads; its steps on that state (run_steps.h) are seen by the
// files of src/run/ only. The dialogue (dialogue.cpp) owns the banner, the
// questions, the end screen and the rules that turn answers into run
// settings; the run leaves the content of every section after the header
// to the phase that writes it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "intake/population.h"
#include "io/io.h"
#include "platform/platform.h"
#include "run/result_files.h"
#include "run/run_settings.h"
#include "tables/file_figures.h"
#include "threads/memory_budget.h"

namespace quorvane {

// Runs the dialogue and every phase on the platform's console and files;
// returns the exit status (ExitStatus). Never throws. The result files
// replace the earlier ones only at the end, just before the end screen, as
// `commit` says; a run that stops before leaves them as they were.
int runQuorvane(Platform& platform, const CommitOptions& commit = CommitOptions{});

// Called as each phase of a run starts, with the phase's name (its progress
// line without the leading "  ~ "). A run calls it from one thread at a time
// (its phases and the false-positive check's progress come from different
// threads, one after the other under RunState::phaseLock).
using PhaseCallback = std::function<void(std::string_view phase)>;

// What a batch's runs share. A writer, when given, writes the result files'
// buffers instead of one of the run's own, so that runs one after another
// share its thread and blocks; it must serve no other run at the same time.
// A memory budget, when given, is shared by the runs made at once: a run
// takes its estimated peak from it (waiting for its turn and room) before
// its heavy phases, and gives it back at its end. The inputs, when given,
// are the command's files that no result file may be (beside the run's own
// data file), refused where each result file is created and put in place.
struct RunShares {
  std::shared_ptr<WriteBehind> writer;
  MemoryBudget* memory = nullptr;
  std::shared_ptr<const std::vector<GuardedInput>> inputs;
};

// Where the console lines of a run without a dialogue go (see Screen).
using ConsoleRedirect = std::function<void(std::string_view line, bool failure)>;

// What a run without a dialogue tells its caller.
struct RunSummary {
  int status = 0;  // ExitStatus: success, incomplete, or no data (not opened)
  Person persons = 0;
  Count groups = 0;
  std::size_t significantPairs = 0;     // ordered pairs marked by either test
  std::size_t filesWritten = 0;         // result files written whole and put in place
  std::vector<ResultKind> placedKinds;  // the kinds of those files
  std::string classHeader;              // the data file's first header word; empty without one
  // The data check's findings of the data file when the settings ask for
  // their count (findingsCounted), 0 otherwise or when memory ran out.
  std::size_t findings = 0;
  // The backbone analysis's summary, one sentence a line, in a statistics run
  // with tables; empty otherwise.
  std::vector<std::string> backboneSummary;
  // The file's figures for the study's files table (the analysis's in a
  // statistics run with tables).
  FileFigures figures;
};

// One whole run with its settings made beforehand: the same phases, files
// and clock readings as the dialogue with the same answers, without the
// banner, the questions and the end screen. The settings need dataFileName
// and baseName; currentDirectory is the folder a relative SPSS data path is
// completed with. Every console line goes to `console`, and each phase's
// name to onPhase (when given) as the phase starts. Safe to call from
// several threads at once on one platform whose file and clock calls are.
// The result files replace their earlier versions together at the end, as
// `commit` says; a run that stops early leaves them as they were. Memory
// running out ends the run with notEnoughMemoryLine (failure_lines.h); the exception
// std::bad_alloc leaves it only when even that cannot be shown.
RunSummary runWithoutDialogue(Platform& platform, const RunSettings& settings,
                              const std::string& currentDirectory, ConsoleRedirect console,
                              const CommitOptions& commit = CommitOptions{},
                              PhaseCallback onPhase = nullptr, RunShares shares = RunShares{});

// The data file name without the extension of its last component; the
// directory part, if any, is kept whole (by the platform's path rules).
std::string deriveBaseName(const Platform& platform, std::string_view dataFileName);
// "E"/"e" give "E", "Z"/"z" give "Z"; any other answer stays as typed.
std::string normaliseCriterion(const std::string& answer);
// "N" and "n" are the only no.
bool answerIsYes(const std::string& answer);

}  // namespace quorvane
