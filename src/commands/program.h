// program: what the command line asks for, on a platform: a batch run, the
// data check, the comparison, --help or --version, or the dialogue.
//
// The program's entry and the R package both come through here, so that a
// command means the same wherever it is given.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace quorvane {

// Carries out the command the arguments (without the program's name) ask
// for and returns its exit status (ExitStatus): a usage error is told on
// standard error as "quorvane: <message>" and gives kExitUsage. No arguments
// start the dialogue. Never throws for an ordinary outcome.
int runProgram(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace quorvane
