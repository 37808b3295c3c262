#include "tables/table_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "text/text.h"

namespace quorvane {
namespace {

TEST(TableText, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string_view field;
    std::string_view text;
  };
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

TEST(Utf8, ValidityOfNames) {
  EXPECT_TRUE(isValidUtf8("plain"));
  EXPECT_TRUE(isValidUtf8("\xC3\x89lodie"));
  EXPECT_FALSE(isValidUtf8("\xC9lodie"));
  EXPECT_FALSE(isValidUtf8("\xE2\x80"));
  EXPECT_TRUE(isValidUtf8(""));
}

}  // namespace
}  // namespace quorvane
