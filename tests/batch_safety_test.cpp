// No run of a batch harms another, through the real binary: a result name
// that is another run's data file and a folder reached through a link are
// refused before anything is written; signals at random moments of large
// batches leave every file set wholly old or wholly new and no temporary
// file; memory and thread limits give a message, never an abort; lost
// standard output, a FIFO without reader and the done line's count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/binary_runner.h"
#include "support/reference_scripts.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

const std::string kBinary = QUORVANE_BINARY;

bool isTemporaryName(const std::string& name) {
  return name.size() > 9 && name[0] == '.' && name.ends_with(".partial");
}

std::vector<std::string> temporariesIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : filesIn(folder)) {
    if (isTemporaryName(name)) found.push_back(name);
  }
  return found;
}

class BatchSafety : public ScratchFolderTest {
 protected:
  void writeClass(const std::string& name) {
    writeFileBytes(path(name), readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat"));
  }
  std::string generated(int persons, int seed) {
    return generatedSample(std::to_string(persons) + " " + std::to_string(seed),
                           path("generated.tmp"));
  }
  BinaryRun batch(const std::vector<std::string>& arguments) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.arguments = arguments;
    options.freezeClock = false;
    return runBinary(options);
  }
  // Every file of the folder with its bytes.
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : filesIn(folder_)) {
      if (std::filesystem::is_regular_file(path(name))) files[name] = readFileBytes(path(name));
    }
    return files;
  }
};

// ---- Refused before anything is written -----------------------------------

TEST_F(BatchSafety, AResultNameThatIsAnotherRunsDataFileIsRefusedBeforeWriting) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string result;  // as the message names it
    std::string data;
  };
  writeClass("a.dat");
  // The second data file, under names that lead to a.dat's matrix file.
  writeClass("a_COOC4WORD.txt");
  ASSERT_EQ(link(path("a_COOC4WORD.txt").c_str(), path("hard.dat").c_str()), 0);
  ASSERT_EQ(symlink("a_KAPPA_SUB_05E.txt", path("soft.dat").c_str()), 0);
  writeClass("a_KAPPA_SUB_05E.txt");
  std::filesystem::create_directory(path("sub"));
  const Case cases[] = {
      {"the name itself",
       {"-j", "1", "a.dat", "a_COOC4WORD.txt"},
       "a_COOC4WORD.txt",
       "a_COOC4WORD.txt"},
      {"a hard link", {"hard.dat", "a.dat"}, "a_COOC4WORD.txt", "hard.dat"},
      {"a symbolic link", {"a.dat", "soft.dat"}, "a_KAPPA_SUB_05E.txt", "soft.dat"},
      {"a path through ..",
       {"a.dat", "sub/../a_COOC4WORD.txt"},
       "a_COOC4WORD.txt",
       "sub/../a_COOC4WORD.txt"},
  };
  const auto before = contents();
  for (const Case& c : cases) {
    const BinaryRun run = batch(c.arguments);
    EXPECT_EQ(run.exitStatus, 2) << c.label << "\n" << run.errors;
    EXPECT_EQ(run.errors, "quorvane: " + c.result + ", a result file of a.dat, is the data file " +
                              c.data + " of another run\n")
        << c.label;
    EXPECT_TRUE(contents() == before) << c.label << ": a file was written";
  }
}

TEST_F(BatchSafety, TheSameFolderThroughALinkIsAClash) {
  std::filesystem::create_directory(path("d1"));
  ASSERT_EQ(symlink("d1", path("L").c_str()), 0);
  writeClass("d1/a.dat");
  writeClass("d1/a.txt");
  const BinaryRun run = batch({"d1/a.dat", "L/a.txt"});
  EXPECT_EQ(run.exitStatus, 2) << run.errors;
  EXPECT_EQ(run.errors,
            "quorvane: d1/a.dat and L/a.txt would write the same result files (L/a_...)\n");
  EXPECT_EQ(filesIn(path("d1")), (std::set<std::string>{"a.dat", "a.txt"}));
  // Two folders apart are no clash.
  std::filesystem::create_directory(path("d2"));
  writeClass("d2/a.txt");
  EXPECT_EQ(batch({"--quiet", "--no-matrices", "d1/a.dat", "d2/a.txt"}).exitStatus, 0);
}

