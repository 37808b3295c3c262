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

#include "io/exit_status.h"
#include "support/binary_runner.h"
#include "support/in_process_run.h"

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
  // The kept inputs are part of the suite: a missing or emptied folder is a
  // fault of the checkout, not a reason to pass.
  ASSERT_FALSE(inputs.empty()) << "no inputs in tests/fixtures/regressions";
  for (const std::filesystem::path& path : inputs) {
    const std::string input = readFileBytes(path.string());
    const std::size_t nul = input.find('\0');
    const std::string data = input.substr(0, nul);
    InProcessRun run;
    run.run(data, "f.dat\n" + (nul == std::string::npos ? std::string() : input.substr(nul + 1)),
            "f.dat");
    const std::string& out = run.console();
    EXPECT_EQ(run.status, kExitSuccess) << path.filename() << "\n" << out;
    EXPECT_NE(out.find("\n                       OUTPUT FILES HAVE BEEN CREATED\n"),
              std::string::npos)
        << path.filename();
    EXPECT_EQ(run.file("f.dat"), data) << path.filename();
  }
}

}  // namespace
}  // namespace quorvane::testing
