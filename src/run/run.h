// run: the program's run sequence, its console dialogue, the output file set
// and the header block of the main report.
//
// runQuorvane drives one whole run on the platform it is given: banner,
// questions, file names, the main report's header, then every phase in its
// fixed order, and the end screen. It is the only module that holds the run
// state and touches the platform: it opens and closes every file, prints
// every progress line, and hands each phase the open files and the data it
// reads. The dialogue (dialogue.cpp) owns the banner, the questions, the end
// screen and the rules that turn answers into run settings and file names;
// the run leaves the content of every section after the header to the phase
// that writes it. runWithoutDialogue is the same run with its settings made
// beforehand, for the command line.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "run/result_files.h"
#include "run/run_state.h"

namespace quorvane {

// Runs the dialogue and every phase on the platform's console and files;
// returns the exit status (ExitStatus). Never throws. The result files
// replace the earlier ones only at the end, just before the end screen, as
// `commit` says; a run that stops before leaves them as they were.
int runQuorvane(Platform& platform, const CommitOptions& commit = CommitOptions{});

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
// running out ends the run with notEnoughMemoryLine; the exception
// std::bad_alloc leaves it only when even that cannot be shown.
RunSummary runWithoutDialogue(Platform& platform, const RunSettings& settings,
                              const std::string& currentDirectory, ConsoleRedirect console,
                              const CommitOptions& commit = CommitOptions{},
                              PhaseCallback onPhase = nullptr, RunShares shares = RunShares{});

// What a run that ran out of memory shows: "NOT ENOUGH MEMORY: name NEEDS
// MORE MEMORY THAN THIS MACHINE HAS".
std::string notEnoughMemoryLine(const std::string& dataFileName);

// The data file name without the extension of its last component; the
// directory part, if any, is kept whole (by the platform's path rules).
std::string deriveBaseName(const Platform& platform, std::string_view dataFileName);
// "E"/"e" give "E", "Z"/"z" give "Z"; any other answer stays as typed.
std::string normaliseCriterion(const std::string& answer);
// "N" and "n" are the only no.
bool answerIsYes(const std::string& answer);

// The dialogue's screens and questions, on the run's console.
// The banner (a run without a dialogue reads the clock as the banner does
// and shows nothing).
void writeBanner(RunState& state);
// Asks for the data file until one can be opened, and opens it. Returns
// false when the input ends first.
bool askForDataFile(RunState& state);
// The statistics question, then the criterion and level when they are
// wanted.
void askRunSettings(RunState& state);
// The matrices question, asked after intake (none without a dialogue).
void askForMatrices(RunState& state);
// Commits the result files, then shows the end screen.
void writeEndScreen(RunState& state);

// The main report's header block: program lines, the clock's date and time,
// the data file and every result file name.
void writeReportHeader(RunState& state);
// The lines right after the header, which differ between the kinds of run.
void writeHeaderClosingGroup(RunState& state);

}  // namespace quorvane
