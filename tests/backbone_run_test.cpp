// The backbone analysis inside whole runs: the legacy result files stay the
// same bytes whatever the new options say, the tables carry the backbone's
// columns, and a batch run prints the summary on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/batch_run.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/reference_scripts.h"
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

RunSettings optionsFor(bool tables, Correction correction, std::int32_t samples,
                       std::uint64_t seed) {
  RunSettings options;
  options.dataFileName = "kids.dat";
  options.baseName = "kids";
  options.statsWanted = true;
  options.criterion = "E";
  options.level = levelFromAnswer("05");
  options.matricesWanted = true;
  options.tablesWanted = tables;
  options.correction = correction;
  options.model = PairModel::FixedRow;     // the values below are the fixed-row test's
  options.groups = GroupMethod::Backbone;  // and the groups the backbone's
  options.nullSamples = samples;
  options.seed = seed;
  options.analysisThreads = 3;
  return options;
}

struct WholeRun {
  FakePlatform platform;
  RunSummary summary;
};

void runOn(WholeRun& run, const std::string& data, const RunSettings& options) {
  run.platform.files["kids.dat"] = data;
  run.summary = runWithoutDialogue(run.platform, options, "/data", [](std::string_view, bool) {});
}

// The new files of a statistics run with tables, each carrying the tag.
std::set<std::string> tableFilesTagged(const std::string& tag) {
  return {"kids_PERSONS_" + tag + ".csv",  "kids_PAIRS_" + tag + ".csv",
          "kids_TIES_" + tag + ".graphml", "kids_GROUPS_" + tag + ".csv",
          "kids_SUMMARY_" + tag + ".txt",  "kids_TABLES_" + tag + ".sps"};
}

TEST(BackboneRun, LegacyFilesAreTheSameBytesWhateverTheNewOptions) {
  const std::string example = readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
  ASSERT_FALSE(example.empty());
  for (const std::string& data : {kClassroom, example}) {
    WholeRun plain;
    runOn(plain, data, optionsFor(false, Correction::BenjaminiHochberg, 100, 20091));
    ASSERT_EQ(plain.summary.status, 0);
    std::vector<std::pair<RunSettings, std::string>> variants = {
        {optionsFor(true, Correction::BenjaminiHochberg, 100, 20091), "05E"},
        {optionsFor(true, Correction::Holm, 0, 5), "05E-holm-fixedrow"},
        {optionsFor(true, Correction::None, 7, 123456789), "05E-none-fixedrow"},
    };
    variants[0].first.model = PairModel::Sdsm;
    variants[0].first.groups = GroupMethod::Evidence;
    for (const auto& [options, tag] : variants) {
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
      EXPECT_EQ(added, tableFilesTagged(tag));
      EXPECT_EQ(with.platform.files.size(), plain.platform.files.size() + added.size());
    }
  }
}

// A batch's progress comes from the phases a run names as they start: the
// same phases, in the same order, as the progress lines the console shows;
// between them, only for the caller, the check's samples done of the total.
TEST(BackboneRun, EachPhaseReachesTheCallerAsItsProgressLineIsShown) {
  WholeRun run;
  run.platform.files["kids.dat"] = kClassroom;
  RunSettings settings = optionsFor(true, Correction::BenjaminiHochberg, 5, 1);
  settings.pageWanted = true;
  std::vector<std::string> shown;
  std::vector<std::string> named;
  run.summary = runWithoutDialogue(
      run.platform, settings, "/data",
      [&shown](std::string_view line, bool) {
        if (line.substr(0, 4) == "  ~ ") shown.emplace_back(line.substr(4));
      },
      CommitOptions{}, [&named](std::string_view phase) { named.emplace_back(phase); });
  ASSERT_EQ(run.summary.status, 0);
  // The check's progress comes while the legacy files are written, sample
  // after sample; without it the phases are the console's progress lines.
  std::vector<std::string> progress;
  std::erase_if(named, [&progress](const std::string& phase) {
    if (phase.rfind("False-positive check: ", 0) != 0) return false;
    progress.push_back(phase);
    return true;
  });
  std::vector<std::string> expected;
  for (int done = 1; done <= 5; ++done) {
    expected.push_back("False-positive check: " + std::to_string(done) + " of 5 samples");
  }
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(named, shown);
  EXPECT_EQ(named.front(), "Writing informants and their nominations...");
  EXPECT_EQ(named.back(), "Drawing the map page...");
  EXPECT_EQ(named.size(), 11u);
}

