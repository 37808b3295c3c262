// The backbone analysis inside whole runs: the legacy result files stay the
// same bytes whatever the new options say, the tables carry the backbone's
// columns, and a batch run prints the summary on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run/batch_run.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

// Records {A, B, "C,C"} six times, {D, E, F} six times, {A, A} once and
// {D, E} twice: the classroom worked by hand in backbone_test.cpp. Under BH
// at 0.05 both triads are groups: bases 7 and 8, Q = 2880 / 5776.
const std::string kClassroom = [] {
  std::string data = "I T1\r\n";
  for (int k = 0; k < 6; ++k) data += "G A B C,C\r\nG D E F\r\n";
  return data + "G A A\r\nG D E\r\nG D E\r\n";
}();

RunOptions optionsFor(bool tables, Correction correction, std::int32_t samples,
                      std::uint64_t seed) {
  RunOptions options;
  options.dataFileName = "kids.dat";
  options.baseName = "kids";
  options.statsWanted = true;
  options.criterion = "E";
  options.level = "05";
  options.matricesWanted = true;
  options.tablesWanted = tables;
  options.correction = correction;
  options.model = PairModel::FixedRow;  // the values below are the fixed-row test's
  options.nullSamples = samples;
  options.seed = seed;
  options.analysisThreads = 3;
  return options;
}

struct WholeRun {
  FakePlatform platform;
  RunSummary summary;
};

void runOn(WholeRun& run, const std::string& data, const RunOptions& options) {
  run.platform.files["kids.dat"] = data;
  run.summary = runWithoutDialogue(run.platform, options, "/data", [](std::string_view, bool) {});
}

const std::set<std::string> kTableFiles = {"kids_PERSONS.csv", "kids_PAIRS_05E.csv",
                                           "kids_TIES_05E.graphml", "kids_GROUPS_05E.csv",
                                           "kids_SUMMARY_05E.txt"};

TEST(BackboneRun, LegacyFilesAreTheSameBytesWhateverTheNewOptions) {
  const std::string example = readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
  ASSERT_FALSE(example.empty());
  for (const std::string& data : {kClassroom, example}) {
    WholeRun plain;
    runOn(plain, data, optionsFor(false, Correction::BenjaminiHochberg, 100, 20091));
    ASSERT_EQ(plain.summary.status, 0);
    std::vector<RunOptions> variants = {
        optionsFor(true, Correction::BenjaminiHochberg, 100, 20091),
        optionsFor(true, Correction::Holm, 0, 5),
        optionsFor(true, Correction::None, 7, 123456789),
    };
    variants[0].model = PairModel::Sdsm;
    for (const RunOptions& options : variants) {
      WholeRun with;
      runOn(with, data, options);
      ASSERT_EQ(with.summary.status, 0);
      std::set<std::string> added;
      for (const auto& [name, bytes] : with.platform.files) {
        const auto legacy = plain.platform.files.find(name);
        if (legacy == plain.platform.files.end()) {
          added.insert(name);
        } else {
          EXPECT_TRUE(bytes == legacy->second) << name << " changed";
        }
      }
      EXPECT_EQ(added, kTableFiles);
      EXPECT_EQ(with.platform.files.size(), plain.platform.files.size() + kTableFiles.size());
    }
  }
}

