// The data check: a file read as a run reads it, every finding on its line
// with the words concerned, and the summary; the check command's exit
// statuses.
#include "check/check.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "check/near_spellings.h"
#include "commands/data_check_command.h"
#include "intake/name_lists.h"
#include "io/exit_status.h"
#include "run/run.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "support/test_text.h"
#include "text/csv_reader.h"
#include "text/name_forms.h"

namespace quorvane::testing {
namespace {

struct Checked {
  DataCheck check;
  std::string listing;
};

Checked checkBytes(const std::string& data, const std::string& name = "kids.dat",
                   const CheckOptions& options = CheckOptions{}) {
  FakePlatform platform;
  platform.files[name] = data;
  InputFile file;
  std::string reason;
  openInput(file, platform, name, reason);
  Checked checked;
  checked.check = checkDataFile(file, options);
  checked.listing = dataCheckListing(name, checked.check);
  return checked;
}

CheckOptions withKinds(std::initializer_list<FindingKind> shown,
                       std::initializer_list<FindingKind> hidden) {
  CheckOptions options;
  for (FindingKind kind : shown) options.shown[static_cast<std::size_t>(kind)] = true;
  for (FindingKind kind : hidden) options.shown[static_cast<std::size_t>(kind)] = false;
  return options;
}

std::string fixture(const std::string& name) {
  return readFileBytes(std::string(QUORVANE_FIXTURES_DIR) + "/check/" + name);
}

TEST(DataCheck, AttributeNamesTheDataDoesNotNameAreFindingsOfTheirFile) {
  Checked checked = checkBytes(crlf({"I 101", "G ANN BOB", "G CAT ANN"}), "kids.dat",
                               withKinds({}, {FindingKind::NamedOnce}));
  checkAttributeNames(checked.check, "marks.csv", {"ANN", "KIM", "cat", "BOB"}, {2, 3, 5, 6});
  EXPECT_EQ(dataCheckListing("kids.dat", checked.check),
            lf({"marks.csv:3: a name the data file does not name: its attributes are not used: KIM",
                "marks.csv:5: a name the data file does not name: its attributes are not used "
                "(nearest: CAT): cat",
                "kids.dat: 3 persons, 1 informant, 2 groups",
                "kids.dat: 2 findings: attribute name not in the data 2"}));
  // --ignore attribute-unknown leaves them out.
  Checked ignored = checkBytes(crlf({"I 101", "G ANN BOB", "G CAT ANN"}), "kids.dat",
                               withKinds({}, {FindingKind::NamedOnce}));
  ShownKinds shown = defaultShownKinds();
  shown[static_cast<std::size_t>(*findingKindNamed("attribute-unknown"))] = false;
  checkAttributeNames(ignored.check, "marks.csv", {"KIM"}, {3}, shown);
  EXPECT_TRUE(ignored.check.findings.empty());
}

// One line of each finding of the reading but the two that need a file of
// their own (UTF-16 text, a roster beyond its capacity), with the name
// lengths shown and the names given once (most of them here) hidden: the
// listing worked out by hand from the file's lines.
// The same members again from one informant, in any order, within one
// class: a finding at each repeat, naming the first line. Another informant,
// another class, or records before any informant are no repeat.
TEST(DataCheck, AnInformantGivingTheSameGroupAgain) {
  Checked checked = checkBytes(crlf({"G ANN BOB", "G BOB ANN", "T R1", "I 101", "G ANN BOB CAT",
                                     "G CAT ANN BOB", "G ANN BOB", "G BOB CAT ANN", "I 102",
                                     "G ANN BOB CAT", "T R2", "I 101", "G ANN BOB CAT"}),
                               "kids.dat",
                               withKinds({FindingKind::GroupRepeatedByInformant},
                                         {FindingKind::NamedOnce, FindingKind::NamedInTwoClasses}));
  EXPECT_EQ(checked.listing,
            lf({"kids.dat:6: the informant gave this group already on line 5: the group "
                "analysis counts it once: G CAT ANN BOB",
                "kids.dat:8: the informant gave this group already on line 5: the group "
                "analysis counts it once: G BOB CAT ANN",
                "kids.dat: 3 persons, 3 informants, 8 groups",
                "kids.dat: 2 findings: group repeated by its informant 2"}));
}

TEST(DataCheck, FixtureWithOneLineOfEachFinding) {
  const std::string data = fixture("class5c.dat");
  ASSERT_FALSE(data.empty());
  Checked checked = checkBytes(data, "class5c.dat",
                               withKinds({FindingKind::NameLength}, {FindingKind::NamedOnce}));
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
                "class5c.dat:7: names that differ only in letter case are two persons: AB1 (3) "
                "ab1 (1)",
                "class5c.dat:8: a name of 10 bytes: the map and the objective file are laid out "
                "for 3 or 4: Maximilian",
                "class5c.dat:9: not UTF-8 text: kept as these bytes: \xC9lo",
                "class5c.dat:10: names 1 edit apart are two persons: 102 (1) P102 (1)",
                "class5c.dat:10: this group writes 10011 pair lines to the subjective file: G",
                "class5c.dat:11: a line holding a single word is dropped: x",
                "class5c.dat:12: a single word after a dropped word is read as a group without "
                "members: y",
                "class5c.dat:13: a lower-case t is read as a group record, not a header: t NOTE",
                "class5c.dat:14: names that differ only in letter case are two persons: "
                "\xC3\x89va (1) \xC3\xA9va (1)",
                "class5c.dat: 155 persons, 1 informant, 10 groups",
                "class5c.dat: 15 findings: byte-order mark 1, not UTF-8 1, words after an "
                "informant's name 1, words after a header word 1, lower-case i or t 2, dropped "
                "word 2, group without members 1, name repeated in a group 1, names differing "
                "only in case 2, near spellings 1, name not 3 or 4 bytes long 1, large group 1",
            }));
  EXPECT_EQ(findingCount(checked.check), 15u);
  EXPECT_EQ(checked.check.findings[10].number, 10011u);
}

