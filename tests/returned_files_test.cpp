// What comes back in, through the real binary: an earlier run's tables read
// back as they were written, hand-edited pairs tables refused by file and
// line, a comparison over nobody, and the usage errors of the options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/reference_scripts.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"
#include "text/csv_reader.h"
#include "text/text.h"

namespace quorvane::testing {
namespace {

const std::string kBinary = QUORVANE_BINARY;
const std::string kGenerator = QUORVANE_SAMPLE_GENERATOR;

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

class ReturnedFiles : public ScratchFolderTest {
 protected:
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

  // The status of the binary run in the folder under `ulimit -v kilobytes`,
  // its standard output and error in out.txt.
  int limitedStatus(std::uint64_t kilobytes, const std::string& arguments) {
    return shellStatus("cd '" + folder_ + "' && timeout 120 bash -c 'ulimit -v " +
                       std::to_string(kilobytes) + "; exec " + kBinary + " " + arguments +
                       "' > out.txt 2>&1");
  }
  std::string generated(int persons, int seed, const std::string& name) {
    if (shellStatus("/usr/bin/python3 '" + kGenerator + "' " + std::to_string(persons) + " " +
                    std::to_string(seed) + " '" + path(name) + "'") != 0) {
      return {};
    }
    return readFileBytes(path(name));
  }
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

// Memory that runs out while a list or the check is read is told, never an
// abort: 20 limits from 50 MB to 2 GB, each reader and the check of a data
// file with 20000 persons.
TEST_F(ReturnedFiles, MemoryLimitsGiveNotEnoughMemoryNeverAnAbort) {
  if (sanitizedBuild()) GTEST_SKIP() << "the sanitizers need more address space than ulimit -v";
  ASSERT_FALSE(generated(20000, 3, "school.dat").empty());
  writeFileBytes(path("a.dat"), kFormulaNames);
  std::string roster = "name,class,informant\n";
  std::string aliases = "name,use\n";
  std::string attributes = "name,score,grade\n";
  for (int k = 0; roster.size() < (4u << 20); ++k) {
    const std::string name = "Pupil" + std::to_string(1000000 + k);
    roster += name + ",3A,1\n";
    aliases += name + "," + name + "x\n";
    attributes += name + ",1.5," + std::to_string(k % 6) + "\n";
  }
  writeFileBytes(path("roster.csv"), roster);
  writeFileBytes(path("aliases.csv"), aliases);
  writeFileBytes(path("attributes.csv"), attributes);
  const std::vector<std::string> commands = {
      "--check school.dat", "--check --roster roster.csv a.dat",
      "--check --aliases aliases.csv a.dat", "--check --attributes attributes.csv a.dat"};
  std::vector<std::size_t> refused(commands.size(), 0);
  for (int step = 0; step < 20; ++step) {
    const auto kilobytes = static_cast<std::uint64_t>(50000.0 * std::pow(40.0, step / 19.0));
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const std::string label = "ulimit -v " + std::to_string(kilobytes) + ": " + commands[c];
      const int status = limitedStatus(kilobytes, commands[c]);
      const std::string console = readFileBytes(path("out.txt"));
      EXPECT_TRUE(status == 0 || status == 1) << label << ": status " << status << "\n" << console;
      EXPECT_EQ(console.find("terminate"), std::string::npos) << label << "\n" << console;
      if (console.find("NOT ENOUGH MEMORY: ") == std::string::npos) continue;
      ++refused[c];
      EXPECT_EQ(status, 1) << label;
      EXPECT_NE(console.find(" NEEDS MORE MEMORY THAN THE ADDRESS-SPACE LIMIT OF " +
                             std::to_string(kilobytes / 1000) + " MB ALLOWS (ulimit -v " +
                             std::to_string(kilobytes) + ")\n"),
                std::string::npos)
          << label << "\n"
          << console;
    }
  }
  // The lowest limits are too low for each, the highest are not.
  for (std::size_t c = 0; c < commands.size(); ++c) {
    EXPECT_GE(refused[c], 1u) << commands[c];
    EXPECT_LT(refused[c], 20u) << commands[c];
  }
}

// The C library's per-thread reservations would fail runs that fit.
TEST_F(ReturnedFiles, TwentyRunsThatFitCompleteUnderAnAddressSpaceLimit) {
  if (sanitizedBuild()) GTEST_SKIP() << "the sanitizers need more address space than ulimit -v";
  ASSERT_FALSE(generated(1000, 7, "school.dat").empty());
  for (int k = 0; k < 20; ++k) {
    const int status = limitedStatus(800000, "--tables --no-sync --quiet school.dat");
    ASSERT_EQ(status, 0) << "run " << k + 1 << "\n" << readFileBytes(path("out.txt"));
  }
}

// A device, a folder or a FIFO as a list would be read for ever, or block.
TEST_F(ReturnedFiles, AListThatIsNoRegularFileIsAUsageError) {
  writeFileBytes(path("a.dat"), kFormulaNames);
  writeFileBytes(path("b.dat"), kFormulaNames);
  std::filesystem::create_directory(path("folder_PERSONS_05E.csv"));
  ASSERT_EQ(mkfifo(path("fifo_PERSONS_05E.csv").c_str(), 0600), 0);
  for (const std::string list : {"/dev/full", "folder_PERSONS_05E.csv", "fifo_PERSONS_05E.csv"}) {
    for (const std::string option : {"--roster", "--aliases", "--attributes", "--compare"}) {
      SCOPED_TRACE(option + " " + list);
      // A compared data file keeps the data file's rules: only a persons
      // table is a list here.
      if (option == "--compare" && list == "/dev/full") continue;
      const BinaryRun refused =
          option == "--compare" ? run({option, list, "b.dat"}) : run({option, list, "a.dat"});
      EXPECT_EQ(refused.exitStatus, 2);
      EXPECT_EQ(refused.errors, "quorvane: " + option + " " + list +
                                    " is not a regular file (a folder, a device or a FIFO)\n");
    }
  }
}

// What a message echoes of a file or of its name is shown escaped: no byte
// of it reaches the terminal as a control.
TEST_F(ReturnedFiles, EchoedControlCharactersAreShownEscaped) {
  writeFileBytes(path("a.dat"), kFormulaNames);
  writeFileBytes(path("r.csv"),
                 "name,x\n\x1B]0;pwned\x07"
                 "A,1\n");
  writeFileBytes(path("n.dat"),
                 "I i1\nG Ann\xE2\x80\xAE"
                 "Bob Cem\x9B"
                 "x Dan\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"--roster", "r.csv", "a.dat"}, "quorvane: r.csv:2: '\\x1B]0;pwned\\x07A' cannot be"},
      {{"--check", "n.dat"}, "Ann\\u202EBob"},
      {{"--check", "n.dat"}, "Cem\\x9Bx"},
      {{"--tables", "gone\x1B[2J.dat"}, "gone\\x1B[2J.dat"},
  };
  for (const Case& c : cases) {
    const BinaryRun shown = run(c.arguments);
    const std::string console = shown.output + shown.errors;
    SCOPED_TRACE(c.shown + "\n" + console);
    EXPECT_NE(console.find(c.shown), std::string::npos);
    EXPECT_EQ(console.find('\x1B'), std::string::npos);
    EXPECT_EQ(console.find('\x07'), std::string::npos);
    EXPECT_EQ(console.find("\xE2\x80\xAE"), std::string::npos);
  }
}

// Every text cell of every table a spreadsheet opens: names, classes,
// attribute columns, the study tables' file column and the comparison's
// names. A cell that would start a formula is a number or is protected.
TEST_F(ReturnedFiles, NoTableCellStartsAFormula) {
  std::string data = "T @K\n" + kFormulaNames.substr(4);
  writeFileBytes(path("=HYPERLINK(1).dat"), data);
  writeFileBytes(path("b.dat"), data);
  writeFileBytes(path("attr.csv"), "name,+score,=x\n=A1,1,2\n+B1,2,3\n-C1,3,4\n");
  const BinaryRun tables = run({"--tables", "--combined", "study", "--attributes", "attr.csv",
                                "=HYPERLINK(1).dat", "b.dat"});
  ASSERT_EQ(tables.exitStatus, 0) << tables.errors;
  const BinaryRun compared = run({"--compare", "=HYPERLINK(1).dat", "b.dat"});
  ASSERT_EQ(compared.exitStatus, 0) << compared.errors;
  std::size_t files = 0;
  std::size_t protectedCells = 0;
  for (const std::string& name : filesIn(folder_)) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".csv" || name == "attr.csv") continue;
    ++files;
    CsvTable table;
    std::string error;
    ASSERT_TRUE(readCsv(readFileBytes(path(name)), name, table, error)) << error;
    std::vector<std::string> cells = table.header;
    for (const CsvRow& row : table.rows) {
      for (std::size_t k = 0; k < row.fields.size(); ++k) cells.emplace_back(row.fields[k]);
    }
    for (const std::string& cell : cells) {
      if (cell.rfind("'", 0) == 0) ++protectedCells;
      if (cell.empty() || std::string_view("=+-@\t\r").find(cell[0]) == std::string_view::npos) {
        continue;
      }
      char* end = nullptr;
      std::strtod(cell.c_str(), &end);
      EXPECT_EQ(end, cell.c_str() + cell.size()) << name << ": " << cell;
    }
  }
  // 2 x persons, pairs, groups, context; 5 study tables (the files table
  // among them); the comparison.
  EXPECT_EQ(files, 14u);
  EXPECT_GT(protectedCells, 100u);
}

