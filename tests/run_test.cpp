// The run sequence on an in-memory platform: answers become options and file
// names, and a run that cannot finish says so and fails.
#include "run/run.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "intake/intake.h"
#include "io/exit_status.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/in_process_run.h"
#include "support/test_text.h"
#include "threads/memory_budget.h"
#include "threads/memory_estimate.h"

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

// Memory that runs out while a small file is read is no fault of the number
// of persons: the line names the machine's memory.
TEST(RunSequence, OutOfMemoryNamesTheMachinesMemory) {
  InProcessRun run;
  run.platform.faults["kids.dat"].failReadNumber = 1;
  run.platform.faults["kids.dat"].readRunsOutOfMemory = true;
  run.run("G AB CD EF GH\r\nG IJ KL MN OP\r\n", "kids.dat\nn\n");
  EXPECT_EQ(run.status, kExitIncomplete);
  const std::string tail =
      "  ~ Writing informants and their nominations...\n"
      "NOT ENOUGH MEMORY: kids.dat NEEDS MORE MEMORY THAN THIS MACHINE HAS\n";
  ASSERT_GE(run.console().size(), tail.size());
  EXPECT_EQ(run.console().substr(run.console().size() - tail.size()), tail);
}

// A check whose samples are analysed whole holds every pair a sample names
// together on each thread: on a smaller machine it runs on fewer threads,
// never on none. By hand: 1000 pairs at 32 bytes make 32000 bytes a thread
// beside the rest, which is the same for every thread count.
TEST(RunSequence, TheCheckRunsOnTheThreadsTheMemoryAllows) {
  MemoryDemand demand;
  demand.persons = 100;
  demand.pairsTogether = 1000;
  demand.samplePairs = 4000;
  demand.analysis = true;
  demand.wholeSamples = true;
  demand.checkThreads = 15;
  MemoryDemand one = demand;
  one.checkThreads = 1;
  MemoryDemand two = demand;
  two.checkThreads = 2;
  const std::uint64_t thread = estimatedPeakBytes(two) - estimatedPeakBytes(one);
  const std::uint64_t base = estimatedPeakBytes(one) - thread;
  EXPECT_EQ(estimatedPeakBytes(demand), base + 15 * thread);
  EXPECT_EQ(checkThreadsWithin(demand, base + 15 * thread), 15);
  EXPECT_EQ(checkThreadsWithin(demand, base + 4 * thread + thread - 1), 4);
  EXPECT_EQ(checkThreadsWithin(demand, base), 1);
  // A sample's pairs are those it can name, not the observed ones.
  MemoryDemand more = one;
  more.samplePairs = 8000;
  EXPECT_GT(estimatedPeakBytes(more), estimatedPeakBytes(one));
  // When no trade can change the incidence the check analyses it once, on
  // one thread, with the observed pairs: the threads asked for cost nothing.
  MemoryDemand fixed = demand;
  fixed.samplesVary = false;
  MemoryDemand fixedOne = fixed;
  fixedOne.checkThreads = 1;
  EXPECT_EQ(estimatedPeakBytes(fixed), estimatedPeakBytes(fixedOne));
  EXPECT_LT(estimatedPeakBytes(fixed), estimatedPeakBytes(one));
  EXPECT_EQ(checkThreadsWithin(fixed, estimatedPeakBytes(fixedOne)), 15);
  demand.wholeSamples = false;  // the fast route keeps only the pairs that may pass
  EXPECT_EQ(checkThreadsWithin(demand, base), 15);
  // Groups from the whole evidence: every sample whole, and the evidence's
  // pairs cost the analysis too, but not the certain ones.
  MemoryDemand evidence = one;
  evidence.wholeSamples = false;
  evidence.evidenceGroups = true;
  evidence.evidencePairs = 1000;
  EXPECT_GT(estimatedPeakBytes(evidence), estimatedPeakBytes(one));
  MemoryDemand certain = evidence;
  certain.evidencePairs = 0;
  EXPECT_LT(estimatedPeakBytes(certain), estimatedPeakBytes(evidence));
  // A sample that can name every pair of its 100 persons (4950) costs less a
  // pair than one of 101 persons naming as many.
  MemoryDemand dense = evidence;
  dense.samplePairs = 4950;
  MemoryDemand sparse = dense;
  sparse.persons = 101;
  EXPECT_LT(estimatedPeakBytes(dense), estimatedPeakBytes(sparse));
}

// The check's threads default to the processors this process may use: a
// thread limited to one processor sees one (the affinity the system gives a
// process's threads by default is the process's).
TEST(RunSequence, TheProcessorsThisProcessMayUseFollowItsAffinity) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  const unsigned usable = platform->usableProcessors();
  EXPECT_GE(usable, 1u);
  EXPECT_LE(usable, std::max(1u, std::thread::hardware_concurrency()));