// ---- Signals into batches --------------------------------------------------

// 30 signals at random moments of batches of 40 files, 15 at once: every
// file set is the one before the batch or the one the batch makes, whole; no
// temporary file remains; a done line stands only for a set put in place;
// the program ends by the signal unless the batch was done before it came.
TEST_F(BatchSafety, SignalsIntoLargeBatchesLeaveEverySetWholeAndNoTemporary) {
  if (!canFreezeClock()) GTEST_SKIP() << "faketime is not installed: apt-get install faketime";
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 writes the schools";
  const int persons = sanitizedBuild() ? 80 : 300;
  const std::string versions[2] = {generated(persons, 1), generated(persons, 2)};
  ASSERT_FALSE(versions[0].empty());
  constexpr std::size_t kFiles = 40;
  std::vector<std::string> arguments = {"-j", "15"};
  for (std::size_t i = 0; i < kFiles; ++i) arguments.push_back("s" + std::to_string(i) + ".dat");
  BinaryRunOptions options;
  options.directory = folder_;
  options.arguments = arguments;
  options.timeout = std::chrono::seconds(60);
  options.signalMayEndRun = true;

  // The set each version makes, for every data file (the clock is frozen).
  const auto writeData = [&](int version) {
    for (std::size_t i = 0; i < kFiles; ++i)
      writeFileBytes(path(arguments[2 + i]), versions[version]);
  };
  // The result files of every data file, read once.
  const auto setsNow = [&] {
    std::vector<std::map<std::string, std::string>> sets(kFiles);
    for (const std::string& name : filesIn(folder_)) {
      const std::size_t mark = name.find('_');
      if (name[0] != 's' || mark == std::string::npos) continue;
      sets[std::stoul(name.substr(1, mark - 1))][name] = readFileBytes(path(name));
    }
    return sets;
  };
  std::vector<std::map<std::string, std::string>> made[2];
  std::chrono::steady_clock::duration batchTime{};
  for (int version : {1, 0}) {
    writeData(version);
    const auto start = std::chrono::steady_clock::now();
    const BinaryRun run = runBinary(options);
    batchTime = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    made[version] = setsNow();
  }
  for (std::size_t i = 0; i < kFiles; ++i) ASSERT_EQ(made[0][i].size(), 7u);

  std::vector<int> state(kFiles, 0);  // the version each set holds now
  std::mt19937 random(2021);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int endedBySignal = 0;
  for (int trial = 0; trial < 30; ++trial) {
    const int version = 1 - trial % 2;
    const int signal = signals[trial % 3];
    // Within the first three quarters of a batch's time, so that most
    // signals meet the batch at work even when the machine is busier than
    // while the batch was timed.
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(
        0,
        std::chrono::duration_cast<std::chrono::microseconds>(batchTime).count() * 3 / 4)(random));
    const std::string label = "trial " + std::to_string(trial) + ", signal " +
                              std::to_string(signal) + " after " + std::to_string(delay.count()) +
                              " us";
    writeData(version);
    StartedRun started = startBinary(options);
    ASSERT_GT(started.child, 0);
    std::this_thread::sleep_for(delay);
    kill(started.child, signal);
    const BinaryRun run = finishStartedRun(started, options);
    ASSERT_FALSE(run.timedOut) << label;
    if (run.signal == signal) {
      ++endedBySignal;
    } else {
      EXPECT_EQ(run.exitStatus, 0) << label << "\n" << run.errors;
    }
    EXPECT_EQ(run.errors.find("CANNOT"), std::string::npos) << label << "\n" << run.errors;
    EXPECT_EQ(temporariesIn(folder_), std::vector<std::string>{}) << label;
    const auto sets = setsNow();
    for (std::size_t i = 0; i < kFiles; ++i) {
      const auto& set = sets[i];
      const bool isNew = set == made[version][i];
      EXPECT_TRUE(isNew || set == made[state[i]][i]) << label << ": s" << i << " is mixed";
      const bool claimed = run.errors.find("s" + std::to_string(i) + ".dat: ") != std::string::npos;
      EXPECT_TRUE(!claimed || isNew) << label << ": s" << i << " claimed done, not in place";
      if (isNew) state[i] = version;
    }
  }
  // Most signals came while the batch was at work (a third at the least, so
  // that a busy machine's slower process starts cannot fail the test).
  EXPECT_GE(endedBySignal, 10);
}