// A spreadsheet's habits: semicolons with decimal commas, R's NA, a study's
// code for "no answer", and names the aliases rename.
TEST_F(ReturnedFiles, AnAttributeFileSavedWithSemicolonsIsReadAndSaidSo) {
  writeFileBytes(path("a.dat"), kFormulaNames);
  writeFileBytes(path("attr.csv"), "name;score\r\nA1;1,5\r\n+B1;NA\r\n-C1;-99\r\nH1;2,5\r\n");
  writeFileBytes(path("al.csv"), "name,use\nA1,=A1\n");
  const BinaryRun tables = run({"--tables", "--null-samples", "0", "--attributes", "attr.csv",
                                "--missing", "-99", "--aliases", "al.csv", "a.dat"});
  ASSERT_EQ(tables.exitStatus, 0) << tables.errors;
  const std::string summary = readFileBytes(path("a_SUMMARY_05E.txt"));
  EXPECT_NE(summary.find("Attributes: the file was saved with ';' between the fields, so ',' was "
                         "read as the decimal mark (1,5 as 1.5).\r\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("Attributes: 1 value equal to a --missing code was read as missing.\r\n"),
            std::string::npos)
      << summary;
  // Own values: =A1 (A1 through the alias) 1.5, +B1 and -C1 missing, H1 2.5.
  CsvTable context;
  std::string error;
  ASSERT_TRUE(readCsv(readFileBytes(path("a_CONTEXT_05E.csv")), "context", context, error))
      << error;
  std::map<std::string, std::string> own;
  for (const CsvRow& row : context.rows) {
    own[std::string(csvCellText(row.fields[0]))] = std::string(row.fields[2]);
  }
  EXPECT_EQ(own["=A1"], "1.5");
  EXPECT_EQ(own["+B1"], "");
  EXPECT_EQ(own["-C1"], "");
  EXPECT_EQ(own["H1"], "2.5");
}

// The tables' syntax names its files as the legacy syntax does: a line end
// in a name would end the command.
TEST_F(ReturnedFiles, TheTablesSyntaxReadsAFileWhoseNameHoldsALineEnd) {
  const std::string pspp = QUORVANE_PSPP_PROGRAM;
  if (pspp.empty()) GTEST_SKIP() << "PSPP is not installed";
  writeFileBytes(path("x\ny.dat"), kFormulaNames);
  ASSERT_EQ(run({"--tables", "x\ny.dat"}).exitStatus, 0);
  const std::string syntax = readFileBytes(path("x\ny_TABLES_05E.sps"));
  EXPECT_NE(syntax.find("/FILE='x' + X'0A' + 'y_PERSONS_05E.csv'"), std::string::npos) << syntax;
  const int status = shellStatus("cd '" + folder_ + "' && " + pspp +
                                 " \"$(printf 'x\\ny_TABLES_05E.sps')\" -O format=txt -o out.txt");
  EXPECT_EQ(status, 0) << readFileBytes(path("out.txt"));
}

}  // namespace
}  // namespace quorvane::testing
