// run_state: the state one run of quorvane works on, owned by the run
// sequence and seen by the run's own files alone (through run_steps.h).
//
// It holds the platform, the screen and the output set, the run's settings, the result file
// names derived from them, the files that stay open across phases, and what
// intake made. The run hands each phase the pieces it reads; no phase sees
// this struct.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intake/intake.h"
#include "intake/population.h"
#include "io/io.h"
#include "platform/platform.h"
#include "run/result_files.h"
#include "run/run.h"
#include "run/run_settings.h"
#include "tables/file_figures.h"
#include "threads/memory_budget.h"

namespace quorvane {

struct RunState {
  // Given back last, once everything else of the run is gone.
  std::optional<MemoryShare> memoryShare;
  Platform& platform;
  Screen console;     // the dialogue's screen, or the redirected lines
  OutputSet outputs;  // the result files, their commit and failures
  RunSettings settings;
  // The false-positive check's threads as the machine's memory allows
  // (fitsInMemory); 0 until decided, when the settings' count stands.
  std::int64_t checkThreads = 0;
  ResultNames files;  // by kind, from the settings
  std::string currentDirectory;
  CommitOptions commit;                  // how the result files are put in place at the end
  PhaseCallback onPhase;                 // may be empty
  MemoryBudget* memoryBudget = nullptr;  // shared by the runs made at once, if any
  std::mutex phaseLock;                  // one onPhase call at a time
  // False for a command-line run: the options are set before the run, no
  // question is asked and no end screen is shown.
  bool dialogue = true;
  std::size_t significantPairs = 0;          // ordered pairs marked, for the done line
  std::vector<std::string> backboneSummary;  // the summary's lines, when the tables made one
  FileFigures figures;                       // the analysis's figures for the study's files table
  std::size_t findings = 0;                  // the data check's, when findingsCounted

  InputFile dataFile;         // read by intake
  OutputFile report;          // open from the header to the end screen
  OutputFile subjectiveFile;  // written by intake in a statistics run

  Intake intake;                   // the population and the kept group records
  CoOccurrenceTable coOccurrence;  // built after intake when a phase needs pairs

  explicit RunState(Platform& system) : platform(system), console{&system}, outputs(console) {}
};

}  // namespace quorvane
