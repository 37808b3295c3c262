#include "stats/stats.h"

namespace quorvane {

void writeStatisticsPages(RunState&) {}

}  // namespace quorvane
