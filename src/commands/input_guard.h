// input_guard: no command writes a file it reads.
//
// Owns the one check, made before anything is written, that no name a
// command will write (every name of the result-file list for its runs, its
// study tables, its comparison) is one of the files it reads (the data
// files, the roster, the aliases, the attribute file, the compared tables):
// by name, and by the file's identity, so that a symbolic link, a hard link
// or a path through ".." is the file it leads to. It also gives the output
// sets the same inputs, which they refuse again where each file is created
// and put in place, for a name that came to lead to one meanwhile.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "io/io.h"
#include "platform/platform.h"

namespace quorvane {

inline constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

// A file the command reads: its name as given and what it is, as a message
// names it ("data file", "roster", "aliases file", "attribute file", "table").
struct CommandInput {
  std::string name;
  std::string role;
  std::size_t run = kNoRun;  // for a data file of a batch: the run that reads it
};

// A file the command writes and who writes it, as a message names the writer
// (a run's data file, "--combined NAME", "--compare").
struct CommandOutput {
  std::string name;
  std::string writer;
  std::size_t run = kNoRun;  // for a run's result file: the run that writes it
};

// The usage message for the first output that is an input, naming both
// ("a_TABLES_05E.sps, a result file of a.dat, is the data file
// a_TABLES_05E.sps of another run"); empty when none is. Relative names are
// compared as completed by currentDirectory.
std::string inputWrittenAs(Platform& platform, const std::vector<CommandInput>& inputs,
                           const std::vector<CommandOutput>& outputs,
                           const std::string& currentDirectory);

// The inputs that exist, for the output sets to refuse ("it is the roster
// r.csv").
std::shared_ptr<const std::vector<GuardedInput>> guardedInputs(
    Platform& platform, const std::vector<CommandInput>& inputs);

}  // namespace quorvane