// ---- Limits of the machine -------------------------------------------------

// One group of 700 members among small groups: the analysis and its check
// need some hundred megabytes, the small class next to it almost none.
std::string largeGroupData() {
  std::string data = "I 1\r\nG";
  for (int p = 0; p < 700; ++p) data += " p" + std::to_string(p);
  data += "\r\n";
  for (int p = 0; p < 700; p += 5) {
    data += "G";
    for (int q = p; q < p + 5; ++q) data += " p" + std::to_string(q);
    data += "\r\n";
  }
  return data;
}

const std::vector<std::string> kLargeResults = {
    "big_1_NET_OUT_05E.txt", "big_KAPPA_SUB_05E.txt", "big_KAPPA_OBJ_05E.txt",
    "big_2_SCM_MAP_05E.txt", "big_COOC4WORD.txt",     "big_COOC4SPSS.txt",
    "big_COOC4SPSS.sps",     "big_PERSONS.csv",       "big_PAIRS_05E.csv",
    "big_TIES_05E.graphml",  "big_GROUPS_05E.csv",    "big_SUMMARY_05E.txt",
    "big_MAP_05E.html"};

TEST_F(BatchSafety, MemoryLimitsGiveNotEnoughMemoryNeverAnAbort) {
  if (sanitizedBuild()) GTEST_SKIP() << "the sanitizers need more address space than ulimit -v";
  writeClass("small.dat");
  writeFileBytes(path("big.dat"), largeGroupData());
  std::size_t outOfMemory = 0;
  for (const char* kilobytes : {"20000", "60000", "120000", "250000"}) {
    const std::string label = std::string("ulimit -v ") + kilobytes;
    for (const std::string& name : kLargeResults) writeFileBytes(path(name), "earlier " + name);
    const int status = shellStatus(
        "cd '" + folder_ + "' && timeout 60 bash -c 'ulimit -v " + kilobytes + "; exec " + kBinary +
        " --tables --html --null-samples 20 -j 2 small.dat big.dat' > out.txt 2>&1");
    const std::string console = readFileBytes(path("out.txt"));
    EXPECT_TRUE(status == 0 || status == 1) << label << ": status " << status << "\n" << console;
    EXPECT_EQ(console.find("terminate"), std::string::npos) << label << "\n" << console;
    EXPECT_NE(console.find("small.dat: 5 persons, 4 groups"), std::string::npos)
        << label << ": the small file's run did not go on\n"
        << console;
    EXPECT_EQ(temporariesIn(folder_), std::vector<std::string>{}) << label;
    const std::string refusal = std::string("NOT ENOUGH MEMORY: big.dat NEEDS MORE MEMORY THAN ") +
                                "THE ADDRESS-SPACE LIMIT OF " +
                                std::to_string(std::stoi(kilobytes) / 1000) +
                                " MB ALLOWS (ulimit -v " + kilobytes + ")\n";
    if (console.find(refusal) == std::string::npos) {
      EXPECT_EQ(status, 0) << label << "\n" << console;
      continue;
    }
    ++outOfMemory;
    EXPECT_EQ(status, 1) << label;
    EXPECT_EQ(console.find("big.dat: 700 persons, 141 groups, 0 significant pairs, 13"),
              std::string::npos)
        << label << "\n"
        << console;
    for (const std::string& name : kLargeResults) {
      EXPECT_EQ(readFileBytes(path(name)), "earlier " + name) << label << ": " << name;
    }
  }
  EXPECT_GE(outOfMemory, 2u);
}

