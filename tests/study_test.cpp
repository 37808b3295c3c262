// A study through the real binary: a school file with two pupils of one
// name, the roster's unnamed pupils in every table and the graph, the done
// line's hint, the comparison of two waves class by class and the study
// tables of --combined, read back by pandas and networkx.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/reference_scripts.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

using FileSet = std::map<std::string, std::string>;  // name -> bytes

const std::string kDebianPython = "/usr/bin/python3";

std::string shellWord(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  return out + "'";
}

bool debianPythonReadsTables() {
  return shellStatus(kDebianPython + " -c 'import pandas, networkx' > /dev/null 2>&1") == 0;
}

// The two Emmas of the issue: one in 3A, one in 4B.
const std::string kTwoEmmas =
    "T CLASS3A\nI Ann\nG Emma Ann Tom\nI Tom\nG Emma Ann Tom\n"
    "T CLASS4B\nI Lea\nG Emma Lea Max\nI Max\nG Emma Lea Max\n";

class Study : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!canFreezeClock()) GTEST_SKIP() << "faketime is not installed: apt-get install faketime";
    folder_ = makeScratchFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { removeTree(folder_); }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    writeFileBytes(path(name), bytes);
  }
  BinaryRun run(const std::vector<std::string>& arguments, const std::string& directory = "") {
    BinaryRunOptions options;
    options.directory = directory.empty() ? folder_ : path(directory);
    options.arguments = arguments;
    return runBinary(options);
  }
  // Every file of a folder but the inputs.
  FileSet resultsIn(const std::string& folder, const std::set<std::string>& inputs) {
    FileSet results;
    for (const std::string& name : filesIn(path(folder))) {
      if (inputs.count(name) == 0) results[name] = readFileBytes(path(folder) + "/" + name);
    }
    return results;
  }
  int python(const std::string& script, const std::string& arguments = "") {
    write("check.py", script);
    return shellStatus("cd " + shellWord(folder_) + " && " + kDebianPython + " check.py " +
                       arguments + " > py.txt 2>&1");
  }

  std::string folder_;
};

// The finding by default, on the done line too; the class-bound alias gives
// every file, the legacy ones included, as the data corrected by hand gives
// it, so each class's groups are what they are when the names differ.
TEST_F(Study, TwoPupilsOfOneNameInTwoClasses) {
  write("a/two.dat", kTwoEmmas);
  write("a/al.csv", "name,use,class\nEmma,Emma.4B,CLASS4B\n");
  std::string corrected = kTwoEmmas;
  for (std::size_t at = corrected.find("G Emma Lea"); at != std::string::npos;
       at = corrected.find("G Emma Lea", at + 1)) {
    corrected.replace(at, 6, "G Emma.4B");
  }
  write("b/two.dat", corrected);

  const BinaryRun check = run({"--check", "two.dat"}, "a");
  EXPECT_EQ(check.exitStatus, 1);
  EXPECT_EQ(check.output,
            "two.dat:8: a name named in the groups of two classes (CLASS3A 2, CLASS4B 2): Emma\n"
            "two.dat: 5 persons, 4 informants, 4 groups\n"
            "two.dat: 1 finding: names in two classes 1\n");
  const BinaryRun plain = run({"--tables", "--html", "two.dat"}, "a");
  EXPECT_EQ(plain.exitStatus, 0) << plain.errors;
  EXPECT_NE(plain.errors.find("; 1 finding: run quorvane --check two.dat\n"), std::string::npos)
      << plain.errors;
  for (const auto& [name, bytes] : resultsIn("a", {"two.dat", "al.csv"})) {
    std::filesystem::remove(path("a/" + name));
  }

  const BinaryRun split = run({"--tables", "--html", "--aliases", "al.csv", "two.dat"}, "a");
  EXPECT_EQ(split.exitStatus, 0) << split.errors;
  EXPECT_EQ(split.errors.find("finding"), std::string::npos) << split.errors;
  const BinaryRun byHand = run({"--tables", "--html", "two.dat"}, "b");
  EXPECT_EQ(byHand.exitStatus, 0) << byHand.errors;
  FileSet expected = resultsIn("b", {"two.dat"});
  const FileSet actual = resultsIn("a", {"two.dat", "al.csv"});
  // The SPSS syntax names its data file by its whole path.
  std::string& syntax = expected["two_COOC4SPSS.sps"];
  syntax.replace(syntax.find(path("b/")), path("b/").size(), path("a/"));
  EXPECT_EQ(expected.size(), 14u);
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(actual.count(name) == 1 && actual.at(name) == bytes) << name;
  }
  EXPECT_NE(actual.at("two_1_NET_OUT_05E.txt").find("N = Emma.4B"), std::string::npos);

  // The done line's hint repeats the lists the run read (Max is on no
  // roster); the alias applied is not counted.
  write("a/r.csv", "name\nEmma\nEmma.4B\nAnn\nTom\nLea\n");
  const BinaryRun hinted = run({"--roster", "r.csv", "--aliases", "al.csv", "two.dat"}, "a");
  EXPECT_NE(hinted.errors.find(
                "; 1 finding: run quorvane --check --roster r.csv --aliases al.csv two.dat\n"),
            std::string::npos)
      << hinted.errors;
}

