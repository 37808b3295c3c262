// run_state: the state one run of quorvane works on, owned by the run
// sequence and seen by it alone.
//
// It holds the platform, the console, the dialogue's answers, the result file
// names derived from them, the files that stay open across phases, and what
// intake made. The run hands each phase the pieces it reads; no phase sees
// this struct.
#pragma once

#include <string>

#include "intake/intake.h"
#include "intake/population.h"
#include "text/platform.h"
#include "text/text.h"

namespace quorvane {

struct RunOptions {
  std::string dataFileName;
  std::string baseName;
  bool statsWanted = false;
  std::string criterion;  // "E", "Z" or the answer as typed; empty without statistics
  std::string level;      // "01", "02", "05" or the answer as typed
  bool matricesWanted = false;
};

struct FileNames {
  std::string reportFileName;
  std::string subjectiveFileName;  // empty without statistics, as the next two
  std::string objectiveFileName;
  std::string mapFileName;
  std::string wordMatrixFileName;
  std::string spssDataFileName;
  std::string spssSyntaxFileName;
};

struct RunState {
  Platform& platform;
  Console console;
  RunOptions options;
  FileNames files;
  std::string currentDirectory;

  InputFile dataFile;         // read by intake
  OutputFile report;          // open from the header to the end screen
  OutputFile subjectiveFile;  // written by intake in a statistics run

  Intake intake;                   // the population and the kept group records
  CoOccurrenceTable coOccurrence;  // built after intake when a phase needs pairs

  explicit RunState(Platform& system) : platform(system) { console.platform = &system; }
};

}  // namespace quorvane
