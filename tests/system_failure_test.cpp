// The real binary against a real, unkind file system and an input that ends
// too early: folders it may not write, names taken by folders, a full
// device, data files that are folders, empty or unreadable. Every case ends
// with its documented console message and exit status, in bounded time.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

const std::string kDataPrompt = "INPUT (DATA) FILE                                    ? ";
const std::string kQuit = "PRESS 'q' TO QUIT PROGRAM\n";
const std::string kSuccessLine = "\n                       OUTPUT FILES HAVE BEEN CREATED\n";
const std::string kFailureLine =
    "\n                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE\n";
const std::string kFullRun = "class4b.dat\ny\ne\n5\ny\nq\n";

// The seven files of a statistics run with matrices at level 5, criterion E.
const std::vector<std::string> kFullRunFiles = {
    "class4b_1_NET_OUT_05E.txt", "class4b_KAPPA_SUB_05E.txt", "class4b_KAPPA_OBJ_05E.txt",
    "class4b_2_SCM_MAP_05E.txt", "class4b_COOC4WORD.txt",     "class4b_COOC4SPSS.txt",
    "class4b_COOC4SPSS.sps"};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class SystemFailure : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    if (HasFatalFailure()) return;
    data_ = readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
    writeFileBytes(path("class4b.dat"), data_);
  }
  void TearDown() override {
    // A folder made read-only for a case must be writable again to be removed.
    chmod(folder_.c_str(), 0700);
    ScratchFolderTest::TearDown();
  }

  BinaryRun run(const std::string& input, bool asUnprivilegedUser = false) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.input = input;
    options.timeout = std::chrono::seconds(20);
    if (asUnprivilegedUser && geteuid() == 0) {
      options.runAsUser = kNobodyId;
      options.runAsGroup = kNobodyId;
    }
    BinaryRun result = runBinary(options);
    EXPECT_FALSE(result.timedOut) << input;
    EXPECT_EQ(result.signal, 0) << input << ": the run crashed";
    return result;
  }

  // Permissions do not bind root: a test of them runs the binary as an
  // unprivileged user, which needs the scratch folder to be theirs.
  bool permissionsCanBeTested() {
    if (geteuid() != 0) return true;
    if (chown(folder_.c_str(), kNobodyId, kNobodyId) != 0) return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (lchown(entry.path().c_str(), kNobodyId, kNobodyId) != 0) return false;
    }
    return true;
  }

  std::string data_;
};

TEST_F(SystemFailure, ReadOnlyOutputFolderReportsEveryFileOnce) {
  if (!permissionsCanBeTested())
    GTEST_SKIP() << "running as root and cannot hand the scratch folder to uid 65534";
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  BinaryRun result = run(kFullRun, true);
  EXPECT_EQ(result.exitStatus, 1) << result.output << result.errors;
  for (const std::string& name : kFullRunFiles) {
    EXPECT_EQ(occurrences(result.output, "CANNOT WRITE " + name + " (Permission denied)\n"), 1u)
        << name;
  }
  EXPECT_EQ(occurrences(result.output, "CANNOT WRITE "), kFullRunFiles.size());
  EXPECT_NE(result.output.find(kFailureLine), std::string::npos);
  EXPECT_TRUE(endsWith(result.output, kQuit));
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat"}));
  EXPECT_EQ(readFileBytes(path("class4b.dat")), data_);
}

TEST_F(SystemFailure, BlockedOutputNamesFailOnlyThemselves) {
  struct Case {
    std::string name;
    bool fullDevice;  // a link to /dev/full; otherwise a folder of that name
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"class4b_1_NET_OUT_05E.txt", false, "Is a directory"},
      {"class4b_COOC4SPSS.txt", false, "Is a directory"},
      {"class4b_KAPPA_SUB_05E.txt", true, "No space left on device"},
      {"class4b_COOC4WORD.txt", true, "No space left on device"},
      {"class4b_COOC4SPSS.sps", true, "No space left on device"},
  };
  for (const Case& c : cases) {
    if (c.fullDevice && !fileExists("/dev/full")) continue;
    for (const std::string& name : kFullRunFiles) std::filesystem::remove(path(name));
    if (c.fullDevice) {
      std::filesystem::create_symlink("/dev/full", path(c.name));
    } else {
      std::filesystem::create_directory(path(c.name));
    }
    BinaryRun result = run(kFullRun);
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(occurrences(result.output, "CANNOT WRITE " + c.name + " (" + c.reason + ")\n"), 1u)
        << c.name << "\n"
        << result.output;
    EXPECT_EQ(occurrences(result.output, "CANNOT WRITE "), 1u) << c.name;
    EXPECT_NE(result.output.find(kFailureLine), std::string::npos) << c.name;
    EXPECT_TRUE(endsWith(result.output, kQuit)) << c.name;
    for (const std::string& name : kFullRunFiles) {
      if (name == c.name) continue;
      EXPECT_TRUE(fileExists(path(name))) << c.name << " blocked, " << name << " missing";
    }
    std::error_code ignored;
    std::filesystem::remove(path(c.name), ignored);
  }
}

