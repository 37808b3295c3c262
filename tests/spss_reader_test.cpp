// Runs the real program with matrices wanted, then a real SPSS-compatible
// reader (GNU PSPP) on the syntax file it wrote, and checks that what the
// reader lists is exactly the co-occurrence table of the data file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_scripts.h"
#include "support/test_files.h"

namespace {

using Groups = std::vector<std::vector<std::string>>;

using quorvane::testing::shellQuoted;

// The persons in the order the data file first names them, and the number of
// times each ordered pair of persons shares a group, counted by hand from the
// groups (both orders, every pair of positions).
struct ExpectedTable {
  std::vector<std::string> persons;
  std::map<std::pair<std::string, std::string>, int> pairs;

  explicit ExpectedTable(const Groups& groups) {
    for (const auto& group : groups) {
      for (const std::string& name : group) {
        bool known = false;
        for (const std::string& person : persons) known = known || person == name;
        if (!known) persons.push_back(name);
      }
      for (std::size_t j = 0; j < group.size(); ++j) {
        for (std::size_t k = 0; k < group.size(); ++k) {
          if (j != k) ++pairs[{group[j], group[k]}];
        }
      }
    }
  }
  int at(const std::string& p, const std::string& q) const {
    auto found = pairs.find({p, q});
    return found == pairs.end() ? 0 : found->second;
  }
};

std::string dataFileText(const Groups& groups) {
  std::string text = "T READERTEST\r\nI 1\r\n";
  for (const auto& group : groups) {
    text += "G";
    for (const std::string& name : group) text += " " + name;
    text += "\r\n";
  }
  return text;
}

// One table as the reader's text output shows it: the header cells, then one
// row of cells per case. A wide table comes in several parts, one below the
// other, each with the same rows; the parts are joined here.
struct ListedTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 1;
  for (std::size_t bar = line.find('|', start); bar != std::string::npos;
       bar = line.find('|', start)) {
    std::string cell = line.substr(start, bar - start);
    std::size_t first = cell.find_first_not_of(' ');
    std::size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    start = bar + 1;
  }
  return cells;
}

ListedTable parseListing(const std::string& output) {
  ListedTable table;
  std::istringstream lines(output);
  std::string line;
  bool inPart = false;
  std::size_t row = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || (line[0] != '|' && line[0] != '+')) {
      inPart = false;
      continue;
    }
    if (line[0] == '+') continue;
    std::vector<std::string> cells = cellsOf(line);
    if (!inPart) {
      inPart = true;
      row = 0;
      table.header.insert(table.header.end(), cells.begin(), cells.end());
      continue;
    }
    if (row == table.rows.size()) table.rows.emplace_back();
    table.rows[row].insert(table.rows[row].end(), cells.begin(), cells.end());
    ++row;
  }
  return table;
}

struct RosterCase {
  Groups groups;
  std::vector<std::string> variables;  // the variable names the reader must show
  // The name column as the reader must show it, in roster order, when it is
  // not the names themselves.
  std::vector<std::string> listedNames;
};

