#include "exports/exports.h"

namespace quorvane {

void writeWordMatrix(RunState&) {}
void writeSpssData(RunState&) {}
void writeSpssSyntax(RunState&) {}

}  // namespace quorvane