TEST_F(SystemFailure, DataFileThatCannotBeReadIsAskedForAgain) {
  std::filesystem::create_directory(path("folder.dat"));
  writeFileBytes(path("locked.dat"), data_);
  ASSERT_EQ(chmod(path("locked.dat").c_str(), 0), 0);
  const bool permissions = permissionsCanBeTested();
  struct Case {
    std::string name;
    std::string reason;
    bool needsPermissions;
  };
  for (const Case& c : {Case{"folder.dat", "Is a directory", false},
                        Case{"locked.dat", "Permission denied", true}}) {
    if (c.needsPermissions && !permissions) {
      ADD_FAILURE() << "running as root and cannot hand the scratch folder to uid 65534: " << c.name
                    << " untested";
      continue;
    }
    // The name is refused and asked for again; the input then ends there.
    BinaryRun result = run(c.name + "\n", c.needsPermissions);
    EXPECT_EQ(result.exitStatus, 2) << c.name;
    EXPECT_TRUE(endsWith(result.output, kDataPrompt + c.name + "\nCANNOT OPEN DATA FILE: " +
                                            c.name + " (" + c.reason + ")\n" + kDataPrompt + "\n"))
        << result.output;
    EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat", "folder.dat", "locked.dat"}))
        << c.name;
  }
}

TEST_F(SystemFailure, DataFileLinkedToDevNullIsAnEmptyDataFile) {
  std::filesystem::create_symlink("/dev/null", path("empty.dat"));
  BinaryRun result = run("empty.dat\ny\ne\n5\ny\nq\n");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find(kSuccessLine), std::string::npos);
  EXPECT_TRUE(endsWith(result.output, kQuit));
  const std::string report = readFileBytes(path("empty_1_NET_OUT_05E.txt"));
  EXPECT_NE(
      report.find(
          "NUMBER OF INFORMANTS =  0 , NUMBER OF NOMINEES =  0  , NUMBER OF GROUPS REPORTED=   0 "),
      std::string::npos)
      << report;
  EXPECT_EQ(readFileBytes(path("empty_KAPPA_SUB_05E.txt")), "=\r\n#\r\n");
  EXPECT_EQ(filesIn(folder_).size(), 9u);  // the two data files and seven results
}

TEST_F(SystemFailure, InputEndingAtEachQuestionTakesEmptyAnswers) {
  // An answer cut off by the end of input is empty (or what was typed); the
  // statistics and matrix questions then mean yes, and the end of input also
  // ends the end screen.
  struct Case {
    std::string input;
    std::set<std::string> files;
  };
  auto statisticsFiles = [](const std::string& suffix, bool matrices) {
    std::set<std::string> names = {"class4b.dat", "class4b_1_NET_OUT_" + suffix,
                                   "class4b_KAPPA_SUB_" + suffix, "class4b_KAPPA_OBJ_" + suffix,
                                   "class4b_2_SCM_MAP_" + suffix};
    if (matrices)
      names.insert({"class4b_COOC4WORD.txt", "class4b_COOC4SPSS.txt", "class4b_COOC4SPSS.sps"});
    return names;
  };
  const std::vector<Case> cases = {
      {"class4b.dat\n", statisticsFiles(".txt", true)},              // at the statistics question
      {"class4b.dat\ny\n", statisticsFiles(".txt", true)},           // at the criterion
      {"class4b.dat\ny\ne\n", statisticsFiles("E.txt", true)},       // at the level
      {"class4b.dat\ny\nz\n1", statisticsFiles("01Z.txt", true)},    // in the level's answer
      {"class4b.dat\ny\ne\n5\n", statisticsFiles("05E.txt", true)},  // at the matrix question
      {"class4b.dat\ny\ne\n5\nn\n", statisticsFiles("05E.txt", false)},  // at the end screen
      {"class4b.dat\nn\n",
       {"class4b.dat", "class4b_Info.txt", "class4b_COOC4WORD.txt", "class4b_COOC4SPSS.txt",
        "class4b_COOC4SPSS.sps"}},
      {"class4b.dat\nn\nn\n", {"class4b.dat", "class4b_Info.txt"}},
  };
  for (const Case& c : cases) {
    for (const std::string& name : filesIn(folder_)) {
      if (name != "class4b.dat") std::filesystem::remove(path(name));
    }
    BinaryRun result = run(c.input);
    EXPECT_EQ(result.exitStatus, 0) << c.input;
    EXPECT_NE(result.output.find(kSuccessLine), std::string::npos) << c.input;
    EXPECT_TRUE(endsWith(result.output, kQuit)) << c.input << result.output;
    EXPECT_EQ(filesIn(folder_), c.files) << c.input;
  }
}

TEST_F(SystemFailure, InputEndingBeforeAnyDataFileCreatesNothing) {
  for (const std::string input : {"", "missing.dat", "missing.dat\n\n"}) {
    BinaryRun result = run(input);
    EXPECT_EQ(result.exitStatus, 2) << input;
    EXPECT_TRUE(endsWith(result.output, kDataPrompt + "\n")) << result.output;
    EXPECT_EQ(result.errors, "quorvane: the input ended before a data file could be opened\n");
    EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat"}));
  }
}

}  // namespace
}  // namespace quorvane::testing