// The memory a run may use is the lower of the machine's and the address
// space's limit; when the formula says the file cannot fit, the run stops
// after intake, before any matrix file is even opened.
// A run whose check will take long says so, with the peak, the samples and
// the threads, before the check starts: 24 000 memberships take about 0.3 ms
// a sample, so a million samples on one thread are some minutes (the run is
// stopped once it has said so).
TEST_F(BatchSafety, ALongCheckIsAnnouncedBeforeItStarts) {
  std::string data = "T K\n";
  for (int g = 0; g < 4000; ++g) {
    if (g % 10 == 0) data += "I i" + std::to_string(g / 10) + "\n";
    data += "G";
    for (int m = 0; m < 6; ++m) data += " P" + std::to_string((g * 7 + m * 13) % 300);
    data += "\n";
  }
  writeFileBytes(path("long.dat"), data);
  shellStatus("cd '" + folder_ + "' && timeout 4 " + kBinary +
              " --tables --threads 1 --null-samples 1000000 long.dat > out.txt 2>&1");
  const std::string console = readFileBytes(path("out.txt"));
  EXPECT_EQ(console.rfind("long.dat: a large run: estimated peak ", 0), 0u) << console;
  EXPECT_NE(console.find("; the group test: up to 1000000 samples on 1 thread, about "),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(" minutes (a rough estimate from the file's size)\n"), std::string::npos)
      << console;

  // 40 classes of 30: the default 100 samples become the 3999 that let a
  // class beating them all pass over 40 classes at .01, and each costs the
  // search of its communities (17 400 pairs a sample can name: about 45 ms).
  std::string school;
  for (int c = 0; c < 40; ++c) {
    school += "T K" + std::to_string(c) + "\n";
    for (int g = 0; g < 100; ++g) {
      if (g % 5 == 0) school += "I i" + std::to_string(c) + "_" + std::to_string(g / 5) + "\n";
      school += "G";
      for (int m = 0; m < 5; ++m) {
        school += " P" + std::to_string(c) + "_" + std::to_string((g * 7 + m * 11) % 30);
      }
      school += "\n";
    }
  }
  writeFileBytes(path("school.dat"), school);
  shellStatus("cd '" + folder_ + "' && timeout 4 " + kBinary +
              " --tables --threads 1 school.dat > school.txt 2>&1");
  const std::string announced = readFileBytes(path("school.txt"));
  EXPECT_NE(announced.find("school.dat: a large run: estimated peak "), std::string::npos)
      << announced;
  EXPECT_NE(announced.find("; the group test: up to 3999 samples on 1 thread, about "),
            std::string::npos)
      << announced;
}