// The roster's pupils nobody names (ZOE of 3A; KIM is of 4B) in the persons
// and context tables, the graph (networkx: nodes of degree 0, every
// attribute with its type) and the page's "In no group" row.
TEST_F(Study, RosterPupilsNobodyNamesAreInEveryTable) {
  if (!debianPythonReadsTables()) GTEST_SKIP() << "Debian's pandas and networkx are missing";
  write("class3a.dat", readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class3a.dat"));
  write("r.csv", "name,informant,class\nFAYE,0,CLASS3A\nZOE,1,CLASS3A\nKIM,0,CLASS4B\n");
  write("at.csv", "name,score\nFAYE,3\nZOE,5\n");
  // The groups of the backbone ties, which the figures below are of.
  const BinaryRun tables = run({"--tables", "--html", "--quiet", "--groups", "backbone", "--roster",
                                "r.csv", "--attributes", "at.csv", "class3a.dat"});
  ASSERT_EQ(tables.exitStatus, 0) << tables.errors;
  const std::string script = R"(
import math, sys
import networkx as nx
import pandas as pd
persons = pd.read_csv("class3a_PERSONS_05E.csv", keep_default_na=False,
                      float_precision="round_trip")
zoe = persons[persons["name"] == "ZOE"].iloc[0]
assert zoe["slot"] == 26 and zoe["nominations"] == 0 and zoe["group"] == 0, zoe
assert str(zoe["informant"]) == "0" and zoe["on_roster"] == 1, zoe
assert "KIM" not in set(persons["name"])
context = pd.read_csv("class3a_CONTEXT_05E.csv")
row = context[context["name"] == "ZOE"].iloc[0]
assert row["group"] == 0 and row["score"] == 5 and row["score_partners_n"] == 0, row
assert math.isnan(row["score_partners"]) and math.isnan(row["score_group"]), row
graph = nx.read_graphml("class3a_TIES_05E.graphml")
names = {data["name"]: node for node, data in graph.nodes(data=True)}
assert "KIM" not in names and graph.number_of_nodes() == 26, graph.number_of_nodes()
zoe = graph.nodes[names["ZOE"]]
assert graph.degree(names["ZOE"]) == 0
assert zoe["on_roster"] is True and zoe["class"] == "CLASS3A" and zoe["group"] == 0, zoe
assert zoe["network_centrality"] == "isolated" and "centrality" not in zoe, zoe
by_name = persons.set_index("name")
for name, node in names.items():
    data = graph.nodes[node]
    assert data["on_roster"] is (name in ("FAYE", "ZOE")), (name, data)
    assert data["class"] == "CLASS3A", data
    if by_name.loc[name, "centrality"]:
        assert data["centrality"] == by_name.loc[name, "centrality"], (name, data)
        assert isinstance(data["relative_centrality"], float)
        assert data["relative_centrality"] == float(by_name.loc[name, "relative_centrality"])
pairs = pd.read_csv("class3a_PAIRS_05E.csv", float_precision="round_trip").set_index(["x", "y"])
edges = 0
for source, target, data in graph.edges(data=True):
    x, y = graph.nodes[source]["name"], graph.nodes[target]["name"]
    for column in ("exact_p", "q_value", "holm_p"):
        assert isinstance(data[column], float), data
        assert data[column] == pairs.loc[(x, y), column], (x, y, column)
    edges += 1
assert edges > 0
)";
  EXPECT_EQ(python(script), 0) << readFileBytes(path("py.txt"));
  const std::string page = readFileBytes(path("class3a_MAP_05E.html"));
  EXPECT_NE(page.find(">ZOE<"), std::string::npos);
  EXPECT_EQ(page.find("KIM"), std::string::npos);
  // Without the roster one person is in no group; with it ZOE joins her.
  EXPECT_NE(page.find("In no group \xC2\xB7 2 persons"), std::string::npos);
  // In the browser every person of the page's table, ZOE too, has its circle
  // and label, none overlapping.
  if (shellStatus("test -x /usr/bin/chromium") != 0) return;
  std::filesystem::create_directories(path("browser"));
  const int status =
      shellStatus(kDebianPython + " " + shellWord(QUORVANE_PICTURE_CHECKER) + " " +
                  shellWord(path("class3a_MAP_05E.html")) + " " + shellWord(path("browser")) +
                  " > " + shellWord(path("browser.txt")) + " 2>&1");
  if (status == 77) return;
  EXPECT_EQ(status, 0) << readFileBytes(path("browser.txt"));
}