TEST(BackboneRun, TablesCarryGroupsCentralityAndTies) {
  WholeRun run;
  runOn(run, kClassroom, optionsFor(true, Correction::BenjaminiHochberg, 10, 1));
  ASSERT_EQ(run.summary.status, 0);
  // Legacy counts 8, 6, 6, 8, 8, 6; co-occurrences: two others in each triad
  // record, and one for each of A's two positions in {A, A} and for D and E
  // in each {D, E}. Relative centralities 8/7, 6/7; 1, 1, 6/8.
  EXPECT_EQ(
      run.platform.files["kids_PERSONS_05E-fixedrow.csv"],
      crlf({"slot,name,nominations,cooccurrences,group,relative_centrality,centrality,"
            "network_centrality,class",
            "1,A,8,14,1,1.1428571428571428,nuclear,nuclear,",
            "2,B,6,12,1,0.8571428571428571,nuclear,nuclear,",
            "3,\"C,C\",6,12,1,0.8571428571428571,nuclear,nuclear,", "4,D,8,14,2,1,nuclear,nuclear,",
            "5,E,8,14,2,1,nuclear,nuclear,", "6,F,6,12,2,0.75,nuclear,nuclear,"}));
  EXPECT_EQ(run.platform.files["kids_GROUPS_05E-fixedrow.csv"],
            crlf({"group,size,base,centrality_value,centrality,members",
                  "1,3,7,0.875,nuclear,\"A B C,C\"", "2,3,8,1,nuclear,D E F"}));

  // Pairs: the header's last four columns, and A-B's values (1/715, BH
  // 15/(4 715), Holm 13/715, a tie) in both orders.
  const std::vector<std::string> pairs =
      splitLines(run.platform.files["kids_PAIRS_05E-fixedrow.csv"]);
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
  const std::string& graph = run.platform.files["kids_TIES_05E-fixedrow.graphml"];
  EXPECT_NE(graph.find("<data key=\"modularity\">0.4986149584487535</data>"), std::string::npos);
  EXPECT_NE(
      graph.find("<data key=\"name\">F</data><data key=\"nominations\">6</data><data "
                 "key=\"cooccurrences\">12</data><data key=\"group\">2</data><data "
                 "key=\"relative_centrality\">0.75</data><data "
                 "key=\"centrality\">nuclear</data><data "
                 "key=\"network_centrality\">nuclear</data><data key=\"class\"></data></node>"),
      std::string::npos);
  // A-B's exact tail, q-value and Holm p on its edges, as in the pairs table.
  const std::size_t ab = graph.find("<edge source=\"p1\" target=\"p2\">");
  ASSERT_NE(ab, std::string::npos);
  const std::string abEdge = graph.substr(ab, graph.find("</edge>", ab) - ab);
  for (const auto& [key, value] : {std::pair<std::string, double>{"exact_p", 1.0 / 715},
                                   {"q_value", 15.0 / (4 * 715)},
                                   {"holm_p", 13.0 / 715}}) {
    const std::size_t at = abEdge.find("<data key=\"" + key + "\">");
    ASSERT_NE(at, std::string::npos) << key << abEdge;
    EXPECT_NEAR(std::stod(abEdge.substr(at + key.size() + 13)), value, 1e-16) << key;
  }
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
  EXPECT_EQ(run.platform.files["kids_SUMMARY_05E-fixedrow.txt"], summary);
  ASSERT_EQ(run.summary.backboneSummary.size(), 13u);
  EXPECT_EQ(
      run.summary.backboneSummary[0],
      "Settings: level 05, criterion E, correction bh, model fixedrow, groups backbone, 10 null "
      "samples, seed "
      "1; the files of this analysis end in _05E-fixedrow.");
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
  RunSettings options = optionsFor(true, Correction::None, 0, 1);
  options.model = PairModel::Sdsm;
  runOn(run, kSchool, options);
  ASSERT_EQ(run.summary.status, 0);
  const std::vector<std::string>& lines = run.summary.backboneSummary;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Backbone analysis: 14 persons named in 16 groups (n).");
  EXPECT_EQ(lines[2],
            "Null model: stochastic degree sequence model (keeps how many groups name each "
            "person and the size of every group, in expectation; a person is only in groups of "
            "their classes), fitted to within 1e-12 of both margins.");
  EXPECT_EQ(lines[3],
            "Classes: 4: before the first T 3 persons, 3 groups; ROOM1 6 persons, 6 groups; "
            "ROOM2 2 persons, 2 groups; ROOM3 4 persons, 5 groups.");
  // 3 + 15 + 1 + 6 pairs share a class.
  EXPECT_EQ(lines[4].rfind("Pairs tested: 25, the pairs of persons who share a class; ", 0), 0u)
      << lines[4];
  const std::vector<std::string> rows = splitLines(run.platform.files["kids_PERSONS_05E-none.csv"]);
  ASSERT_EQ(rows.size(), 15u);
  std::map<std::string, std::string> classOf;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string> fields = splitAt(rows[r], ",");
    ASSERT_EQ(fields.size(), 9u) << rows[r];
    classOf[fields[1]] = fields[8];
  }
  EXPECT_EQ(classOf["P1"], "");
  EXPECT_EQ(classOf["A"], "ROOM1");
  EXPECT_EQ(classOf["V"], "ROOM2");
  EXPECT_EQ(classOf["X"], "ROOM1 ROOM3");
  // No group holds persons of two classes but for X, who belongs to one.
  for (const std::string& row : splitLines(run.platform.files["kids_GROUPS_05E-none.csv"])) {
    std::set<std::string> rooms;
    for (const std::string& name : splitAt(row.substr(row.rfind(',') + 1), " ")) {
      if (classOf.count(name) != 0 && name != "X") rooms.insert(classOf[name]);
    }
    EXPECT_LE(rooms.size(), 1u) << row;
  }
}