// Typos of one class: a near spelling, a typographic apostrophe, a letter
// typed composed and decomposed, names given once; and an empty file. The
// listings worked out by hand.
TEST(DataCheck, FindsTyposAndAnEmptyFile) {
  const std::string jose = "Jos\xC3\xA9";
  const std::string joseDecomposed = "Jose\xCC\x81";
  const std::string oNeilTyped = "O\xE2\x80\x99Neil";
  const std::string data = fixture("class6a.dat");
  ASSERT_FALSE(data.empty());
  const std::vector<std::string> typos = {
      "class6a.dat:7: names that differ only in how accents or quotes are encoded are two "
      "persons: O'Neil (2) " +
          oNeilTyped + " (1)",
      "class6a.dat:7: names 1 edit apart are two persons: Mohamed (3) Mohammed (1)",
      "class6a.dat:7: a name given only once in the whole file: Mohammed",
      "class6a.dat:7: a name given only once in the whole file: " + oNeilTyped,
  };
  const std::vector<std::string> decomposed = {
      "class6a.dat:8: names that differ only in how accents or quotes are encoded are two "
      "persons: " +
          jose + " (2) " + joseDecomposed + " (1)",
      "class6a.dat:8: a name given only once in the whole file: " + joseDecomposed,
  };
  const std::string once = "class6a.dat:9: a name given only once in the whole file: Ruth\n";
  const std::string counts = "class6a.dat: 8 persons, 2 informants, 5 groups\n";
  EXPECT_EQ(checkBytes(data, "class6a.dat").listing,
            lf({typos[0], typos[1], typos[2], typos[3], decomposed[0], decomposed[1]}) + once +
                counts +
                "class6a.dat: 7 findings: names differing only in encoding 2, near spellings 1, "
                "names given once 4\n");

  // Hidden kinds are neither listed nor counted.
  CheckOptions ignoring;
  ignoring.shown[static_cast<std::size_t>(FindingKind::NamedOnce)] = false;
  ignoring.shown[static_cast<std::size_t>(FindingKind::SameWhenNormalised)] = false;
  EXPECT_EQ(checkBytes(data, "class6a.dat", ignoring).listing,
            lf({typos[1]}) + counts + "class6a.dat: 1 finding: near spellings 1\n");

  EXPECT_EQ(checkBytes("", "empty.dat").listing,
            lf({"empty.dat:1: the file holds no group record: a run has no persons to analyse",
                "empty.dat: 0 persons, 0 informants, 0 groups",
                "empty.dat: 1 finding: no group record 1"}));
  EXPECT_EQ(fixture("empty.dat"), "");
  EXPECT_EQ(checkBytes(crlf({"T CLASS1", "I 7", "x y"}), "nogroups.dat")
                .check.countOfKind[static_cast<std::size_t>(FindingKind::NoGroups)],
            0u);  // "x y" is a group record, its member y
}

