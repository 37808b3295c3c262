// after_groups: the command-line work that follows the peer groups and is
// not one data file's run: the comparison of two analyses (--compare A B).
//
// Owns the comparison's run: both data files read and analysed as a
// statistics run analyses one (the same level, correction, aliases and
// visiting order of the groups), or an earlier run's persons and pairs
// tables read in place of a data file, the comparison made by the compare module,
// its two result files written by compare_tables and committed together. It
// prints on
// standard error only; nothing here decides a byte of a result file.
#pragma once

#include <string>

#include "commands/command_line.h"
#include "platform/platform.h"
#include "run/run_settings.h"

namespace quorvane {

// --compare A B: writes COMPARE_<A>_<B>_<tag>.csv and .txt into the output
// folder, or else into A's folder (A and B without folder and extension;
// tag: resultTag of the options). A or B may name the persons table of an
// earlier statistics run with tables (FOLDER/BASE_PERSONS_<tag>.csv, BASE
// naming it then): that table and FOLDER/BASE_PAIRS_<tag>.csv beside it are
// read instead of a data file. Returns the exit status: kExitNoData when a
// data file or table cannot be opened, kExitUsage for a missing output
// folder, an aliases file that cannot serve, a result name that is one of
// the files it reads (by name or by identity; nothing is written then), or
// a table that is not a statistics run's or carries another tag,
// kExitIncomplete
// when a data file cannot be read to its end, names too many persons, or a
// result file cannot be written, else kExitSuccess.
int runCompare(Platform& platform, const BatchOptions& options);

}  // namespace quorvane