TEST(BackboneRun, PersonsTableWithoutStatisticsHasEmptyBackboneFields) {
  WholeRun run;
  RunSettings options = optionsFor(true, Correction::BenjaminiHochberg, 10, 1);
  options.statsWanted = false;
  options.criterion.clear();
  options.level = LevelSetting{};
  runOn(run, kClassroom, options);
  ASSERT_EQ(run.summary.status, 0);
  const std::vector<std::string> rows = splitLines(run.platform.files["kids_PERSONS.csv"]);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[1], "1,A,8,14,,,,,");
  EXPECT_TRUE(run.summary.backboneSummary.empty());
  EXPECT_EQ(run.platform.files.count("kids_GROUPS_05E.csv"), 0u);
}

// With --verbose; without it the summary goes to its file only.
TEST(BackboneRun, BatchPrintsTheSummaryUnderItsDoneLineUnlessQuiet) {
  {
    FakePlatform platform;
    platform.files["kids.dat"] = kClassroom;
    BatchOptions options;
    options.dataFiles = {"kids.dat"};
    options.run.tablesWanted = true;
    options.run.nullSamples = 5;
    options.jobs = 1;
    EXPECT_EQ(runBatch(platform, options), 0);
    EXPECT_EQ(splitAt(platform.errors, "\n").size(), 2u) << platform.errors;
    EXPECT_EQ(platform.errors.rfind("kids.dat: 6 persons", 0), 0u) << platform.errors;
  }
  for (bool quiet : {false, true}) {
    FakePlatform platform;
    platform.files["kids.dat"] = kClassroom;
    BatchOptions options;
    options.dataFiles = {"kids.dat"};
    options.run.tablesWanted = true;
    options.jobs = 1;
    options.quiet = quiet;
    options.verbose = !quiet;  // without --verbose only the done line (below)
    options.run.correction = Correction::Holm;
    options.run.model = PairModel::FixedRow;
    options.run.groups = GroupMethod::Backbone;
    options.run.nullSamples = 5;
    options.run.seed = 42;
    EXPECT_EQ(runBatch(platform, options), 0);
    if (quiet) {
      EXPECT_EQ(platform.errors, "");
      continue;
    }
    const std::vector<std::string> lines = splitAt(platform.errors, "\n");
    ASSERT_EQ(lines.size(), 15u) << platform.errors;  // done line, 13 sentences, ""
    EXPECT_EQ(lines[0].rfind("kids.dat: 6 persons", 0), 0u) << lines[0];
    EXPECT_EQ(
        lines[1],
        "Settings: level 05, criterion E, correction holm, model fixedrow, groups backbone, 5 null "
        "samples, seed "
        "42; the files of this analysis end in _05E-holm-fixedrow.");
    EXPECT_EQ(lines[2], "Backbone analysis: 6 persons named in 15 groups (n).");
    EXPECT_EQ(lines[3].rfind("Null model: fixed-row", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "Classes: 1, the whole file (no T record): 6 persons, 15 groups.");
    EXPECT_EQ(lines[6],
              "Backbone ties: 4, the pairs whose Holm-adjusted p-value is at or below 0.05.");
    // 6 (floor(log2 6) + 5) 5 / 3: each person can trade with the other
    // triad only (see backbone_test.cpp).
    EXPECT_NE(lines[9].find("(70 trades each, seed 42)."), std::string::npos) << lines[9];
    EXPECT_EQ(lines[14], "");
  }
}

// A school of 8 classes of 30, each headed by a T record, planted groups of
// 5; 18 informants a class report 4 groups each, 2 to 5 members of one
// planted group, one report in five with a classmate of another group mixed
// in. Names of 3 to 5 letters, so that their byte order is not the order in
// which the file first names them. From std::mt19937, whose stream the
// standard fixes.
struct SchoolRecords {
  struct Informant {
    std::string name;
    std::vector<std::vector<std::string>> groups;
  };
  struct Class {
    std::string header;
    std::vector<Informant> informants;
  };
  std::vector<Class> classes;

  std::string text() const {
    std::string data;
    for (const Class& c : classes) {
      data += "T " + c.header + "\r\n";
      for (const Informant& informant : c.informants) {
        data += "I " + informant.name + "\r\n";
        for (const std::vector<std::string>& group : informant.groups) {
          data += "G";
          for (const std::string& name : group) data += " " + name;
          data += "\r\n";
        }
      }
    }
    return data;
  }
};

SchoolRecords plantedSchool() {
  std::mt19937 random(26);
  std::set<std::string> taken;
  std::vector<std::string> names;
  while (names.size() < 240) {
    std::string name;
    const std::size_t length = 3 + random() % 3;
    while (name.size() < length) name += static_cast<char>('A' + random() % 26);
    if (taken.insert(name).second) names.push_back(name);
  }
  SchoolRecords school;
  for (std::size_t c = 0; c < 8; ++c) {
    SchoolRecords::Class records;
    records.header = "CLASS" + std::to_string(c + 1);
    const std::size_t first = 30 * c;
    std::vector<bool> named(30, false);
    for (std::size_t i = 0; i < 18; ++i) {
      SchoolRecords::Informant informant;
      informant.name = names[first + i];
      for (int k = 0; k < 4; ++k) {
        const std::size_t planted = random() % 6;
        std::vector<std::size_t> members;
        for (std::size_t m = 0; m < 5; ++m) members.push_back(5 * planted + m);
        std::shuffle(members.begin(), members.end(), random);
        members.resize(2 + random() % 4);
        if (random() % 5 == 0) members.push_back((5 * planted + 5 + random() % 25) % 30);
        std::vector<std::string> group;
        for (std::size_t m : members) {
          group.push_back(names[first + m]);
          named[m] = true;
        }
        informant.groups.push_back(group);
      }
      records.informants.push_back(informant);
    }
    for (std::size_t m = 0; m < 30; ++m) {  // everyone named, with a planted partner
      if (!named[m]) {
        records.informants[m % 18].groups.push_back(
            {names[first + m], names[first + (m / 5) * 5 + (m + 1) % 5]});
      }
    }
    school.classes.push_back(records);
  }
  // One person of CLASS1 also named in CLASS2 and CLASS3, once in each, so
  // that where they belong is decided between classes.
  school.classes[1].informants[0].groups.push_back({names[0], names[30]});
  school.classes[2].informants[0].groups.push_back({names[0], names[60]});
  return school;
}

std::vector<std::vector<std::string>> csvRows(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : splitLines(table)) {
    if (!line.empty()) rows.push_back(splitAt(line, ","));
  }
  return rows;
}