CsvTable csvOf(const std::string& bytes) {
  CsvTable table;
  std::string error;
  EXPECT_TRUE(readCsv(bytes, "list.csv", table, error)) << error;
  return table;
}

// With the roster of its class, the names it does not hold, each with the
// roster names nearest to it; a roster entry of another class is not the
// class's.
TEST(DataCheck, NamesNotOnTheRosterWithTheNearestRosterNames) {
  Roster roster;
  std::string error;
  ASSERT_TRUE(rosterFromCsv(csvOf(fixture("class6a_roster.csv")), "r.csv", roster, error)) << error;
  CheckOptions options;
  options.roster = &roster;
  options.shown[static_cast<std::size_t>(FindingKind::NamedOnce)] = false;
  options.shown[static_cast<std::size_t>(FindingKind::SameWhenNormalised)] = false;
  options.shown[static_cast<std::size_t>(FindingKind::NearSpelling)] = false;
  options.shown[static_cast<std::size_t>(FindingKind::InformantAbsent)] = false;
  options.shown[static_cast<std::size_t>(FindingKind::InformantNotOnRoster)] = false;
  EXPECT_EQ(checkBytes(fixture("class6a.dat"), "class6a.dat", options).listing,
            lf({"class6a.dat:7: a name not on the roster (nearest: Mohamed): Mohammed",
                "class6a.dat:7: a name not on the roster (nearest: O'Neil): O\xE2\x80\x99Neil",
                "class6a.dat:8: a name not on the roster (nearest: Jos\xC3\xA9): Jose\xCC\x81",
                "class6a.dat: 8 persons, 2 informants, 5 groups",
                "class6a.dat: 3 findings: not on the roster 3"}));

  // Ties are all listed, in roster order; a name far from every roster name
  // has none; Kim is on the roster of another class only.
  ASSERT_TRUE(
      rosterFromCsv(csvOf("name,class\nAnna,6a\nAnne,6a\nKim,7b\n"), "r.csv", roster, error));
  EXPECT_EQ(checkBytes(crlf({"T 6a", "G Anny Anna Kim Zbigniew"}), "kids.dat", options).listing,
            lf({"kids.dat:2: a name not on the roster (nearest: Anna, Anne): Anny",
                "kids.dat:2: a name not on the roster (no roster name within reach): Kim",
                "kids.dat:2: a name not on the roster (no roster name within reach): Zbigniew",
                "kids.dat: 4 persons, 0 informants, 1 group",
                "kids.dat: 3 findings: not on the roster 3"}));
}

// The check reads with the aliases, as a run does: the replaced names are
// gone, and each alias applied is listed with how often.
TEST(DataCheck, ListsEachAliasAppliedAndHowOften) {
  NameAliases aliases;
  std::string error;
  ASSERT_TRUE(aliasesFromCsv(csvOf(fixture("class6a_aliases.csv")), "a.csv", aliases, error))
      << error;
  CheckOptions options;
  options.aliases = &aliases;
  EXPECT_EQ(checkBytes(fixture("class6a.dat"), "class6a.dat", options).listing,
            lf({"class6a.dat:7: the aliases file reads this name as Mohamed (1 time, first here): "
                "Mohammed",
                "class6a.dat:7: the aliases file reads this name as O'Neil (1 time, first here): "
                "O\xE2\x80\x99Neil",
                "class6a.dat:8: the aliases file reads this name as Jos\xC3\xA9 (1 time, first "
                "here): Jose\xCC\x81",
                "class6a.dat:9: a name given only once in the whole file: Ruth",
                "class6a.dat: 5 persons, 2 informants, 5 groups",
                "class6a.dat: 1 finding: names given once 1; 3 aliases applied"}));
  // Two names read as one; an alias the data never uses is not listed; and
  // names of one or two characters are never near spellings (A and D).
  ASSERT_TRUE(aliasesFromCsv(csvOf("name,use\nB,A\nC,A\nZ,Y\n"), "a.csv", aliases, error));
  EXPECT_EQ(checkBytes(crlf({"I C", "G A B C", "G C D"}), "kids.dat", options).listing,
            lf({"kids.dat:1: the aliases file reads this name as A (3 times, first here): C",
                "kids.dat:2: a name given 3 times in one group counts 3 times: A",
                "kids.dat:2: the aliases file reads this name as A (1 time, first here): B",
                "kids.dat:3: a name given only once in the whole file: D",
                "kids.dat: 2 persons, 1 informant, 2 groups",
                "kids.dat: 2 findings: name repeated in a group 1, names given once 1; 2 aliases "
                "applied"}));
}

