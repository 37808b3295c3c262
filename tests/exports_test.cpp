/*
 * Checks the writers of the word-processor matrix, the SPSS data file and the SPSS syntax file
 * byte for byte, along with the rules that turn person names into SPSS variable names. A test
 * fills a population and its co-occurrence table, lets a writer run against the in-memory
 * platform, and compares the stored text with a literal or with lines rebuilt from the same input.
 * The roster has to be set before any cell, because setting it resizes and clears the table.
 * Persons count from 1 throughout, so slot 0 of the roster and of the variable names belongs to
 * nobody.
 */
#include "exports/exports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/test_text.h"

namespace quorvane {
namespace {

using testing::FakePlatform;
using testing::numberedNames;
using testing::splitAt;
using testing::splitLines;

const char* const kWordMatrix = "kids_COOC4WORD.txt";
const char* const kSpssData = "kids_COOC4SPSS.txt";
const char* const kSpssSyntax = "kids_COOC4SPSS.sps";

// The exports of one population, each written into the in-memory platform's
// file as the run would: created, written, closed.
struct ExportRun {
  // Declaration order matters: the screen takes the platform's address and the console is built on
  // the screen, so both need the platform constructed first. The heading's clock captures this, so
  // a copied ExportRun would still read the clock of the original.
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  Population population;
  CoOccurrenceTable table;
  std::string directory = "/data";
  Heading heading{"kids.dat", [this] { return platform.localTime(); }};

  // Persons 1..names.size() with every cell 0.
  void setRoster(const std::vector<std::string>& names) {
    // The empty first entry shifts the names so that roster[p] is person p; nomineeCount leaves it
    // out.
    population.roster.assign(1, std::string());
    population.roster.insert(population.roster.end(), names.begin(), names.end());
    population.nomineeCount = static_cast<Person>(names.size());
    table.size = population.nomineeCount;
    table.cells.assign(names.size() * names.size(), 0);
  }
  void setPair(Person p, Person q, Cell count) {
    // Both mirrored cells are set, which keeps the table symmetric. Tests that need an asymmetric
    // table write through table.at directly.
    table.at(p, q) = count;
    table.at(q, p) = count;
  }
  // The file is closed before its content is looked up, so buffered output has arrived. The
  // returned reference points into this object's platform and must not outlive it.
  const std::string& wordMatrix() {
    OutputFile file;
    openOutput(file, console, kWordMatrix);
    writeWordMatrix(file, population, table, heading, kWordMatrix);
    closeFile(file);
    return platform.files[kWordMatrix];
  }
  const std::string& spssData() {
    OutputFile file;
    openOutput(file, console, kSpssData);
    writeSpssData(file, population, table);
    closeFile(file);
    return platform.files[kSpssData];
  }
  // The data file name only shapes the path inside the FILE= line; the syntax itself is still
  // written under kSpssSyntax, and no data file has to exist.
  const std::string& spssSyntax(const std::string& dataFileName = kSpssData) {
    OutputFile file;
    openOutput(file, console, kSpssSyntax);
    writeSpssSyntax(file, population,
                    spssDataFilePath(dataFileName, platform.isAbsolutePath(dataFileName), directory,
                                     platform.pathSeparator()));
    closeFile(file);
    return platform.files[kSpssSyntax];
  }
};

// A count below 1000 as the cells show it: right-aligned in three, a blank.
std::string cellText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d ", value);
  return text;
}

// GoogleTest builds a new fixture for each test, so files and tables do not carry over between
// tests. Loops over cases create a local ExportRun instead, to get the same fresh start per case.
struct ExportsTest : ::testing::Test, ExportRun {
  void useTwoKids() {
    setRoster({"AB12", "CD34"});
    setPair(1, 2, 12);
  }
};

const std::string kMatrixHeader =
    "***OPEN IN MS WORD; SIMPLE TEXT; 8 PT. FONT; LANDSCAPE, .5 INCH MARGINS ALL AROUND***\r\n"
    "\r\n"
    "            \r\n"
    "(Adapted from Morlequist & Drun's, 1991 quor3501 & quor3505\r\n"
    "           and Morlequist, Pell & Drun's, 2001 quor4\r\n"
    "        Velmoria State University; Department of Psychology\r\n"
    "\r\n"
    "DATE RAN:  03-07-2009      TIME 09:05:03\r\n"
    "- INPUT DATA FILE            = kids.dat\r\n"
    "- OUTPUT CO-OCCURENCE MATRIX = kids_COOC4WORD.txt\r\n";

const std::string kBlockHeading = "CO-OCCURRENCE MATRIX (UP TO 35 NOMINEES ARE SHOWN HORIZONTALLY)";

// ---- Word-processor matrix ----------------------------------------------

TEST_F(ExportsTest, WordMatrixOfTwoPersonsEndsWithoutLineEnd) {
  useTwoKids();
  // Each row begins with a line end instead of finishing with one, hence the bare last row. Row 1
  // is "  1 " plus "AB12" plus the cells "  0 " and " 12 ".
  EXPECT_EQ(wordMatrix(), kMatrixHeader + "\f\r\n" + kBlockHeading + "\r\n" +
                              "        AB12 CD34 \r\n"
                              "  1 AB12  0  12 \r\n"
                              "  2 CD34 12   0 ");
}

TEST_F(ExportsTest, WordMatrixWithoutPersonsEndsAfterHeader) {
  setRoster({});
  EXPECT_EQ(wordMatrix(), kMatrixHeader);
}

// Every block lists every person as a row; the form feed of a later block
// closes the last row of the block before it.
TEST_F(ExportsTest, WordMatrixShowsColumnsInBlocksOf35) {
  struct Case {
    int persons;
    std::vector<std::pair<int, int>> blocks;  // first and last column
  };
  // 35 persons fill one block without opening an empty second one, 36 leave a block of a single
  // column, and 53 leave one of 18.
  const Case cases[] = {{35, {{1, 35}}}, {36, {{1, 35}, {36, 36}}}, {53, {{1, 35}, {36, 53}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.persons);
    ExportRun local;
    std::vector<std::string> names = numberedNames(c.persons);
    local.setRoster(names);
    for (int p = 1; p <= c.persons; ++p) {
      // The formula is deliberately not symmetric: cell (1,2) is 9 but (2,1) is 15, so swapped
      // rows and columns would show. The remainder keeps values within the three-character cell.
      for (int q = 1; q <= c.persons; ++q) local.table.at(p, q) = (p * 7 + q) % 100;
    }
    std::vector<std::string> parts = splitAt(local.wordMatrix(), "\f\r\n");
    ASSERT_EQ(parts.size(), c.blocks.size() + 1);  // the header, then the blocks
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
      auto [first, last] = c.blocks[b];
      std::vector<std::string> lines = splitAt(parts[b + 1], "\r\n");
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.persons) + 2);
      auto name = [&names](int person) { return names[static_cast<std::size_t>(person - 1)]; };
      EXPECT_EQ(lines[0], kBlockHeading);
      std::string columnNames(8, ' ');
      for (int q = first; q <= last; ++q) columnNames += name(q) + " ";
      EXPECT_EQ(lines[1], columnNames);
      for (int p = 1; p <= c.persons; ++p) {
        std::string row = cellText(p) + name(p);
        for (int q = first; q <= last; ++q) row += cellText((p * 7 + q) % 100);
        EXPECT_EQ(lines[static_cast<std::size_t>(p + 1)], row);
      }
    }
  }
}