// The persons, groups and pairs tables and the summary with the slots set
// aside: a group is known by its members' names in byte order, the rows of
// each table are sorted.
std::vector<std::string> tablesWithoutSlots(std::map<std::string, std::string>& files,
                                            const std::string& tag) {
  std::map<std::string, std::string> groupKey{{"0", "none"}};
  std::vector<std::string> out;
  for (std::vector<std::string> row : csvRows(files["kids_GROUPS_" + tag + ".csv"])) {
    std::vector<std::string> members = splitAt(row[5], " ");
    std::sort(members.begin(), members.end());
    std::string key;
    for (const std::string& name : members) key += name + " ";
    groupKey[row[0]] = key;
    row[0] = key;
    row[5].clear();
    std::string text = "group";
    for (const std::string& field : row) text += "," + field;
    out.push_back(text);
  }
  for (std::vector<std::string> row : csvRows(files["kids_PERSONS_" + tag + ".csv"])) {
    if (row[0] == "slot") continue;
    row[0].clear();
    row[4] = groupKey.at(row[4]);
    std::string text = "person";
    for (const std::string& field : row) text += "," + field;
    out.push_back(text);
  }
  for (const std::string& line : splitLines(files["kids_PAIRS_" + tag + ".csv"])) {
    out.push_back("pair," + line);
  }
  std::sort(out.begin(), out.end());
  out.push_back(files["kids_SUMMARY_" + tag + ".txt"]);
  return out;
}

