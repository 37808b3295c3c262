// Command-line runs on the in-memory platform, on every build (the Windows
// one included): the same files as a dialogue run with the same answers,
// the result names of the output folder and the clash between two data
// files.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/batch_run.h"
#include "io/exit_status.h"
#include "support/in_process_run.h"
#include "support/test_files.h"
#include "support/test_text.h"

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
            "one.dat: 5 persons, 4 groups, 0 result files written; 2 findings: run quorvane "
            "--check one.dat\n"
            "two.dat: 5 persons, 4 groups, 1 result file written; 2 findings: run quorvane "
            "--check two.dat\n");
  EXPECT_FALSE(platform.files["two_Info.txt"].empty());
}

// A file whose analysis the machine's memory cannot hold is refused after
// intake, before any of its results is put in place: its earlier results
// stay, and the batch goes on with the next file. Without the tables the
// same file fits.
TEST(BatchInProcess, AFileTooLargeForTheMemoryIsRefusedBeforeWriting) {
  std::string big = "G";
  for (int k = 1; k <= 800; ++k) big += " P" + std::to_string(k);
  big += "\n";
  for (bool tables : {true, false}) {
    FakePlatform platform;
    platform.memory = std::uint64_t{14} << 20;
    platform.files["big.dat"] = big;
    platform.files["small.dat"] =
        testing::readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
    platform.files["big_1_NET_OUT_05E.txt"] = "earlier results";
    BatchOptions options;
    options.dataFiles = {"big.dat", "small.dat"};
    options.run.tablesWanted = tables;
    options.run.matricesWanted = false;
    options.jobs = 1;
    const int status = runBatch(platform, options);
    const bool refused = platform.errors.find(
                             "NOT ENOUGH MEMORY: big.dat NEEDS MORE MEMORY THAN THIS MACHINE "
                             "HAS\n") != std::string::npos;
    EXPECT_EQ(refused, tables) << platform.errors;
    EXPECT_EQ(status, tables ? kExitIncomplete : kExitSuccess) << platform.errors;
    EXPECT_EQ(platform.files["big_1_NET_OUT_05E.txt"] == "earlier results", tables);
    std::size_t bigResults = 0;
    for (const auto& file : platform.files) bigResults += file.first.rfind("big_", 0) == 0;
    EXPECT_EQ(bigResults, tables ? 1u : 4u);  // the report, the map, two kappa files
    EXPECT_EQ(platform.files.count("small_PERSONS_05E.csv"), tables ? 1u : 0u);
  }
}

// Two files that each fit in the machine's memory but not together, run at
// once: the second waits for the first's share and both complete.
TEST(BatchInProcess, FilesThatFitOnlyOneAtATimeBothComplete) {
  std::string big = "G";
  for (int k = 1; k <= 800; ++k) big += " P" + std::to_string(k);
  big += "\n";
  FakePlatform platform;
  platform.memory = std::uint64_t{14} << 20;  // each needs some 11 MB
  platform.files["one.dat"] = big;
  platform.files["two.dat"] = big;
  BatchOptions options;
  options.dataFiles = {"one.dat", "two.dat"};
  options.run.matricesWanted = false;
  options.jobs = 2;
  EXPECT_EQ(runBatch(platform, options), kExitSuccess) << platform.errors;
  EXPECT_EQ(platform.errors.find("NOT ENOUGH MEMORY"), std::string::npos) << platform.errors;
  EXPECT_EQ(platform.files.count("one_1_NET_OUT_05E.txt"), 1u);
  EXPECT_EQ(platform.files.count("two_1_NET_OUT_05E.txt"), 1u);
}

std::string checkFixture(const std::string& name) {
  return testing::readFileBytes(std::string(QUORVANE_FIXTURES_DIR) + "/check/" + name);
}

// Every file of the run but the inputs.
std::map<std::string, std::string> resultsOf(const FakePlatform& platform,
                                             const std::set<std::string>& inputs) {
  std::map<std::string, std::string> results;
  for (const auto& [name, bytes] : platform.files) {
    if (inputs.count(name) == 0) results.emplace(name, bytes);
  }
  return results;
}

