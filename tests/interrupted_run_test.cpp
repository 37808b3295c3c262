// The real program on a school of 1000 persons, started over an earlier
// result set and ended from outside before it is done: by SIGKILL, Ctrl-C,
// SIGTERM or SIGHUP, during intake, during the statistics pages and during
// the reliability files. Every earlier result file must stay byte for byte
// as it was; a signal the program can catch must also leave no temporary
// file. Runs at once in one folder must each leave whole files of one run,
// and a full disk must cost only the files that did not fit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/program.h"
#include "platform/platform.h"
#include "support/binary_runner.h"
#include "support/reference_scripts.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

const std::string kAnswers = "school.dat\ny\ne\n5\ny\nq\n";
const std::vector<std::string> kResults = {"school_1_NET_OUT_05E.txt", "school_KAPPA_SUB_05E.txt",
                                           "school_KAPPA_OBJ_05E.txt", "school_2_SCM_MAP_05E.txt",
                                           "school_COOC4WORD.txt",     "school_COOC4SPSS.txt",
                                           "school_COOC4SPSS.sps"};
const std::string kObjective = "school_KAPPA_OBJ_05E.txt";
const std::string kFailureLine =
    "\n                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE\n";

bool isTemporaryName(const std::string& name) {
  const std::string end = ".partial";
  return name.size() > end.size() && name[0] == '.' &&
         name.compare(name.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> temporariesIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : filesIn(folder)) {
    if (isTemporaryName(name)) found.push_back(name);
  }
  return found;
}

class InterruptedRun : public ScratchFolderTest {
 protected:
  void SetUp() override {
    if (access("/usr/bin/python3", X_OK) != 0)
      GTEST_SKIP() << "python3 writes the sample school: apt-get install python3";
    ScratchFolderTest::SetUp();
    if (HasFatalFailure()) return;
    data_ = generatedSample("1000 2009", path("generated.dat"));
    ASSERT_GT(data_.size(), 70000u) << "the sample generator did not run";
  }
  void TearDown() override {
    if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
    ScratchFolderTest::TearDown();
  }

  BinaryRunOptions options(const std::string& input = kAnswers) const {
    BinaryRunOptions o;
    o.directory = folder_;
    o.input = input;
    o.timeout = std::chrono::seconds(60);
    o.signalMayEndRun = true;
    return o;
  }

  // A text of its own in each result file, so that any byte of a new run
  // in its place shows.
  void writeEarlierSet() {
    for (const std::string& name : kResults) {
      writeFileBytes(path(name), "earlier result " + name + "\r\n");
    }
  }

  void expectEarlierSetKept(const std::string& label, const std::string& skip = {}) {
    for (const std::string& name : kResults) {
      if (name == skip) continue;
      EXPECT_EQ(readFileBytes(path(name)), "earlier result " + name + "\r\n")
          << label << ": " << name << " changed";
    }
  }

  std::string data_;
  std::string mounted_;  // a small file system mounted for a test
};

struct Ending {
  const char* label;
  int signal;
};