// A school file with T headers, run with --html: the page shows the classes
// in header order behind a table of contents, one picture each, with every
// person in the class of their group.
TEST(BackboneRun, TheMapPageOfASchoolShowsItsClasses) {
  const SchoolRecords school = plantedSchool();
  RunSettings options = optionsFor(false, Correction::BenjaminiHochberg, 5, 7);
  options.model = PairModel::Sdsm;
  options.pageWanted = true;
  WholeRun run;
  runOn(run, school.text(), options);
  ASSERT_EQ(run.summary.status, 0);
  const std::string& page = run.platform.files["kids_MAP_05E.html"];
  ASSERT_FALSE(page.empty());
  EXPECT_NE(page.find("<h2 id=\"contents\">Classes</h2>"), std::string::npos);
  std::size_t last = 0;
  for (std::size_t c = 1; c <= 8; ++c) {
    const std::string entry = "\"><bdi>CLASS" + std::to_string(c) + "</bdi></a></td>";
    const std::size_t at = page.find(entry);
    ASSERT_NE(at, std::string::npos) << entry;
    EXPECT_GT(at, last) << "CLASS" << c << " out of header order";
    last = at;
  }
  EXPECT_EQ(page.find("\"><bdi>CLASS9</bdi></a></td>"), std::string::npos);
  EXPECT_NE(page.find("sdsm"), std::string::npos);
}

