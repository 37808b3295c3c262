// stats: pair statistics and the paged statistics grid of the main report.
//
// Owns the five association statistics of an ordered pair of persons, the two
// significance decisions, and writeStatisticsPages, which appends the grid to
// the main report and records every marked pair in significantPairs. It only
// reads the population tables and the run options; it writes to no file but
// the main report.
#pragma once

#include "run/run_state.h"

namespace quorvane {

void writeStatisticsPages(RunState& state);

}  // namespace quorvane
