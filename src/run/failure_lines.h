// failure_lines: the console's failure and usage lines that more than one
// command shows, formed here once.
//
// Owns the texts only: which stream a line goes to (the run's console,
// standard error, or standard output for the data check) is the caller's.
// No line ends in a line end, except programErrorText, which is written
// whole to standard error.
#pragma once

#include <string>

#include "platform/platform.h"

namespace quorvane {

// "CANNOT OPEN DATA FILE: <name> (<reason>)"
std::string cannotOpenDataFileLine(const std::string& name, const std::string& reason);
// "CANNOT READ DATA FILE: <name> (<reason>)": a read failed part way.
std::string cannotReadDataFileLine(const std::string& name, const std::string& reason);
// "TOO MANY PERSONS: <name> NAMES MORE THAN <kMaxPersons>"
std::string tooManyPersonsLine(const std::string& name);
// "NOT ENOUGH MEMORY: <name> NEEDS MORE MEMORY THAN THIS MACHINE HAS"
std::string notEnoughMemoryLine(const std::string& dataFileName);

// "quorvane: <message>" and a line end: how the program tells what is
// wrong with how it was called, or what it could not do outside a run.
std::string programErrorText(const std::string& message);
// Writes programErrorText(message) to standard error and returns
// kExitUsage.
int usageError(Platform& platform, const std::string& message);

}  // namespace quorvane
