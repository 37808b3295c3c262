// batch_run: a command-line run, one complete run per data file.
//
// Owns what a run from the command line adds to the run sequence: the result
// names each data file gets (next to it or in the output folder), the refusal
// of two data files whose results would overwrite each other, the worker
// threads that run several files at once, the console of a batch run on
// standard error (failures, one done line per file, a progress line on a
// terminal) and the exit status of the whole invocation. Each file's run is
// the run sequence's own (runWithoutDialogue); nothing here decides a byte
// of a result file. With --keep-folders it makes the folders the results go
// into (through the platform); with --combined it makes the study tables
// once every run has ended, from the tables of the runs that wrote them,
// put in place together (under the lock of the study's name, so that two
// batches at once leave one's whole set) or not at all, and not at all
// when no run wrote its tables.
#pragma once

#include <string>
#include <vector>

#include "commands/command_line.h"
#include "platform/platform.h"

namespace quorvane {

// Runs every data file of the options; returns the worst exit status of the
// runs (2 over 1 over 0), or 2 for a usage error found before any run (the
// output folder is missing, two data files would write the same result
// names, a file it would write is one it reads: a data file, the roster,
// the aliases or the attribute file), when nothing has been written.
int runBatch(Platform& platform, const BatchOptions& options);

// The data check of --check: runDataCheck over the named files.
int runDataChecks(Platform& platform, const BatchOptions& options);

// The usage error of an --output-dir that is not an existing folder;
// empty when the options name none or it exists. Every command that writes
// into the output folder asks first.
std::string missingOutputFolder(Platform& platform, const BatchOptions& options);

// The base name of a data file's results: the data file's own without its
// extension, or its last component's inside outputDirectory when that is
// not empty (with keepFolders, inside outputDirectory followed by the data
// file's folder part as given).
std::string batchBaseName(const Platform& platform, const std::string& dataFileName,
                          const std::string& outputDirectory, bool keepFolders = false);

// The one-line message of the first two data files whose results would have
// the same names, or empty when every data file's results are its own. Two
// base names clash when their folders are one folder (by the file identity
// of the folders: a symbolic link to a folder, "./" and ".." are seen
// through) and their last parts are equal; where the system cannot tell a
// folder's identity, currentDirectory completes relative names, so "a.dat"
// and "./a.dat" clash.
std::string clashingResultNames(Platform& platform, const std::vector<std::string>& dataFiles,
                                const std::vector<std::string>& baseNames,
                                const std::string& currentDirectory);

}  // namespace quorvane
