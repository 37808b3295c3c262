// exports: the co-occurrence matrix for a word processor, as SPSS data and as
// an SPSS syntax file that reads that data.
//
// Each export creates its own file, prints its progress line, writes and
// closes the file. They only read the roster and the co-occurrence table.
#pragma once

#include "run/run_state.h"

namespace quorvane {

void writeWordMatrix(RunState& state);
void writeSpssData(RunState& state);
void writeSpssSyntax(RunState& state);

}  // namespace quorvane