// everyShuffle: each kind of shuffle twice; else every kind at once, once
// (a run of the evidence groups with split halves draws thousands of samples).
void recordsInAnyOrderGiveTheSameTables(PairModel model, GroupMethod groups,
                                        std::int32_t splitHalves,
                                        Correction correction = Correction::BenjaminiHochberg,
                                        bool everyShuffle = true) {
  const SchoolRecords school = plantedSchool();
  RunSettings options = optionsFor(true, correction, 10, 7);
  options.model = model;
  options.groups = groups;
  options.splitHalves = splitHalves;
  WholeRun first;
  runOn(first, school.text(), options);
  ASSERT_EQ(first.summary.status, 0);
  const std::vector<std::string> expected =
      tablesWithoutSlots(first.platform.files, resultTag(options));
  ASSERT_GT(csvRows(first.platform.files["kids_GROUPS_" + resultTag(options) + ".csv"]).size(),
            30u);

  enum Shuffle { Informants, GroupsOfAnInformant, MembersOfAGroup, Classes, Everything };
  std::mt19937 random(2026);
  const std::vector<Shuffle> shuffles =
      everyShuffle ? std::vector<Shuffle>{Informants, GroupsOfAnInformant, MembersOfAGroup, Classes,
                                          Everything}
                   : std::vector<Shuffle>{Everything};
  for (Shuffle shuffle : shuffles) {
    for (int round = 0; round < (everyShuffle ? 2 : 1); ++round) {
      SchoolRecords reordered = school;
      if (shuffle == Classes || shuffle == Everything) {
        std::shuffle(reordered.classes.begin(), reordered.classes.end(), random);
      }
      for (SchoolRecords::Class& c : reordered.classes) {
        if (shuffle == Informants || shuffle == Everything) {
          std::shuffle(c.informants.begin(), c.informants.end(), random);
        }
        for (SchoolRecords::Informant& informant : c.informants) {
          if (shuffle == GroupsOfAnInformant || shuffle == Everything) {
            std::shuffle(informant.groups.begin(), informant.groups.end(), random);
          }
          if (shuffle != MembersOfAGroup && shuffle != Everything) continue;
          for (std::vector<std::string>& group : informant.groups) {
            std::shuffle(group.begin(), group.end(), random);
          }
        }
      }
      WholeRun run;
      runOn(run, reordered.text(), options);
      ASSERT_EQ(run.summary.status, 0);
      const std::vector<std::string> got =
          tablesWithoutSlots(run.platform.files, resultTag(options));
      // The first rows that differ, rather than the whole tables.
      const auto differ = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
      EXPECT_TRUE(differ.first == got.end() && differ.second == expected.end())
          << "shuffle " << static_cast<int>(shuffle) << ", round " << round << ":\n  "
          << (differ.first == got.end() ? "(none)" : *differ.first) << "\nexpected\n  "
          << (differ.second == expected.end() ? "(none)" : *differ.second);
    }
  }
}

TEST(BackboneRun, RecordsInAnyOrderGiveTheSameTablesAndSummary) {
  for (PairModel model : {PairModel::Sdsm, PairModel::FixedRow}) {
    SCOPED_TRACE(model == PairModel::Sdsm ? "sdsm" : "fixedrow");
    recordsInAnyOrderGiveTheSameTables(model, GroupMethod::Backbone, 0);
  }
  // Groups from the evidence, their test and split halves whose own tests
  // draw samples of their own.
  SCOPED_TRACE("evidence");
  recordsInAnyOrderGiveTheSameTables(PairModel::Sdsm, GroupMethod::Evidence, 3,
                                     Correction::BenjaminiHochberg, false);
  // The discrete correction's attainable values and their sweep follow the
  // profiles' content, not the slots.
  SCOPED_TRACE("sdsm, dbh");
  recordsInAnyOrderGiveTheSameTables(PairModel::Sdsm, GroupMethod::Backbone, 0,
                                     Correction::DiscreteBH);
}

