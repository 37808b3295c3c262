// Intake: the words, comments and line ends of the data file, the records
// they form, the population tables, the listing and the subjective file.
#include "intake/intake.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/fake_platform.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

// Intake of `data`, with the report (and in a statistics run the subjective
// file) open in memory.
struct IntakeFixture {
  FakePlatform platform;
  // Members are initialised in the order they are declared, so platform has to stand before the
  // screen that points at it, and the screen before the console built on it.
  Screen screen{&platform};
  OutputSet console{screen};
  InputFile data;
  OutputFile report;
  OutputFile subjective;
  bool statistics;
  Intake intake;
  // Filled by readAll(); after read() alone it is still default-constructed, so a test that looks
  // at cells has to call readAll().
  CoOccurrenceTable table;
  // The data must be stored in the platform before openInput() looks for it by name, so a test
  // hands its text to the constructor and cannot change it later. Reading is left to read() or
  // readAll(), which lets the token tests put a TokenReader on the same open files.
  explicit IntakeFixture(const std::string& text, bool withStatistics = true)
      : statistics(withStatistics) {
    platform.files["data.dat"] = text;
    std::string reason;
    EXPECT_TRUE(openInput(data, platform, "data.dat", reason));
    openOutput(report, console, "report.txt");
    if (statistics) openOutput(subjective, console, "sub.txt");
  }
  // Intake alone: no table is built and the outputs stay open. The capacity test relies on this,
  // since a table for 20000 persons would have 400 million cells.
  IntakeOutcome read() {
    // A null pointer in place of the subjective file marks a run without statistics.
    intake = readNominations(data, report, statistics ? &subjective : nullptr);
    return intake.outcome;
  }
  // Closes both outputs after building the table, so the texts are compared in their final state.
  // The subjective file is closed even when the constructor never opened it.
  IntakeOutcome readAll() {
    IntakeOutcome outcome = read();
    table = buildCoOccurrenceTable(intake.population, intake.records);
    closeFile(report);
    closeFile(subjective);
    return outcome;
  }
  const Population& population() const { return intake.population; }
  // Looking a file up this way adds an empty entry if the name is missing, so these two accessors
  // cannot show that a file was never made; use files.count() for that.
  const std::string& reportText() { return platform.files["report.txt"]; }
  const std::string& subjectiveText() { return platform.files["sub.txt"]; }
  // Persons are numbered from 1, so slot 0 of the roster is skipped here.
  std::vector<std::string> roster() const {
    return {intake.population.roster.begin() + 1, intake.population.roster.end()};
  }
};

using Tokens = std::vector<std::pair<std::string, bool>>;

struct TokenCase {
  std::string data;
  Tokens tokens;       // what successive calls deliver, up to the first empty token
  int reportLineEnds;  // line ends written for skipped comments
};

TEST(TokenReader, WordsAndTheirLineEnds) {
  // Each token is paired with whether it was the last word on its line. Some literals are split in
  // two because a hex escape takes in all the hex digits after it: "\x01" directly followed by C
  // would be read as the single byte 0x1C.
  const std::vector<TokenCase> cases = {
      {"", {{"", true}}, 0},
      {"G A1 B2\r\n", {{"G", false}, {"A1", false}, {"B2", true}, {"", true}}, 0},
      {"G A1 B2", {{"G", false}, {"A1", false}, {"B2", true}, {"", true}}, 0},
      // Blanks before the line end do not hide it.
      {"G A1 B2  \r\nG C3\r\n",
       {{"G", false}, {"A1", false}, {"B2", true}, {"G", false}, {"C3", true}, {"", true}},
       0},
      {"I \r\n101\r\n", {{"I", true}, {"101", true}, {"", true}}, 0},
      // A comment line gives a report line end and no word.
      {"# class 4b\r\nG A1\r\n", {{"G", false}, {"A1", true}, {"", true}}, 1},
      // A comment after a word ends that word's line.
      {"A1 #note\r\nB2\r\n", {{"A1", true}, {"B2", true}, {"", true}}, 1},
      {"#a\r\n#b\r\n\r\nX", {{"X", true}, {"", true}}, 2},
      {"A#1 B\r\n", {{"A#1", false}, {"B", true}, {"", true}}, 0},
      {"A\tB\x01"
       "C\x7f"
       "D\r\n",
       {{"A", false},
        {"B", false},
        {"C\x7f"
         "D",
         true},
        {"", true}},
       0},
      {"\xe9t\xe9 \xff\r\n", {{"\xe9t\xe9", false}, {"\xff", true}, {"", true}}, 0},
      {"A B\x1a"
       "C D\r\n",
       {{"A", false}, {"B", true}, {"", true}},
       0},
      {"A\x1a", {{"A", true}, {"", true}}, 0},
      // Lone LF and lone CR end lines and comments alike.
      {"# c\nG A\nG B\n", {{"G", false}, {"A", true}, {"G", false}, {"B", true}, {"", true}}, 1},
      {"G A\rG B\r", {{"G", false}, {"A", true}, {"G", false}, {"B", true}, {"", true}}, 0},
      // A "#" that is the last byte is no comment line.
      {"A\r\n#", {{"A", true}, {"", true}}, 0},
      {"A\r\n# end", {{"A", true}, {"", true}}, 1},
  };
  for (const TokenCase& c : cases) {
    IntakeFixture in(c.data);
    TokenReader words(in.data, in.report);
    Tokens got;
    // The cap ends the loop with a failed comparison, not a hang, should the reader never deliver
    // an empty token. The longest case needs six calls.
    for (int call = 0; call < 20; ++call) {
      words.next();
      got.emplace_back(words.token(), words.endOfLine());
      if (words.token().empty()) break;
    }
    words.next();  // and every further call delivers the same
    EXPECT_EQ(words.token(), "");
    EXPECT_TRUE(words.endOfLine());
    closeFile(in.report);
    EXPECT_EQ(got, c.tokens) << c.data;
    // The reader is alone on this report, so the line ends of skipped comments are the whole
    // expected text.
    std::string lineEnds;
    for (int i = 0; i < c.reportLineEnds; ++i) lineEnds += "\r\n";
    EXPECT_EQ(in.reportText(), lineEnds) << c.data;
  }
}

