// After the groups in whole runs: two planted waves compared by --compare
// (the moved share as planted, the cells, ARI and kappa as pandas,
// scikit-learn and PSPP give them from the waves' own tables), the context
// and split-half files the same bytes on 1 and 15 threads with the legacy
// files untouched, and the usage errors of a faulty attribute file.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/after_groups.h"
#include "commands/batch_run.h"
#include "io/exit_status.h"
#include "run/run.h"
#include "support/attribute_text.h"
#include "support/fake_platform.h"
#include "support/reference_scripts.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

// QUORVANE_SOURCE_DIR comes from the build, so the script is found whatever folder the tests are
// started in.
const std::string kReference =
    std::string(QUORVANE_SOURCE_DIR) + "/tests/python/compare_reference.py";

// Six planted groups of five pupils P<g><k>; 20 informants each report a
// subset of 3 to 5 members of every group. In the second wave the first
// pupil of each group has moved to the next group: 6 of 30 pupils, 20 %.
std::string plantedWave(bool moved, std::uint32_t seed) {
  // With moved set, P61 has g = 5 and k = 1, so its home is (5 + 1) % 6 = 0, the first group. Each
  // group loses one pupil and gains one, which keeps all six at five members.
  std::vector<std::vector<std::string>> groups(6);
  for (int g = 0; g < 6; ++g) {
    for (int k = 1; k <= 5; ++k) {
      const int home = moved && k == 1 ? (g + 1) % 6 : g;
      groups[static_cast<std::size_t>(home)].push_back("P" + std::to_string(g + 1) +
                                                       std::to_string(k));
    }
  }
  // The seed alone decides the text within one standard library, so tests that pass the same seed
  // work on the same wave. The sequence of std::shuffle may differ between libraries, so
  // expectations must rest on the planted groups or on figures computed from the same text.
  std::mt19937 random(seed);
  std::string data;
  for (int i = 1; i <= 20; ++i) {
    data += "I R" + std::to_string(i) + "\r\n";
    // The group is taken by value on purpose: the shuffle and the cut below would otherwise shrink
    // the planted group for the informants that follow.
    for (std::vector<std::string> members : groups) {
      std::shuffle(members.begin(), members.end(), random);
      // random() % 3 is 0, 1 or 2, so 3, 4 or 5 members stay. The size cannot pass the planted
      // five, so resize only cuts and adds no empty names; cutting after the shuffle makes the
      // rest a random subset.
      members.resize(3 + random() % 3);
      data += "G";
      for (const std::string& name : members) data += " " + name;
      data += "\r\n";
    }
  }
  return data;
}

RunSettings tableRun(const std::string& file, const std::string& base) {
  RunSettings settings;
  settings.dataFileName = file;
  settings.baseName = base;
  settings.tablesWanted = true;
  // No null samples by default, as the comparisons do not look at them; a test that wants them
  // sets the number itself afterwards.
  settings.nullSamples = 0;
  return settings;
}

// The number after `label` in the text (the first one).
double numberAfter(const std::string& text, const std::string& label) {
  // The label must stand directly before its number, since std::stod skips only white space, and
  // its first occurrence counts, so it has to be long enough not to match earlier text. A missing
  // label is a recorded failure and gives -1; EXPECT is used because ASSERT cannot leave a
  // function that returns a value.
  const std::size_t at = text.find(label);
  EXPECT_NE(at, std::string::npos) << label;
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
}

