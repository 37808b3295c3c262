// The data check: a file read as a run reads it, every finding on its line
// with the words concerned, and the summary; the check command's exit
// statuses.
#include "check/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/exit_status.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

struct Checked {
  DataCheck check;
  std::string listing;
};

Checked checkBytes(const std::string& data, const std::string& name = "kids.dat") {
  FakePlatform platform;
  platform.files[name] = data;
  InputFile file;
  std::string reason;
  openInput(file, platform, name, reason);
  Checked checked;
  checked.check = checkDataFile(file);
  checked.listing = dataCheckListing(name, checked.check);
  return checked;
}

TEST(DataCheck, AttributeNamesTheDataDoesNotNameAreFindingsOfTheirFile) {
  Checked checked = checkBytes(crlf({"I 101", "G ANN BOB", "G CAT ANN"}));
  checkAttributeNames(checked.check, "marks.csv", {"ANN", "KIM", "cat", "BOB"}, {2, 3, 5, 6});
  EXPECT_EQ(dataCheckListing("kids.dat", checked.check),
            lf({"marks.csv:3: a name the data file does not name: its attributes are not used: KIM",
                "marks.csv:5: a name the data file does not name: its attributes are not used: cat",
                "kids.dat: 3 persons, 1 informant, 2 groups",
                "kids.dat: 2 findings: attribute name not in the data 2"}));
}

// One line of each finding but the two that need a file of their own
// (UTF-16 text, a roster beyond its capacity): the listing worked out by
// hand from the file's lines.
TEST(DataCheck, FixtureWithOneLineOfEachFinding) {
  const std::string data = readFileBytes(std::string(QUORVANE_FIXTURES_DIR) + "/check/class5c.dat");
  ASSERT_FALSE(data.empty());
  Checked checked = checkBytes(data, "class5c.dat");
  EXPECT_EQ(checked.listing,
            lf({
                "class5c.dat:1: a UTF-8 byte-order mark starts the file: it is skipped",
                "class5c.dat:2: words after the header word start a record of their own: extra",
                "class5c.dat:3: words after the informant's name start a record of their own: "
                "G AB1 CD2",
                "class5c.dat:4: a lower-case i is read as a group record, not an informant: "
                "i 102",
                "class5c.dat:5: a line holding a single word is dropped: EF3",
                "class5c.dat:6: a name given 2 times in one group counts 2 times: AB1",
                "class5c.dat:7: names that differ only in letter case are two persons: AB1 ab1",
                "class5c.dat:8: a name of 10 bytes: the map and the objective file are laid out "
                "for 3 or 4: Maximilian",
                "class5c.dat:9: not UTF-8 text: kept as these bytes: \xC9lo",
                "class5c.dat:10: this group writes 10011 pair lines to the subjective file: G",
                "class5c.dat:11: a line holding a single word is dropped: x",
                "class5c.dat:12: a single word after a dropped word is read as a group without "
                "members: y",
                "class5c.dat:13: a lower-case t is read as a group record, not a header: t NOTE",
                "class5c.dat:14: names that differ only in letter case are two persons: "
                "\xC3\x89va \xC3\xA9va",
                "class5c.dat: 155 persons, 1 informant, 10 groups",
                "class5c.dat: 14 findings: byte-order mark 1, not UTF-8 1, words after an "
                "informant's name 1, words after a header word 1, lower-case i or t 2, dropped "
                "word 2, group without members 1, name repeated in a group 1, names differing "
                "only in case 2, name not 3 or 4 bytes long 1, large group 1",
            }));
  EXPECT_EQ(findingCount(checked.check), 14u);
  EXPECT_EQ(checked.check.findings[9].number, 10011u);
}

TEST(DataCheck, CleanFileHasNoFindings) {
  Checked checked = checkBytes(crlf({"# class 4b", "T CLASS4B", "I 101", "G AB1 CD2 EF3",
                                     "G AB1 GH4", "I 102", "G \xC3\xA9va AB1"}));
  EXPECT_EQ(checked.listing,
            lf({"kids.dat: 5 persons, 2 informants, 3 groups", "kids.dat: no findings"}))
      << checked.listing;
  EXPECT_EQ(findingCount(checked.check), 0u);
}