// Lines as an editor numbers them: CR LF, lone CR and lone LF each end one,
// a comment's line end too, also when a CR LF pair straddles two reads.
TEST(TokenReader, WordsKnowTheirLine) {
  using Lines = std::vector<std::pair<std::string, std::size_t>>;
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"# c\r\nG A\rG B\n\nG C # x\r\n\r\nD\r\n",
       {{"G", 2}, {"A", 2}, {"G", 3}, {"B", 3}, {"G", 5}, {"C", 5}, {"D", 7}, {"", 8}}},
      {"G ABCD\r\nX\r\r\nY", {{"G", 1}, {"ABCD", 1}, {"X", 2}, {"Y", 4}, {"", 4}}},
      {"#a\r#b\n#c\r\n  X \t\r\n", {{"X", 4}, {"", 5}}},
  };
  for (const auto& [data, lines] : cases) {
    IntakeFixture in(data);
    TokenReader words(in.data, in.report);
    Lines got;
    do {
      words.next();
      got.emplace_back(words.token(), words.line());
    } while (!words.token().empty());
    EXPECT_EQ(got, lines) << data;
  }
}

// Holds four groups under two informants, the last with a single member. The final CR LF adds a
// fifth, member-less record, hence groupRecordCount 5 beside groupCount 4.
const std::string kClassFour = crlf({"# class 4b, autumn", "T CLASS4B", "I 101", "G A1 B2 C3",
                                     "G D4 E5", "I 102", "G A1 C3", "G B2"});

TEST(Intake, ClassFourFillsTablesListingAndSubjectiveFile) {
  IntakeFixture in(kClassFour);
  EXPECT_EQ(in.readAll(), IntakeOutcome::Complete);
  const Population& t = in.population();
  EXPECT_EQ(in.roster(), (std::vector<std::string>{"A1", "B2", "C3", "D4", "E5"}));
  EXPECT_EQ(t.nomineeCount, 5);
  EXPECT_EQ(t.nominationCount, (std::vector<Count>{0, 2, 2, 2, 1, 1}));
  // Each nomination adds the number of other members in its group: A1 gets 2 from "A1 B2 C3" and 1
  // from "A1 C3", which makes 3, while B2 gets 2 and then 0 for standing alone. Slot 0 is unused.
  EXPECT_EQ(t.coOccurrenceTotal, (std::vector<Count>{0, 3, 2, 3, 1, 1}));
  EXPECT_EQ(t.informantCount, 2);
  EXPECT_EQ(t.groupRecordCount, 5);
  EXPECT_EQ(t.groupCount, 4);
  const std::vector<std::vector<Cell>> expected = {
      {0, 1, 2, 0, 0}, {1, 0, 1, 0, 0}, {2, 1, 0, 0, 0}, {0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}};
  for (int p = 1; p <= 5; ++p) {
    for (int q = 1; q <= 5; ++q)
      EXPECT_EQ(in.table.at(p, q),
                expected[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(q - 1)])
          << p << q;
  }
  // Each group record writes its pairs and then "=", so the single-member group and the
  // member-less last record leave a bare "=" each before the closing "#".
  EXPECT_EQ(in.subjectiveText(), crlf({"INFORM 101", "A1-B2", "A1-C3", "B2-C3", "=", "D4-E5", "=",
                                       "INFORM 102", "A1-C3", "=", "=", "=", "#"}));
  // A person is listed where first named. Nothing follows "I = 102" because A1, C3 and B2 are
  // already in the roster by then.
  EXPECT_EQ(in.reportText(), crlf({"", "INFORMANTS AND THEIR NOMINATIONS (as they were found):", "",
                                   "", "DATA FILE HEADER:", "  T = CLASS4B", ""}) +
                                 "  I = 101  N = A1  N = B2  N = C3  N = D4  N = E5  I = 102");
}