#ifdef __linux__
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
  std::size_t first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(platform->usableProcessors(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
  EXPECT_EQ(platform->usableProcessors(), usable);
#endif
}

// What a sample can name: C(s, 2) per group, capped per class by the pairs
// of the persons its groups name, and by C(N, 2) over all; and the pairs of
// persons both in every group of their one class (p = 1 under any model).
TEST(RunSequence, ASampleNamesNoMorePairsThanItsGroupsAndClassesAllow) {
  struct Case {
    const char* what;
    std::vector<std::vector<Person>> groups;
    std::vector<std::int32_t> classOf;  // per group; empty: one class
    std::size_t classes;
    Person persons;
    std::int64_t expected;
    std::int64_t certain;
  };
  const std::vector<Case> cases = {
      {"groups apart", {{1, 2, 3}, {4, 5}}, {}, 0, 5, 3 + 1, 0},
      // 3 groups of 3 among 4 persons name 9 pairs, but 4 persons have 6;
      // only person 3 is in all three.
      {"one class capped", {{1, 2, 3}, {2, 3, 4}, {1, 3, 4}}, {}, 0, 4, 6, 0},
      // Class 0: 2 persons (1 pair, though 2 groups name 2), both in its two
      // groups; class 1: 3 + 1, only person 6 in both.
      {"two classes", {{1, 2}, {4, 5, 6}, {1, 2}, {6, 7}}, {0, 1, 0, 1}, 2, 7, 1 + 4, 1},
      {"one group of everyone", {{1, 2, 3, 4}}, {}, 0, 4, 6, 6},
      // A name twice in one group is in it once.
      {"a name twice", {{1, 1, 2}, {1, 2}}, {}, 0, 2, 1, 1},
      // Persons named in two classes are never counted as certain.
      {"named in two classes", {{1, 2}, {1, 2}}, {0, 1}, 2, 2, 1, 0},
      {"no groups", {}, {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    GroupRecords records;
    for (const auto& group : c.groups) {
      records.start.push_back(records.members.size());
      records.members.insert(records.members.end(), group.begin(), group.end());
    }
    records.recordClass = c.classOf;
    records.classHeaders.resize(c.classes);
    EXPECT_EQ(pairsASampleCanName(records, c.persons), c.expected) << c.what;
    EXPECT_EQ(pairsInEveryGroupOfTheirClass(records, c.persons), c.certain) << c.what;
  }
}

// The runs made at once share the memory in the order they ask for it: a
// share that fits is refused while an earlier one waits for room, so small
// files cannot keep a large one waiting for ever; a share given back lets
// the waiting one go on.
TEST(RunSequence, MemorySharesAreGivenInTheOrderAsked) {
  MemoryBudget budget(10);
  budget.take(6);
  EXPECT_FALSE(budget.tryTake(6));
  ASSERT_TRUE(budget.tryTake(4));  // fits, nobody waits
  budget.giveBack(4);
  std::atomic<bool> taken{false};
  std::thread large([&] {
    budget.take(6);
    taken = true;
  });
  // Once the large share waits, a small one that would fit is not given.
  while (budget.tryTake(1)) budget.giveBack(1);
  EXPECT_FALSE(taken);
  budget.giveBack(6);
  large.join();
  EXPECT_TRUE(taken);
  EXPECT_TRUE(budget.tryTake(4));
  EXPECT_FALSE(budget.tryTake(1));  // 10 of 10 taken
  budget.giveBack(4);
  budget.giveBack(6);
  EXPECT_TRUE(budget.tryTake(10));
  budget.giveBack(10);
}

// A data file saved as UTF-16 is refused with its reason and the question
// comes again; a UTF-8 mark at the start of the data is skipped.
TEST(RunSequence, Utf16DataIsRefusedAndAUtf8MarkSkipped) {
  InProcessRun run;
  run.platform.files["wide.dat"] = std::string("\xFF\xFEG\0 \0A\0", 8);
  run.platform.files["marked.dat"] = "\xEF\xBB\xBFG AB CD\r\n";
  run.platform.input = "wide.dat\nmarked.dat\nn\nn\nq\n";
  run.run();
  EXPECT_EQ(run.status, kExitSuccess);
  const std::string prompt = "INPUT (DATA) FILE                                    ? ";
  EXPECT_NE(run.console().find(prompt +
                               "wide.dat\n"
                               "CANNOT OPEN DATA FILE: wide.dat (UTF-16 text: save it as UTF-8 "
                               "or ANSI text)\n" +
                               prompt + "marked.dat\n"),
            std::string::npos)
      << run.console();
  EXPECT_EQ(run.platform.files.count("wide_Info.txt"), 0u);
  const std::string& report = run.file("marked_Info.txt");
  EXPECT_NE(report.find("\r\n  N = AB  N = CD"), std::string::npos) << report;
  EXPECT_EQ(report.find("\xEF\xBB\xBF"), std::string::npos);
}

// Each export's file is created before its progress line, so a failure is
// reported first; the export then writes nothing and the run goes on.
TEST(RunSequence, ExportThatCannotBeCreatedIsReportedBeforeItsProgressLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"kids_COOC4WORD.txt", "  ~ Writing co-occurence matrix for display in Word..."},
      {"kids_COOC4SPSS.txt", "  ~ Writing co-occurence matrix for input into SPSS..."},
      {"kids_COOC4SPSS.sps", "  ~ Writing syntax for SPSS..."},
  };
  for (const auto& [file, progress] : cases) {
    SCOPED_TRACE(file);
    InProcessRun run;
    run.platform.faults[file].failCreate = true;
    run.platform.faults[file].reason = "Permission denied";
    run.run("G AB12 CD34\r\n", "kids.dat\nn\ny\nq\n");
    EXPECT_EQ(run.status, kExitIncomplete);
    EXPECT_NE(run.console().find(std::string("\nCANNOT WRITE ") + file + " (Permission denied)\n" +
                                 progress + "\n"),
              std::string::npos)
        << run.console();
    EXPECT_EQ(run.platform.files.count(file), 0u);
    for (const auto& [other, ignored] : cases) {
      if (other != file) {
        EXPECT_FALSE(run.file(other).empty()) << other;
      }
    }
  }
}

// The statistics pages are followed by the two reliability lines, the
// objective file and the map, whose console line comes last, then the
// closing note; a file that cannot be created does not stop the other.
TEST(RunSequence, ReliabilityFilesFollowTheStatisticsAndGoOnAfterAFailure) {
  // Twenty groups, three of them AB12 with CD34: PB = C(20, 3) (9/400)^3
  // (391/400)^17 is about 0.009, so both orders of the pair are marked.
  std::string data = crlf({"I 1", "G AB12 CD34", "G AB12 CD34", "G AB12 CD34"});
  for (int i = 0; i < 17; ++i) data += "G EF56\r\n";
  const std::string answers = "kids.dat\ny\ne\n5\nn\nq\n";
  const char* const objective = "kids_KAPPA_OBJ_05E.txt";
  const char* const map = "kids_2_SCM_MAP_05E.txt";
  const std::string start =
      "  ~ Computing and writing network statistics...\n"
      "  ~ Creating subjective KAPPA Output File...\n"
      "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE \n";
  const std::string end =
      "DONE OBJECTIVE MAP: NOTE N=1 CAN STILL BE SIGNIFICANT - TAKE OUT MANUALLY!\n";
  const std::string note =
      " Kappas can be computed by comparing the reliability file kids_KAPPA_SUB_05E.txt "
      "with the SCM file kids_KAPPA_OBJ_05E.txt\r\n";
  InProcessRun reference;
  reference.run(data, answers);
  ASSERT_EQ(reference.status, kExitSuccess);
  EXPECT_NE(reference.console().find(start + end), std::string::npos) << reference.console();
  const std::string& report = reference.file("kids_1_NET_OUT_05E.txt");
  const std::string stars = std::string(96, '*') + "\r\n";
  const std::string closing =
      note +
      "           (See Chapter XXX in the technical report for the QUORVANE 4.1 program)\r\n" +
      "\r\n" + stars;
  ASSERT_GE(report.size(), closing.size());
  EXPECT_EQ(report.substr(report.size() - closing.size()), closing);
  ASSERT_FALSE(reference.file(objective).empty());
  ASSERT_FALSE(reference.file(map).empty());

  for (const char* failing : {objective, map}) {
    SCOPED_TRACE(failing);
    InProcessRun run;
    run.platform.faults[failing].failCreate = true;
    run.run(data, answers);
    EXPECT_EQ(run.status, kExitIncomplete);
    EXPECT_NE(run.console().find(start + "CANNOT WRITE " + failing +
                                 " (No space left on device)\n" + end),
              std::string::npos)
        << run.console();
    EXPECT_EQ(run.platform.files.count(failing), 0u);
    const char* other = failing == objective ? map : objective;
    EXPECT_EQ(run.file(other), reference.file(other));
    EXPECT_EQ(run.file("kids_1_NET_OUT_05E.txt"), report);
  }
}

}  // namespace
}  // namespace quorvane::testing
