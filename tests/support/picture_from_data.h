// A map page input from a real data file, for the browser check, the fixed
// run and the README's picture: the program's own intake, the backbone
// analysis of a command-line run at the 5 % level with the exact criterion
// (Benjamini-Hochberg, 20 samples of the false-positive check from the
// default seed, on one thread) and the page's input made from them, as
// `quorvane --html` makes it; the classes, which the run does not know yet,
// from the header records (a person in the class where first named).
#pragma once

#include <string>

#include "picture/picture.h"

namespace quorvane::testing {

// Reads the data file's bytes under the given name. Returns false, with the
// reason, when the intake does not complete.
bool mapPageInputFromData(const std::string& dataFileName, const std::string& bytes,
                          MapPageInput& input, std::string& error);

}  // namespace quorvane::testing
