// The run sequence on an in-memory platform: answers become options and file
// names, and a run that cannot finish says so and fails.
#include "run/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/exit_status.h"
#include "support/fake_platform.h"

namespace quorvane::testing {
namespace {

TEST(RunOptions, BaseNameKeepsTheDirectoryAndCutsTheLastComponent) {
  FakePlatform platform;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"class4b.dat", "class4b"},
      {"results.2009.txt", "results"},
      {".dat", ""},
      {"./class.dat", "./class"},
      {"my.data/class.dat", "my.data/class"},
      {"kids", "kids"},
      {"/home/r/w.1/kids", "/home/r/w.1/kids"},
      {"a/b.c/.x.y", "a/b.c/"},
      {"", ""},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(deriveBaseName(platform, name), base) << name;
}

TEST(RunOptions, AnswersAreNormalisedByPlainLookup) {
  const std::vector<std::pair<std::string, std::string>> criteria = {
      {"E", "E"}, {"e", "E"}, {"Z", "Z"}, {"z", "Z"}, {" e", " e"}, {"x", "x"}, {"", ""}};
  for (const auto& [answer, value] : criteria) EXPECT_EQ(normaliseCriterion(answer), value);
  const std::vector<std::pair<std::string, std::string>> levels = {
      {"1", "01"}, {"2", "02"}, {"5", "05"}, {"01", "01"}, {"10", "10"}, {"5 ", "5 "}, {"", ""}};
  for (const auto& [answer, value] : levels) EXPECT_EQ(normaliseLevel(answer), value);
  for (const std::string no : {"N", "n"}) EXPECT_FALSE(answerIsYes(no));
  for (const std::string yes : {"Y", "y", "", "yes", "no", " n"}) EXPECT_TRUE(answerIsYes(yes));
}

TEST(RunOptions, FileNamesFollowLevelAndCriterion) {
  FakePlatform platform;
  RunState state(platform);
  state.options = RunOptions{"results.2009.txt", "results", true, "Z", "05", true};
  buildFileNames(state);
  EXPECT_EQ(state.files.reportFileName, "results_1_NET_OUT_05Z.txt");
  EXPECT_EQ(state.files.subjectiveFileName, "results_KAPPA_SUB_05Z.txt");
  EXPECT_EQ(state.files.objectiveFileName, "results_KAPPA_OBJ_05Z.txt");
  EXPECT_EQ(state.files.mapFileName, "results_2_SCM_MAP_05Z.txt");
  EXPECT_EQ(state.files.wordMatrixFileName, "results_COOC4WORD.txt");
  EXPECT_EQ(state.files.spssDataFileName, "results_COOC4SPSS.txt");
  EXPECT_EQ(state.files.spssSyntaxFileName, "results_COOC4SPSS.sps");

  state.options = RunOptions{"class.dat", "class", true, "E", "10", false};
  buildFileNames(state);
  EXPECT_EQ(state.files.mapFileName, "class_2_SCM_MAP_10E.txt");
  state.options.statsWanted = false;
  buildFileNames(state);
  EXPECT_EQ(state.files.reportFileName, "class_Info.txt");
  EXPECT_EQ(state.files.subjectiveFileName, "");
  EXPECT_EQ(state.files.mapFileName, "");
}

struct InProcessRun {
  FakePlatform platform;
  int status = -1;
  void run(const std::string& data, const std::string& answers) {
    platform.files["kids.dat"] = data;
    platform.input = answers;
    RunState state(platform);
    status = runQuorvane(state);
  }
};

TEST(RunSequence, TooManyPersonsStopsWithoutTheEndScreen) {
  std::string data = "G";
  for (int i = 0; i <= kMaxPersons; ++i) data += " P" + std::to_string(i);
  InProcessRun run;
  run.run(data + "\r\n", "kids.dat\nn\n");
  EXPECT_EQ(run.status, kExitIncomplete);
  const std::string tail =
      "  ~ Writing informants and their nominations...\n"
      "TOO MANY PERSONS: kids.dat NAMES MORE THAN 20000\n";
  ASSERT_GE(run.platform.output.size(), tail.size());
  EXPECT_EQ(run.platform.output.substr(run.platform.output.size() - tail.size()), tail);
}

TEST(RunSequence, FileThatCannotBeCreatedFailsTheRunButNotTheOthers) {
  InProcessRun run;
  run.platform.faults["kids_KAPPA_SUB_05E.txt"].failCreate = true;
  run.platform.faults["kids_KAPPA_SUB_05E.txt"].reason = "Permission denied";
  run.run("G A B\r\n", "kids.dat\ny\ne\n5\nn\nq\n");
  EXPECT_EQ(run.status, kExitIncomplete);
  const std::string& out = run.platform.output;
  EXPECT_NE(out.find("? 5\nCANNOT WRITE kids_KAPPA_SUB_05E.txt (Permission denied)\n\n"
                     "GATHERING DESCRIPTIVE INFORMATION - PLEASE WAIT:\n"),
            std::string::npos)
      << out;
  EXPECT_NE(
      out.find("\n                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE\n"),
      std::string::npos);
  EXPECT_EQ(out.find("OUTPUT FILES HAVE BEEN CREATED"), std::string::npos);
  EXPECT_EQ(run.platform.files.count("kids_KAPPA_SUB_05E.txt"), 0u);
  EXPECT_NE(run.platform.files["kids_1_NET_OUT_05E.txt"].find("(NO MORE NEW INFORMANTS"),
            std::string::npos);
  EXPECT_EQ(run.platform.files.count("kids_KAPPA_OBJ_05E.txt"), 1u);
}

TEST(RunSequence, FailedFinalWriteOfTheReportIsCaughtBeforeTheEndScreen) {
  // The whole report fits in one buffer: its only write happens when the end
  // screen flushes it, and the screen must already know.
  InProcessRun run;
  run.platform.faults["kids_Info.txt"].failWriteNumber = 1;
  run.run("G A B\r\n", "kids.dat\nn\nn\nq\n");
  EXPECT_EQ(run.status, kExitIncomplete);
  EXPECT_NE(run.platform.output.find("CANNOT WRITE kids_Info.txt (No space left on device)\n\n " +
                                     std::string(72, '*') +
                                     "\n                       NOT ALL OUTPUT FILES"),
            std::string::npos)
      << run.platform.output;
}

}  // namespace
}  // namespace quorvane::testing
