/*
 * Checks the text layer under the table writers: CSV fields, float statistics and XML text, then
 * the UTF-8 decoder that finds ill-formed bytes. The table tests append one value to an empty
 * string and compare the bytes exactly. The decoder test walks a byte string by the lengths it
 * gets back, so character, validity and length must agree.
 */
#include "tables/table_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace quorvane {
namespace {

TEST(TableText, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string_view field;
    std::string_view text;
  };
  // A comma, a double quote, CR or LF forces quoting; an apostrophe or a non-ASCII letter does
  // not. Inner quotes are doubled, so a lone quote becomes four: opening, two for the quote,
  // closing.
  const Case cases[] = {
      {"Ann", "Ann"},
      {"", ""},
      {"O'Brien", "O'Brien"},
      {"Smith,J", "\"Smith,J\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\rb", "\"a\rb\""},
      {"a\nb", "\"a\nb\""},
      {"\xC3\x89lodie", "\xC3\x89lodie"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendCsvField(out, c.field);
    EXPECT_EQ(out, c.text) << c.field;
  }
}

TEST(TableText, StatisticsAreTheShortestTextOfTheStoredFloat) {
  struct Case {
    float value;
    std::string_view csv;
    std::string_view xml;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The two formats differ only for non-finite values: NaN is an empty CSV field but NaN in XML,
  // and infinity changes case. One third stops at 0.33333334 because those digits already identify
  // the float.
  const Case cases[] = {
      {0.1f, "0.1", "0.1"},       {1.0f / 3.0f, "0.33333334", "0.33333334"},
      {1.0f, "1", "1"},           {-2.5f, "-2.5", "-2.5"},
      {1e-30f, "1e-30", "1e-30"}, {0.0f, "0", "0"},
      {nan, "", "NaN"},           {inf, "inf", "INF"},
      {-inf, "-inf", "-INF"},
  };
  for (const Case& c : cases) {
    std::string csv;
    std::string xml;
    appendCsvStatistic(csv, c.value);
    appendXmlStatistic(xml, c.value);
    EXPECT_EQ(csv, c.csv);
    EXPECT_EQ(xml, c.xml);
  }
}

TEST(TableText, XmlTextIsEscapedAndAlwaysWellFormed) {
  struct Case {
    std::string_view text;
    std::string_view xml;
  };
  const Case cases[] = {
      {"Ann", "Ann"},
      {"<b>&\"x\"", "&lt;b&gt;&amp;&quot;x&quot;"},
      {"O'Brien", "O'Brien"},
      {"\xC3\xA9", "\xC3\xA9"},  // é
      {"O\xE2\x80\x99"
       "Brien",
       "O\xE2\x80\x99"
       "Brien"},                                                 // typographic apostrophe
      {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},                // Latin-1 bytes
      {"a\xC3", "a\xEF\xBF\xBD"},                                // cut sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xEF\xBF\xBF", "\xEF\xBF\xBD"},                          // U+FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // a four-byte character
      {std::string_view("a\x01"
                        "b",
                        3),
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendXmlText(out, c.text);
    EXPECT_EQ(out, c.xml) << c.text;
  }
}

// The Unicode standard's example of replacing maximal subparts (its table
// 3-8): each ill-formed run the decoder reports becomes one U+FFFD.
TEST(Utf8, IllFormedBytesEndAtTheirMaximalSubpart) {
  // F1 80 80 is cut short by E1 (length 3), E1 80 by C2 (2) and C2 by the letter b (1); the later
  // 80, 80 and BF stand alone.
  std::string_view bytes = "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64";
  std::vector<std::size_t> lengths;
  std::string seen;
  while (!bytes.empty()) {
    const Utf8Sequence sequence = decodeUtf8(bytes);
    lengths.push_back(sequence.length);
    // The narrowing cast loses nothing here, since the well-formed characters in this input are
    // ASCII.
    seen += sequence.wellFormed ? static_cast<char>(sequence.character) : '?';
    // A zero length for non-empty input would make this loop endless.
    bytes.remove_prefix(sequence.length);
  }
  EXPECT_EQ(seen, "a???b?c??d");
  EXPECT_EQ(lengths, (std::vector<std::size_t>{1, 3, 2, 1, 1, 1, 1, 1, 1, 1}));
  const Utf8Sequence euro = decodeUtf8("\xE2\x82\xAC!");
  EXPECT_TRUE(euro.wellFormed);
  EXPECT_EQ(euro.character, U'\u20AC');
  EXPECT_EQ(euro.length, 3u);
  // An overlong form, a surrogate and a value above U+10FFFF end at their
  // second byte.
  for (std::string_view bad : {"\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(decodeUtf8(bad).wellFormed);
    // The second byte is outside the range its lead byte permits, so only the lead is consumed.
    EXPECT_EQ(decodeUtf8(bad).length, 1u);
  }
  EXPECT_EQ(decodeUtf8("").length, 0u);
}

TEST(Utf8, ValidityOfNames) {
  EXPECT_TRUE(isValidUtf8("plain"));
  EXPECT_TRUE(isValidUtf8("\xC3\x89lodie"));
  EXPECT_FALSE(isValidUtf8("\xC9lodie"));
  // A three-byte sequence cut after two bytes is invalid.
  EXPECT_FALSE(isValidUtf8("\xE2\x80"));
  EXPECT_TRUE(isValidUtf8(""));
}

}  // namespace
}  // namespace quorvane