// The typos mended by an aliases file give, byte for byte, the files of the
// data file corrected by hand: the legacy files, the tables and the page.
TEST(BatchInProcess, AliasesGiveTheFilesOfTheHandCorrectedData) {
  BatchOptions options;
  options.dataFiles = {"class6a.dat"};
  options.run.tablesWanted = true;
  options.run.pageWanted = true;
  options.run.nullSamples = 5;
  options.jobs = 1;
  options.quiet = true;
  FakePlatform corrected;
  corrected.files["class6a.dat"] = checkFixture("class6a_corrected.dat");
  ASSERT_EQ(runBatch(corrected, options), kExitSuccess) << corrected.errors;
  FakePlatform aliased;
  aliased.files["class6a.dat"] = checkFixture("class6a.dat");
  aliased.files["aliases.csv"] = checkFixture("class6a_aliases.csv");
  options.aliasesFile = "aliases.csv";
  ASSERT_EQ(runBatch(aliased, options), kExitSuccess) << aliased.errors;
  const auto expected = resultsOf(corrected, {"class6a.dat"});
  EXPECT_EQ(expected.size(), 14u);
  EXPECT_TRUE(resultsOf(aliased, {"class6a.dat", "aliases.csv"}) == expected);
  EXPECT_NE(expected.at("class6a_1_NET_OUT_05E.txt").find("N = Mohamed"), std::string::npos);
}

// The roster's persons never named join the persons table after the named
// ones (Kim is of another class), and the graph as nodes of degree 0; every
// other file is the same without it.
TEST(BatchInProcess, RosterPersonsNeverNamedJoinThePersonsTable) {
  for (bool statistics : {true, false}) {
    SCOPED_TRACE(statistics);
    BatchOptions options;
    options.dataFiles = {"class6a.dat"};
    options.run.statsWanted = statistics;
    options.run.tablesWanted = true;
    options.run.nullSamples = 0;
    options.jobs = 1;
    options.quiet = true;
    FakePlatform plain;
    plain.files["class6a.dat"] = checkFixture("class6a.dat");
    ASSERT_EQ(runBatch(plain, options), kExitSuccess);
    FakePlatform withRoster;
    withRoster.files["class6a.dat"] = checkFixture("class6a.dat");
    withRoster.files["roster.csv"] = checkFixture("class6a_roster.csv");
    options.rosterFile = "roster.csv";
    ASSERT_EQ(runBatch(withRoster, options), kExitSuccess) << withRoster.errors;
    auto before = resultsOf(plain, {"class6a.dat"});
    auto after = resultsOf(withRoster, {"class6a.dat", "roster.csv"});
    const std::string tag = statistics ? "_05E" : "";
    const std::string personsName = "class6a_PERSONS" + tag + ".csv";
    const std::string syntaxName = "class6a_TABLES" + tag + ".sps";
    const std::string persons = after[personsName];
    const std::string plainPersons = before[personsName];
    // The syntax reads the column the roster adds.
    EXPECT_NE(after[syntaxName].find(" informant F1.0 on_roster F1.0"), std::string::npos)
        << after[syntaxName];
    EXPECT_EQ(before[syntaxName].find("on_roster"), std::string::npos);
    const std::string graphName = "class6a_TIES_05E.graphml";
    if (statistics) {
      EXPECT_NE(after[graphName].find("<node id=\"p9\"><data key=\"name\">Tom</data><data "
                                      "key=\"nominations\">0</data>"),
                std::string::npos)
          << after[graphName];
      EXPECT_EQ(after[graphName].find("Kim"), std::string::npos);
    }
    for (const std::string& name : {personsName, syntaxName, graphName}) {
      after.erase(name);
      before.erase(name);
    }
    EXPECT_TRUE(after == before);
    // Slots 1 to 8 are Mohamed, Lina, O'Neil, Jose (composed), Mohammed,
    // O'Neil (typographic), Jose (decomposed), Ruth; then Tom.
    const std::vector<std::string> rows = testing::splitLines(persons);
    const std::vector<std::string> plainRows = testing::splitLines(plainPersons);
    ASSERT_EQ(rows.size(), 10u) << persons;
    ASSERT_EQ(plainRows.size(), 9u);
    EXPECT_EQ(rows[0], plainRows[0] + ",informant,on_roster");
    // Lina and O'Neil are the roster's informants, but the file's are 201
    // and 202: absent, 0.
    const char* informant[] = {"", "0", "0", "", "", "", "", ""};
    const char* flags = "11110001";
    for (std::size_t slot = 1; slot <= 8; ++slot) {
      EXPECT_EQ(rows[slot], plainRows[slot] + "," + informant[slot - 1] + "," + flags[slot - 1])
          << slot;
    }
    // Tom's class is the roster's for him.
    EXPECT_EQ(rows[9],
              statistics ? "9,Tom,0,0,0,,,isolated,CLASS6A,,1" : "9,Tom,0,0,,,,,CLASS6A,,1");
  }
}