TEST(BackboneRun, TablesCarryGroupsCentralityAndTies) {
  WholeRun run;
  runOn(run, kClassroom, optionsFor(true, Correction::BenjaminiHochberg, 10, 1));
  ASSERT_EQ(run.summary.status, 0);
  // Legacy counts 8, 6, 6, 8, 8, 6; co-occurrences: two others in each triad
  // record, and one for each of A's two positions in {A, A} and for D and E
  // in each {D, E}. Relative centralities 8/7, 6/7; 1, 1, 6/8.
  EXPECT_EQ(
      run.platform.files["kids_PERSONS.csv"],
      crlf({"slot,name,nominations,cooccurrences,group,relative_centrality,centrality,class",
            "1,A,8,14,1,1.1428571428571428,nuclear,", "2,B,6,12,1,0.8571428571428571,nuclear,",
            "3,\"C,C\",6,12,1,0.8571428571428571,nuclear,", "4,D,8,14,2,1,nuclear,",
            "5,E,8,14,2,1,nuclear,", "6,F,6,12,2,0.75,nuclear,"}));
  EXPECT_EQ(run.platform.files["kids_GROUPS_05E.csv"],
            crlf({"group,size,base,centrality_value,centrality,members",
                  "1,3,7,0.875,nuclear,\"A B C,C\"", "2,3,8,1,nuclear,D E F"}));

  // Pairs: the header's last four columns, and A-B's values (1/715, BH
  // 15/(4 715), Holm 13/715, a tie) in both orders.
  const std::vector<std::string> pairs = splitLines(run.platform.files["kids_PAIRS_05E.csv"]);
  ASSERT_FALSE(pairs.empty());
  EXPECT_EQ(pairs[0].substr(pairs[0].size() - 31), "exact_p,q_value,holm_p,backbone");
  int abRows = 0;
  for (const std::string& row : pairs) {
    if (row.rfind("A,B,", 0) != 0 && row.rfind("B,A,", 0) != 0) continue;
    const std::vector<std::string> fields = splitAt(row, ",");
    ASSERT_EQ(fields.size(), 17u) << row;
    EXPECT_NEAR(std::stod(fields[13]), 1.0 / 715, 1e-17);
    EXPECT_NEAR(std::stod(fields[14]), 15.0 / (4 * 715), 1e-16);
    EXPECT_NEAR(std::stod(fields[15]), 13.0 / 715, 1e-16);
    EXPECT_EQ(fields[16], "1");
    ++abRows;
  }
  EXPECT_EQ(abRows, 2);

  // The graph: each of the 6 backbone ties as two edges, every edge marked
  // by a legacy test or the backbone, groups on the nodes, Q on the graph.
  const std::string& graph = run.platform.files["kids_TIES_05E.graphml"];
  EXPECT_NE(graph.find("<data key=\"modularity\">0.4986149584487535</data>"), std::string::npos);
  EXPECT_NE(graph.find("<data key=\"name\">F</data><data key=\"nominations\">6</data><data "
                       "key=\"cooccurrences\">12</data><data key=\"group\">2</data></node>"),
            std::string::npos);
  int edges = 0;
  int backbone = 0;
  for (const std::string& line : splitAt(graph, "\n")) {
    if (line.find("<edge ") == std::string::npos) continue;
    ++edges;
    const bool tie = line.find("<data key=\"backbone\">true</data>") != std::string::npos;
    backbone += tie ? 1 : 0;
    EXPECT_TRUE(tie || line.find("significant\">true") != std::string::npos) << line;
  }
  EXPECT_EQ(backbone, 12);
  EXPECT_GE(edges, 12);

  std::string summary;
  for (const std::string& line : run.summary.backboneSummary) summary += line + "\r\n";
  EXPECT_EQ(run.platform.files["kids_SUMMARY_05E.txt"], summary);
  EXPECT_EQ(run.summary.backboneSummary.size(), 12u);
}

// Four classes: the records before the first T, ROOM1 (A..E and X), ROOM2
// (U, V) and ROOM3 (W, X, Y, Z); X is named in ROOM1 and ROOM3.
const std::string kSchool =
    "G P3\r\nG P2\r\nG P1 P3\r\n"
    "T ROOM1\r\nI T1\r\nG A B C\r\nG A B\r\nG B C D\r\nG A D\r\nG C D E\r\nG A E X\r\n"
    "T ROOM2\r\nG U V\r\nG U\r\n"
    "T ROOM3\r\nG X Y Z\r\nG Y Z W\r\nG X W Y\r\nG Y Z\r\nG W X Y Z\r\n";

TEST(BackboneRun, SummaryAndPersonsTableShowTheClasses) {
  WholeRun run;
  RunOptions options = optionsFor(true, Correction::None, 0, 1);
  options.model = PairModel::Sdsm;
  runOn(run, kSchool, options);
  ASSERT_EQ(run.summary.status, 0);
  const std::vector<std::string>& lines = run.summary.backboneSummary;
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Backbone analysis: 14 persons named in 16 groups (n).");
  EXPECT_EQ(lines[1],
            "Null model: stochastic degree sequence model (keeps how many groups name each "
            "person and the size of every group, in expectation; a person is only in groups of "
            "their classes), fitted to within 1e-12 of both margins.");
  EXPECT_EQ(lines[2],
            "Classes: 4: before the first T 3 persons, 3 groups; ROOM1 6 persons, 6 groups; "
            "ROOM2 2 persons, 2 groups; ROOM3 4 persons, 5 groups.");
  // 3 + 15 + 1 + 6 pairs share a class.
  EXPECT_EQ(lines[3].rfind("Pairs tested: 25, the pairs of persons who share a class; ", 0), 0u)
      << lines[3];
  const std::vector<std::string> rows = splitLines(run.platform.files["kids_PERSONS.csv"]);
  ASSERT_EQ(rows.size(), 15u);
  std::map<std::string, std::string> classOf;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string> fields = splitAt(rows[r], ",");
    ASSERT_EQ(fields.size(), 8u) << rows[r];
    classOf[fields[1]] = fields[7];
  }
  EXPECT_EQ(classOf["P1"], "");
  EXPECT_EQ(classOf["A"], "ROOM1");
  EXPECT_EQ(classOf["V"], "ROOM2");
  EXPECT_EQ(classOf["X"], "ROOM1 ROOM3");
  // No group holds persons of two classes but for X, who belongs to one.
  for (const std::string& row : splitLines(run.platform.files["kids_GROUPS_05E.csv"])) {
    std::set<std::string> rooms;
    for (const std::string& name : splitAt(row.substr(row.rfind(',') + 1), " ")) {
      if (classOf.count(name) != 0 && name != "X") rooms.insert(classOf[name]);
    }
    EXPECT_LE(rooms.size(), 1u) << row;
  }
}