// The second wave of a class: its first wave with every third group record
// left out, so some ties and groups change and the names stay.
// The second wave of a class: every third group left out, and the first
// named persons of the first and the last group exchanged everywhere, so
// that persons move between the waves' groups.
std::string laterWave(const std::string& first) {
  std::vector<std::string> lines = splitLines(first);
  std::string a, b;
  for (const std::string& line : lines) {
    if (line.rfind("G ", 0) != 0) continue;
    const std::string name = splitAt(line.substr(2), " ").front();
    if (a.empty()) a = name;
    b = name;
  }
  std::string later;
  int groups = 0;
  for (const std::string& line : lines) {
    if (line.rfind("G ", 0) != 0) {
      later += line + "\n";
      continue;
    }
    if (++groups % 3 == 0) continue;
    std::string swapped = "G";
    for (const std::string& name : splitAt(line.substr(2), " ")) {
      swapped += " " + (name == a ? b : name == b ? a : name);
    }
    later += swapped + "\n";
  }
  return later;
}

// Four classes in two waves, a fifth in the second wave only: one
// comparison per class, the study comparison table with the figures of the
// four comparisons made one by one, and the file of one side named. The
// data files of the two folders given as lists give the same table.
TEST_F(Study, TwoWavesComparedClassByClass) {
  if (!debianPythonReadsTables()) GTEST_SKIP() << "Debian's pandas and networkx are missing";
  std::filesystem::create_directories(path("wave1"));
  std::filesystem::create_directories(path("wave2"));
  std::filesystem::create_directories(path("single"));
  const std::string generator = std::string(QUORVANE_EXAMPLES_DIR) + "/../bench/generate_sample.py";
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "class" + std::to_string(k) + ".dat";
    ASSERT_EQ(shellStatus(kDebianPython + " " + shellWord(generator) + " 30 " + std::to_string(k) +
                          " " + shellWord(path("wave1/" + name))),
              0);
    write("wave2/" + name, laterWave(readFileBytes(path("wave1/" + name))));
    if (k == 5) {
      std::filesystem::remove(path("wave1/" + name));
      continue;
    }
    const BinaryRun single =
        run({"--quiet", "--output-dir", "single", "--compare", "wave1/" + name, "wave2/" + name});
    ASSERT_EQ(single.exitStatus, 0) << single.errors;
  }
  const BinaryRun waves = run({"--compare", "wave1", "wave2"});
  ASSERT_EQ(waves.exitStatus, 0) << waves.errors;
  EXPECT_NE(waves.errors.find("wave2/class5.dat: no data file of this name in wave1\n"),
            std::string::npos)
      << waves.errors;
  const std::string table = readFileBytes(path("COMPARE_wave1_wave2_CLASSES_05E.csv"));
  for (int k = 1; k <= 4; ++k) {
    const std::string base =
        "COMPARE_wave1-class" + std::to_string(k) + "_wave2-class" + std::to_string(k) + "_05E";
    EXPECT_TRUE(readFileBytes(path("single/" + base + ".txt")) ==
                readFileBytes(path("wave1/" + base + ".txt")))
        << base;
    EXPECT_TRUE(readFileBytes(path("single/" + base + ".csv")) ==
                readFileBytes(path("wave1/" + base + ".csv")))
        << base;
  }
  const std::string script = R"(