TEST(CompareRun, PlantedWavesShowTheMovedShareAndTheReferencesFigures) {
  FakePlatform platform;
  platform.files["w1/wave1.dat"] = plantedWave(false, 1);
  platform.files["w2/wave2.dat"] = plantedWave(true, 2);
  BatchOptions options;
  options.compared = {"w1/wave1.dat", "w2/wave2.dat"};
  options.quiet = true;
  ASSERT_EQ(runCompare(platform, options), kExitSuccess) << platform.errors;
  const std::string table = platform.files["w1/COMPARE_wave1_wave2_05E.csv"];
  const std::string text = platform.files["w1/COMPARE_wave1_wave2_05E.txt"];
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("Moved: 6 of 30 common persons (20.0 %)"), std::string::npos) << text;
  // The moved rows are exactly the planted movers.
  std::set<std::string> movers;
  for (const std::string& row : splitLines(table)) {
    const std::vector<std::string> fields = splitAt(row, ",");
    if (fields.size() == 5 && fields[3] == "1") movers.insert(fields[0]);
  }
  EXPECT_EQ(movers, (std::set<std::string>{"P11", "P21", "P31", "P41", "P51", "P61"}));

  if (!kHaveReferencePrograms) GTEST_SKIP() << "the Windows build has no Python or PSPP";
  // Each wave's own persons and pairs tables, read by pandas: the common
  // persons, the four cells and the partition measures.
  for (const auto& [file, base] :
       {std::pair{"w1/wave1.dat", "w1/wave1"}, {"w2/wave2.dat", "w2/wave2"}}) {
    ASSERT_EQ(runWithoutDialogue(platform, tableRun(file, base), "/", [](std::string_view, bool) {})
                  .status,
              kExitSuccess);
  }
  testing::ScratchFolder scratch;
  std::string input;
  for (const std::string name : {"wave1_PERSONS_05E.csv", "wave2_PERSONS_05E.csv",
                                 "wave1_PAIRS_05E.csv", "wave2_PAIRS_05E.csv"}) {
    const std::string folder = name.rfind("wave1", 0) == 0 ? "w1/" : "w2/";
    writeFileBytes(scratch.path + "/" + name, platform.files[folder + name]);
    input += scratch.path + "/" + name + "\n";
  }
  std::string skipped;
  const auto reference = pythonReference(kReference, scratch.path, "waves", input, skipped);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  EXPECT_EQ(reference.at("common"), 30);
  EXPECT_EQ(numberAfter(text, "a = "), reference.at("a"));
  EXPECT_EQ(numberAfter(text, "b = "), reference.at("b"));
  EXPECT_EQ(numberAfter(text, "c = "), reference.at("c"));
  EXPECT_EQ(numberAfter(text, "d = "), reference.at("d"));
  EXPECT_NEAR(numberAfter(text, "Adjusted Rand index of the two partitions: "), reference.at("ari"),
              5e-5);
  EXPECT_NEAR(numberAfter(text, "(arithmetic mean of the entropies): "), reference.at("nmi"), 5e-5);

  const std::string pspp = QUORVANE_PSPP_PROGRAM;
  if (pspp.empty()) GTEST_SKIP() << "pspp is not installed";
  std::string syntax = "SET FORMAT=F24.14.\nDATA LIST LIST /a b w.\nBEGIN DATA.\n";
  const char* cells[] = {"1 1 ", "1 0 ", "0 1 ", "0 0 "};
  const char* keys[] = {"a", "b", "c", "d"};
  for (int k = 0; k < 4; ++k) {
    syntax += cells[k] + std::to_string(static_cast<long long>(reference.at(keys[k]))) + "\n";
  }
  syntax += "END DATA.\nWEIGHT BY w.\nCROSSTABS /TABLES=a BY b /STATISTICS=KAPPA.\n";
  writeFileBytes(scratch.path + "/kappa.sps", syntax);
  std::string output;
  ASSERT_EQ(runShellCommand(pspp + " " + shellQuoted(scratch.path + "/kappa.sps") +
                                " -O format=csv -o /dev/stdout 2>&1",
                            output),
            0)
      << output;
  const double kappa = numberAfter(output, "Measure of Agreement,Kappa,");
  const double error = std::stod(output.substr(output.find(',', output.find("Kappa,") + 6) + 1));
  EXPECT_NEAR(numberAfter(text, "Kappa: "), kappa, 5e-5);
  EXPECT_NEAR(numberAfter(text, "asymptotic standard error "), error, 5e-5);
}

