/*
 * Loads the data file and the answers into the platform, then hands it to runQuorvane and keeps
 * the result in status.
 */
#include "support/in_process_run.h"

#include "run/run.h"

namespace quorvane::testing {

void InProcessRun::run(const std::string& data, const std::string& answers,
                       const std::string& dataFileName) {
  platform.files[dataFileName] = data;
  platform.input = answers;
  run();
}

void InProcessRun::run() {
  status = runQuorvane(platform);
}

}  // namespace quorvane::testing
