#include "reliability/reliability.h"

namespace quorvane {

void writeReliabilityAndMap(RunState&) {}

}  // namespace quorvane
