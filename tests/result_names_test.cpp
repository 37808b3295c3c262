// Result names on a real file system, through the real program: a name that
// leads to the data file (a symbolic link, a hard link, a path through "..")
// is never written and is reported as the data file; a symbolic link to any
// other file is followed, its target gets the new content and the link
// stays a link; temporary files left by a killed run go once they are old;
// large earlier versions are replaced whole and given back by the end, and
// stay whole until the rename while their pages are dropped from memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/binary_runner.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

const std::string kFailureLine =
    "\n                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE\n";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

bool isSymbolicLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class ResultNames : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    if (HasFatalFailure()) return;
    data_ = readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
    ASSERT_FALSE(data_.empty());
  }

  BinaryRun run(const std::string& input) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.input = input;
    options.timeout = std::chrono::seconds(20);
    BinaryRun result = runBinary(options);
    EXPECT_FALSE(result.timedOut) << input;
    return result;
  }

  std::string data_;
};

TEST_F(ResultNames, NameLeadingToTheDataFileIsNeverWritten) {
  struct Case {
    std::string label;
    std::string dataName;
    std::string input;
    std::string refusedName;
    std::string otherResult;  // a file of the same run that is written
  };
  const std::vector<Case> cases = {
      {"symbolic link", "class4b.dat", "class4b.dat\nn\ny\nq\n", "class4b_Info.txt",
       "class4b_COOC4WORD.txt"},
      {"hard link", "class4b.dat", "class4b.dat\nn\ny\nq\n", "class4b_COOC4WORD.txt",
       "class4b_Info.txt"},
      // The level answer climbs out of a folder named like the report's
      // prefix; the criterion answer is empty, so the name ends on the
      // data file's own ".txt".
      {"path through ..", "kids.txt", "kids.txt\ny\n\n/../kids\nn\nq\n",
       "kids_1_NET_OUT_/../kids.txt", ""},
  };
  for (const Case& c : cases) {
    for (const std::string& name : filesIn(folder_)) removeTree(path(name));
    writeFileBytes(path(c.dataName), data_);
    if (c.label == "symbolic link") {
      std::filesystem::create_symlink(c.dataName, path(c.refusedName));
    } else if (c.label == "hard link") {
      std::filesystem::create_hard_link(path(c.dataName), path(c.refusedName));
    } else {
      std::filesystem::create_directory(path("kids_1_NET_OUT_"));
    }
    BinaryRun result = run(c.input);
    const std::string refusal = "CANNOT WRITE " + c.refusedName + " (it is the data file)\n";
    EXPECT_EQ(result.exitStatus, 1) << c.label << "\n" << result.output;
    EXPECT_EQ(occurrences(result.output, refusal), 1u) << c.label << "\n" << result.output;
    EXPECT_NE(result.output.find(kFailureLine), std::string::npos) << c.label;
    EXPECT_NE(result.output.find("PRESS 'q' TO QUIT PROGRAM\n"), std::string::npos) << c.label;
    EXPECT_EQ(readFileBytes(path(c.dataName)), data_) << c.label << ": the data file changed";
    if (c.label == "symbolic link") {
      EXPECT_TRUE(isSymbolicLink(path(c.refusedName)));
    }
    if (!c.otherResult.empty()) {
      EXPECT_FALSE(readFileBytes(path(c.otherResult)).empty()) << c.label << ": " << c.otherResult;
    }
    for (const std::string& name : filesIn(folder_)) {
      EXPECT_EQ(name.find(".partial"), std::string::npos) << c.label << ": " << name;
    }
  }
}

TEST_F(ResultNames, SymbolicLinkIsFollowedAndStaysALink) {
  writeFileBytes(path("class4b.dat"), data_);
  std::filesystem::create_directory(path("elsewhere"));
  writeFileBytes(path("elsewhere/report.txt"), "earlier report\r\n");
  std::filesystem::create_symlink("elsewhere/report.txt", path("class4b_Info.txt"));
  // A link whose target does not exist yet gets its target made.
  std::filesystem::create_symlink("elsewhere/matrix.txt", path("class4b_COOC4WORD.txt"));
  BinaryRun result = run("class4b.dat\nn\ny\nq\n");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_TRUE(isSymbolicLink(path("class4b_Info.txt")));
  EXPECT_TRUE(isSymbolicLink(path("class4b_COOC4WORD.txt")));
  const std::string report = readFileBytes(path("elsewhere/report.txt"));
  EXPECT_NE(report.find("class4b.dat"), std::string::npos) << report.substr(0, 200);
  EXPECT_FALSE(readFileBytes(path("elsewhere/matrix.txt")).empty());
  for (const std::string& folder : {folder_, path("elsewhere")}) {
    for (const std::string& name : filesIn(folder)) {
      EXPECT_EQ(name.find(".partial"), std::string::npos) << folder << ": " << name;
    }
  }
}