TEST_F(ExportsTest, WordMatrixWidensRowNumberAndCellBeyondThreeDigits) {
  setRoster(std::vector<std::string>(1000, "X"));
  table.at(1000, 981) = 1234;  // the last block shows columns 981..1000
  const std::string& file = wordMatrix();
  // 1000 columns at 35 a block make 28 full blocks and one of 20, so 29 form feeds cut the file
  // into 30 pieces.
  EXPECT_EQ(splitAt(file, "\f").size(), 30u);
  std::size_t lastRow = file.rfind("\r\n") + 2;
  // The file has no final line end, so the last one found precedes the last row. Starting three
  // characters before that row steps over this line end and finds the one before it.
  std::size_t rowBefore = file.rfind("\r\n", lastRow - 3) + 2;
  EXPECT_EQ(file.substr(rowBefore, 13), "999 X  0   0 ");
  // Three is a minimum width: 1000 and 1234 are written in full and push the rest of the row to
  // the right, whereas row 999 keeps the usual layout.
  EXPECT_EQ(file.substr(lastRow, 15), "1000 X1234   0 ");
}

// ---- SPSS data ----------------------------------------------------------

TEST_F(ExportsTest, SpssDataEndsEveryFieldWithComma) {
  useTwoKids();
  EXPECT_EQ(spssData(), "AB12,0,12,\r\nCD34,12,0,\r\n");
}

