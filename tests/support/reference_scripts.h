// Independent programs for tests: Debian's Python with its scientific
// modules, and PSPP, run through the shell with their output read back; and
// the benchmarks' sample generator, which writes seeded data files.
// POSIX builds only; the Windows build has neither (haveReferencePrograms).
#pragma once

#include <map>
#include <string>

namespace quorvane::testing {

#ifndef _WIN32
inline constexpr bool kHaveReferencePrograms = true;
#else
inline constexpr bool kHaveReferencePrograms = false;
#endif

// The text between single quotes for the shell.
std::string shellQuoted(const std::string& text);

// Runs a shell command; its exit status (-1 if it could not run or did not
// exit) and standard output.
int runShellCommand(const std::string& command, std::string& output);
// Runs a shell command, its output where the command sends it; its exit
// status, 128 and the signal's number when a signal ended it, -1 when it
// could not run.
int shellStatus(const std::string& command);

// The benchmarks' seeded sample generator (bench/generate_sample.py) run
// with Debian's python3 on `arguments` (its options, N and SEED), writing
// the data file `path`; its exit status (0 when the file was written), and
// what it printed in *output when given.
int writeGeneratedSample(const std::string& arguments, const std::string& path,
                         std::string* output = nullptr);
// The bytes of such a file, written at path and removed again; empty when
// the generator could not make it.
std::string generatedSample(const std::string& arguments, const std::string& path);

// Writes input to FOLDER/COMMAND.txt and runs /usr/bin/python3 SCRIPT COMMAND
// on it; returns its "key value" lines. A script that exits with 3 (a module
// is missing) sets skipped to its output; any other failure is a test
// failure.
std::map<std::string, double> pythonReference(const std::string& script, const std::string& folder,
                                              const std::string& command, const std::string& input,
                                              std::string& skipped);

}  // namespace quorvane::testing