// An earlier run's tables read in place of its data file give the same
// comparison, byte for byte; tables that cannot serve are refused.
TEST(CompareRun, EarlierRunsTablesStandInForTheirDataFiles) {
  FakePlatform platform;
  platform.files["w1/wave1.dat"] = plantedWave(false, 1);
  platform.files["w2/wave2.dat"] = plantedWave(true, 2);
  for (const auto& [file, base] :
       {std::pair{"w1/wave1.dat", "w1/wave1"}, {"w2/wave2.dat", "w2/wave2"}}) {
    ASSERT_EQ(runWithoutDialogue(platform, tableRun(file, base), "/", [](std::string_view, bool) {})
                  .status,
              kExitSuccess);
  }
  BatchOptions options;
  options.quiet = true;
  options.compared = {"w1/wave1.dat", "w2/wave2.dat"};
  ASSERT_EQ(runCompare(platform, options), kExitSuccess) << platform.errors;
  // Both results are kept as copies, because the loop below erases the files they come from.
  const std::string table = platform.files["w1/COMPARE_wave1_wave2_05E.csv"];
  const std::string text = platform.files["w1/COMPARE_wave1_wave2_05E.txt"];
  for (const std::vector<std::string>& compared :
       {std::vector<std::string>{"w1/wave1_PERSONS_05E.csv", "w2/wave2_PERSONS_05E.csv"},
        {"w1/wave1_PERSONS_05E.csv", "w2/wave2.dat"}}) {
    // The earlier results are removed first; otherwise a comparison that wrote nothing would pass
    // on the old files.
    platform.files.erase("w1/COMPARE_wave1_wave2_05E.csv");
    platform.files.erase("w1/COMPARE_wave1_wave2_05E.txt");
    options.compared = compared;
    ASSERT_EQ(runCompare(platform, options), kExitSuccess) << platform.errors;
    EXPECT_EQ(platform.files["w1/COMPARE_wave1_wave2_05E.csv"], table) << compared[1];
    EXPECT_EQ(platform.files["w1/COMPARE_wave1_wave2_05E.txt"], text) << compared[1];
  }

  struct Case {
    std::string persons;  // the content of w3/old_PERSONS_05E.csv
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"slot,name,nominations,cooccurrences\r\n1,ANN,2,1\r\n", kExitUsage,
       "quorvane: w3/old_PERSONS_05E.csv: no column 'group': not a table of a run with --tables\n"},
      {"slot,name,nominations,cooccurrences,group\r\n1,ANN,2,1,\r\n", kExitUsage,
       "quorvane: w3/old_PERSONS_05E.csv:2: no group: the table of a run without statistics\n"},
      {"slot,name,nominations,cooccurrences,group\r\n1,ANN,2,1,1\r\n", kExitUsage,
       "quorvane: w3/old_PAIRS_05E.csv:2: 'BOB' is not a person of w3/old_PERSONS_05E.csv\n"},
  };
  for (const Case& c : cases) {
    platform.files["w3/old_PERSONS_05E.csv"] = c.persons;
    // The same pairs table serves all cases. It matters only in the last, where the persons table
    // is accepted and BOB is not found in it.
    platform.files["w3/old_PAIRS_05E.csv"] = "x,y,backbone\r\nBOB,ANN,1\r\n";
    platform.errors.clear();
    options.compared = {"w3/old_PERSONS_05E.csv", "w2/wave2_PERSONS_05E.csv"};
    EXPECT_EQ(runCompare(platform, options), c.status) << c.persons;
    EXPECT_EQ(platform.errors, c.message);
  }
  // The persons table of the last case is still in place and options still name it, so only the
  // pairs table is missing. That is reported as kExitNoData, unlike the unusable contents above,
  // which are usage errors.
  platform.files.erase("w3/old_PAIRS_05E.csv");
  platform.errors.clear();
  EXPECT_EQ(runCompare(platform, options), kExitNoData);
  EXPECT_EQ(platform.errors.rfind("quorvane: cannot read --compare w3/old_PAIRS_05E.csv (", 0), 0u)
      << platform.errors;
  // The tables of a run with other settings (or none) are not these.
  for (const std::string name : {"w3/old_PERSONS_05E-holm.csv", "w3/old_PERSONS.csv"}) {
    // Neither name exists on the platform, yet the result is kExitUsage and not kExitNoData: the
    // name's ending is enough to refuse it.
    platform.errors.clear();
    options.compared = {name, "w2/wave2.dat"};
    EXPECT_EQ(runCompare(platform, options), kExitUsage) << name;
    EXPECT_EQ(platform.errors, "quorvane: " + name +
                                   " is not a table of a statistics run with these settings (their "
                                   "tables end in _05E.csv; give the options of that run)\n");
  }
}