const std::vector<Ending> kEndings = {
    {"SIGKILL", SIGKILL}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// After a signal the program can catch, no temporary file may remain; after
// SIGKILL any that remain must carry the documented pattern, and go.
void checkTemporaries(const std::string& folder, const Ending& ending, const std::string& label) {
  std::vector<std::string> left = temporariesIn(folder);
  if (ending.signal != SIGKILL) {
    EXPECT_EQ(left, std::vector<std::string>{}) << label;
  }
  for (const std::string& name : filesIn(folder)) {
    bool known = name == "school.dat" || isTemporaryName(name);
    for (const std::string& result : kResults) known = known || name == result;
    EXPECT_TRUE(known) << label << ": unexpected " << name;
  }
  for (const std::string& name : left) std::filesystem::remove(folder + "/" + name);
}

TEST_F(InterruptedRun, DuringIntakeTheEarlierResultsStay) {
  // The data comes through a FIFO that gets only half of it, so the run
  // waits in the middle of intake, its report and pair file half written.
  for (const Ending& ending : kEndings) {
    const std::string label = std::string(ending.label) + " during intake";
    writeEarlierSet();
    std::filesystem::remove(path("school.dat"));
    ASSERT_EQ(mkfifo(path("school.dat").c_str(), 0600), 0);
    int fifo = open(path("school.dat").c_str(), O_RDWR);
    ASSERT_GE(fifo, 0);
    const std::size_t half = data_.size() / 2;
    ASSERT_EQ(write(fifo, data_.data(), half), static_cast<ssize_t>(half));
    BinaryRun run = runBinaryInterrupted(
        options(), "  ~ Writing informants and their nominations...\n", [&](int child) {
          usleep(100000);
          kill(child, ending.signal);
        });
    close(fifo);
    EXPECT_EQ(run.signal, ending.signal) << label << "\n" << run.output;
    EXPECT_EQ(run.output.find("descriptive info for total sample"), std::string::npos) << label;
    expectEarlierSetKept(label);
    checkTemporaries(folder_, ending, label);
  }
}

TEST_F(InterruptedRun, DuringTheStatisticsPagesTheEarlierResultsStay) {
  writeFileBytes(path("school.dat"), data_);
  for (const Ending& ending : kEndings) {
    const std::string label = std::string(ending.label) + " during the statistics pages";
    writeEarlierSet();
    BinaryRun run =
        runBinaryInterrupted(options(), "  ~ Computing and writing network statistics...\n",
                             [&](int child) { kill(child, ending.signal); });
    EXPECT_EQ(run.signal, ending.signal) << label << "\n" << run.output;
    EXPECT_EQ(run.output.find("PRESS 'q'"), std::string::npos) << label;
    expectEarlierSetKept(label);
    checkTemporaries(folder_, ending, label);
  }
}

TEST_F(InterruptedRun, DuringTheReliabilityFilesTheEarlierResultsStay) {
  // The objective file's name is a FIFO whose reader never reads and whose
  // pipe is full already, so the run waits where it writes that file: every
  // other file is complete by then.
  writeFileBytes(path("school.dat"), data_);
  for (const Ending& ending : kEndings) {
    const std::string label = std::string(ending.label) + " during the reliability files";
    writeEarlierSet();
    std::filesystem::remove(path(kObjective));
    ASSERT_EQ(mkfifo(path(kObjective).c_str(), 0600), 0);
    const int fifo = open(path(kObjective).c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    const std::string filling(4096, 'x');
    while (write(fifo, filling.data(), filling.size()) > 0) {
    }
    BinaryRun run = runBinaryInterrupted(options(), "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE \n",
                                         [&](int child) {
                                           usleep(100000);
                                           kill(child, ending.signal);
                                         });
    EXPECT_EQ(run.signal, ending.signal) << label << "\n" << run.output;
    EXPECT_EQ(run.output.find("DONE OBJECTIVE MAP"), std::string::npos) << label;
    close(fifo);
    expectEarlierSetKept(label, kObjective);
    checkTemporaries(folder_, ending, label);
    std::filesystem::remove(path(kObjective));
  }
}

TEST_F(InterruptedRun, FourRunsAtOnceEachLeaveWholeFilesOfOneRun) {
  // Each run names the data file by its own path ("dN/../school.dat"), so
  // each writes the same result files with headings of its own.
  writeFileBytes(path("school.dat"), data_);
  constexpr std::size_t runs = 4;
  std::vector<std::map<std::string, std::string>> single(runs);
  auto answersOf = [](std::size_t n) {
    return "d" + std::to_string(n) + "/../school.dat\ny\ne\n5\ny\nq\n";
  };
  auto resultPath = [&](std::size_t n, const std::string& name) {
    return path("d" + std::to_string(n) + "/../" + name);
  };
  for (std::size_t n = 0; n < runs; ++n)
    std::filesystem::create_directory(path("d" + std::to_string(n)));
  for (std::size_t n = 0; n < runs; ++n) {
    BinaryRun run = runBinary(options(answersOf(n)));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    for (const std::string& name : kResults) single[n][name] = readFileBytes(resultPath(n, name));
  }
  ASSERT_NE(single[0].at(kResults[0]), single[1].at(kResults[0]))
      << "the runs must differ in their report to tell them apart";
  for (int round = 0; round < 3; ++round) {
    writeEarlierSet();
    std::vector<BinaryRunOptions> startedOptions;
    std::vector<StartedRun> started;
    for (std::size_t n = 0; n < runs; ++n) startedOptions.push_back(options(answersOf(n)));
    for (std::size_t n = 0; n < runs; ++n) started.push_back(startBinary(startedOptions[n]));
    for (std::size_t n = 0; n < runs; ++n) {
      BinaryRun run = finishStartedRun(started[n], startedOptions[n]);
      EXPECT_EQ(run.exitStatus, 0) << "round " << round << " run " << n << "\n" << run.output;
    }
    for (const std::string& name : kResults) {
      const std::string content = readFileBytes(path(name));
      bool oneRuns = false;
      for (std::size_t n = 0; n < runs; ++n) oneRuns = oneRuns || content == single[n].at(name);
      EXPECT_TRUE(oneRuns) << "round " << round << ": " << name << " is no single run's ("
                           << content.size() << " bytes)";
    }
    EXPECT_EQ(temporariesIn(folder_), std::vector<std::string>{}) << "round " << round;
  }
}

TEST_F(InterruptedRun, FullDiskCostsOnlyTheFilesThatDidNotFit) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  // The complete files come from a run in the same folder on the ordinary
  // disk, as the SPSS syntax names its folder.
  const std::string disk = path("disk");
  std::filesystem::create_directory(disk);
  writeFileBytes(disk + "/school.dat", data_);
  BinaryRunOptions o = options();
  o.directory = disk;
  BinaryRun reference = runBinary(o);
  ASSERT_EQ(reference.exitStatus, 0) << reference.output;
  std::map<std::string, std::string> complete;
  for (const std::string& name : kResults) complete[name] = readFileBytes(disk + "/" + name);
  removeTree(disk);
  std::filesystem::create_directory(disk);

  // Room for the data, the earlier set and the smaller results, not for the
  // 50 MB report.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here; the fault sweep covers a full disk";
  mounted_ = disk;
  writeFileBytes(disk + "/school.dat", data_);
  for (const std::string& name : kResults)
    writeFileBytes(disk + "/" + name, "earlier result " + name + "\r\n");
  BinaryRun run = runBinary(o);
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_NE(run.output.find(kFailureLine), std::string::npos) << run.output;
  std::size_t failed = 0;
  for (const std::string& name : kResults) {
    const std::string content = readFileBytes(disk + "/" + name);
    if (run.output.find("CANNOT WRITE " + name + " (No space left on device)\n") !=
        std::string::npos) {
      ++failed;
      EXPECT_EQ(content, "earlier result " + name + "\r\n") << name << " lost its earlier version";
    } else {
      EXPECT_TRUE(content == complete[name]) << name << " is not complete: " << content.size()
                                             << " bytes of " << complete[name].size();
    }
  }
  // The report does not fit; a failed file gives its space back at once, so
  // at most the one file written beside it while the disk filled fails too.
  EXPECT_GE(failed, 1u) << run.output;
  EXPECT_LE(failed, 2u) << run.output;
  EXPECT_EQ(temporariesIn(disk), std::vector<std::string>{});
  EXPECT_EQ(readFileBytes(disk + "/school.dat"), data_);
}

// ---- A signal at a chosen point of the end --------------------------------
//
// The program runs in a child process on the real system platform, with its
// deadly-signal handlers, behind a platform that raises the signal itself at
// one chosen point of the end: before or during a commit, between two
// commits, at a done line, at the end screen. So each point is hit every
// time, which no signal sent from outside can promise.

enum class SignalAt { commitBegins, commitUnderWay, commitLeft, standardError, standardOutput };

class SignallingPlatform : public Platform {
 public:
  SignallingPlatform(std::unique_ptr<Platform> system, SignalAt at, int count, std::string text,
                     int signal)
      : system_(std::move(system)),
        at_(at),
        count_(count),
        text_(std::move(text)),
        signal_(signal) {}

  std::unique_ptr<WritableHandle> createFile(const std::string& name,
                                             std::string& reason) override {
    return system_->createFile(name, reason);
  }
  std::unique_ptr<WritableHandle> createReplacement(const std::string& name,
                                                    std::string& reason) override {
    return system_->createReplacement(name, reason);
  }
  void beginUnbroken() override {
    ++begun_;
    if (at_ == SignalAt::commitBegins && begun_ == count_) ::raise(signal_);
    system_->beginUnbroken();
    if (at_ == SignalAt::commitUnderWay && begun_ == count_) ::raise(signal_);
  }
  void endUnbroken() override {
    system_->endUnbroken();
    if (at_ == SignalAt::commitLeft && ++left_ == count_) ::raise(signal_);
  }
  bool deadlySignalArrived() override { return system_->deadlySignalArrived(); }
  void everyResultPlaced() override { system_->everyResultPlaced(); }
  void syncFolderOf(const std::string& path) override { system_->syncFolderOf(path); }
  std::unique_ptr<HeldLock> lockResultName(const std::string& name) override {
    return system_->lockResultName(name);
  }
  FileIdentity identify(const std::string& name) override { return system_->identify(name); }
  std::unique_ptr<ReadableHandle> openFile(const std::string& name, std::string& reason) override {
    return system_->openFile(name, reason);
  }
  std::optional<std::uint64_t> regularFileSize(const std::string& name) override {
    return system_->regularFileSize(name);
  }
  std::string currentDirectory() override { return system_->currentDirectory(); }
  LocalTime localTime() override { return system_->localTime(); }
  void writeStandardOutput(std::string_view bytes) override {
    system_->writeStandardOutput(bytes);
    if (at_ == SignalAt::standardOutput && bytes.find(text_) != std::string_view::npos)
      ::raise(signal_);
  }
  std::string standardOutputLoss() override { return system_->standardOutputLoss(); }
  void writeStandardError(std::string_view bytes) override {
    if (at_ == SignalAt::standardError && bytes.find(text_) != std::string_view::npos)
      ::raise(signal_);
    system_->writeStandardError(bytes);
  }
  bool standardOutputIsTerminal() override { return system_->standardOutputIsTerminal(); }
  bool standardInputIsTerminal() override { return system_->standardInputIsTerminal(); }
  bool standardErrorIsTerminal() override { return system_->standardErrorIsTerminal(); }
  std::uint64_t usableMemoryBytes() override { return system_->usableMemoryBytes(); }
  unsigned usableProcessors() const override { return system_->usableProcessors(); }
  std::uint64_t addressSpaceLimitBytes() override { return system_->addressSpaceLimitBytes(); }
  bool isDirectory(const std::string& name) override { return system_->isDirectory(name); }
  bool createFolders(const std::string& path, std::string& reason) override {
    return system_->createFolders(path, reason);
  }
  Key readKey() override { return system_->readKey(); }
  void prepareForKeys() override { system_->prepareForKeys(); }
  char pathSeparator() const override { return system_->pathSeparator(); }
  bool isAbsolutePath(std::string_view name) const override {
    return system_->isAbsolutePath(name);
  }
  std::size_t directoryPartLength(std::string_view name) const override {
    return system_->directoryPartLength(name);
  }

 private:
  std::unique_ptr<Platform> system_;
  SignalAt at_;
  int count_;
  std::string text_;
  int signal_;
  int begun_ = 0;
  int left_ = 0;
};

struct EndCase {
  const char* label;
  std::vector<std::string> arguments;  // none: the dialogue, answered from kEndAnswers
  SignalAt at;
  int count;         // which commit, for the commit points
  const char* text;  // the text written, for the console points
  int signal;
  bool ended;  // true: status 0 and the line; false: ended by the signal
  bool aNew;
  bool bNew;
};

const std::string kEndAnswers = "a.dat\ny\ne\n5\ny\nq\n";
const std::string kInPlaceLine =
    "quorvane: interrupted after every result file was already in place and whole\n";
const std::vector<std::string> kSuffixes = {
    "_1_NET_OUT_05E.txt", "_KAPPA_SUB_05E.txt", "_KAPPA_OBJ_05E.txt", "_2_SCM_MAP_05E.txt",
    "_COOC4WORD.txt",     "_COOC4SPSS.txt",     "_COOC4SPSS.sps"};
const std::string kSmallSchool = "T K\nI i1\nG A1 B1 C1\nG A1 B1\nI i2\nG A1 B1 C1\n";

class SignalAtTheEnd : public ScratchFolderTest {
 protected:
  struct Ended {
    int status = -1;
    int signal = 0;
    std::string output;
    std::string errors;
  };

  void writeEarlier(const std::string& base) {
    for (const std::string& suffix : kSuffixes) writeFileBytes(path(base + suffix), "earlier\n");
  }
  // Whether every result of the base is new (true) or every one is the
  // earlier (false); a mixed set fails the test.
  bool resultsNew(const std::string& base, const std::string& label) {
    std::size_t fresh = 0;
    for (const std::string& suffix : kSuffixes) {
      if (readFileBytes(path(base + suffix)) != "earlier\n") ++fresh;
    }
    EXPECT_TRUE(fresh == 0 || fresh == kSuffixes.size())
        << label << ": " << fresh << " of the files of " << base << " are new";
    return fresh == kSuffixes.size();
  }

  Ended runSignalled(const EndCase& c) {
    writeFileBytes(path("answers.txt"), kEndAnswers);
    const pid_t child = fork();
    if (child == 0) {
      alarm(60);
      const int in = open(path("answers.txt").c_str(), O_RDONLY);
      const int out = open(path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || chdir(folder_.c_str()) != 0) _exit(99);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      SignallingPlatform platform(makeSystemPlatform(), c.at, c.count, c.text, c.signal);
      _exit(runProgram(platform, c.arguments));
    }
    Ended ended;
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    ended.output = readFileBytes(path("out.txt"));
    ended.errors = readFileBytes(path("err.txt"));
    return ended;
  }
};

TEST_F(SignalAtTheEnd, EndsByTheSignalUnlessEveryResultWasInPlace) {
  const std::vector<std::string> batch = {"-j", "1", "a.dat", "b.dat"};
  const std::vector<std::string> withMissing = {"-j", "1", "a.dat", "missing.dat"};
  const std::vector<EndCase> cases = {
      {"before the first commit", batch, SignalAt::commitBegins, 1, "", SIGTERM, false, false,
       false},
      {"between the two commits", batch, SignalAt::commitLeft, 1, "", SIGTERM, false, true, false},
      {"during the last commit", batch, SignalAt::commitUnderWay, 2, "", SIGINT, false, true, true},
      {"at the last done line", batch, SignalAt::standardError, 0, "b.dat: 3 persons", SIGHUP, true,
       true, true},
      {"at the done line of a batch that failed", withMissing, SignalAt::standardError, 0,
       "a.dat: 3 persons", SIGTERM, false, true, false},
      {"at the end screen",
       {},
       SignalAt::standardOutput,
       0,
       "PRESS 'q' TO QUIT PROGRAM",
       SIGINT,
       true,
       true,
       false},
  };
  for (const EndCase& c : cases) {
    writeFileBytes(path("a.dat"), kSmallSchool);
    writeFileBytes(path("b.dat"), kSmallSchool);
    writeEarlier("a");
    writeEarlier("b");
    const Ended ended = runSignalled(c);
    const std::string shown = c.label + std::string("\n") + ended.output + ended.errors;
    if (c.ended) {
      EXPECT_EQ(ended.status, 0) << shown;
      EXPECT_EQ(ended.signal, 0) << shown;
      EXPECT_NE(ended.errors.find(kInPlaceLine), std::string::npos) << shown;
    } else {
      EXPECT_EQ(ended.signal, c.signal) << shown;
      EXPECT_EQ(ended.errors.find(kInPlaceLine), std::string::npos) << shown;
    }
    EXPECT_EQ(resultsNew("a", c.label), c.aNew) << shown;
    EXPECT_EQ(resultsNew("b", c.label), c.bNew) << shown;
    EXPECT_EQ(temporariesIn(folder_), std::vector<std::string>{}) << shown;
  }
}

}  // namespace
}  // namespace quorvane::testing