// With a base name other than "data" the run is made from the command line,
// as a name with a line end or another control byte cannot be typed.
void expectReaderListsTable(const RosterCase& c, const std::string& base = "data") {
  const std::string pspp = QUORVANE_PSPP_PROGRAM;

  quorvane::testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::string& dir = scratch.path;
  quorvane::testing::writeFileBytes(dir + "/" + base + ".dat", dataFileText(c.groups));

  // Answers: data file, no statistics, matrices wanted, then q on the end screen.
  std::string run = "cd " + shellQuoted(dir) + " && timeout 60 " + shellQuoted(QUORVANE_BINARY);
  if (base != "data") run += " --no-stats " + shellQuoted(base + ".dat");
  run += " > console.txt 2>&1";
  FILE* program = popen(run.c_str(), "w");
  ASSERT_NE(program, nullptr);
  std::fputs("data.dat\nn\ny\nq\n", program);
  int runStatus = pclose(program);
  ASSERT_TRUE(WIFEXITED(runStatus) && WEXITSTATUS(runStatus) == 0)
      << quorvane::testing::readFileBytes(dir + "/console.txt");

  std::string syntax = quorvane::testing::readFileBytes(dir + "/" + base + "_COOC4SPSS.sps");
  ASSERT_FALSE(syntax.empty());
  quorvane::testing::writeFileBytes(dir + "/copy.sps", syntax + "LIST.\r\n");
  // The listing shows names in the locale's encoding; the data are UTF-8.
  std::string read = "cd " + shellQuoted(dir) + " && LC_ALL=C.UTF-8 timeout 60 " +
                     shellQuoted(pspp) + " copy.sps -O format=txt -o out.txt > pspp.txt 2>&1";
  int readStatus = std::system(read.c_str());
  std::string listing = quorvane::testing::readFileBytes(dir + "/out.txt");
  ASSERT_TRUE(WIFEXITED(readStatus) && WEXITSTATUS(readStatus) == 0)
      << syntax << "\n"
      << listing << quorvane::testing::readFileBytes(dir + "/pspp.txt");
  EXPECT_EQ(listing.find("error"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("warning"), std::string::npos) << listing;

  ExpectedTable expected(c.groups);
  ListedTable table = parseListing(listing);
  std::vector<std::string> header{"name"};
  header.insert(header.end(), c.variables.begin(), c.variables.end());
  EXPECT_EQ(table.header, header) << listing;
  ASSERT_EQ(table.rows.size(), expected.persons.size()) << listing;
  for (std::size_t p = 0; p < expected.persons.size(); ++p) {
    const std::vector<std::string>& cells = table.rows[p];
    ASSERT_EQ(cells.size(), expected.persons.size() + 1) << listing;
    EXPECT_EQ(cells[0], c.listedNames.empty() ? expected.persons[p] : c.listedNames[p]);
    for (std::size_t q = 0; q < expected.persons.size(); ++q) {
      SCOPED_TRACE(expected.persons[p] + " with " + expected.persons[q]);
      EXPECT_EQ(std::strtod(cells[q + 1].c_str(), nullptr),
                expected.at(expected.persons[p], expected.persons[q]))
          << "listed as '" << cells[q + 1] << "'";
    }
  }
}

// Names that begin a command of the reader (SAMPLE, VALUE LABELS) open the
// first and the second name line.
RosterCase commandPrefixRoster() {
  RosterCase c;
  std::vector<std::string> names{"SAM"};
  for (int i = 1; i <= 19; ++i) names.push_back("A" + std::to_string(i));
  names.push_back("VAL");
  for (int i = 1; i <= 4; ++i) names.push_back("B" + std::to_string(i));
  c.variables = names;
  c.groups = {{"SAM", "A1", "A2", "A3"},
              {"A4", "A5", "A6", "A7", "A8", "A9"},
              {"A10", "A11", "A12", "A13", "A14", "A15", "A16", "A17", "A18", "A19"},
              {"VAL", "SAM", "B1"},
              {"B2", "B3", "VAL"},
              {"B4", "SAM", "A1"},
              {"SAM", "A1", "VAL", "A19"}};
  return c;
}

// Numeric IDs, two names that differ only in case, and a name longer than
// the default string column.
RosterCase numericIdRoster() {
  RosterCase c;
  c.groups = {{"101", "202", "Kim"},
              {"KIM", "101", "Maximiliane12"},
              {"303", "Kim", "KIM"},
              {"202", "303", "Maximiliane12", "101"}};
  c.variables = {"V1", "V2", "Kim", "V4", "Maximiliane12", "V6"};
  return c;
}

// Names as real rosters hold them: typographic punctuation, accented names
// that differ only in case, a comma, a leading quote, a double quote, both
// kinds of quote. Only the ASCII name keeps its name as variable name.
RosterCase realWorldRoster() {
  RosterCase c;
  const std::string apostrophe =
      "O\xE2\x80\x99"
      "Brien";
  const std::string dash =
      "Jean\xE2\x80\x93"
      "Luc";
  const std::string squared = "\xC2\xB2x";
  const std::string upper = "\xC3\x89lodie";
  const std::string lower = "\xC3\xA9lodie";
  c.groups = {{apostrophe, dash, squared},
              {upper, lower, "Smith,J"},
              {"'Ann", "O'Ne\"il\"", "\"Bo", "Kim"},
              {"Kim", apostrophe, lower, "Smith,J"},
              {"\"Bo", upper, "'Ann"}};
  c.variables = {"V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9", "Kim"};
  c.listedNames = {apostrophe, dash, squared, upper, lower, "Smith,J", "'Ann",
                   "O'Ne'il'",  // a double quote beside an apostrophe is read as one
                   "\"Bo",     "Kim"};
  return c;
}

TEST(SpssReaderTest, ReadsNamesThatBeginCommands) {
  if (std::string(QUORVANE_PSPP_PROGRAM).empty()) {
    GTEST_SKIP() << "pspp not found: the exports were not checked by a real reader";
  }
  expectReaderListsTable(commandPrefixRoster());
}

TEST(SpssReaderTest, ReadsNumericIdsCaseClashAndLongName) {
  if (std::string(QUORVANE_PSPP_PROGRAM).empty()) {
    GTEST_SKIP() << "pspp not found: the exports were not checked by a real reader";
  }
  expectReaderListsTable(numericIdRoster());
}

TEST(SpssReaderTest, ReadsPunctuationAccentsCommasAndQuotesInNames) {
  if (std::string(QUORVANE_PSPP_PROGRAM).empty()) {
    GTEST_SKIP() << "pspp not found: the exports were not checked by a real reader";
  }
  expectReaderListsTable(realWorldRoster());
}

// A data file whose name holds a line end, a tab and another control byte:
// the syntax names its data with those bytes written apart, as hexadecimal.
TEST(SpssReaderTest, ReadsTheDataOfAFileWhoseNameHoldsControlBytes) {
  if (std::string(QUORVANE_PSPP_PROGRAM).empty()) {
    GTEST_SKIP() << "pspp not found: the exports were not checked by a real reader";
  }
  expectReaderListsTable(numericIdRoster(), "two\nlines");
  expectReaderListsTable(numericIdRoster(), "tab\there\x01and 'quote'");
}

}  // namespace