// A data file is grouped as a run with the same settings groups it: three
// informants naming six groups of five, three members each, give no backbone
// tie, but the groups from the whole evidence pass their test; the
// comparison of the data files matches all six, as does that of the tables
// of the run.
TEST(CompareRun, DataFilesAreGroupedAsTheirRunGroupsThem) {
  std::string data;
  for (int i = 1; i <= 3; ++i) {
    data += "I R" + std::to_string(i) + "\r\n";
    for (int g = 1; g <= 6; ++g) {
      data += "G";
      for (int k = 1; k <= 5; ++k) {
        if (k == (i + g) % 5 + 1 || k == (i + g + 1) % 5 + 1) continue;
        data += " P" + std::to_string(g) + std::to_string(k);
      }
      data += "\r\n";
    }
  }
  FakePlatform platform;
  platform.files["w1/few.dat"] = data;
  platform.files["w2/few.dat"] = data;
  RunSettings run = tableRun("w1/few.dat", "w1/few");
  run.nullSamples = RunSettings{}.nullSamples;
  ASSERT_EQ(runWithoutDialogue(platform, run, "/", [](std::string_view, bool) {}).status,
            kExitSuccess);
  BatchOptions options;
  options.quiet = true;
  for (const std::string first : {"w1/few.dat", "w1/few_PERSONS_05E.csv"}) {
    options.compared = {first, "w2/few.dat"};
    ASSERT_EQ(runCompare(platform, options), kExitSuccess) << platform.errors;
    const std::string text = platform.files["w1/COMPARE_w1-few_w2-few_05E.txt"];
    EXPECT_NE(text.find("backbone ties among them: 0 in w1/few, 0 in w2/few."), std::string::npos)
        << text;
    std::size_t matched = 0;
    for (std::size_t at = text.find("matches group"); at != std::string::npos;
         at = text.find("matches group", at + 1)) {
      ++matched;
    }
    EXPECT_EQ(matched, 6u) << first << "\n" << text;
  }
}