TEST(Intake, RunWithoutStatisticsWritesNoSubjectiveLines) {
  IntakeFixture in(kClassFour, false);
  in.readAll();
  EXPECT_EQ(in.platform.files.count("sub.txt"), 0u);
  EXPECT_EQ(in.population().nomineeCount, 5);
  EXPECT_EQ(in.population().groupCount, 4);
}

struct RecordCase {
  std::string name;
  std::string data;
  std::vector<std::string> roster;
  // One "=" for each group record, with or without pairs, and "#" at the end.
  std::string subjective;
  Count groupRecords;
  // One less than groupRecords where the data is empty or ends in CR LF, equal to it where the
  // data ends in a lone LF or without a line end. A record such as the lone "Y", which has no
  // members, still counts.
  Count groups;
};

// The trace the data check reads: each record and dropped word with its
// line, and whether an I or T line held more words; the run's reading is
// the same with or without it.
TEST(Intake, TraceNotesEveryRecordWithItsLine) {
  using K = TracedKind;
  // Holds the traced fields compared as a whole; the group index is left out and checked
  // separately below.
  struct Traced {
    K kind;
    std::size_t line;
    std::string firstWord, recordWord;
    bool endsItsLine;
    bool operator==(const Traced&) const = default;
  };
  const std::string data =
      crlf({"# c", "T CLASS 4B", "I 101 G A B", "X", "Y", "G A", "I", "Z", "i 102"});
  IntakeFixture traced(data);
  RecordTrace trace;
  // Calls readNominations() directly because read() passes no trace, so this fixture's outputs
  // must be closed by hand before their texts are compared.
  traced.intake = readNominations(traced.data, traced.report, &traced.subjective, &trace);
  std::vector<Traced> got;
  for (const TracedRecord& r : trace.records) {
    got.push_back({r.kind, r.line, r.firstWord, r.recordWord, r.endsItsLine});
  }
  const std::vector<Traced> expected = {
      {K::Header, 2, "T", "CLASS", false},  {K::DroppedWord, 2, "4B", "", true},
      {K::Informant, 3, "I", "101", false}, {K::Group, 3, "G", "", false},
      {K::DroppedWord, 4, "X", "", true},   {K::Group, 5, "Y", "", true},
      {K::Group, 6, "G", "", false},        {K::DroppedWord, 7, "I", "", true},
      {K::Group, 8, "Z", "", true},         {K::Group, 9, "i", "", false},
      {K::Group, 10, "", "", true},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(trace.records[3].group, 0u);
  EXPECT_EQ(trace.records[9].group, 4u);

  IntakeFixture plain(data);
  plain.readAll();
  closeFile(traced.report);
  closeFile(traced.subjective);
  EXPECT_EQ(traced.reportText(), plain.reportText());
  EXPECT_EQ(traced.subjectiveText(), plain.subjectiveText());
  EXPECT_EQ(traced.roster(), plain.roster());
}

TEST(Intake, RecordShapes) {
  // The word that begins a group is never a member. After a dropped "G", A1 takes that place and
  // B2 is the sole person; in "I 101 X Y" it is X, leaving Y.
  const std::vector<RecordCase> cases = {
      {"empty file", "", {}, crlf({"=", "#"}), 1, 0},
      {"lone G is dropped", crlf({"G", "A1 B2"}), {"B2"}, crlf({"=", "=", "#"}), 2, 1},
      {"two lone words",
       crlf({"X", "Y", "G A B"}),
       {"A", "B"},
       crlf({"=", "A-B", "=", "=", "#"}),
       3,
       2},
      // A blank before the line end does not hide it: "I" is a lone word.
      {"lone I with a trailing blank",
       "I \r\n101\r\nG A B\r\n",
       {"A", "B"},
       crlf({"=", "A-B", "=", "=", "#"}),
       3,
       2},
      {"lone I then a number",
       crlf({"I", "101", "G A B"}),
       {"A", "B"},
       crlf({"=", "A-B", "=", "=", "#"}),
       3,
       2},
      {"word after informant ends its line",
       crlf({"I 101 X", "G A B"}),
       {"A", "B"},
       crlf({"INFORM 101", "A-B", "=", "=", "#"}),
       2,
       1},
      {"word after informant starts a group",
       crlf({"I 101 X Y"}),
       {"Y"},
       crlf({"INFORM 101", "=", "=", "#"}),
       2,
       1},
      {"header takes one word",
       crlf({"T CLASS 4B", "G A B"}),
       {"A", "B"},
       crlf({"A-B", "=", "=", "#"}),
       2,
       1},
      {"lower-case i and t are kind words",
       crlf({"i A B", "t C"}),
       {"A", "B", "C"},
       crlf({"A-B", "=", "=", "=", "#"}),
       3,
       2},
      {"I T G inside a group are names",
       crlf({"G I T G"}),
       {"I", "T", "G"},
       crlf({"I-T", "I-G", "T-G", "=", "=", "#"}),
       2,
       1},
      {"person named twice", crlf({"G A1 A1"}), {"A1"}, crlf({"A1-A1", "=", "=", "#"}), 2, 1},
      {"case makes two persons",
       crlf({"G ann Ann"}),
       {"ann", "Ann"},
       crlf({"ann-Ann", "=", "=", "#"}),
       2,
       1},
      {"no line end at the end", "G A B", {"A", "B"}, crlf({"A-B", "=", "#"}), 1, 1},
      {"LF-only lines",
       "G A B\nG C D\n",
       {"A", "B", "C", "D"},
       crlf({"A-B", "=", "C-D", "=", "#"}),
       2,
       2},
      {"trailing blanks and comments end the group",
       "G A B  \r\nG C #x\r\nG D E\r\n",
       {"A", "B", "C", "D", "E"},
       crlf({"A-B", "=", "=", "D-E", "=", "=", "#"}),
       4,
       3},
  };
  for (const RecordCase& c : cases) {
    IntakeFixture in(c.data);
    EXPECT_EQ(in.readAll(), IntakeOutcome::Complete) << c.name;
    EXPECT_EQ(in.roster(), c.roster) << c.name;
    EXPECT_EQ(in.subjectiveText(), c.subjective) << c.name;
    EXPECT_EQ(in.population().groupRecordCount, c.groupRecords) << c.name;
    EXPECT_EQ(in.population().groupCount, c.groups) << c.name;
  }
}

TEST(Intake, PersonNamedTwiceInOneRecordCountsAtBothPositions) {
  IntakeFixture in(crlf({"G A1 A1 B2"}));
  in.readAll();
  const Population& t = in.population();
  EXPECT_EQ(t.nominationCount[1], 2);
  // Each of A1's two positions sees two others, giving 2 x 2 = 4. The row agrees: cell (1, 1)
  // counts the pair of A1s from both sides, and cell (1, 2) counts B2 once for each A1.
  EXPECT_EQ(t.coOccurrenceTotal[1], 4);
  EXPECT_EQ(in.table.at(1, 1), 2);
  EXPECT_EQ(in.table.at(1, 2), 2);
  EXPECT_EQ(in.table.at(2, 1), 2);
  EXPECT_EQ(in.subjectiveText(), crlf({"A1-A1", "A1-B2", "A1-B2", "=", "=", "#"}));
}

TEST(Intake, TwentyThousandPersonsFitAndOneMoreStops) {
  std::string names = "G";
  for (int i = 1; i <= kMaxPersons; ++i) names += " P" + std::to_string(i);
  {
    IntakeFixture in(names + "\r\n", false);
    EXPECT_EQ(in.read(), IntakeOutcome::Complete);
    EXPECT_EQ(in.population().nomineeCount, kMaxPersons);
  }
  // P1 is already in the roster and needs no new place, so it is EXTRA that stops the intake. The
  // count stays at the capacity.
  IntakeFixture in(names + " P1 EXTRA\r\n", false);
  EXPECT_EQ(in.read(), IntakeOutcome::TooManyPersons);
  EXPECT_EQ(in.population().nomineeCount, kMaxPersons);
}

}  // namespace
}  // namespace quorvane::testing
