// stats: pair statistics and the paged statistics grid of the main report.
//
// Owns the five association statistics of an ordered pair of persons, the two
// significance decisions, and writeStatisticsPages, which appends the grid to
// the main report and returns every marked pair. It reads only the population,
// the co-occurrence table, the test and the heading it is handed; it writes to
// no file but the report it is given and never touches the console or the
// platform.
//
// The statistics themselves and the test are pair_statistics.h's; this
// header adds the grid.
#pragma once

#include <string>
#include <vector>

#include "intake/population.h"
#include "io/io.h"
#include "stats/pair_statistics.h"

namespace quorvane {

// Appends the statistics grid to the report: every ordered pair of the
// population's persons under the test, in pages whose header shows the
// heading's data file and the clock's date at the time each page is written.
// Returns the pair text ("X-Y") of every marked Z and ALPHA cell, in writing
// order. Cannot fail; a failing report is reported by the io layer.
std::vector<std::string> writeStatisticsPages(OutputFile& report, const Population& population,
                                              const CoOccurrenceTable& table,
                                              const SignificanceTest& test, const Heading& heading);

}  // namespace quorvane