// A data file the comparison cannot use is told with the run's own lines,
// and nothing is written.
TEST(CompareRun, DataFilesItCannotUseAreToldAsARunTellsThem) {
  struct Case {
    std::string label;
    std::string outputFolder;
    std::string second;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {"missing", "", "w9/none.dat", kExitNoData,
       "CANNOT OPEN DATA FILE: w9/none.dat (No such file or directory)\n"},
      {"read fails", "", "w2/broken.dat", kExitIncomplete,
       "CANNOT READ DATA FILE: w2/broken.dat (Input/output error)\n"},
      {"no output folder", "nowhere", "w2/wave2.dat", kExitUsage,
       "quorvane: --output-dir nowhere is not an existing folder\n"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.files["w1/wave1.dat"] = plantedWave(false, 1);
    platform.files["w2/wave2.dat"] = plantedWave(true, 2);
    platform.files["w2/broken.dat"] = plantedWave(true, 2);
    platform.faults["w2/broken.dat"].failReadNumber = 1;
    platform.faults["w2/broken.dat"].reason = "Input/output error";
    const std::size_t inputs = platform.files.size();
    BatchOptions options;
    options.quiet = true;
    options.outputDirectory = c.outputFolder;
    options.compared = {"w1/wave1.dat", c.second};
    EXPECT_EQ(runCompare(platform, options), c.status) << c.label;
    EXPECT_EQ(platform.errors, c.errors) << c.label;
    EXPECT_EQ(platform.files.size(), inputs) << c.label;
  }
}

TEST(AfterGroupsRun, ContextAndSplitHalvesAreTheSameBytesOnAnyThreadsAndLeaveTheRestAlone) {
  const std::string data = readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class3a.dat");
  ASSERT_FALSE(data.empty());
  AttributeTable attributes;
  std::string error;
  ASSERT_TRUE(
      attributesFromText("name,motivation\nFAYE,3\nIVO,4.5\nHANA,\nNOBODY,1\n", attributes, error))
      << error;
  auto runWith = [&](bool extras, unsigned threads) {
    FakePlatform platform;
    platform.files["class3a.dat"] = data;
    RunSettings options = tableRun("class3a.dat", "class3a");
    options.matricesWanted = true;
    options.pageWanted = true;
    options.nullSamples = 10;
    options.analysisThreads = threads;
    if (extras) {
      options.attributes = &attributes;
      options.splitHalves = 50;
    }
    EXPECT_EQ(runWithoutDialogue(platform, options, "/", [](std::string_view, bool) {}).status,
              kExitSuccess);
    return platform.files;
  };
  const auto plain = runWith(false, 1);
  const auto one = runWith(true, 1);
  const auto fifteen = runWith(true, 15);
  EXPECT_TRUE(one == fifteen);
  for (const auto& [name, bytes] : plain) {
    if (name == "class3a_GROUPS_05E.csv" || name == "class3a_SUMMARY_05E.txt" ||
        name == "class3a_MAP_05E.html" || name == "class3a_TABLES_05E.sps") {
      continue;
    }
    EXPECT_TRUE(one.at(name) == bytes) << name << " changed";
  }
  EXPECT_EQ(one.size(), plain.size() + 1);  // and the context table
  const std::vector<std::string> groups = splitLines(one.at("class3a_GROUPS_05E.csv"));
  EXPECT_EQ(groups[0],
            "group,size,base,centrality_value,centrality,members,class_p,class_q,stability");
  // The tables' syntax reads the column too, as the groups table's last.
  const std::string& syntax = one.at("class3a_TABLES_05E.sps");
  const std::size_t stability = syntax.find(" stability F12.6.\r\nDATASET NAME groups.");
  ASSERT_NE(stability, std::string::npos) << syntax;
  EXPECT_LT(syntax.find(" members A"), stability);
  EXPECT_EQ(one.at("class3a_SUMMARY_05E.txt").rfind(plain.at("class3a_SUMMARY_05E.txt"), 0), 0u);
  const std::vector<std::string> context = splitLines(one.at("class3a_CONTEXT_05E.csv"));
  ASSERT_EQ(context.size(), 26u);
  EXPECT_EQ(context[0],
            "name,group,motivation,motivation_partners,motivation_partners_n,motivation_group,"
            "motivation_group_n");
  // The page's persons table: FAYE's own value in the first attribute cell
  // after her backbone ties; HANA's missing value an empty one.
  const std::string& page = one.at("class3a_MAP_05E.html");
  EXPECT_NE(page.find("data-key=\"attribute-1\"><bdi>motivation</bdi></th>"), std::string::npos);
  for (const auto& [name, cell] : {std::pair{"faye\">FAYE", "<td class=\"n\">3.00</td>"},
                                   {"hana\">HANA", "<td class=\"n\"></td>"}}) {
    // Each name with the form the filter finds it by.
    const std::size_t row =
        page.find("<tr><td class=\"names\"><bdi data-search=\"" + std::string(name));
    ASSERT_NE(row, std::string::npos) << name;
    const std::string text = page.substr(row, page.find("</tr>", row) - row);
    // Six cells before the attributes: name, nominations, group,
    // centrality, relative centrality, backbone ties.
    std::size_t at = 0;
    for (int k = 0; k < 6; ++k) at = text.find("</td>", at) + 5;
    EXPECT_EQ(text.substr(at, std::string(cell).size()), cell) << text;
  }
}

TEST(AfterGroupsRun, AFaultyAttributeFileIsAUsageErrorNamingItsPlace) {
  struct Case {
    std::string csv;
    std::string message;
  };
  const Case cases[] = {
      {"name,x\nANN,1\nBOB,two\n",
       "quorvane: marks.csv:3: 'two' is not a number (attribute x, column 2)\n"},
      {"name,x\nANN,1,2\n", "quorvane: marks.csv:2: 3 fields where the header has 2\n"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.files["class.dat"] = "G ANN BOB\r\n";
    platform.files["marks.csv"] = c.csv;
    BatchOptions options;
    options.dataFiles = {"class.dat"};
    options.attributesFile = "marks.csv";
    EXPECT_EQ(runBatch(platform, options), kExitUsage);
    EXPECT_EQ(platform.errors, c.message);
    // The two files are the inputs put in above, so the refusal comes before any result is
    // written.
    EXPECT_EQ(platform.files.size(), 2u);  // nothing written
    // Cleared so that the message of the data checks can be compared alone; they must refuse the
    // same file in the same words.
    platform.errors.clear();
    EXPECT_EQ(runDataChecks(platform, options), kExitUsage);
    EXPECT_EQ(platform.errors, c.message);
  }
  FakePlatform platform;
  BatchOptions options;
  // The data file is missing here as well, yet the message names the attribute file, so that one
  // is read first.
  options.dataFiles = {"class.dat"};
  options.attributesFile = "missing.csv";
  EXPECT_EQ(runBatch(platform, options), kExitUsage);
  // Only the beginning is compared, as the reason in parentheses comes from the platform.
  EXPECT_EQ(platform.errors.rfind("quorvane: cannot read --attributes missing.csv (", 0), 0u)
      << platform.errors;
}

}  // namespace
}  // namespace quorvane::testing
