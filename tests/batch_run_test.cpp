// Command-line runs of the real binary: the same result bytes as a dialogue
// run with the same answers, several data files at once, the output folder,
// the tables read by the programs researchers use (pandas, networkx, PSPP),
// and the messages and exit statuses of usage errors and failing files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/reference_scripts.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

using FileSet = std::map<std::string, std::string>;  // name -> bytes

const std::string kSourceDir = std::string(QUORVANE_EXAMPLES_DIR) + "/..";
const std::string kDebianPython = "/usr/bin/python3";

// The console's lines, each ended by LF.
std::vector<std::string> consoleLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool debianPythonReadsTables() {
  return shellStatus(kDebianPython + " -c 'import pandas, networkx' > /dev/null 2>&1") == 0;
}

// PSPP run on a syntax file from the file's folder, its listing written as
// CSV (out.csv there): the exit status, the listing, and PSPP's own output.
struct PsppRun {
  int status = -1;
  std::string listing;
  std::string messages;
};
PsppRun runPspp(const std::string& pspp, const std::string& folder, const std::string& syntax) {
  PsppRun run;
  run.status = shellStatus("cd " + shellQuoted(folder) + " && timeout 60 " + shellQuoted(pspp) +
                           " " + syntax + " -O format=csv -o out.csv > pspp.txt 2>&1");
  run.listing = readFileBytes(folder + "/out.csv");
  run.messages = readFileBytes(folder + "/pspp.txt");
  return run;
}

class BatchRun : public ScratchFolderTest {
 protected:
  void SetUp() override {
    if (!canFreezeClock()) GTEST_SKIP() << "faketime is not installed: apt-get install faketime";
    ScratchFolderTest::SetUp();
    if (HasFatalFailure()) return;
    copyExample("class4b.dat");
  }

  void copyExample(const std::string& name) {
    writeFileBytes(path(name), readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/" + name));
  }
  void copyFixture(const std::string& name) {
    writeFileBytes(path(name),
                   readFileBytes(std::string(QUORVANE_FIXTURES_DIR) + "/tables/" + name));
  }
  // A seeded school written by the benchmark's generator.
  void writeSchool(const std::string& name, int persons, int seed) {
    ASSERT_EQ(
        writeGeneratedSample(std::to_string(persons) + " " + std::to_string(seed), path(name)), 0);
  }

  BinaryRun batch(const std::vector<std::string>& arguments) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.arguments = arguments;
    return runBinary(options);
  }
  BinaryRun dialogue(const std::string& answers) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.input = answers;
    return runBinary(options);
  }

  // Every file of a folder but the given inputs, read and then removed, so
  // that the next run writes into the same (empty) place.
  FileSet takeResults(const std::string& folder, const std::set<std::string>& inputs) {
    FileSet results;
    for (const std::string& name : filesIn(folder)) {
      if (inputs.count(name) != 0) continue;
      results[name] = readFileBytes(folder + "/" + name);
      std::filesystem::remove(folder + "/" + name);
    }
    return results;
  }
};

