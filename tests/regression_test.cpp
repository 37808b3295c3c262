// Inputs that once broke a run, kept in tests/fixtures/regressions/. Each
// file has the whole-run fuzz target's form: the data file's bytes, then a
// NUL byte and the answers after the data-file answer (no NUL: data only,
// no answers). Each must run in process to its end screen with success,
// leaving its data untouched. A crash input from the fuzzer can be dropped
// into the folder as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "run/run.h"
#include "support/binary_runner.h"
#include "support/fake_platform.h"

namespace quorvane::testing {
namespace {

std::vector<std::filesystem::path> regressionInputs() {
  std::vector<std::filesystem::path> paths;
  const std::filesystem::path folder = std::filesystem::path(QUORVANE_FIXTURES_DIR) / "regressions";
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    if (entry.is_regular_file()) paths.push_back(entry.path());
  }
  return paths;
}

TEST(Regression, EveryKeptInputRunsToASuccessfulEnd) {
  const std::vector<std::filesystem::path> inputs = regressionInputs();
  if (inputs.empty()) GTEST_SKIP() << "no inputs in tests/fixtures/regressions";
  for (const std::filesystem::path& path : inputs) {
    const std::string input = readFileBytes(path.string());
    const std::size_t nul = input.find('\0');
    const std::string data = input.substr(0, nul);
    FakePlatform platform;
    platform.files["f.dat"] = data;
    platform.input = "f.dat\n" + (nul == std::string::npos ? std::string() : input.substr(nul + 1));
    int status = -1;
    {
      RunState state(platform);
      status = runQuorvane(state);
    }
    const std::string& out = platform.output;
    EXPECT_EQ(status, kExitSuccess) << path.filename() << "\n" << out;
    EXPECT_NE(out.find("\n                       OUTPUT FILES HAVE BEEN CREATED\n"),
              std::string::npos)
        << path.filename();
    EXPECT_EQ(platform.files["f.dat"], data) << path.filename();
  }
}

}  // namespace
}  // namespace quorvane::testing
