// command_line: what the program's arguments ask for.
//
// Owns the options of a command-line run and the rules that turn the
// arguments into them: which options exist, their accepted values and the
// one-line message of a usage error. It fills the run's settings
// (RunSettings, whose defaults it leaves where an option is not given) and
// decides nothing about how a run goes; the run sequence reads the result. Parsing is done by
// CLI11, whose exceptions stay inside this module.
#pragma once

#include <string>
#include <vector>

#include "check/check.h"
#include "run/run_settings.h"

namespace quorvane {

enum class CommandKind {
  Dialogue,    // no arguments: the console dialogue
  Help,        // --help
  Version,     // --version
  Batch,       // one complete run per data file, no questions
  Check,       // --check: read each data file and list what it finds
  Compare,     // --compare A B: the agreement of two analyses
  UsageError,  // message says what is wrong
};

// A command-line invocation: the data files, the settings every file's run
// starts from (RunSettings' defaults unless an option says otherwise; each
// file's run gets its own data file and base name) and how the files are
// run together.
struct BatchOptions {
  std::vector<std::string> dataFiles;
  RunSettings run;
  std::string outputDirectory;  // empty: next to each data file
  // With an output folder: each data file's results go into the output
  // folder followed by the data file's own folder as given.
  bool keepFolders = false;
  std::string combinedName;  // empty: no study tables of every file together
  unsigned jobs = 0;         // 0: one per processor
  unsigned threads = 0;      // the check's threads per run; 0: the usable processors over the jobs
  bool quiet = false;
  bool verbose = false;               // the summaries follow the done lines on standard error
  bool syncWanted = true;             // results reach the disk before they replace the old ones
  std::string rosterFile;             // empty: no roster
  std::string aliasesFile;            // empty: no aliases
  std::string attributesFile;         // --attributes: empty for none
  std::vector<std::string> compared;  // --compare: the two data files
  std::vector<double> missingCodes;   // --missing: attribute values read as missing
  ShownKinds shownFindings = defaultShownKinds();  // what --check lists
};

struct CommandLine {
  CommandKind kind = CommandKind::Dialogue;
  BatchOptions options;
  std::string message;  // for UsageError: one line, no line end
};

// Never fails: anything it cannot accept is a UsageError with its message.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints: every option with its default and an example,
// ending in a line end.
std::string usageText();

}  // namespace quorvane