#ifndef _WIN32
// The real program on seeded files, its tables checked by
// tests/python/check_backbone_tables.py working from the data file alone:
// the fixed-row test on the 300-person school against scipy, the default
// two-margin model on a school of classes with T headers against the
// separate numpy fit and convolution of two_margin_reference.py; numpy for
// the corrections (the discrete one with every test's attainable p-values
// made by scipy or that fit), networkx for Q in every case.
TEST(BackboneRun, TablesOfSeededSchoolsAgreeWithScipyNumpyAndNetworkx) {
  struct Case {
    std::string level, suffix, levelValue, correction, model, generate;
  };
  const std::vector<Case> cases = {
      {"5", "05E", "0.05", "bh", "fixedrow", "300 2009"},
      {"1", "01E", "0.01", "holm", "fixedrow", "--mode planted 300 2009"},
      {"2", "02E", "0.025", "none", "fixedrow", "--mode random 300 2009"},
      {"5", "05E", "0.05", "bh", "sdsm", "--class-headers 120 2009"},
      {"2", "02E", "0.025", "none", "sdsm", "--mode planted 60 7"},
      {"5", "05E", "0.05", "dbh", "fixedrow", "--mode planted 60 7"},
      {"5", "05E", "0.05", "dbh", "sdsm", "--class-headers 120 2009"}};
  const std::string source = QUORVANE_SOURCE_DIR;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model + " " + c.generate);
    const ScratchFolder scratch;
    const std::string& folder = scratch.path;
    ASSERT_FALSE(folder.empty());
    std::string output;
    ASSERT_EQ(writeGeneratedSample(c.generate, folder + "/school.dat", &output), 0) << output;
    const std::string model = c.model == "sdsm" ? "" : " --model " + c.model;
    ASSERT_EQ(
        runShellCommand(std::string(QUORVANE_BINARY) + " --quiet --tables --groups backbone" +
                            model + " --null-samples 5 --level " + c.level + " --correction " +
                            c.correction + " " + folder + "/school.dat 2>&1",
                        output),
        0)
        << output;
    const int status =
        runShellCommand("/usr/bin/python3 " + source + "/tests/python/check_backbone_tables.py " +
                            folder + "/school.dat " + folder + " school " + c.suffix + " " +
                            c.levelValue + " " + c.correction + " " + c.model + " 2>&1",
                        output);
    if (status == 3) GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
  }
}
// Groups from the evidence under the defaults, on a planted school (every
// class passes: the groups' Q is checked on weights made in Python), a file
// without structure (its one class fails), and a school of a planted and a
// structureless class (BH over classes that differ): the weights, the class
// p-values and q-values and the verdicts against numpy and networkx.
TEST(BackboneRun, EvidenceGroupsAgreeWithNumpyAndNetworkx) {
  const std::string source = QUORVANE_SOURCE_DIR;
  const ScratchFolder scratch;
  const std::string& folder = scratch.path;
  ASSERT_FALSE(folder.empty());
  std::string output;
  const std::string generate = "/usr/bin/python3 " + source + "/bench/generate_sample.py ";
  ASSERT_EQ(runShellCommand(generate + "--class-headers 120 2009 " + folder + "/school.dat && " +
                                generate + "--mode random 40 7 " + folder + "/random.dat && " +
                                generate + "--mode planted 30 5 " + folder + "/planted.dat 2>&1",
                            output),
            0)
      << output;
  // Two classes of their own, one planted and one structureless: their
  // records follow a T each, the names of one prefixed so that no one is in
  // both.
  ASSERT_EQ(runShellCommand(
                "cd " + folder +
                    " && { echo 'T PLANTED'; grep -v '^[#T]' planted.dat; echo 'T RANDOM'; "
                    "grep -v '^[#T]' random.dat | awk '$1 == \"G\" { for (i = 2; i <= NF; i++) "
                    "$i = \"Z\" $i } "
                    "{ print }'; "
                    "} > mixed.dat 2>&1",
                output),
            0)
      << output;
  for (const char* base : {"school", "random", "planted", "mixed"}) {
    SCOPED_TRACE(base);
    output.clear();
    ASSERT_EQ(
        runShellCommand(std::string(QUORVANE_BINARY) + " --quiet --tables --null-samples 100 " +
                            folder + "/" + base + ".dat 2>&1",
                        output),
        0)
        << output;
    const int status =
        runShellCommand("/usr/bin/python3 " + source + "/tests/python/check_evidence_groups.py " +
                            folder + " " + base + " 05E 100 2>&1",
                        output);
    if (status == 3) GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
  }
}
#endif

}  // namespace
}  // namespace quorvane::testing