TEST_F(BatchSafety, AnAddressSpaceTheFormulaCannotFitIsRefusedBeforeTheMatrices) {
  if (sanitizedBuild()) GTEST_SKIP() << "the sanitizers need more address space than ulimit -v";
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  writeFileBytes(path("big.dat"), largeGroupData());
  for (const std::string& name : kLargeResults) writeFileBytes(path(name), "earlier " + name);
  const int status = shellStatus("cd '" + folder_ +
                                 "' && timeout 60 bash -c 'ulimit -v 20000; exec /usr/bin/strace "
                                 "-f -qq -e trace=openat -o trace.txt " +
                                 kBinary + " --tables --html big.dat' > out.txt 2>&1");
  const std::string console = readFileBytes(path("out.txt"));
  EXPECT_EQ(status, 1) << console;
  EXPECT_EQ(
      console.rfind("NOT ENOUGH MEMORY: big.dat NEEDS MORE MEMORY THAN THE ADDRESS-SPACE LIMIT OF "
                    "20 MB ALLOWS (ulimit -v 20000)\n",
                    0),
      0u)
      << console;
  // The refusal names the estimate beside the memory there is.
  EXPECT_NE(console.find("\nbig.dat: estimated peak "), std::string::npos) << console;
  EXPECT_NE(console.find(" MiB this machine can give\n"), std::string::npos) << console;
  const std::string trace = readFileBytes(path("trace.txt"));
  EXPECT_NE(trace.find("big.dat"), std::string::npos) << "the data file was read";
  EXPECT_EQ(trace.find("COOC4WORD"), std::string::npos) << trace;
  for (const std::string& name : kLargeResults) {
    EXPECT_EQ(readFileBytes(path(name)), "earlier " + name) << name;
  }
  EXPECT_EQ(temporariesIn(folder_), std::vector<std::string>{});
}

TEST_F(BatchSafety, AThreadLimitRunsTheBatchOnFewerThreads) {
  if (geteuid() != 0) GTEST_SKIP() << "the limit binds only another user: the test runs as root";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  writeClass("small.dat");
  writeFileBytes(path("big.dat"), largeGroupData());
  chmod(folder_.c_str(), 0777);
  const int status = shellStatus("cd '" + folder_ +
                                 "' && timeout 60 setpriv --reuid=65534 --regid=65534 "
                                 "--clear-groups bash -c 'ulimit -u 5; exec " +
                                 kBinary +
                                 " --tables --null-samples 20 -j 15 small.dat big.dat' "
                                 "> out.txt 2>&1");
  const std::string console = readFileBytes(path("out.txt"));
  EXPECT_EQ(status, 0) << console;
  EXPECT_EQ(console.find("terminate"), std::string::npos) << console;
  EXPECT_NE(console.find("big.dat: 700 persons, 141 groups, 489300 significant pairs, 13 result "
                         "files written"),
            std::string::npos)
      << console;
  EXPECT_EQ(temporariesIn(folder_), std::vector<std::string>{});
}

// ---- What the console tells ------------------------------------------------

TEST_F(BatchSafety, OutputLostToAFullStandardOutputIsAnError) {
  writeClass("a.dat");
  for (const char* arguments : {"--help", "--version", "--check a.dat"}) {
    const int status = shellStatus("cd '" + folder_ + "' && " + kBinary + " " + arguments +
                                   " > /dev/full 2> err.txt");
    EXPECT_EQ(status, 1) << arguments;
    EXPECT_EQ(readFileBytes(path("err.txt")),
              "quorvane: cannot write standard output (No space left on device)\n")
        << arguments;
  }
}

TEST_F(BatchSafety, AFifoWithoutReaderIsReportedAtOnce) {
  writeClass("a.dat");
  ASSERT_EQ(mkfifo(path("a_COOC4WORD.txt").c_str(), 0600), 0);
  const BinaryRun run = batch({"--no-stats", "a.dat"});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("CANNOT WRITE a_COOC4WORD.txt (no reader)\n"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("3 result files written"), std::string::npos) << run.errors;
}

TEST_F(BatchSafety, TheDoneLineCountsOnlyFilesPutInPlace) {
  std::string data = "I 1\r\n";
  for (int p = 0; p <= 20000; p += 10) {
    data += "G";
    for (int q = p; q < p + 10; ++q) data += " p" + std::to_string(q);
    data += "\r\n";
  }
  writeFileBytes(path("many.dat"), data);
  const BinaryRun run = batch({"--no-matrices", "many.dat"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("TOO MANY PERSONS: many.dat NAMES MORE THAN 20000\n"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find(", 0 result files written"), std::string::npos) << run.errors;
  EXPECT_EQ(filesIn(folder_), std::set<std::string>{"many.dat"});
}

}  // namespace
}  // namespace quorvane::testing