import math, re
import pandas as pd
table = pd.read_csv("COMPARE_wave1_wave2_CLASSES_05E.csv", keep_default_na=False)
assert list(table["class"]) == ["class1", "class2", "class3", "class4", "class5"], table
last = table.iloc[4]
assert last["file_a"] == "" and last["file_b"] == "wave2/class5.dat" and last["common"] == "", last
def figure(text):
    return float("nan") if text == "not defined" else float(text)
for _, row in table.iloc[:4].iterrows():
    k = row["class"][-1]
    assert row["file_a"] == f"wave1/class{k}.dat" and row["file_b"] == f"wave2/class{k}.dat"
    text = open(f"single/COMPARE_wave1-class{k}_wave2-class{k}_05E.txt").read()
    persons = re.search(r"Comparison of \S+ \((\d+) persons\) and \S+ \((\d+) persons\): (\d+) ", text)
    assert (int(row["persons_a"]), int(row["persons_b"]), int(row["common"])) == tuple(
        int(g) for g in persons.groups()), (row, persons.groups())
    moved = re.search(r"Moved: (\d+) of (\d+) common", text)
    assert int(row["moved"]) == int(moved.group(1)) and int(moved.group(2)) == int(row["common"])
    assert abs(float(row["moved_share"]) - int(moved.group(1)) / int(moved.group(2))) < 1e-15
    kappa = re.search(r"Kappa: ([^,]+), asymptotic standard error (\S+) ", text)
    ari = re.search(r"Adjusted Rand index of the two partitions: ([^;]+);", text)
    nmi = re.search(r"entropies\): ([^;]+);", text)
    for column, shown in (("kappa", kappa.group(1)), ("kappa_se", kappa.group(2)),
                          ("ari", ari.group(1)), ("nmi", nmi.group(1))):
        value, expected = float(row[column]) if row[column] != "" else float("nan"), figure(shown)
        assert (math.isnan(value) and math.isnan(expected)) or abs(value - expected) <= 5e-5, (
            k, column, row[column], shown)
    matched = len(re.findall(r"^Group \d+ of \S+ \(\d+ common members?\) matches group", text, re.M))
    assert int(row["matched_groups"]) == matched, (k, row["matched_groups"], matched)
assert any(int(moved) > 0 for moved in table["moved"][:4]), table
)";
  EXPECT_EQ(python(script), 0) << readFileBytes(path("py.txt"));
  std::filesystem::remove(path("COMPARE_wave1_wave2_CLASSES_05E.csv"));
  std::vector<std::string> lists = {"--quiet", "--compare"};
  for (const char* wave : {"wave1", "wave2"}) {
    for (const std::string& name : filesIn(path(wave))) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".dat") {
        lists.push_back(std::string(wave) + "/" + name);
      }
    }
  }
  const BinaryRun listed = run(lists);
  ASSERT_EQ(listed.exitStatus, 0) << listed.errors;
  EXPECT_EQ(readFileBytes(path("COMPARE_wave1_wave2_CLASSES_05E.csv")), table);

  // A result file of the waves' comparison that is one of their data files
  // is refused before anything is written.
  std::filesystem::remove(path("COMPARE_wave1_wave2_CLASSES_05E.csv"));
  std::filesystem::create_symlink("wave1/class2.dat", path("COMPARE_wave1_wave2_CLASSES_05E.csv"));
  const std::string pairText = "wave1/COMPARE_wave1-class1_wave2-class1_05E.txt";
  std::filesystem::remove(path(pairText));
  const BinaryRun refused = run({"--compare", "wave1", "wave2"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.errors,
            "quorvane: COMPARE_wave1_wave2_CLASSES_05E.csv, a result file of --compare, is the "
            "data file wave1/class2.dat\n");
  EXPECT_FALSE(fileExists(path(pairText)));
}