// Case pairs of the alphabets school rosters use; what differs in more
// than case is two names.
TEST(DataCheck, LetterCaseIsFoldedAcrossLatinGreekAndCyrillic) {
  struct Case {
    std::string a, b;
    bool caseOnly;
  };
  const std::vector<Case> cases = {
      {"Kim", "KIM", true},
      {"\xC3\x96tzi", "\xC3\xB6tzi", true},                            // O, o with diaeresis
      {"\xC5\x81uka", "\xC5\x82uka", true},                            // L, l with stroke
      {"\xC5\xB8ves", "\xC3\xBFves", true},                            // Y, y with diaeresis
      {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86", true},  // Greek
      {"\xD0\x94\xD0\x98\xD0\x9C", "\xD0\xB4\xD0\xB8\xD0\xBC", true},  // Cyrillic
      {"\xD0\x81\xD0\xB6", "\xD1\x91\xD0\xB6", true},                  // Cyrillic yo
      {"Ann", "Anne", false},
      {"\xC3\x89va", "Eva", false},
      {"\xC3\x97x", "\xC3\xB7x", false},  // multiplication and division signs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    Checked checked = checkBytes("G " + c.a + " " + c.b + "\r\n");
    EXPECT_EQ(checked.check.countOfKind[static_cast<std::size_t>(FindingKind::CaseOnlyDifference)],
              c.caseOnly ? 1u : 0u)
        << checked.listing;
  }
}

TEST(DataCheck, RefusedAndCutShortFiles) {
  Checked wide = checkBytes(std::string("\xFF\xFEG\0 \0A\0", 8), "wide.dat");
  EXPECT_TRUE(wide.check.utf16Refused);
  EXPECT_EQ(
      wide.listing,
      lf({"wide.dat:1: UTF-16 text: the file is refused (save it as UTF-8 or ANSI text)",
          "wide.dat: 0 persons, 0 informants, 0 groups", "wide.dat: 1 finding: UTF-16 text 1"}));

  // Names of four capitals, so that the capacity is the only finding.
  std::string data = "G";
  for (int i = 0; i <= kMaxPersons; ++i) {
    data += ' ';
    for (int place = 0, rest = i; place < 4; ++place, rest /= 26) {
      data += static_cast<char>('A' + rest % 26);
    }
  }
  Checked full = checkBytes("I 1\r\n" + data + "\r\n");
  ASSERT_EQ(full.check.findings.size(), 1u);
  EXPECT_EQ(full.check.findings[0].kind, FindingKind::TooManyPersons);
  EXPECT_EQ(full.check.findings[0].line, 2u);
  EXPECT_NE(full.listing.find("kids.dat:2: more than 20000 persons: a run stops here\n"),
            std::string::npos);

  FakePlatform platform;
  // The open's read takes the first seven bytes, "G ABCD "; the next fails.
  platform.files["cut.dat"] = "G ABCD EFGH\r\nG IJK LMN\r\n";
  platform.faults["cut.dat"].failReadNumber = 1;
  platform.faults["cut.dat"].reason = "Input/output error";
  InputFile file;
  std::string reason;
  ASSERT_TRUE(openInput(file, platform, "cut.dat", reason));
  DataCheck cut = checkDataFile(file);
  EXPECT_TRUE(cut.readFailed);
  EXPECT_EQ(dataCheckListing("cut.dat", cut),
            lf({"cut.dat: reading failed part way (Input/output error); findings up to there",
                "cut.dat: 1 person, 0 informants, 1 group", "cut.dat: no findings"}));
}

// The check command: a listing per file, nothing written, and the exit
// status of the worst file.
TEST(DataCheckCommand, ListsEveryFileAndExitsByTheWorst) {
  FakePlatform platform;
  platform.files["good.dat"] = "G AB1 CD2\r\n";
  platform.files["odd.dat"] = "G AB1 AB1\r\n";
  EXPECT_EQ(runDataCheck(platform, {"good.dat"}), kExitSuccess);
  EXPECT_EQ(runDataCheck(platform, {"good.dat", "odd.dat"}), kExitIncomplete);
  platform.output.clear();
  EXPECT_EQ(runDataCheck(platform, {"odd.dat", "missing.dat", "good.dat"}), kExitNoData);
  EXPECT_EQ(platform.output,
            lf({"odd.dat:1: a name given 2 times in one group counts 2 times: AB1",
                "odd.dat: 1 person, 0 informants, 1 group",
                "odd.dat: 1 finding: name repeated in a group 1",
                "CANNOT OPEN DATA FILE: missing.dat (No such file or directory)",
                "good.dat: 2 persons, 0 informants, 1 group", "good.dat: no findings"}));
  EXPECT_EQ(platform.files.size(), 2u);  // nothing written
}

}  // namespace
}  // namespace quorvane::testing
