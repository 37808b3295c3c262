// The pure text of the files a study keeps beside its data: the CSV reader
// and the forms of a name (composed and decomposed letters, quotes, case,
// characters).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/csv_reader.h"
#include "text/name_forms.h"

namespace quorvane::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows fieldsOf(const CsvTable& table) {
  Rows rows;
  for (const CsvRow& row : table.rows) rows.push_back(row.fields.strings());
  return rows;
}

TEST(CsvReader, ReadsHeaderQuotedFieldsAndEitherLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> header;
    Rows rows;
    std::vector<std::size_t> lines;
  };
  const std::vector<Case> cases = {
      {"name,use\r\nMo,Moh\r\n", {"name", "use"}, {{"Mo", "Moh"}}, {2}},
      {"name,use\nMo,Moh", {"name", "use"}, {{"Mo", "Moh"}}, {2}},
      // A byte-order mark, blank lines, an empty field, commas, quotes and a
      // line end inside quotes (the next row starts two lines further).
      {"\xEF\xBB\xBFname,class\r\n\r\n\"O'Neil, Ann\",\r\n\"Say \"\"hi\"\"\",\"3\r\na\"\nx,y\n\n",
       {"name", "class"},
       {{"O'Neil, Ann", ""}, {"Say \"hi\"", "3\r\na"}, {"x", "y"}},
       {3, 4, 6}},
      {"name\r\n\"\"\r\nJos\xC3\xA9\r\n", {"name"}, {{""}, {"Jos\xC3\xA9"}}, {2, 3}},
      // Saved with semicolons (the header has no comma): commas are text.
      {"\r\nname;score\r\nAnn;1,5\r\n\"B;o\";\n",
       {"name", "score"},
       {{"Ann", "1,5"}, {"B;o", ""}},
       {3, 4}},
      // A header with a comma keeps the comma, semicolons are text.
      {"name,x\nA;B,1\n", {"name", "x"}, {{"A;B", "1"}}, {2}},
      {"name\nA;B\n", {"name"}, {{"A;B"}}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    CsvTable table;
    std::string error;
    ASSERT_TRUE(readCsv(c.bytes, "r.csv", table, error)) << error;
    EXPECT_EQ(table.header, c.header);
    EXPECT_EQ(fieldsOf(table), c.rows);
    std::vector<std::size_t> lines;
    for (const CsvRow& row : table.rows) lines.push_back(row.line);
    EXPECT_EQ(lines, c.lines);
  }
  CsvTable table;
  std::string error;
  ASSERT_TRUE(readCsv("a,b,c\n", "r.csv", table, error));
  EXPECT_EQ(table.separator, ',');
  EXPECT_EQ(table.column("c"), std::optional<std::size_t>(2));
  EXPECT_EQ(table.column("d"), std::nullopt);
}

// Every fault names the file, the line and, within a row, the column in
// characters (the two-byte letter before a fault counts once).
TEST(CsvReader, FaultsNameFileLineAndColumn) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "r.csv:1: no header row"},
      {"\r\n\r\n", "r.csv:3: no header row"},
      {"name,use\r\n\xC3\xA9x,a\"b\r\n",
       "r.csv:2:5: a double quote inside a field that does "
       "not start with one"},
      {"name\r\n\"ab\"c\r\n", "r.csv:2:5: text after a closing double quote"},
      {"name\r\nok\r\n\"open\r\nstill\r\n", "r.csv:3:1: a quoted field is not closed"},
      {"name\r\n\xC3\xA9\xE9t\xC3\xA9\r\n", "r.csv:2:2: not UTF-8 text"},
      {std::string("\xFF\xFEn\0a\0", 6),
       "r.csv:1: UTF-16 text: save the file as UTF-8 (CSV UTF-8)"},
      {std::string("\xFE\xFF\0n\0a", 6),
       "r.csv:1: UTF-16 text: save the file as UTF-8 (CSV UTF-8)"},
      {"name,use\r\na,b\r\nc\r\n", "r.csv:3: 1 fields where the header has 2"},
      {"name,,use\r\n", "r.csv:1: the header row has an empty column name"},
      {"name,use,name\r\n", "r.csv:1: the header row names the column 'name' twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    CsvTable table;
    std::string error;
    EXPECT_FALSE(readCsv(c.bytes, "r.csv", table, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(NameForms, ComposedAndDecomposedLettersMeet) {
  struct Case {
    std::string composed, decomposed;
  };
  const std::vector<Case> cases = {
      {"Jos\xC3\xA9", "Jose\xCC\x81"},                                    // e acute
      {"\xC3\x85sa", "A\xCC\x8Asa"},                                      // A ring
      {"\xC3\xBF", "y\xCC\x88"},                                          // y diaeresis
      {"Zo\xC3\xAB \xC3\x87", "Zoe\xCC\x88 C\xCC\xA7"},                   // e diaeresis, C cedilla
      {"\xC5\xA0t\xC4\x9Bp\xC3\xA1n", "S\xCC\x8Cte\xCC\x8Cpa\xCC\x81n"},  // S, e caron, a acute
      {"\xC5\x90", "O\xCC\x8B"},                                          // O double acute
      {"\xC8\x9A", "T\xCC\xA6"},                                          // T comma below
      {"\xC3\x98 \xC5\x81 \xC3\x9F", "\xC3\x98 \xC5\x81 \xC3\x9F"},       // no decomposition
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.composed);
    EXPECT_EQ(decomposeLatin(c.composed), c.decomposed);
    EXPECT_EQ(composeLatin(c.decomposed), c.composed);
    EXPECT_EQ(decomposeLatin(c.decomposed), c.decomposed);
    EXPECT_EQ(composeLatin(c.composed), c.composed);
  }
  // A mark after a letter it does not go with, after a digit, at the start,
  // and bytes that are no UTF-8 stay as they are.
  for (const std::string text : {"q\xCC\x81", "1\xCC\x81",
                                 "\xCC\x81"
                                 "a",
                                 "\xE9t\xC3"}) {
    EXPECT_EQ(composeLatin(text), text);
    EXPECT_EQ(decomposeLatin(text), text);
  }
}

TEST(NameForms, QuotesCaseAndCharacters) {
  EXPECT_EQ(foldQuotes("O\xE2\x80\x99Neil \xE2\x80\x98"
                       "a\xE2\x80\x9B\xE2\x80\xB2\xCA\xBC\xC2\xB4"),
            "O'Neil 'a''''");
  EXPECT_EQ(foldQuotes("\xE2\x80\x9C"
                       "x\xE2\x80\x9D \xE2\x80\x9E\xE2\x80\x9F\xE2\x80\xB3"),
            "\"x\" \"\"\"");
  EXPECT_EQ(foldQuotes("\xC2\xAB"
                       "a\xC2\xBB `b` \xFF"),
            "\xC2\xAB"
            "a\xC2\xBB `b` \xFF");
  EXPECT_EQ(foldLetterCase("\xC3\x89va KIM \xC5\x81uka \xFF"), "\xC3\xA9va kim \xC5\x82uka \xFF");
  EXPECT_EQ(charactersOf("Jos\xC3\xA9"), (std::u32string{U'J', U'o', U's', 0xE9}));
  EXPECT_EQ(charactersOf("a\xE9"), (std::u32string{U'a', 0xDCE9}));
}

}  // namespace
}  // namespace quorvane::testing