// A roster or aliases file that cannot serve is a usage error before any
// file is written, naming the file, the line and what is wrong.
TEST(BatchInProcess, ListsThatCannotServeAreUsageErrors) {
  struct Case {
    std::string roster, aliases, message;
  };
  const std::vector<Case> cases = {
      {"", "name,use\nMo,Moh\nMoh,Mohamed\n",
       "a.csv:2: a chain of aliases: Mo -> Moh -> Mohamed (give each name the last one as its "
       "use)"},
      {"", "name,use\nx,y\na,b\nb,a\n", "a.csv:3: a cycle of aliases: a -> b -> a"},
      {"", "name,use\na,a\n", "a.csv:2: a cycle of aliases: a -> a"},
      {"", "name,use\na,b\na,c\n", "a.csv:3: 'a' has an alias already (line 2)"},
      {"", "name,use,class\na,b,3A\na,c,4B\na,d,3A\n",
       "a.csv:4: 'a' has an alias already in 3A (line 2)"},
      {"", "name,use,class\na,b,3A\nb,c,3A\n",
       "a.csv:2: a chain of aliases: a -> b -> c (give each name the last one as its use)"},
      {"", "name,replacement\na,b\n", "a.csv: no column 'use' in the header"},
      {"", "name,use\nAnn Lee,Ann\n",
       "a.csv:2: 'Ann Lee' cannot be a word of a data file (a blank, a control character or a "
       "leading #)"},
      {"", "name,use\na,\n", "a.csv:2: the use is empty"},
      {"name,informant\nAnn,yes\n", "", "r.csv:2: informant takes 1, 0 or nothing, not 'yes'"},
      {"name\nAnn\r\nBob\r\nAnn\r\n", "", "r.csv:4: 'Ann' is on the roster already (line 2)"},
      {"pupil\nAnn\n", "", "r.csv: no column 'name' in the header"},
      {"name\n\"Ann\n", "", "r.csv:2:1: a quoted field is not closed"},
      {"-", "", "cannot read --roster r.csv (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakePlatform platform;
    platform.files["class6a.dat"] = checkFixture("class6a.dat");
    BatchOptions options;
    options.dataFiles = {"class6a.dat"};
    if (!c.roster.empty()) {
      options.rosterFile = "r.csv";
      if (c.roster != "-") platform.files["r.csv"] = c.roster;
    }
    if (!c.aliases.empty()) {
      options.aliasesFile = "a.csv";
      platform.files["a.csv"] = c.aliases;
    }
    const std::size_t inputs = platform.files.size();
    EXPECT_EQ(runBatch(platform, options), kExitUsage);
    EXPECT_EQ(platform.errors, "quorvane: " + c.message + "\n");
    EXPECT_EQ(platform.files.size(), inputs);
    platform.errors.clear();
    EXPECT_EQ(runDataChecks(platform, options), kExitUsage);
    EXPECT_EQ(platform.errors, "quorvane: " + c.message + "\n");
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

using testing::FakePlatform;

// Two waves in folders of their own, each kept below the output folder, and
// the study tables of both: the rows of each file's table in command-line
// order after its file (the second's name needs CSV quotes); the persons
// table has its own class column, so no file's class is added to it. A data file that cannot be
// opened gives no rows, and the done line says so.
TEST(BatchInProcess, KeptFoldersAndStudyTablesOfEveryFile) {
  FakePlatform platform;
  platform.folders.insert("out");
  platform.files["w1/a.dat"] = "T CLASSA\nI 1\nG Ann Bea\n";
  platform.files["w2/b,c.dat"] = "I 2\nG Cy Ann Ann\n";
  BatchOptions options;
  options.dataFiles = {"w1/a.dat", "w2/b,c.dat", "w3/gone.dat"};
  options.run.statsWanted = false;
  options.run.matricesWanted = false;
  options.run.tablesWanted = true;
  options.outputDirectory = "out";
  options.keepFolders = true;
  options.combinedName = "study";
  options.jobs = 2;
  EXPECT_EQ(runBatch(platform, options), kExitNoData);
  EXPECT_EQ(platform.folders, (std::set<std::string>{"out", "out/w1", "out/w2", "out/w3"}));
  for (const char* name : {"out/w1/a_Info.txt", "out/w1/a_PERSONS.csv", "out/w1/a_TABLES.sps",
                           "out/w2/b,c_Info.txt", "out/w2/b,c_PERSONS.csv"}) {
    EXPECT_EQ(platform.files.count(name), 1u) << name;
  }
  // Ann: one group position in w1 with one other member; in w2 two
  // positions, each with the two other members of the group.
  EXPECT_EQ(platform.files["out/study_PERSONS.csv"],
            testing::crlf({"file,slot,name,nominations,cooccurrences,group,"
                           "relative_centrality,centrality,network_centrality,class",
                           "w1/a.dat,1,Ann,1,1,,,,,CLASSA", "w1/a.dat,2,Bea,1,1,,,,,CLASSA",
                           "\"w2/b,c.dat\",1,Cy,1,2,,,,,", "\"w2/b,c.dat\",2,Ann,2,4,,,,,"}));
  EXPECT_EQ(platform.files.count("out/study_PAIRS.csv"), 0u);
  // The files table: persons, informants and group records; no analysis.
  EXPECT_EQ(platform.files["out/study_FILES.csv"],
            testing::crlf({"file,class,persons,informants,group_records,backbone_ties,groups_of_3,"
                           "grouped_share,modularity,null_samples,null_ties_p95,"
                           "null_groups_of_3_p95,null_modularity_p95,split_half_ari_mean,model_fit",
                           "w1/a.dat,CLASSA,2,1,1,,,,,,,,,,", "\"w2/b,c.dat\",,2,1,1,,,,,,,,,,"}));
  EXPECT_NE(platform.files["out/study_TABLES.sps"].find("/FILE='study_FILES.csv'"),
            std::string::npos);
  EXPECT_NE(
      platform.errors.find("study: the tables of 2 data files of 3 (left out, as their tables "
                           "were not written: w3/gone.dat), 3 result files written\n"),
      std::string::npos)
      << platform.errors;
}

TEST(BatchInProcess, StudyTablesOfAStatisticsRunCarryTheTag) {
  FakePlatform platform;
  platform.files["a.dat"] = "I 1\nG Ann Bea\nG Ann Bea\nG Cy Dan\n";
  platform.files["b.dat"] = "T B\nI 2\nG Eve Fay\n";
  BatchOptions options;
  options.dataFiles = {"a.dat", "b.dat"};
  options.run.tablesWanted = true;
  options.run.correction = Correction::Holm;
  options.run.nullSamples = 0;
  options.combinedName = "study";
  options.jobs = 1;
  options.quiet = true;
  ASSERT_EQ(runBatch(platform, options), kExitSuccess) << platform.errors;
  for (const char* table : {"PERSONS", "PAIRS", "GROUPS"}) {
    SCOPED_TRACE(table);
    const std::vector<std::string> study =
        testing::splitLines(platform.files["study_" + std::string(table) + "_05E-holm.csv"]);
    std::vector<std::string> expected;
    // The persons table has a class column of its own: only the file leads.
    const bool persons = std::string(table) == "PERSONS";
    for (const auto& [file, lead] : {std::pair{"a", persons ? "a.dat," : "a.dat,,"},
                                     std::pair{"b", persons ? "b.dat," : "b.dat,B,"}}) {
      const std::vector<std::string> rows =
          testing::splitLines(platform.files[std::string(file) + "_" + table + "_05E-holm.csv"]);
      ASSERT_FALSE(rows.empty());
      if (expected.empty()) expected.push_back((persons ? "file," : "file,class,") + rows[0]);
      for (std::size_t k = 1; k < rows.size(); ++k) {
        if (!rows[k].empty()) expected.push_back(lead + rows[k]);
      }
    }
    EXPECT_EQ(study, expected);
  }
}

// A file whose tables were written is in the study though one of its legacy
// files failed (reported, exit status 1); a study of no such file keeps the
// earlier study tables instead of replacing them by empty ones.
TEST(BatchInProcess, TheStudyHoldsEveryFileWhoseTablesWereWritten) {
  FakePlatform platform;
  platform.files["a.dat"] = "I 1\nG Ann Bea\n";
  platform.files["b.dat"] = "I 2\nG Cy Dan\n";
  platform.faults["b_COOC4WORD.txt"].failCreate = true;
  BatchOptions options;
  options.dataFiles = {"a.dat", "b.dat"};
  options.run.statsWanted = false;
  options.run.tablesWanted = true;
  options.combinedName = "study";
  options.jobs = 1;
  EXPECT_EQ(runBatch(platform, options), kExitIncomplete);
  EXPECT_NE(platform.errors.find("CANNOT WRITE b_COOC4WORD.txt (No space left on device)\n"),
            std::string::npos)
      << platform.errors;
  EXPECT_NE(platform.errors.find("study: the tables of 2 data files, 3 result files written\n"),
            std::string::npos)
      << platform.errors;
  const std::vector<std::string> rows = testing::splitLines(platform.files["study_PERSONS.csv"]);
  ASSERT_EQ(rows.size(), 5u) << platform.files["study_PERSONS.csv"];
  EXPECT_EQ(rows[3].rfind("b.dat,1,Cy,", 0), 0u) << rows[3];

  const std::string earlier = platform.files["study_PERSONS.csv"];
  options.dataFiles = {"gone.dat", "lost.dat"};
  platform.errors.clear();
  EXPECT_EQ(runBatch(platform, options), kExitNoData);
  EXPECT_EQ(platform.files["study_PERSONS.csv"], earlier);
  EXPECT_NE(platform.errors.find(
                "study: no data file's tables were written; the earlier study tables are kept\n"),
            std::string::npos)
      << platform.errors;
}

TEST(BatchInProcess, FoldersThatCannotBeKeptAndStudyNamesThatClashAreUsageErrors) {
  struct Case {
    std::vector<std::string> files;
    bool keepFolders;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"/abs/a.dat"},
       true,
       "quorvane: --keep-folders takes data files named relative to the current folder, not "
       "/abs/a.dat\n"},
      {{"w1/../a.dat"},
       true,
       "quorvane: --keep-folders takes data files below the current folder, not w1/../a.dat\n"},
      {{"w1/a.dat", "w1/a.txt"},
       true,
       "quorvane: w1/a.dat and w1/a.txt would write the same result files (out/w1/a_...)\n"},
      {{"study.dat"},
       false,
       "quorvane: study.dat and --combined study would write the same result files "
       "(out/study_...)\n"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.folders.insert("out");
    for (const std::string& file : c.files) platform.files[file] = "I 1\nG Ann Bea\n";
    BatchOptions options;
    options.dataFiles = c.files;
    options.run.tablesWanted = true;
    options.outputDirectory = "out";
    options.keepFolders = c.keepFolders;
    options.combinedName = "study";
    EXPECT_EQ(runBatch(platform, options), kExitUsage);
    EXPECT_EQ(platform.errors, c.message);
    EXPECT_EQ(platform.folders, std::set<std::string>{"out"});
    EXPECT_EQ(platform.files.size(), c.files.size());
  }
}

// A data file without persons: its legacy files as ever, and a done line that
// says there was nothing to analyse.
TEST(BatchInProcess, ADataFileWithoutPersonsSaysSo) {
  FakePlatform platform;
  platform.files["empty.dat"] = "# nobody yet\n";
  BatchOptions options;
  options.dataFiles = {"empty.dat"};
  options.run.matricesWanted = false;
  options.jobs = 1;
  EXPECT_EQ(runBatch(platform, options), kExitSuccess);
  EXPECT_EQ(platform.errors,
            "empty.dat: no persons: nothing to analyse; 4 result files written; 1 finding: run "
            "quorvane --check empty.dat\n");
  EXPECT_EQ(platform.files.count("empty_1_NET_OUT_05E.txt"), 1u);
}

// The done line's count of findings comes from the run's own reading: each
// data file of a batch is opened once, and the count is still the check's.
TEST(BatchInProcess, EachDataFileIsOpenedOnceForItsRunAndDoneLine) {
  const std::string data =
      testing::readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
  FakePlatform platform;
  BatchOptions options;
  for (int k = 0; k < 60; ++k) {
    const std::string name = "school" + std::to_string(k) + ".dat";
    platform.files[name] = data;
    options.dataFiles.push_back(name);
  }
  options.run.statsWanted = false;
  options.run.matricesWanted = false;
  options.jobs = 4;
  EXPECT_EQ(runBatch(platform, options), kExitSuccess) << platform.errors;
  for (const std::string& name : options.dataFiles) {
    EXPECT_EQ(platform.opens[name], 1) << name;
    EXPECT_NE(platform.errors.find(name +
                                   ": 5 persons, 4 groups, 1 result file written; 2 "
                                   "findings: run quorvane --check " +
                                   name + "\n"),
              std::string::npos)
        << platform.errors;
  }
}

}  // namespace
}  // namespace quorvane
