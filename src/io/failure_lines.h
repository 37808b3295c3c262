// failure_lines: the console's failure and usage lines that more than one
// command shows, formed here once.
//
// Owns the texts only: which stream a line goes to (the run's console,
// standard error, or standard output for the data check) is the caller's.
// What a line echoes (a file name, a list's field) is shown with its control
// characters escaped (escapeControls), so no name can drive the terminal.
// No line ends in a line end, except programErrorText, which is written
// whole to standard error.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quorvane {

// "CANNOT OPEN DATA FILE: <name> (<reason>)"
std::string cannotOpenDataFileLine(const std::string& name, const std::string& reason);
// "CANNOT READ DATA FILE: <name> (<reason>)": a read failed part way.
std::string cannotReadDataFileLine(const std::string& name, const std::string& reason);
// "TOO MANY PERSONS: <name> NAMES MORE THAN <most>" (most: intake's
// kMaxPersons)
std::string tooManyPersonsLine(const std::string& name, std::int64_t most);
// "NOT ENOUGH MEMORY: <name> NEEDS MORE MEMORY THAN THIS MACHINE HAS", or,
// when the address space is limited (addressSpaceLimit bytes, ulimit -v),
// "... THAN THE ADDRESS-SPACE LIMIT OF 800 MB ALLOWS (ulimit -v 800000)".
std::string notEnoughMemoryLine(const std::string& dataFileName,
                                std::uint64_t addressSpaceLimit = 0);

// "quorvane: <message>" and a line end: how the program tells what is
// wrong with how it was called, or what it could not do outside a run.
std::string programErrorText(const std::string& message);
// Writes programErrorText(message) to standard error and returns
// kExitUsage.
int usageError(Platform& platform, const std::string& message);

}  // namespace quorvane
