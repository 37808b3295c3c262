// Command-line runs on the in-memory platform, on every build (the Windows
// one included): the same files as a dialogue run with the same answers,
// the result names of the output folder and the clash between two data
// files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/batch_run.h"
#include "run/exit_status.h"
#include "support/in_process_run.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

using testing::FakePlatform;
using testing::InProcessRun;

TEST(BatchInProcess, FilesAreTheDialoguesWithTheSameAnswers) {
  const std::string data =
      testing::readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class3a.dat");
  ASSERT_FALSE(data.empty());
  struct Case {
    std::string answers;
    std::string criterion;
    std::string level;
    bool statistics;
    bool matrices;
  };
  const Case cases[] = {
      {"y\nz\n2\ny\nq\n", "Z", "02", true, true},
      {"y\ne\n1\nn\nq\n", "E", "01", true, false},
      {"n\ny\nq\n", "E", "05", false, true},
  };
  for (const Case& c : cases) {
    InProcessRun dialogue;
    dialogue.run(data, "class3a.dat\n" + c.answers, "class3a.dat");
    ASSERT_EQ(dialogue.status, kExitSuccess);

    FakePlatform platform;
    platform.files["class3a.dat"] = data;
    BatchOptions options;
    options.dataFiles = {"class3a.dat"};
    options.run.criterion = c.criterion;
    options.run.level = levelFromAnswer(c.level);
    options.run.statsWanted = c.statistics;
    options.run.matricesWanted = c.matrices;
    options.jobs = 1;
    EXPECT_EQ(runBatch(platform, options), kExitSuccess) << platform.errors;
    EXPECT_EQ(platform.output, "");
    EXPECT_EQ(platform.files, dialogue.platform.files) << c.answers;
  }
}

TEST(BatchInProcess, ResultNamesFollowTheOutputFolder) {
  FakePlatform platform;
  struct Case {
    std::string dataFile;
    std::string folder;
    std::string base;
  };
  const Case cases[] = {
      {"class3a.dat", "", "class3a"},
      {"wave.2/class3a.v1.dat", "", "wave.2/class3a"},
      {"wave.2/class3a.dat", "out", "out/class3a"},
      {"class3a", "out/", "out/class3a"},
      {"/data/w/class3a.dat", "/results", "/results/class3a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batchBaseName(platform, c.dataFile, c.folder), c.base) << c.dataFile;
  }
  EXPECT_EQ(clashingResultNames(platform, {"a.dat", "b.dat", "/data/a.txt"}, {"a", "b", "/data/a"},
                                "/data"),
            "a.dat and /data/a.txt would write the same result files (/data/a_...)");
  EXPECT_EQ(clashingResultNames(platform, {"a.dat", "x/a.dat"}, {"a", "x/a"}, "/data"), "");
}

TEST(BatchInProcess, AFailingFileDoesNotStopTheOthers) {
  const std::string data =
      testing::readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
  FakePlatform platform;
  platform.files["one.dat"] = data;
  platform.files["two.dat"] = data;
  platform.faults["one_Info.txt"].failWriteNumber = 1;
  BatchOptions options;
  options.dataFiles = {"one.dat", "two.dat"};
  options.run.statsWanted = false;
  options.run.matricesWanted = false;
  options.jobs = 1;
  EXPECT_EQ(runBatch(platform, options), kExitIncomplete);
  EXPECT_EQ(platform.errors,
            "CANNOT WRITE one_Info.txt (No space left on device)\n"
            "one.dat: 5 persons, 4 groups, 0 result files written; 5 findings: run quorvane "
            "--check one.dat\n"
            "two.dat: 5 persons, 4 groups, 1 result file written; 5 findings: run quorvane "
            "--check two.dat\n");
  EXPECT_FALSE(platform.files["two_Info.txt"].empty());
}

}  // namespace
}  // namespace quorvane
