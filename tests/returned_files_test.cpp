// What comes back in, through the real binary: an earlier run's tables read
// back as they were written, hand-edited pairs tables refused by file and
// line, a comparison over nobody, and the usage errors of the options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

const std::string kBinary = QUORVANE_BINARY;

// Three informants name two groups of three; the names start with the
// characters a spreadsheet reads as a formula, so every name cell of the
// tables carries the protective apostrophe.
std::string formulaNames() {
  std::string data = "T K\n";
  for (int i = 1; i <= 12; ++i) {
    data += "I i" + std::to_string(i) + "\nG =A1 +B1 -C1" + (i % 4 == 0 ? "" : " G1") +
            "\nG @D1 'E1 F1\nG H1 J1\n";
  }
  return data;
}
const std::string kFormulaNames = formulaNames();

class ReturnedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = makeScratchFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { removeTree(folder_); }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  BinaryRun run(const std::vector<std::string>& arguments) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.arguments = arguments;
    options.freezeClock = false;
    return runBinary(options);
  }
  // The comparison text with both sides' labels set to "X", so that two
  // comparisons of the same analyses under other names can be set side by side.
  std::string comparisonText(const std::string& name) {
    return readFileBytes(path("COMPARE_" + name + "_05E.txt"));
  }

  std::string folder_;
};

TEST_F(ReturnedFiles, ATableReadBackComparesAsItsDataFileDoes) {
  writeFileBytes(path("a.dat"), kFormulaNames);
  writeFileBytes(path("b.dat"), kFormulaNames);
  ASSERT_EQ(run({"--tables", "a.dat"}).exitStatus, 0);
  const BinaryRun fromData = run({"--compare", "b.dat", "a.dat"});
  ASSERT_EQ(fromData.exitStatus, 0) << fromData.errors;
  const std::string expected = comparisonText("b_a");
  ASSERT_NE(expected.find("9 persons are named in both"), std::string::npos) << expected;
  ASSERT_EQ(expected.find("backbone ties among them: 0"), std::string::npos) << expected;
  const BinaryRun fromTable = run({"--compare", "b.dat", "a_PERSONS_05E.csv"});
  ASSERT_EQ(fromTable.exitStatus, 0) << fromTable.errors;
  EXPECT_EQ(comparisonText("b_a"), expected);
}

// Each edit of a pairs table that would change the figures without a word.
TEST_F(ReturnedFiles, AHandEditedPairsTableIsRefusedByLine) {
  writeFileBytes(path("a.dat"), kFormulaNames);
  writeFileBytes(path("b.dat"), kFormulaNames);
  ASSERT_EQ(run({"--tables", "a.dat"}).exitStatus, 0);
  const std::string pairs = readFileBytes(path("a_PAIRS_05E.csv"));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < pairs.size();) {
    const std::size_t end = pairs.find("\r\n", at);
    lines.push_back(pairs.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 4u);
  auto withLines = [&](std::vector<std::string> edited) {
    std::string text;
    for (const std::string& line : edited) text += line + "\r\n";
    return text;
  };
  auto lastFieldSet = [](std::string line, const std::string& value) {
    return line.substr(0, line.rfind(',') + 1) + value;
  };
  // Row 2 is (=A1, +B1); the mirrored row (+B1, =A1) comes later.
  std::size_t mirror = 0;
  for (std::size_t k = 2; k < lines.size(); ++k) {
    if (lines[k].rfind("\"'+B1\",\"'=A1\",", 0) == 0) mirror = k;
  }
  ASSERT_NE(mirror, 0u) << pairs;
  struct Case {
    std::string label;
    std::vector<std::string> lines;
    std::string error;
  };
  std::vector<Case> cases;
  {
    std::vector<std::string> edited = lines;
    edited.push_back(lines[1]);
    cases.push_back({"a row given twice", edited,
                     "a_PAIRS_05E.csv:" + std::to_string(lines.size() + 1) +
                         ": the pair =A1, +B1 is given twice (also on line 2)"});
  }
  {
    std::vector<std::string> edited = lines;
    edited[mirror] = lastFieldSet(lines[mirror], lines[1].back() == '1' ? "0" : "1");
    cases.push_back(
        {"a mirrored row that disagrees", edited,
         "a_PAIRS_05E.csv:" + std::to_string(mirror + 1) + ": the pair +B1, =A1 has backbone " +
             (lines[1].back() == '1' ? "0" : "1") + " here but " + lines[1].back() + " on line 2"});
  }
  for (const std::string value : {"2", ""}) {
    std::vector<std::string> edited = lines;
    edited[1] = lastFieldSet(lines[1], value);
    cases.push_back({"backbone " + value, edited,
                     "a_PAIRS_05E.csv:2: backbone takes 1 or 0, not '" + value + "'"});
  }
  {
    std::vector<std::string> edited = lines;
    edited.push_back("\"'=A1\",\"'=A1\"" + lines[1].substr(lines[1].find(",", 8)));
    cases.push_back({"a self pair", edited,
                     "a_PAIRS_05E.csv:" + std::to_string(lines.size() + 1) +
                         ": '=A1' is paired with themselves"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFileBytes(path("a_PAIRS_05E.csv"), withLines(c.lines));
    const BinaryRun compared = run({"--compare", "b.dat", "a_PERSONS_05E.csv"});
    EXPECT_EQ(compared.exitStatus, 2) << compared.errors;
    EXPECT_NE(compared.errors.find("quorvane: " + c.error + "\n"), std::string::npos)
        << compared.errors;
  }
}

TEST_F(ReturnedFiles, AComparisonOverNobodyDefinesNoAgreement) {
  writeFileBytes(path("a.dat"), "I i1\nG Ann Bob Cem\nI i2\nG Ann Bob Cem\n");
  writeFileBytes(path("b.dat"), "I i1\nG Dan Eve Fay\nI i2\nG Dan Eve Fay\n");
  const BinaryRun compared = run({"--compare", "a.dat", "b.dat"});
  ASSERT_EQ(compared.exitStatus, 0) << compared.errors;
  const std::string text = comparisonText("a_b");
  for (const std::string line :
       {"Kappa: not defined, asymptotic standard error not defined (under the alternative, as "
        "PSPP's CROSSTABS reports it).\r\n",
        "Adjusted Rand index of the two partitions: not defined over 0 common persons; "
        "normalised mutual information (arithmetic mean of the entropies): not defined over 0 "
        "common persons; a person in no group counts as a group of one.\r\n",
        "Moved: not defined over 0 common persons.\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_EQ(text.find("1.0000"), std::string::npos) << text;
}

}  // namespace
}  // namespace quorvane::testing
