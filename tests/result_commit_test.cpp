// A run's result files replace the earlier ones whole, together, at the end:
// on the in-memory platform, where links to the data file and a failing
// rename can be staged at any moment. The data file is never written, by
// whatever name it is reached; a file that cannot be put in place keeps its
// earlier version and is reported where the failure happens.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/exit_status.h"
#include "io/io.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/in_process_run.h"

namespace quorvane::testing {
namespace {

const std::string kData =
    "T CLASS\r\nI Ann\r\nG Ann Bob Cid\r\nG Bob Dee\r\nI Bob\r\nG Ann Cid Dee\r\n";
const std::string kAnswers = "kids.dat\ny\ne\n5\ny\nq\n";
const std::string kFailureLine =
    "\n                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE\n";

const std::vector<std::string> kResults = {"kids_1_NET_OUT_05E.txt", "kids_KAPPA_SUB_05E.txt",
                                           "kids_KAPPA_OBJ_05E.txt", "kids_2_SCM_MAP_05E.txt",
                                           "kids_COOC4WORD.txt",     "kids_COOC4SPSS.txt",
                                           "kids_COOC4SPSS.sps"};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

std::size_t temporaryCount(const FakePlatform& platform) {
  std::size_t count = 0;
  for (const auto& [name, content] : platform.files) count += name.find(".partial") != name.npos;
  return count;
}

TEST(ResultCommit, EveryFileIsPutInPlaceOnlyJustBeforeTheEndScreen) {
  InProcessRun run;
  std::vector<std::size_t> committedBefore;
  // At the first rename no result may be in place yet, and every one must
  // be complete in its temporary file.
  run.platform.beforeCommit = [&](const std::string&) {
    std::size_t placed = 0;
    for (const std::string& name : kResults) placed += run.platform.files.count(name);
    committedBefore.push_back(placed);
    if (committedBefore.size() == 1) {
      EXPECT_EQ(temporaryCount(run.platform), kResults.size());
      EXPECT_NE(run.platform.output.find("DONE OBJECTIVE MAP"), std::string::npos);
      EXPECT_EQ(run.platform.output.find("OUTPUT FILES HAVE BEEN CREATED"), std::string::npos);
    }
  };
  run.run(kData, kAnswers);
  EXPECT_EQ(run.status, kExitSuccess) << run.console();
  ASSERT_EQ(committedBefore.size(), kResults.size());
  EXPECT_EQ(committedBefore.front(), 0u);
  for (const std::string& name : kResults) EXPECT_EQ(run.platform.commits[name], 1) << name;
  EXPECT_EQ(temporaryCount(run.platform), 0u);
  EXPECT_EQ(run.platform.unsyncedCommits, 0) << "a run syncs by default";

  InProcessRun scratch;
  scratch.platform.files["kids.dat"] = kData;
  scratch.platform.input = kAnswers;
  EXPECT_EQ(runQuorvane(scratch.platform, CommitOptions{false}), kExitSuccess);
  EXPECT_EQ(scratch.platform.unsyncedCommits, static_cast<int>(kResults.size()));
  for (const std::string& name : kResults)
    EXPECT_EQ(scratch.platform.files[name], run.platform.files[name]) << name;
}

// A result name that leads to the data file (a link, a hard link or a path
// through "..": in memory all are a name that resolves to it) is refused at
// the point where the file would be created, or, when it came to lead there
// during the run, at the commit. The data and that name stay as they were;
// every other file is written.
TEST(ResultCommit, ResultNameLeadingToTheDataFileIsNeverWritten) {
  struct Case {
    std::string name;
    bool atCommit;           // the link appears only just before the renames
    std::string lineBefore;  // the console line the refusal follows
  };
  const std::vector<Case> cases = {
      {"kids_1_NET_OUT_05E.txt", false, "? 5\n"},
      {"kids_KAPPA_SUB_05E.txt", false, "? 5\n"},
      {"kids_COOC4WORD.txt", false,
       "** NOTE: You may have to wait a couple of minutes for larger samples\n"},
      {"kids_KAPPA_OBJ_05E.txt", false, "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE \n"},
      {"kids_1_NET_OUT_05E.txt", true, "TAKE OUT MANUALLY!\n"},
      {"kids_COOC4SPSS.sps", true, "TAKE OUT MANUALLY!\n"},
  };
  InProcessRun reference;
  reference.run(kData, kAnswers);
  ASSERT_EQ(reference.status, kExitSuccess);
  for (const Case& c : cases) {
    const std::string label = c.name + (c.atCommit ? " at commit" : " at create");
    InProcessRun run;
    if (c.atCommit) {
      run.platform.beforeCommit = [&](const std::string&) {
        run.platform.links[c.name] = "kids.dat";
      };
    } else {
      run.platform.links[c.name] = "kids.dat";
    }
    run.run(kData, kAnswers);
    const std::string& out = run.console();
    const std::string refusal = "CANNOT WRITE " + c.name + " (it is the data file)\n";
    EXPECT_EQ(run.status, kExitIncomplete) << label;
    EXPECT_EQ(occurrences(out, refusal), 1u) << label << "\n" << out;
    EXPECT_EQ(occurrences(out, "CANNOT WRITE "), 1u) << label;
    EXPECT_NE(out.find(c.lineBefore + refusal), std::string::npos) << label << "\n" << out;
    EXPECT_NE(out.find(kFailureLine), std::string::npos) << label;
    EXPECT_EQ(run.platform.files["kids.dat"], kData) << label;
    EXPECT_EQ(run.platform.commits[c.name], 0) << label;
    for (const std::string& name : kResults) {
      if (name == c.name) continue;
      EXPECT_EQ(run.file(name), reference.file(name)) << label << ": " << name;
    }
    EXPECT_EQ(temporaryCount(run.platform), 0u) << label;
  }
}

// Another input of the command (here the roster) is refused as the data file
// is, where a result file is created and where it is put in place, when a
// name comes to lead to it after the command's first check.
TEST(ResultCommit, ANameThatCameToLeadToAnInputIsRefused) {
  for (const bool atCommit : {false, true}) {
    FakePlatform platform;
    platform.files["roster.csv"] = "name\nAnn\n";
    std::string shown;
    Screen screen{&platform};
    screen.redirect = [&shown](std::string_view line, bool) { (shown += line) += "\n"; };
    OutputSet outputs(screen);
    outputs.commitTogether = true;
    outputs.guardedInputs = std::make_shared<const std::vector<GuardedInput>>(
        std::vector<GuardedInput>{{platform.identify("roster.csv"), "the roster roster.csv"}});
    if (atCommit) {
      platform.beforeCommit = [&](const std::string&) { platform.links["out.csv"] = "roster.csv"; };
    } else {
      platform.links["out.csv"] = "roster.csv";
    }
    // The link is made as the first file is put in place.
    for (const std::string name : {"first.csv", "out.csv"}) {
      OutputFile file;
      openOutput(file, outputs, name);
      writeText(file, "x,y\n");
      closeFile(file);
    }
    commitOutputs(outputs, CommitOptions{false});
    EXPECT_EQ(outputs.failedFiles, 1u) << atCommit;
    EXPECT_EQ(platform.files["first.csv"], "x,y\n") << atCommit;
    EXPECT_EQ(shown, "CANNOT WRITE out.csv (it is the roster roster.csv)\n") << atCommit;
    EXPECT_EQ(platform.files["roster.csv"], "name\nAnn\n") << atCommit;
    EXPECT_EQ(temporaryCount(platform), 0u) << atCommit;
  }
}

}  // namespace
}  // namespace quorvane::testing