// Free-field reading splits at commas and takes a quote as the start of a
// quoted field without accepting a doubled quote inside one.
TEST_F(ExportsTest, SpssDataQuotesNamesThatFreeFieldReadingWouldSplit) {
  struct Case {
    std::string name;
    std::string field;
  };
  // A name without comma or straight quote stays bare. Double quotes enclose it unless it contains
  // one, in which case apostrophes do. With both kinds present, double quotes enclose it and the
  // inner ones become apostrophes, so that name is not preserved exactly. The typographic
  // apostrophe literal is split because the B of "Brien" would otherwise be read as part of the
  // hex escape.
  const Case cases[] = {
      {"Ann", "Ann"},
      {"O\xE2\x80\x99"
       "Brien",
       "O\xE2\x80\x99"
       "Brien"},  // typographic apostrophe: no quote
      {"Smith,J", "\"Smith,J\""},
      {"O'Brien", "\"O'Brien\""},
      {"'Ann", "\"'Ann\""},
      {"Al\"x\"", "'Al\"x\"'"},
      {"\"Ann", "'\"Ann'"},
      {"a,\"b", "'a,\"b'"},
      {"O'Ne\"il\"", "\"O'Ne'il'\""},  // both kinds of quote
      {"a\"'", "\"a''\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRun local;
    local.setRoster({c.name});
    EXPECT_EQ(local.spssData(), c.field + ",0,\r\n");
  }
}

TEST_F(ExportsTest, SpssDataWithoutPersonsIsEmptyFile) {
  setRoster({});
  // Earlier content makes the empty result meaningful: opening the file must discard what was
  // there even though no row follows.
  platform.files[kSpssData] = "old content";
  spssData();
  ASSERT_EQ(platform.files.count(kSpssData), 1u);
  EXPECT_EQ(platform.files[kSpssData], "");
}

// ---- SPSS syntax --------------------------------------------------------

TEST_F(ExportsTest, SpssSyntaxOfTwoPersonsOnDriveFolder) {
  useTwoKids();
  platform.separator = '\\';
  directory = "C:\\DATA";
  // The name column is A8 although the longest name has four characters, so eight is the least
  // width. With no name replaced, there is no VARIABLE LABELS section.
  EXPECT_EQ(spssSyntax(),
            "SET\r\n"
            "UNDEFINED= WARN.\r\n"
            "DATA LIST\r\n"
            "FILE='C:\\DATA\\kids_COOC4SPSS.txt'\r\n"
            "FREE /name (A8)\r\n"
            " AB12 CD34 \r\n"
            ".\r\n"
            "EXECUTE.\r\n");
}

TEST_F(ExportsTest, SpssSyntaxWithoutPersonsHasNoNameLine) {
  setRoster({});
  // Only the name line disappears; the period that ends the DATA LIST command must remain.
  EXPECT_EQ(spssSyntax(),
            "SET\r\nUNDEFINED= WARN.\r\nDATA LIST\r\nFILE='/data/kids_COOC4SPSS.txt'\r\n"
            "FREE /name (A8)\r\n.\r\nEXECUTE.\r\n");
}

TEST_F(ExportsTest, SpssSyntaxPutsTwentyNamesOnALine) {
  for (int persons : {20, 21}) {
    SCOPED_TRACE(persons);
    ExportRun local;
    local.setRoster(numberedNames(persons));
    std::vector<std::string> lines = splitAt(local.spssSyntax(), "\r\n");
    std::string twenty = " ";
    for (const std::string& name : numberedNames(20)) twenty += name + " ";
    // Five fixed lines come first, so the names start at index 5. Twenty names fill that line and
    // the closing period follows directly; the 21st opens a second line.
    EXPECT_EQ(lines[5], twenty);
    EXPECT_EQ(lines[6], persons == 20 ? "." : " P21 ");
  }
}

TEST_F(ExportsTest, SpssSyntaxDataFilePath) {
  struct Case {
    std::string directory;
    char separator;
    std::string dataFileName;
    std::string line4;
  };
  // An absolute name ignores the directory, while a relative one is joined to it, without a second
  // separator when the directory already ends in one. Apostrophes are doubled because the path
  // stands inside an SPSS string in apostrophes.
  const Case cases[] = {
      {"/data", '/', "/home/ann/kids_COOC4SPSS.txt", "FILE='/home/ann/kids_COOC4SPSS.txt'"},
      {"/data", '/', "sub/kids_COOC4SPSS.txt", "FILE='/data/sub/kids_COOC4SPSS.txt'"},
      {"/home/O'Brien", '/', "kids_COOC4SPSS.txt", "FILE='/home/O''Brien/kids_COOC4SPSS.txt'"},
      {"/data", '/', "it's_COOC4SPSS.txt", "FILE='/data/it''s_COOC4SPSS.txt'"},
      {"/", '/', "kids_COOC4SPSS.txt", "FILE='/kids_COOC4SPSS.txt'"},
      {"C:\\", '\\', "kids_COOC4SPSS.txt", "FILE='C:\\kids_COOC4SPSS.txt'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + " " + c.dataFileName);
    ExportRun local;
    local.platform.separator = c.separator;
    local.directory = c.directory;
    local.setRoster({"AB12"});
    EXPECT_EQ(splitAt(local.spssSyntax(c.dataFileName), "\r\n")[3], c.line4);
  }
}

// Names SPSS cannot take as variables are replaced and kept as labels; the
// string column widens to the longest name.
TEST_F(ExportsTest, SpssSyntaxReplacesNamesSpssCannotRead) {
  setRoster({"101", "V2", "ab12", "AB12", "TO", "Name", "K-1", "V1", "x.", "O'Neil", "v1_",
             "Longname123"});
  // A replacement is V plus the person's number, with underscores added until it is free. Person 1
  // cannot be V1, which person 8 really bears, nor V1_, which matches v1_ of person 11, and so
  // becomes V1__. Names kept further down the roster therefore count too. AB12 yields to the
  // earlier ab12, and Name clashes with the string column called name.
  EXPECT_EQ(spssSyntax(),
            "SET\r\n"
            "UNDEFINED= WARN.\r\n"
            "DATA LIST\r\n"
            "FILE='/data/kids_COOC4SPSS.txt'\r\n"
            "FREE /name (A11)\r\n"
            " V1__ V2 ab12 V4 V5 V6 V7 V1 V9 V10 v1_ Longname123 \r\n"
            ".\r\n"
            "VARIABLE LABELS\r\n"
            " V1__ '101'\r\n"
            " /V4 'AB12'\r\n"
            " /V5 'TO'\r\n"
            " /V6 'Name'\r\n"
            " /V7 'K-1'\r\n"
            " /V9 'x.'\r\n"
            " /V10 'O''Neil'\r\n"
            ".\r\n"
            "EXECUTE.\r\n");
}

TEST_F(ExportsTest, SpssVariableNameRules) {
  struct Case {
    std::string name;
    bool kept;
  };
  // A kept name starts with a letter or @, continues with letters, digits or the signs . _ $ # @,
  // does not end in a period and has at most 64 characters. NAME fails only because it matches the
  // string column regardless of case.
  const Case cases[] = {
      {"a", true},
      {"@home", true},
      {"x.y_z$#@9", true},
      {"\xC3\xA9t\xC3\xA9", false},  // readers fold case across Unicode: ASCII only
      {"t\xC3\xA9", false},
      {"O\xE2\x80\x99"
       "Brien",
       false},
      {"Jean\xE2\x80\x93Luc", false},
      {"\xC2\xB2x", false},
      {std::string(64, 'k'), true},
      {std::string(65, 'k'), false},
      {"12", false},
      {"_a", false},
      {"#a", false},
      {"$a", false},
      {".a", false},
      {"a.", false},
      {"a-b", false},
      {"a,b", false},
      {"NAME", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRun local;
    local.setRoster({c.name});
    std::vector<std::string> variables = spssVariableNames(local.population);
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[1], c.kept ? c.name : "V1");
  }
}

TEST_F(ExportsTest, SpssVariableNamesReplaceReservedWordsInAnyCase) {
  for (std::string word :
       {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE", "LT", "NE", "NOT", "OR", "TO", "WITH"}) {
    std::string mixed = word;
    // Adding 32 turns an ASCII capital into its small letter. Starting at index 1 keeps the first
    // capital, so WITH becomes With.
    for (std::size_t i = 1; i < mixed.size(); ++i) mixed[i] = static_cast<char>(mixed[i] + 32);
    for (const std::string& name : {word, mixed}) {
      SCOPED_TRACE(name);
      ExportRun local;
      local.setRoster({"AB", name});
      EXPECT_EQ(spssVariableNames(local.population)[2], "V2");
    }
  }
}

// An accented pair that differs only in case is replaced whole (readers
// would fold it into one name); ASCII names fold A-Z onto a-z.
TEST_F(ExportsTest, SpssVariableNamesReplaceAccentedCasePairsAndFoldAscii) {
  ExportRun local;
  local.setRoster({"\xC3\xA9lodie", "\xC3\x89lodie", "Ann", "aNN"});
  std::vector<std::string> variables = spssVariableNames(local.population);
  EXPECT_EQ(variables[1], "V1");
  EXPECT_EQ(variables[2], "V2");
  EXPECT_EQ(variables[3], "Ann");
  // The first spelling, Ann, keeps its name and the later aNN gives way. The number is the
  // person's place in the roster, not a count of replacements, hence V4 rather than V3.
  EXPECT_EQ(variables[4], "V4");
}

}  // namespace
}  // namespace quorvane