TEST_F(ResultNames, OldTemporaryFilesOfADeadRunAreRemoved) {
  writeFileBytes(path("class4b.dat"), data_);
  // A process id that runs nowhere on this machine, and one that runs.
  int dead = 4194000;
  while (kill(dead, 0) == 0 || errno != ESRCH) --dead;
  const std::string live = std::to_string(getpid());
  struct Leftover {
    std::string name;
    bool old;
    bool removed;
  };
  const std::vector<Leftover> leftovers = {
      {".class4b_Info.txt." + std::to_string(dead) + "-0.partial", true, true},
      {".class4b_Info.txt." + std::to_string(dead) + "-1.partial", false, false},
      {".class4b_Info.txt." + live + "-0.partial", true, false},
      // Another result's leftover is that result's to remove.
      {".class4b_COOC4WORD.txt." + std::to_string(dead) + "-0.partial", true, false},
  };
  for (const Leftover& l : leftovers) {
    writeFileBytes(path(l.name), "half written");
    if (!l.old) continue;
    timespec twoDaysAgo[2];
    clock_gettime(CLOCK_REALTIME, &twoDaysAgo[0]);
    twoDaysAgo[0].tv_sec -= 2 * 24 * 60 * 60;
    twoDaysAgo[1] = twoDaysAgo[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path(l.name).c_str(), twoDaysAgo, 0), 0);
  }
  BinaryRunOptions options;
  options.directory = folder_;
  options.input = "class4b.dat\nn\nn\nq\n";
  options.freezeClock = false;  // the age is measured on the real clock
  BinaryRun result = runBinary(options);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  for (const Leftover& l : leftovers) EXPECT_EQ(fileExists(path(l.name)), !l.removed) << l.name;
}

// Earlier versions of a megabyte and more are held across the rename and
// given back by threads of their own: each name still gets its new version
// whole, and a hard link to an earlier version keeps it.
TEST_F(ResultNames, LargeEarlierResultsAreReplacedWhole) {
  writeFileBytes(path("class4b.dat"), data_);
  const std::string earlier(std::size_t{2} << 20, 'x');
  writeFileBytes(path("class4b_Info.txt"), earlier);
  writeFileBytes(path("class4b_COOC4WORD.txt"), earlier);
  std::filesystem::create_hard_link(path("class4b_COOC4WORD.txt"), path("kept.txt"));
  BinaryRun result = run("class4b.dat\nn\ny\nq\n");
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  const std::string report = readFileBytes(path("class4b_Info.txt"));
  EXPECT_NE(report.find("class4b.dat"), std::string::npos) << report.substr(0, 200);
  EXPECT_EQ(report.find(std::string(64, 'x')), std::string::npos);
  const std::string matrix = readFileBytes(path("class4b_COOC4WORD.txt"));
  EXPECT_EQ(matrix.rfind("***OPEN IN MS WORD", 0), 0u) << matrix.substr(0, 200);
  EXPECT_EQ(readFileBytes(path("kept.txt")), earlier);
  for (const std::string& name : filesIn(folder_)) {
    EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
  }
}

// The descriptors of this process that lead to a removed file.
std::vector<std::string> openRemovedFiles() {
  std::vector<std::string> removed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.find(" (deleted)") != std::string::npos) removed.push_back(target);
  }
  return removed;
}

TEST_F(ResultNames, ReplacedVersionIsLetGoByThePlatformsEnd) {
  if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd";
  ASSERT_TRUE(openRemovedFiles().empty());
  writeFileBytes(path("large.txt"), std::string(std::size_t{3} << 20, 'x'));
  {
    std::unique_ptr<Platform> platform = makeSystemPlatform();
    std::string reason;
    std::unique_ptr<WritableHandle> next = platform->createReplacement(path("large.txt"), reason);
    ASSERT_NE(next, nullptr) << reason;
    ASSERT_TRUE(next->write("new\r\n", 5, reason)) << reason;
    ASSERT_TRUE(next->close(reason)) << reason;
    ASSERT_TRUE(next->finish(true, reason)) << reason;
    ASSERT_TRUE(next->commit(true, reason)) << reason;
    EXPECT_EQ(readFileBytes(path("large.txt")), "new\r\n");
  }
  EXPECT_TRUE(openRemovedFiles().empty());
}

// The pages of the version being replaced are dropped from memory as the
// new one is written: its bytes on the disk stay whole and readable under
// its name until the rename, and stay its name's when the new version is
// never committed.
TEST_F(ResultNames, EarlierVersionStaysWholeUntilTheRename) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  auto replace = [&](const std::string& bytes, bool commit) {
    std::string reason;
    std::unique_ptr<WritableHandle> next = platform->createReplacement(path("large.txt"), reason);
    ASSERT_NE(next, nullptr) << reason;
    next->expectSync(true);
    for (std::size_t at = 0; at < bytes.size(); at += std::size_t{1} << 18) {
      const std::size_t size = std::min(bytes.size() - at, std::size_t{1} << 18);
      ASSERT_TRUE(next->write(bytes.data() + at, size, reason)) << reason;
    }
    ASSERT_TRUE(next->close(reason)) << reason;
    ASSERT_TRUE(next->finish(true, reason)) << reason;
    if (commit) {
      ASSERT_TRUE(next->commit(true, reason)) << reason;
    }
  };
  std::string earlier(std::size_t{12} << 20, 'x');
  for (std::size_t at = 0; at < earlier.size(); at += 4099) earlier[at] = '\n';
  const std::string later(std::size_t{10} << 20, 'y');
  replace(earlier, true);  // synced: its pages in memory are all on the disk
  replace(later, false);
  EXPECT_TRUE(readFileBytes(path("large.txt")) == earlier);
  replace(later, true);
  EXPECT_TRUE(readFileBytes(path("large.txt")) == later);
  for (const std::string& name : filesIn(folder_)) {
    EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace quorvane::testing