std::set<std::string> namesOf(const FileSet& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

TEST_F(BatchRun, ResultFilesAreTheDialoguesByteForByte) {
  struct Case {
    std::string answers;  // after the data file's name
    std::vector<std::string> options;
    std::size_t files;
  };
  const Case cases[] = {
      {"y\ne\n5\ny\n", {}, 7},
      {"y\nz\n1\ny\n", {"--criterion", "z", "--level", "1"}, 7},
      {"y\nE\n2\nn\n", {"--level", "2", "--no-matrices"}, 4},
      {"y\nZ\n5\nn\n", {"--criterion", "Z", "--no-matrices"}, 4},
      {"n\ny\n", {"--no-stats"}, 4},
      {"n\nn\n", {"--no-stats", "--no-matrices"}, 1},
  };
  copyExample("class3a.dat");
  const std::set<std::string> inputs{"class4b.dat", "class3a.dat"};
  for (const Case& c : cases) {
    for (const std::string dataFile : {"class4b.dat", "class3a.dat"}) {
      BinaryRun asked = dialogue(dataFile + "\n" + c.answers + "q\n");
      ASSERT_EQ(asked.exitStatus, 0) << asked.output;
      const FileSet expected = takeResults(folder_, inputs);
      ASSERT_EQ(expected.size(), c.files) << c.answers;

      std::vector<std::string> arguments = c.options;
      arguments.push_back(dataFile);
      BinaryRun given = batch(arguments);
      EXPECT_EQ(given.exitStatus, 0) << given.errors;
      EXPECT_EQ(given.output, "");
      const FileSet actual = takeResults(folder_, inputs);
      ASSERT_EQ(namesOf(actual), namesOf(expected)) << c.answers;
      for (const auto& [name, bytes] : expected) {
        EXPECT_TRUE(actual.at(name) == bytes) << name << " differs for answers " << c.answers;
      }
    }
  }
}

TEST_F(BatchRun, HtmlAddsTheMapPageAndChangesNoOtherFile) {
  copyExample("class3a.dat");
  const std::set<std::string> inputs{"class4b.dat", "class3a.dat"};
  ASSERT_EQ(batch({"--quiet", "class3a.dat"}).exitStatus, 0);
  const FileSet plain = takeResults(folder_, inputs);
  ASSERT_EQ(batch({"--quiet", "--html", "class3a.dat"}).exitStatus, 0);
  FileSet withPage = takeResults(folder_, inputs);
  ASSERT_EQ(withPage.count("class3a_MAP_05E.html"), 1u);
  const std::string page = withPage["class3a_MAP_05E.html"];
  withPage.erase("class3a_MAP_05E.html");
  EXPECT_TRUE(withPage == plain);
  // Every person of the classroom by name, and the same page with the tables.
  for (const char* name : {"ANNA", "BEN", "CARL", "DORA", "EMIL", "WILL", "YUSUF"}) {
    EXPECT_NE(page.find(std::string(">") + name + "<"), std::string::npos) << name;
  }
  ASSERT_EQ(batch({"--quiet", "--html", "--tables", "class3a.dat"}).exitStatus, 0);
  EXPECT_TRUE(takeResults(folder_, inputs).at("class3a_MAP_05E.html") == page);
  // A run without statistics has no groups to draw: the page is refused.
  const BinaryRun refused = batch({"--quiet", "--html", "--no-stats", "class3a.dat"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.errors,
            "quorvane: --html does not go with --no-stats: it needs the statistics (try --help)\n");
  EXPECT_TRUE(takeResults(folder_, inputs).empty());
}

TEST_F(BatchRun, EachFileGetsADoneLineAndQuietSilencesThem) {
  copyExample("class3a.dat");
  BinaryRun run = batch({"--no-matrices", "class4b.dat", "class3a.dat"});
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_EQ(run.errors.back(), '\n');
  std::vector<std::string> lines = consoleLines(run.errors);
  ASSERT_EQ(lines.size(), 2u) << run.errors;
  std::set<std::string> done(lines.begin(), lines.end());
  // class 4b: five persons in four groups, nothing significant under E; its
  // two names given once (D4, E5) are findings of the data check.
  EXPECT_EQ(done.count("class4b.dat: 5 persons, 4 groups, 0 significant pairs, "
                       "4 result files written; 2 findings: run quorvane --check class4b.dat"),
            1u)
      << run.errors;

  BinaryRun quiet = batch({"--quiet", "--no-stats", "class4b.dat"});
  EXPECT_EQ(quiet.exitStatus, 0);
  EXPECT_EQ(quiet.errors, "");
  EXPECT_EQ(quiet.output, "");
}

TEST_F(BatchRun, ResultsDoNotDependOnTheNumberOfJobs) {
  if (!debianPythonReadsTables()) GTEST_SKIP() << "Debian's python3 is needed for the samples";
  std::vector<std::string> dataFiles{"class4b.dat"};
  for (int seed = 1; seed <= 7; ++seed) {
    dataFiles.push_back("class" + std::to_string(seed) + ".dat");
    writeSchool(dataFiles.back(), 30, seed);
  }
  std::filesystem::create_directory(path("out"));
  std::vector<std::string> arguments{"--tables", "--criterion", "Z", "--output-dir", "out"};
  arguments.insert(arguments.end(), dataFiles.begin(), dataFiles.end());

  std::vector<std::string> one = arguments;
  one.insert(one.begin(), {"-j", "1"});
  ASSERT_EQ(batch(one).exitStatus, 0);
  const FileSet serial = takeResults(path("out"), {});
  EXPECT_EQ(serial.size(), 8u * 13u);

  std::vector<std::string> four = arguments;
  four.insert(four.begin(), {"--jobs", "4"});
  ASSERT_EQ(batch(four).exitStatus, 0);
  const FileSet parallel = takeResults(path("out"), {});
  ASSERT_EQ(namesOf(parallel), namesOf(serial));
  for (const auto& [name, bytes] : serial) EXPECT_TRUE(parallel.at(name) == bytes) << name;
}

TEST_F(BatchRun, OutputFolderHoldsTheResultsAndTheSyntaxNamesTheDataThere) {
  std::filesystem::create_directory(path("out"));
  BinaryRun run = batch({"--output-dir", "out", "--no-stats", "class4b.dat"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat", "out"}));
  EXPECT_EQ(filesIn(path("out")),
            (std::set<std::string>{"class4b_Info.txt", "class4b_COOC4WORD.txt",
                                   "class4b_COOC4SPSS.txt", "class4b_COOC4SPSS.sps"}));
  const std::string syntax = readFileBytes(path("out/class4b_COOC4SPSS.sps"));
  const std::string dataPath =
      std::filesystem::canonical(folder_).string() + "/out/class4b_COOC4SPSS.txt";
  EXPECT_NE(syntax.find("'" + dataPath + "'"), std::string::npos) << syntax;
  // The report names the data file as given and the results where they are.
  EXPECT_NE(readFileBytes(path("out/class4b_Info.txt")).find("out/class4b_Info.txt"),
            std::string::npos);
}

TEST_F(BatchRun, UsageErrorsWriteNothingAndExitTwo) {
  copyExample("class3a.dat");
  std::filesystem::create_directory(path("sub"));
  writeFileBytes(path("class4b.txt"), readFileBytes(path("class4b.dat")));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--level", "3", "class4b.dat"},
       "quorvane: --level takes 1, 2 or 5, not '3' (try --help)\n"},
      {{"--criterion", "x", "class4b.dat"},
       "quorvane: --criterion takes E or Z, not 'x' (try --help)\n"},
      {{"--tables"}, "quorvane: no data file named (try --help)\n"},
      {{"--output-dir", "missing", "class4b.dat"},
       "quorvane: --output-dir missing is not an existing folder\n"},
      {{"class3a.dat", "class4b.dat", "class4b.txt"},
       "quorvane: class4b.dat and class4b.txt would write the same result files "
       "(class4b_...)\n"},
      {{"class4b.dat", "sub/../class4b.dat"},
       "quorvane: class4b.dat and sub/../class4b.dat would write the same result files "
       "(sub/../class4b_...)\n"},
      {{"--output-dir", "sub", "class4b.dat", "sub/class4b.dat"},
       "quorvane: class4b.dat and sub/class4b.dat would write the same result files "
       "(sub/class4b_...)\n"},
  };
  for (const Case& c : cases) {
    BinaryRun run = batch(c.arguments);
    EXPECT_EQ(run.exitStatus, 2) << c.message;
    EXPECT_EQ(run.errors, c.message);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(filesIn(folder_),
              (std::set<std::string>{"class4b.dat", "class3a.dat", "class4b.txt", "sub"}));
  }
  BinaryRun unknown = batch({"--colour", "class4b.dat"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(unknown.errors.find('\n'), unknown.errors.size() - 1) << unknown.errors;
  EXPECT_NE(unknown.errors.find("--colour"), std::string::npos) << unknown.errors;
}

TEST_F(BatchRun, CheckListsTheFindingsAndWritesNothing) {
  BinaryRun run = batch({"--check", "class4b.dat"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output,
            "class4b.dat:5: a name given only once in the whole file: D4\n"
            "class4b.dat:5: a name given only once in the whole file: E5\n"
            "class4b.dat: 5 persons, 2 informants, 4 groups\n"
            "class4b.dat: 2 findings: names given once 2\n");
  // The name lengths only with --all; kinds hidden by --ignore.
  BinaryRun all = batch({"--check", "--all", "class4b.dat"});
  EXPECT_NE(all.output.find("class4b.dat:4: a name of 2 bytes: the map and the objective file "
                            "are laid out for 3 or 4: A1\n"),
            std::string::npos)
      << all.output;
  BinaryRun ignoring =
      batch({"--check", "--all", "--ignore", "name-length,named-once", "class4b.dat"});
  EXPECT_EQ(ignoring.exitStatus, 0);
  EXPECT_EQ(ignoring.output,
            "class4b.dat: 5 persons, 2 informants, 4 groups\nclass4b.dat: no findings\n");
  EXPECT_EQ(filesIn(folder_), std::set<std::string>{"class4b.dat"});
  BinaryRun missing = batch({"--check", "absent.dat"});
  EXPECT_EQ(missing.exitStatus, 2);
}

TEST_F(BatchRun, FailingFilesGiveTheDialoguesMessagesAndTheWorstStatus) {
  copyExample("class3a.dat");
  // A missing data file: the others still run; 2 wins over everything.
  BinaryRun missing = batch({"--quiet", "--no-matrices", "class4b.dat", "gone.dat"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.errors, "CANNOT OPEN DATA FILE: gone.dat (No such file or directory)\n");
  EXPECT_TRUE(fileExists(path("class4b_1_NET_OUT_05E.txt")));

  // A result that cannot be written: the run goes on as the dialogue's
  // does, the other file is complete, the status is 1.
  std::filesystem::create_directory(path("class3a_KAPPA_OBJ_05E.txt"));
  BinaryRun blocked = batch({"--no-matrices", "class4b.dat", "class3a.dat"});
  EXPECT_EQ(blocked.exitStatus, 1);
  EXPECT_NE(blocked.errors.find("CANNOT WRITE class3a_KAPPA_OBJ_05E.txt (Is a directory)\n"),
            std::string::npos)
      << blocked.errors;
  EXPECT_NE(blocked.errors.find(", 3 result files written;"), std::string::npos) << blocked.errors;
  EXPECT_TRUE(fileExists(path("class3a_2_SCM_MAP_05E.txt")));

  // A data file that is a folder cannot be opened either.
  BinaryRun folder = batch({"--quiet", "class3a_KAPPA_OBJ_05E.txt"});
  EXPECT_EQ(folder.exitStatus, 2);
  EXPECT_EQ(folder.errors, "CANNOT OPEN DATA FILE: class3a_KAPPA_OBJ_05E.txt (Is a directory)\n");
}

TEST_F(BatchRun, HelpNamesEveryOptionAndTheExitStatuses) {
  BinaryRun help = batch({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* word :
       {"--criterion", "--level", "--no-stats", "--no-matrices", "--tables", "--output-dir",
        "--jobs", "--quiet", "--version", "Exit status", "Example"}) {
    EXPECT_NE(help.output.find(word), std::string::npos) << word;
  }
}

// ---- The tables, read by the programs researchers use ---------------------

class TablesReadByClients : public BatchRun {
 protected:
  void checkTables(const std::string& base, const std::string& suffix) {
    const std::string command = kDebianPython + " " +
                                shellQuoted(kSourceDir + "/tests/python/check_tables.py") + " " +
                                shellQuoted(folder_) + " " + base + " " + suffix + " > " +
                                shellQuoted(path("check.txt")) + " 2>&1";
    EXPECT_EQ(shellStatus(command), 0) << readFileBytes(path("check.txt"));
  }
};

TEST_F(TablesReadByClients, AwkwardNamesAndASeededSchoolAgreeWithTheReport) {
  if (!debianPythonReadsTables()) {
    GTEST_SKIP() << "Debian's python3-pandas and python3-networkx are not installed";
  }
  copyFixture("awkward.dat");
  copyFixture("formulas.dat");
  writeSchool("school.dat", 300, 2009);
  for (const std::string criterion : {"E", "Z"}) {
    BinaryRun run =
        batch({"--tables", "--criterion", criterion, "awkward.dat", "formulas.dat", "school.dat"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    checkTables("awkward", "05" + criterion);
    checkTables("formulas", "05" + criterion);
    checkTables("school", "05" + criterion);
  }
}

TEST_F(TablesReadByClients, PsppReadsThePersonsTableWithoutWarnings) {
  const std::string pspp = QUORVANE_PSPP_PROGRAM;
  if (pspp.empty()) GTEST_SKIP() << "pspp not found: apt-get install pspp";
  copyFixture("awkward.dat");
  const BinaryRun tables = batch({"--tables", "--no-stats", "--no-matrices", "awkward.dat"});
  ASSERT_EQ(tables.exitStatus, 0) << tables.errors;
  writeFileBytes(path("read.sps"),
                 "GET DATA /TYPE=TXT /FILE='awkward_PERSONS.csv' /ENCODING='UTF-8'\n"
                 "  /ARRANGEMENT=DELIMITED /DELCASE=LINE /FIRSTCASE=2\n"
                 "  /DELIMITERS=\",\" /QUALIFIER='\"'\n"
                 "  /VARIABLES=slot F8.0 name A40 nominations F8.0 cooccurrences F8.0\n"
                 "    group F8.0 relative_centrality F8.4 centrality A10\n"
                 "    network_centrality A10 class A40.\n"
                 "LIST.\n");
  const PsppRun run = runPspp(pspp, folder_, "read.sps");
  const std::string& listing = run.listing;
  ASSERT_EQ(run.status, 0) << listing << run.messages;
  EXPECT_EQ(listing.find("warning"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("error"), std::string::npos) << listing;
  // The listing is PSPP's own CSV: the names come back as they were given;
  // a run without statistics has no groups, so those fields are missing;
  // every person is in the class of the file's one T record.
  const std::string expected =
      "slot,name,nominations,cooccurrences,group,relative_centrality,centrality,"
      "network_centrality,class\n"
      "1,\"Smith,J\",6,10,.,.    ,,,AWKWARD\n"
      "2,\"O\"\"Neil\",6,10,.,.    ,,,AWKWARD\n"
      "3,1234,5,9,.,.    ,,,AWKWARD\n"
      "4,Zo\xC3\xAB,4,7,.,.    ,,,AWKWARD\n"
      "5,A<&>B,2,3,.,.    ,,,AWKWARD\n"
      "6,Bea,3,5,.,.    ,,,AWKWARD\n"
      "7,Ann,3,4,.,.    ,,,AWKWARD\n"
      "8,Lone,1,0,.,.    ,,,AWKWARD\n";
  EXPECT_NE(listing.find(expected), std::string::npos) << listing;
}

// ---- Every setting in the names; a study of folders ----------------------

// Two runs with different settings into one folder: each leaves its whole
// set, every new file names the run's settings, and the second run changes
// no file of the first.
TEST_F(BatchRun, RunsWithDifferentSettingsLeaveTwoCompleteSets) {
  copyExample("class3a.dat");
  ASSERT_EQ(batch({"--quiet", "--tables", "--html", "class3a.dat"}).exitStatus, 0);
  const std::set<std::string> inputs = {"class3a.dat", "class4b.dat"};
  FileSet first;
  for (const std::string& name : filesIn(folder_)) {
    if (inputs.count(name) == 0) first[name] = readFileBytes(path(name));
  }
  ASSERT_EQ(batch({"--quiet", "--tables", "--html", "--criterion", "z", "--level", "1",
                   "--correction", "holm", "--seed", "7", "class3a.dat"})
                .exitStatus,
            0);
  FileSet both;
  for (const std::string& name : filesIn(folder_)) {
    if (inputs.count(name) == 0) both[name] = readFileBytes(path(name));
  }
  for (const auto& [name, bytes] : first) {
    EXPECT_TRUE(both.count(name) == 1 && both.at(name) == bytes) << name << " was overwritten";
  }
  const std::set<std::string> added = {
      "class3a_1_NET_OUT_01Z.txt",     "class3a_KAPPA_SUB_01Z.txt",
      "class3a_KAPPA_OBJ_01Z.txt",     "class3a_2_SCM_MAP_01Z.txt",
      "class3a_PERSONS_01Z-holm.csv",  "class3a_PAIRS_01Z-holm.csv",
      "class3a_TIES_01Z-holm.graphml", "class3a_GROUPS_01Z-holm.csv",
      "class3a_SUMMARY_01Z-holm.txt",  "class3a_TABLES_01Z-holm.sps",
      "class3a_MAP_01Z-holm.html"};
  std::set<std::string> second;
  for (const auto& [name, bytes] : both) {
    if (first.count(name) == 0) second.insert(name);
  }
  EXPECT_EQ(second, added);
  EXPECT_EQ(first.count("class3a_PERSONS_05E.csv"), 1u);
  // The summary and the page state every setting, the seed included; the
  // syntax file reads the tables of its own run.
  const std::string settings =
      "Settings: level 01, criterion Z, correction holm, model sdsm, groups evidence, 100 null "
      "samples, seed 7; the files of this analysis end in _01Z-holm.";
  EXPECT_EQ(both["class3a_SUMMARY_01Z-holm.txt"].rfind(settings + "\r\n", 0), 0u);
  EXPECT_NE(both["class3a_MAP_01Z-holm.html"].find(settings), std::string::npos);
  EXPECT_NE(both["class3a_TABLES_01Z-holm.sps"].find("/FILE='class3a_GROUPS_01Z-holm.csv'"),
            std::string::npos);
  EXPECT_NE(first["class3a_SUMMARY_05E.txt"].find(
                "correction bh, model sdsm, groups evidence, 100 null samples, seed 20091"),
            std::string::npos);
}

// The study layout of the README: two waves in folders, their results kept
// in folders of the output folder, the study tables of all files, read by
// the README's recipes (pandas; R when installed) and the tables' syntax
// read by PSPP from its own folder, also once that folder has been moved.
class StudyRun : public BatchRun {
 protected:
  void SetUp() override {
    BatchRun::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directories(path("wave1"));
    std::filesystem::create_directories(path("wave2"));
    std::filesystem::create_directories(path("out"));
    for (const char* name : {"wave1/class3a.dat", "wave2/class3a.dat"}) {
      writeFileBytes(path(name),
                     readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class3a.dat"));
    }
    writeFileBytes(path("wave1/class4b.dat"),
                   readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat"));
    const BinaryRun run =
        batch({"--tables", "--keep-folders", "--output-dir", "out", "--combined", "study",
               "wave1/class3a.dat", "wave1/class4b.dat", "wave2/class3a.dat"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    ASSERT_NE(run.errors.find("study: the tables of 3 data files, 5 result files written\n"),
              std::string::npos)
        << run.errors;
  }
};

TEST_F(StudyRun, TheWavesKeepTheirFoldersAndTheStudyTablesReadWithTheirTypes) {
  for (const char* name : {"out/wave1/class3a_PERSONS_05E.csv", "out/wave1/class4b_GROUPS_05E.csv",
                           "out/wave2/class3a_1_NET_OUT_05E.txt", "out/study_PAIRS_05E.csv",
                           "out/study_GROUPS_05E.csv"}) {
    EXPECT_TRUE(fileExists(path(name))) << name;
  }
  // The recipes name class3a's tables and the study's in one folder.
  for (const std::string& name : filesIn(path("out/wave1"))) {
    if (name.rfind("class3a_", 0) == 0) {
      std::filesystem::copy_file(path("out/wave1/" + name), path("out/" + name));
    }
  }
  // 25 persons in each class3a.dat, 5 in class4b.dat.
  for (const std::string reader : {"python", "r"}) {
    const std::string command =
        kDebianPython + " " + shellQuoted(kSourceDir + "/tests/python/check_recipes.py") + " " +
        shellQuoted(path("out")) + " " + shellQuoted(kSourceDir + "/docs/tables.md") + " " +
        reader + " 55 > " + shellQuoted(path("recipe.txt")) + " 2>&1";
    const int status = shellStatus(command);
    if (status == 3) continue;  // the reader is not installed
    EXPECT_EQ(status, 0) << reader << ": " << readFileBytes(path("recipe.txt"));
  }
}

TEST_F(StudyRun, PsppReadsTheTablesFromTheSyntaxFilesFolderWhereverItIs) {
  const std::string pspp = QUORVANE_PSPP_PROGRAM;
  if (pspp.empty()) GTEST_SKIP() << "pspp not found: apt-get install pspp";
  std::filesystem::rename(path("out/wave1"), path("moved"));
  const std::string syntax = readFileBytes(path("moved/class4b_TABLES_05E.sps"));
  writeFileBytes(path("moved/list.sps"), syntax +
                                             "LIST.\nDATASET ACTIVATE pairs.\n"
                                             "DESCRIPTIVES exact_p z.\n");
  const PsppRun run = runPspp(pspp, path("moved"), "list.sps");
  const std::string& listing = run.listing;
  ASSERT_EQ(run.status, 0) << listing << run.messages;
  EXPECT_EQ(listing.find("warning"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("error"), std::string::npos) << listing;
  // class4b.dat by hand: A1 named in 2 groups, B2 and C3 in 2, D4 and E5
  // in 1; co-occurrences: A1 3 (B2, C3; C3), B2 2, C3 3, D4 1, E5 1.
  EXPECT_NE(listing.find("slot,name,nominations,cooccurrences"), std::string::npos) << listing;
  for (const char* row : {"1,A1,2,3,", "2,B2,2,2,", "3,C3,2,3,", "4,D4,1,1,", "5,E5,1,1,"}) {
    EXPECT_NE(listing.find(std::string("\n") + row), std::string::npos) << row << "\n" << listing;
  }
  // The pairs' statistics are numbers: DESCRIPTIVES counts every pair named
  // together (A1-B2, A1-C3, B2-C3, D4-E5, both orders), z undefined for none.
  EXPECT_NE(listing.find("\nexact_p,8,"), std::string::npos) << listing;
}

// A name a spreadsheet would take for a formula is quoted behind an
// apostrophe, which a syntax of one line takes away again.
TEST_F(TablesReadByClients, PsppGetsFormulaLikeNamesBackByRemovingTheApostrophe) {
  const std::string pspp = QUORVANE_PSPP_PROGRAM;
  if (pspp.empty()) GTEST_SKIP() << "pspp not found: apt-get install pspp";
  copyFixture("formulas.dat");
  const BinaryRun tables = batch({"--tables", "--no-stats", "--no-matrices", "formulas.dat"});
  ASSERT_EQ(tables.exitStatus, 0) << tables.errors;
  writeFileBytes(path("read.sps"),
                 "GET DATA /TYPE=TXT /FILE='formulas_PERSONS.csv' /ENCODING='UTF-8'\n"
                 "  /ARRANGEMENT=DELIMITED /DELCASE=LINE /FIRSTCASE=2\n"
                 "  /DELIMITERS=\",\" /QUALIFIER='\"'\n"
                 "  /VARIABLES=slot F8.0 name A40 nominations F8.0 cooccurrences F8.0\n"
                 "    group F8.0 relative_centrality F8.4 centrality A10\n"
                 "    network_centrality A10 class A40.\n"
                 "IF (SUBSTR(name, 1, 1) = \"'\") name = SUBSTR(name, 2).\n"
                 "LIST slot name.\n");
  const PsppRun run = runPspp(pspp, folder_, "read.sps");
  const std::string& listing = run.listing;
  ASSERT_EQ(run.status, 0) << listing << run.messages;
  EXPECT_EQ(listing.find("warning"), std::string::npos) << listing;
  // The persons in the order the data first names them.
  const std::string expected =
      "slot,name\n"
      "1,=1+2\n"
      "2,+49\n"
      "3,-Ann\n"
      "4,@SUM(A1)\n"
      "5,'Tis\n"
      "6,Bea\n"
      "7,\"=HYPERLINK(\"\"x\"\",\"\"y\"\")\"\n"
      "8,=cmd|'/C'\n";
  EXPECT_NE(listing.find(expected), std::string::npos) << listing;
}

}  // namespace
}  // namespace quorvane::testing