// The study tables of --combined: the files table says what each file's
// summary and check say, file by file; the context table has every file's
// rows; the study's syntax reads every table, typed, without a warning.
TEST_F(Study, FilesTableAgreesWithTheSummaries) {
  if (!debianPythonReadsTables()) GTEST_SKIP() << "Debian's pandas and networkx are missing";
  std::filesystem::create_directories(path("wave1"));
  write("wave1/class3a.dat", readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class3a.dat"));
  write("wave1/class4b.dat", readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat"));
  const std::string generator = std::string(QUORVANE_EXAMPLES_DIR) + "/../bench/generate_sample.py";
  ASSERT_EQ(shellStatus(kDebianPython + " " + shellWord(generator) + " 40 7 " +
                        shellWord(path("wave1/school40.dat"))),
            0);
  write("at.csv", "name,score\nFAYE,3\nIVO,4\nA1,2\n");
  const std::vector<std::string> files = {"wave1/class3a.dat", "wave1/class4b.dat",
                                          "wave1/school40.dat"};
  // The groups of the backbone ties: the summary's n is then every group
  // record, as the files table counts them.
  std::vector<std::string> arguments = {"--quiet",      "--tables", "--combined",     "study",
                                        "--split-half", "3",        "--null-samples", "20",
                                        "--attributes", "at.csv",   "--groups",       "backbone"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  const BinaryRun batch = run(arguments);
  ASSERT_EQ(batch.exitStatus, 0) << batch.errors;
  for (const std::string& file : files) {
    const BinaryRun check = run({"--check", "--ignore", "named-once", file});
    const std::string stem = file.substr(0, file.size() - 4);
    write(stem + ".check", check.output);
  }
  const std::string script = R"(
import math, re
import pandas as pd
table = pd.read_csv("study_FILES_05E.csv", keep_default_na=False, na_values=[""])
assert list(table["file"]) == ["wave1/class3a.dat", "wave1/class4b.dat", "wave1/school40.dat"]
for _, row in table.iterrows():
    stem = row["file"][:-4]
    summary = open(stem + "_SUMMARY_05E.txt").read()
    check = open(stem + ".check").read()
    def find(pattern, text=summary):
        found = re.search(pattern, text, re.M)
        assert found, (pattern, stem)
        return found.groups()
    persons, informants, groups = find(r": (\d+) persons?, (\d+) informants?, (\d+) groups?$", check)
    assert (row["persons"], row["informants"], row["group_records"]) == (
        int(persons), int(informants), int(groups)), (row, persons, informants, groups)
    assert find(r"^Backbone analysis: (\d+) persons named in (\d+) groups") == (persons, groups)
    assert row["backbone_ties"] == int(find(r"^Backbone ties: (\d+), the pairs")[0]), row
    header = row["class"]
    assert find(r"^Classes: 1: (\S+) ")[0] == header, row
    q = find(r"^Modularity Q of the groups on the backbone graph: (\S+)\.$")[0]
    assert f"{row['modularity']:.4f}" == q, (row["modularity"], q)
    assert row["null_samples"] == int(find(r"on (\d+) curveball randomisations")[0])
    ties, ties95 = find(r"^Backbone ties: (\d+) observed; mean \S+ and 95th percentile (\S+) in")
    assert int(ties) == row["backbone_ties"] and float(ties95) == row["null_ties_p95"], row
    three, three95 = find(r"^Groups of 3 or more members: (\d+) observed; mean \S+ and 95th "
                          r"percentile (\S+) in")
    assert int(three) == row["groups_of_3"] and float(three95) == row["null_groups_of_3_p95"]
    q95 = find(r"^Modularity Q: \S+ observed; mean \S+ and 95th percentile (\S+) in")[0]
    assert f"{row['null_modularity_p95']:.4f}" == q95, row
    ungrouped = re.search(r"(\d+) persons? ha(?:s|ve) no backbone tie", summary)
    alone = int(ungrouped.group(1)) if ungrouped else 0
    if "Groups found: none" in summary:
        alone = int(persons)
    else:
        assert ungrouped or "every person is in a group" in summary, summary
    assert abs(row["grouped_share"] - (int(persons) - alone) / int(persons)) < 1e-15, row
    ari = re.search(r"^Adjusted Rand index of the halves' groups: mean (\S+),", summary, re.M)
    if ari:
        assert f"{row['split_half_ari_mean']:.4f}" == ari.group(1), (row, ari.group(1))
    else:
        assert math.isnan(row["split_half_ari_mean"]), row
    assert "fitted to within 1e-12 of both margins" in summary and row["model_fit"] <= 1e-12, row
context = pd.read_csv("study_CONTEXT_05E.csv", keep_default_na=False, na_values=[""])
assert set(context["file"]) == set(table["file"]), context
faye = context[context["name"] == "FAYE"].iloc[0]
assert faye["file"] == "wave1/class3a.dat" and faye["class"] == "CLASS3A" and faye["score"] == 3
)";
  EXPECT_EQ(python(script), 0) << readFileBytes(path("py.txt"));
  const std::string pspp = QUORVANE_PSPP_PROGRAM;
  if (pspp.empty()) return;
  ASSERT_EQ(shellStatus("cd " + shellWord(folder_) + " && timeout 60 " + shellWord(pspp) +
                        " study_TABLES_05E.sps -O format=csv -o out.csv > pspp.txt 2>&1"),
            0)
      << readFileBytes(path("pspp.txt"));
  const std::string listing = readFileBytes(path("out.csv")) + readFileBytes(path("pspp.txt"));
  EXPECT_EQ(listing.find("arning"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("rror"), std::string::npos) << listing;
}

// The README's study, step by step, as written: its commands from
// examples/study/ (the first check finds the typo, exit status 1; every
// other step succeeds), then its pandas code, and its R code where Rscript
// is installed.
TEST_F(Study, TheReadmesWalkThroughRunsAsWritten) {
  if (!debianPythonReadsTables()) GTEST_SKIP() << "Debian's pandas and networkx are missing";
  const std::string readme = readFileBytes(std::string(QUORVANE_SOURCE_DIR) + "/README.md");
  const std::size_t start = readme.find("\n## A study from start to end\n");
  ASSERT_NE(start, std::string::npos);
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  std::vector<std::string> commands;
  std::string pythonCode, rCode;
  std::string* fenced = nullptr;
  for (const std::string& line : splitAt(section, "\n")) {
    const std::size_t text = line.find_first_not_of(' ');
    const std::string body = text == std::string::npos ? std::string() : line.substr(text);
    if (fenced != nullptr) {
      if (body == "```") {
        fenced = nullptr;
      } else {
        *fenced += line.substr(std::min<std::size_t>(3, line.size())) + "\n";
      }
    } else if (body == "```python") {
      fenced = &pythonCode;
    } else if (body == "```r") {
      fenced = &rCode;
    } else if (text >= 7 && (body.rfind("quorvane ", 0) == 0 || body.rfind("mkdir ", 0) == 0)) {
      commands.push_back(body);
    }
  }
  ASSERT_EQ(commands.size(), 5u) << section;
  ASSERT_FALSE(pythonCode.empty());
  ASSERT_FALSE(rCode.empty());
  std::filesystem::copy(std::string(QUORVANE_EXAMPLES_DIR) + "/study", folder_,
                        std::filesystem::copy_options::recursive);
  const std::string binaryFolder = std::filesystem::path(QUORVANE_BINARY).parent_path().string();
  for (std::size_t k = 0; k < commands.size(); ++k) {
    const int status =
        shellStatus("cd " + shellWord(folder_) + " && PATH=" + shellWord(binaryFolder) +
                    ":\"$PATH\" " + commands[k] + " > step.txt 2>&1");
    EXPECT_EQ(status, k == 0 ? 1 : 0) << commands[k] << "\n" << readFileBytes(path("step.txt"));
    if (k == 0) {
      EXPECT_NE(readFileBytes(path("step.txt"))
                    .find("wave2/class4b.dat:6: a name not on the roster (nearest: LEF): LEFF"),
                std::string::npos)
          << readFileBytes(path("step.txt"));
    }
  }
  EXPECT_EQ(python(pythonCode), 0) << readFileBytes(path("py.txt"));
  const std::string printed = readFileBytes(path("py.txt"));
  for (const char* shown : {"wave2/class4b.dat", "class3a", "kappa", "modularity"}) {
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << "\n" << printed;
  }
  if (shellStatus("command -v Rscript > /dev/null 2>&1") != 0) return;
  write("walk.R", rCode);
  EXPECT_EQ(shellStatus("cd " + shellWord(folder_) + " && Rscript walk.R > r.txt 2>&1"), 0)
      << readFileBytes(path("r.txt"));
  EXPECT_NE(readFileBytes(path("r.txt")).find("wave2/class4b.dat"), std::string::npos)
      << readFileBytes(path("r.txt"));
}

}  // namespace
}  // namespace quorvane::testing