TEST(BackboneRun, PersonsTableWithoutStatisticsHasEmptyBackboneFields) {
  WholeRun run;
  RunOptions options = optionsFor(true, Correction::BenjaminiHochberg, 10, 1);
  options.statsWanted = false;
  options.criterion.clear();
  options.level.clear();
  runOn(run, kClassroom, options);
  ASSERT_EQ(run.summary.status, 0);
  const std::vector<std::string> rows = splitLines(run.platform.files["kids_PERSONS.csv"]);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[1], "1,A,8,14,,,,");
  EXPECT_TRUE(run.summary.backboneSummary.empty());
  EXPECT_EQ(run.platform.files.count("kids_GROUPS_05E.csv"), 0u);
}

TEST(BackboneRun, BatchPrintsTheSummaryUnderItsDoneLineUnlessQuiet) {
  for (bool quiet : {false, true}) {
    FakePlatform platform;
    platform.files["kids.dat"] = kClassroom;
    BatchOptions options;
    options.dataFiles = {"kids.dat"};
    options.tablesWanted = true;
    options.jobs = 1;
    options.quiet = quiet;
    options.correction = CorrectionKind::Holm;
    options.model = ModelKind::FixedRow;
    options.nullSamples = 5;
    options.seed = 42;
    EXPECT_EQ(runBatch(platform, options), 0);
    if (quiet) {
      EXPECT_EQ(platform.errors, "");
      continue;
    }
    const std::vector<std::string> lines = splitAt(platform.errors, "\n");
    ASSERT_EQ(lines.size(), 14u) << platform.errors;  // done line, 12 sentences, ""
    EXPECT_EQ(lines[0].rfind("kids.dat: 6 persons", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Backbone analysis: 6 persons named in 15 groups (n).");
    EXPECT_EQ(lines[2].rfind("Null model: fixed-row", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "Classes: 1, the whole file (no T record): 6 persons, 15 groups.");
    EXPECT_EQ(lines[5],
              "Backbone ties: 4, the pairs whose Holm-adjusted p-value is at or below 0.05.");
    EXPECT_NE(lines[8].find("(30 trades each, seed 42)."), std::string::npos) << lines[8];
    EXPECT_EQ(lines[13], "");
  }
}

#ifndef _WIN32
// Runs a shell command; its exit status and what it printed (both streams).
int shell(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The real program on the seeded 300-person school, its tables checked by
// tests/python/check_backbone_tables.py against scipy, numpy and networkx
// working from the data file alone.
TEST(BackboneRun, TablesOfTheSeededSchoolAgreeWithScipyNumpyAndNetworkx) {
  struct Case {
    std::string level, suffix, levelValue, correction, mode;
  };
  const std::vector<Case> cases = {{"5", "05E", "0.05", "bh", "school"},
                                   {"1", "01E", "0.01", "holm", "planted"},
                                   {"2", "02E", "0.025", "none", "random"}};
  const std::string source = QUORVANE_SOURCE_DIR;
  for (const Case& c : cases) {
    const std::string folder = makeScratchFolder();
    ASSERT_FALSE(folder.empty());
    std::string output;
    const std::string mode = c.mode == "school" ? "" : " --mode " + c.mode;
    ASSERT_EQ(shell("/usr/bin/python3 " + source + "/bench/generate_sample.py" + mode +
                        " 300 2009 " + folder + "/school.dat",
                    output),
              0)
        << output;
    // The reader recomputes the fixed-row test with scipy.
    ASSERT_EQ(shell(std::string(QUORVANE_BINARY) +
                        " --quiet --tables --model fixedrow --null-samples 5 --level " + c.level +
                        " --correction " + c.correction + " " + folder + "/school.dat",
                    output),
              0)
        << output;
    const int status =
        shell("/usr/bin/python3 " + source + "/tests/python/check_backbone_tables.py " + folder +
                  "/school.dat " + folder + " school " + c.suffix + " " + c.levelValue + " " +
                  c.correction,
              output);
    removeTree(folder);
    if (status == 3) GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << c.mode << " " << c.correction << ":\n" << output;
  }
}
#endif

}  // namespace
}  // namespace quorvane::testing
