// run_state: the state one run of quorvane works on, owned by the run
// sequence and seen by it alone.
//
// It holds the platform, the console, the dialogue's answers, the result file
// names derived from them, the files that stay open across phases, and what
// intake made. The run hands each phase the pieces it reads; no phase sees
// this struct.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backbone/backbone.h"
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
  bool tablesWanted = false;  // only a command-line run asks for the tables
  bool pageWanted = false;    // or for the map page (in a statistics run)
  // The backbone analysis of a statistics run with tables.
  Correction correction = Correction::BenjaminiHochberg;
  PairModel model = PairModel::Sdsm;
  std::int32_t nullSamples = 100;
  std::uint64_t seed = 20091;
  unsigned analysisThreads = 1;  // for the false-positive check; at least 1
};

struct FileNames {
  std::string reportFileName;
  std::string subjectiveFileName;  // empty without statistics, as the next two
  std::string objectiveFileName;
  std::string mapFileName;
  std::string wordMatrixFileName;
  std::string spssDataFileName;
  std::string spssSyntaxFileName;
  std::string personsTableFileName;  // empty unless the tables are wanted
  std::string pairsTableFileName;    // empty unless tables and statistics are wanted
  std::string tiesGraphFileName;     // as the pairs table
  std::string groupsTableFileName;   // as the pairs table
  std::string summaryFileName;       // as the pairs table
  std::string mapPageFileName;       // empty unless the page and statistics are wanted
};

struct RunState {
  Platform& platform;
  Console console;
  RunOptions options;
  FileNames files;
  std::string currentDirectory;
  CommitOptions commit;  // how the result files are put in place at the end
  // False for a command-line run: the options are set before the run, no
  // question is asked and no end screen is shown.
  bool dialogue = true;
  std::size_t resultFilesOpened = 0;         // result files created, for the done line
  std::size_t significantPairs = 0;          // ordered pairs marked, for the done line
  std::vector<std::string> backboneSummary;  // the summary's lines, when the tables made one

  InputFile dataFile;         // read by intake
  OutputFile report;          // open from the header to the end screen
  OutputFile subjectiveFile;  // written by intake in a statistics run

  Intake intake;                   // the population and the kept group records
  CoOccurrenceTable coOccurrence;  // built after intake when a phase needs pairs

  explicit RunState(Platform& system) : platform(system) { console.platform = &system; }
};

}  // namespace quorvane
