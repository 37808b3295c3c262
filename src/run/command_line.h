// command_line: what the program's arguments ask for.
//
// Owns the options of a command-line run and the rules that turn the
// arguments into them: which options exist, their accepted values and the
// one-line message of a usage error. It decides nothing about how a run goes;
// the run sequence reads the result. Parsing is done by CLI11, whose
// exceptions stay inside this module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

enum class CommandKind {
  Dialogue,    // no arguments: the console dialogue
  Help,        // --help
  Version,     // --version
  Batch,       // one complete run per data file, no questions
  Check,       // --check: read each data file and list what it finds
  UsageError,  // message says what is wrong
};

enum class CorrectionKind { BenjaminiHochberg, Holm, None };
enum class ModelKind { Sdsm, FixedRow };

struct BatchOptions {
  std::vector<std::string> dataFiles;
  bool statsWanted = true;
  std::string criterion = "E";  // "E" or "Z"
  std::string level = "05";     // "01", "02" or "05"
  bool matricesWanted = true;
  bool tablesWanted = false;
  bool pageWanted = false;      // the map as a web page
  std::string outputDirectory;  // empty: next to each data file
  unsigned jobs = 0;            // 0: one per processor
  bool quiet = false;
  bool syncWanted = true;  // results reach the disk before they replace the old ones
  CorrectionKind correction = CorrectionKind::BenjaminiHochberg;
  ModelKind model = ModelKind::Sdsm;
  std::int64_t nullSamples = 100;
  std::uint64_t seed = 20091;
};

struct CommandLine {
  CommandKind kind = CommandKind::Dialogue;
  BatchOptions options;
  std::string message;  // for UsageError: one line, no line end
};

// Never fails: anything it cannot accept is a UsageError with its message.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints: every option and an example, ending in a line end.
std::string_view usageText();

}  // namespace quorvane
