// after_groups: the command-line work that follows the peer groups and is
// not one data file's run: reading the attribute file of --attributes, and
// the comparison of two analyses (--compare A B).
//
// Owns opening and reading the attribute file and the one-line message of
// its faults, and the comparison's run: both data files read and analysed
// as a statistics run analyses one (the same level and correction), the
// comparison made by the compare module, its two result files written by
// compare_tables and committed together. It prints on standard error only;
// nothing here decides a byte of a result file.
#pragma once

#include <string>

#include "compare/compare.h"
#include "run/command_line.h"
#include "text/platform.h"

namespace quorvane {

// The analysis's correction for the command line's.
Correction correctionOf(CorrectionKind kind);

// The tag that ends the names of a run's results: level and criterion, as
// "05E".
std::string resultTag(const std::string& level, const std::string& criterion);

// Reads and parses the attribute file. Returns false with a one-line message
// naming the file (and, for a fault in its text, the line and column) when it
// cannot be opened or read, or is not a valid attribute table.
bool readAttributesFile(Platform& platform, const std::string& name, AttributeTable& table,
                        std::string& message);

// --compare A B: writes COMPARE_<A>_<B>_<tag>.csv and .txt into the output
// folder, or else into A's folder (A and B without folder and extension).
// Returns the exit status: kExitNoData when a data file cannot be opened,
// kExitUsage for a missing output folder, kExitIncomplete when a data file
// cannot be read to its end, names too many persons, or a result file cannot
// be written, else kExitSuccess.
int runCompare(Platform& platform, const BatchOptions& options);

}  // namespace quorvane