// A school file: a name the groups of two classes give is one person in
// every file, so it is a finding (with the roster's class for it when the
// roster has classes); near spellings of two classes, or of two roster
// names, are two pupils; a class-bound alias splits the two.
TEST(DataCheck, NamesOfTwoClassesInOneSchoolFile) {
  const std::string school = crlf({"T CLASS3A", "G Emma Lena Tom", "G Emma Tom", "T CLASS4B",
                                   "G Emma Leni Max", "G Max Leni", "G Lea Max", "G Lia Max"});
  Roster roster;
  std::string error;
  ASSERT_TRUE(rosterFromCsv(csvOf("name,class\nEmma,CLASS3A\nLea,CLASS4B\nLia,CLASS4B\n"), "r.csv",
                            roster, error));
  NameAliases aliases;
  ASSERT_TRUE(
      aliasesFromCsv(csvOf("name,use,class\nEmma,Emma.4B,CLASS4B\n"), "a.csv", aliases, error))
      << error;
  CheckOptions withRoster = withKinds({}, {FindingKind::NamedOnce, FindingKind::NotOnRoster});
  withRoster.roster = &roster;
  CheckOptions withAliases = withKinds({}, {FindingKind::NamedOnce});
  withAliases.aliases = &aliases;
  struct Case {
    const char* what;
    CheckOptions options;
    std::string listing;
  };
  const Case cases[] = {
      {"plain", withKinds({}, {FindingKind::NamedOnce}),
       lf({"school.dat:5: a name named in the groups of two classes (CLASS3A 2, CLASS4B 1): Emma",
           "school.dat:8: names 1 edit apart are two persons: Lea (1) Lia (1)",
           "school.dat: 7 persons, 0 informants, 6 groups",
           "school.dat: 2 findings: near spellings 1, names in two classes 1"})},
      {"roster", withRoster,
       lf({"school.dat:5: a name named in the groups of two classes (CLASS3A 2, CLASS4B 1; the "
           "roster: CLASS3A): Emma",
           "school.dat: 7 persons, 0 informants, 6 groups",
           "school.dat: 1 finding: names in two classes 1"})},
      {"aliases", withAliases,
       lf({"school.dat:5: the aliases file reads this name as Emma.4B (1 time, first here): Emma",
           "school.dat:8: names 1 edit apart are two persons: Lea (1) Lia (1)",
           "school.dat: 8 persons, 0 informants, 6 groups",
           "school.dat: 1 finding: near spellings 1; 1 alias applied"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkBytes(school, "school.dat", c.options).listing, c.listing) << c.what;
  }
}

// With a roster: a file taking roster rows it mostly never names (a class
// file without T takes the whole school's), the roster's informants without
// an I record, and informants the roster does not hold.
TEST(DataCheck, RosterRowsAndInformants) {
  Roster roster;
  std::string error;
  ASSERT_TRUE(rosterFromCsv(csvOf("name,informant,class\nAnn,1,3A\nTom,1,3A\nBen,0,3A\n"
                                  "Lea,1,4B\nMax,0,4B\nKim,0,4B\nIda,0,4B\n"),
                            "r.csv", roster, error));
  CheckOptions options = withKinds({}, {FindingKind::NamedOnce});
  options.roster = &roster;
  EXPECT_EQ(
      checkBytes(crlf({"I Ann", "G Ann Tom Ben", "I Zoe", "G Ann Tom"}), "3a.dat", options).listing,
      lf({"3a.dat:1: 4 of the 7 roster rows this file takes are never named in it (a file "
          "without T takes every row: a T record gives it its class)",
          "3a.dat:1: an informant on the roster who reported no groups: Tom",
          "3a.dat:1: an informant on the roster who reported no groups: Lea",
          "3a.dat:3: an informant the roster does not hold: Zoe",
          "3a.dat: 3 persons, 2 informants, 2 groups",
          "3a.dat: 4 findings: roster rows never named 1, roster informants without a "
          "report 2, informants not on the roster 1"}));
  // Its class's rows only, with a T record: half of them unnamed is no finding.
  EXPECT_EQ(checkBytes(crlf({"T 4B", "I Lea", "G Lea Max"}), "4b.dat", options).listing,
            lf({"4b.dat: 2 persons, 1 informant, 1 group", "4b.dat: no findings"}));
}

// Near spellings among many names: numbered codes are left alone, and the
// index finds what comparing every pair finds.
TEST(DataCheck, NearSpellingsOfManyNamesAsEveryPairWouldGiveThem) {
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    std::string name;
    for (int k = 0, rest = i * 7919 % 4096; k < 4 + i % 6; ++k, rest /= 3) {
      name += static_cast<char>('a' + (rest + k) % 4);
    }
    names.push_back(name);
  }
  std::string data;
  for (const std::string& name : names) data += "G " + name + " " + name + "x P" + name + "1\r\n";
  CheckOptions options = withKinds({}, {FindingKind::NamedOnce});
  const DataCheck check = checkBytes(data, "kids.dat", options).check;
  // Every distinct pair within reach, by brute force over the persons.
  std::vector<std::string> persons;
  std::unordered_set<std::string> seen;
  for (const std::string& name : names) {
    for (const std::string& person : {name, name + "x", "P" + name + "1"}) {
      if (seen.insert(person).second) persons.push_back(person);
    }
  }
  std::size_t expected = 0;
  for (std::size_t a = 0; a < persons.size(); ++a) {
    for (std::size_t b = a + 1; b < persons.size(); ++b) {
      const std::u32string x = charactersOf(persons[a]);
      const std::u32string y = charactersOf(persons[b]);
      const std::size_t reach = editsWithinReach(std::min(x.size(), y.size()));
      if (editDistance(x, y, 100) <= reach) ++expected;
    }
  }
  EXPECT_GT(expected, 100u);
  EXPECT_EQ(check.countOfKind[static_cast<std::size_t>(FindingKind::NearSpelling)], expected);
  EXPECT_EQ(editDistance(U"kitten", U"sitting", 10), 3u);
  EXPECT_EQ(editDistance(U"kitten", U"sitting", 2), 3u);
  EXPECT_EQ(editDistance(U"", U"abc", 5), 3u);
}

TEST(DataCheck, CleanFileHasNoFindings) {
  Checked checked = checkBytes(crlf({"# class 4b", "T CLASS4B", "I 101", "G AB1 CD2 EF3",
                                     "G AB1 CD2", "I 102", "G \xC3\xA9va EF3", "G \xC3\xA9va"}));
  EXPECT_EQ(checked.listing,
            lf({"kids.dat: 4 persons, 2 informants, 4 groups", "kids.dat: no findings"}))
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
  Checked full = checkBytes("I 1\r\n" + data + "\r\n", "kids.dat",
                            withKinds({}, {FindingKind::NamedOnce, FindingKind::NearSpelling}));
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
  DataCheck cut = checkDataFile(file, withKinds({}, {FindingKind::NamedOnce}));
  EXPECT_TRUE(cut.readFailed);
  EXPECT_EQ(dataCheckListing("cut.dat", cut),
            lf({"cut.dat: reading failed part way (Input/output error); findings up to there",
                "cut.dat: 1 person, 0 informants, 1 group", "cut.dat: no findings"}));
}

// The check command: a listing per file, nothing written, and the exit
// status of the worst file.
TEST(DataCheckCommand, ListsEveryFileAndExitsByTheWorst) {
  FakePlatform platform;
  platform.files["good.dat"] = "G AB1 CD2\r\nG AB1 CD2\r\n";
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
                "good.dat: 2 persons, 0 informants, 2 groups", "good.dat: no findings"}));
  EXPECT_EQ(platform.files.size(), 2u);  // nothing written
}

}  // namespace
}  // namespace quorvane::testing
