// reliability: the objective reliability file, the significance map and the
// reliability phase's console lines and closing note.
//
// Owns the sorting and thinning of significantPairs and the two files built
// from it. It reads the run's file names and writes only the objective file,
// the map file, the console and the main report's closing note.
#pragma once

#include "run/run_state.h"

namespace quorvane {

void writeReliabilityAndMap(RunState& state);

}  // namespace quorvane
