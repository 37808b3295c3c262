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
    const std::vector<RunOptions> variants = {
        optionsFor(true, Correction::BenjaminiHochberg, 100, 20091),
        optionsFor(true, Correction::Holm, 0, 5),
        optionsFor(true, Correction::None, 7, 123456789),
    };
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
  EXPECT_EQ(run.platform.files["kids_PERSONS.csv"],
            crlf({"slot,name,nominations,cooccurrences,group,relative_centrality,centrality,"
                  "network_centrality",
                  "1,A,8,14,1,1.1428571428571428,nuclear,nuclear",
                  "2,B,6,12,1,0.8571428571428571,nuclear,nuclear",
                  "3,\"C,C\",6,12,1,0.8571428571428571,nuclear,nuclear",
                  "4,D,8,14,2,1,nuclear,nuclear", "5,E,8,14,2,1,nuclear,nuclear",
                  "6,F,6,12,2,0.75,nuclear,nuclear"}));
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
  EXPECT_EQ(run.summary.backboneSummary.size(), 10u);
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
    options.nullSamples = 5;
    options.seed = 42;
    EXPECT_EQ(runBatch(platform, options), 0);
    if (quiet) {
      EXPECT_EQ(platform.errors, "");
      continue;
    }
    const std::vector<std::string> lines = splitAt(platform.errors, "\n");
    ASSERT_EQ(lines.size(), 12u) << platform.errors;  // done line, 10 sentences, ""
    EXPECT_EQ(lines[0].rfind("kids.dat: 6 persons", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Backbone analysis: 6 persons named in 15 groups (n).");
    EXPECT_EQ(lines[3],
              "Backbone ties: 4, the pairs whose Holm-adjusted p-value is at or below 0.05.");
    // 6 (floor(log2 6) + 5) 5 / 3: each person can trade with the other
    // triad only (see backbone_test.cpp).
    EXPECT_NE(lines[6].find("(70 trades each, seed 42)."), std::string::npos) << lines[6];
    EXPECT_EQ(lines[11], "");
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
    ASSERT_EQ(shell(std::string(QUORVANE_BINARY) + " --quiet --tables --null-samples 5 --level " +
                        c.level + " --correction " + c.correction + " " + folder + "/school.dat",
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
