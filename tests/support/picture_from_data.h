// A map page input from a real data file, for the browser check, the fixed
// run and the README's picture while the page is not yet wired to the run.
//
// The persons, their nominations and the legacy ties come from the program's
// own intake and pair statistics (the E criterion at the 5 % level). The
// groups are a stand-in, not the backbone analysis: a pair the legacy test
// marks in both directions and that 3 or more groups name is a backbone tie,
// any other marked pair a legacy-only tie, and each connected piece of the backbone ties is a group
// (a person without a backbone tie is in no group). Centrality as the groups'
// module defines it: a group's base is the mean nominations of its two most
// nominated members.
#pragma once

#include <string>

#include "picture/picture.h"

namespace quorvane::testing {

// Reads the data file's bytes under the given name. Returns false, with the
// reason, when the intake does not complete.
bool mapPageInputFromData(const std::string& dataFileName, const std::string& bytes,
                          MapPageInput& input, std::string& error);

}  // namespace quorvane::testing
