// A whole run of quorvane in this process, on the in-memory platform: the
// data file, the answers on standard input, the exit status, and every file
// and console byte afterwards.
#pragma once

#include <string>

#include "support/fake_platform.h"

namespace quorvane::testing {

struct InProcessRun {
  FakePlatform platform;
  int status = -1;

  // Puts data into dataFileName, the answers on standard input, and runs.
  void run(const std::string& data, const std::string& answers,
           const std::string& dataFileName = "kids.dat");
  // Runs on whatever the platform already holds.
  void run();
  const std::string& file(const std::string& name) { return platform.files[name]; }
  const std::string& console() const { return platform.output; }
};

}  // namespace quorvane::testing
