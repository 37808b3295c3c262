#include "run/run.h"

namespace quorvane {

int runQuorvane(RunState&) { return 0; }

}  // namespace quorvane
