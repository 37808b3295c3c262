/*
 * Checks how the significant pairs of names are sorted, thinned of their mirrored doubles and
 * written out as the objective file and the map file, plus the note that ends the report. The
 * writing tests go through ReliabilityRun, which orders the pairs once at construction and writes
 * either file from that one list into an in-memory platform. The sort tests call the sort directly
 * and compare it with fixed lists or with a slow comparison written from the definition. Expected
 * file texts are exact to the byte, with CR LF line ends.
 */
#include "reliability/reliability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "io/io.h"
#include "support/fake_platform.h"

namespace quorvane {
namespace {

using testing::FakePlatform;
using Pairs = std::vector<std::string>;

const char* const kReport = "class4b_1_NET_OUT_05E.txt";
// Appears just as a name inside the closing note; no test here creates it.
const char* const kSubjective = "class4b_KAPPA_SUB_05E.txt";
const char* const kObjective = "class4b_KAPPA_OBJ_05E.txt";
const char* const kMap = "class4b_2_SCM_MAP_05E.txt";

// The pairs' files, written as the run writes them: ordered once, then each
// file created, written and closed.
struct ReliabilityRun {
  // The order of these members matters: screen takes the address of platform and console takes
  // screen, so each must be constructed before the next.
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  Pairs ordered;

  explicit ReliabilityRun(Pairs pairs) : ordered(orderSignificantPairs(std::move(pairs))) {}
  // The reference leads into this run's platform and dies with it, so a caller that outlives the
  // run must copy the text.
  const std::string& objectiveFile() {
    OutputFile file;
    openOutput(file, console, kObjective);
    writeObjectiveFile(file, ordered);
    closeFile(file);
    return platform.files[kObjective];
  }
  const std::string& mapFile() {
    OutputFile file;
    openOutput(file, console, kMap);
    writeMapFile(file, ordered);
    closeFile(file);
    return platform.files[kMap];
  }
};

std::string lines(const Pairs& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text + "\r\n";
  return joined;
}

// Returns by value, so the text is copied before the local run and its platform are destroyed.
std::string objectiveFileOf(Pairs pairs) {
  ReliabilityRun run(std::move(pairs));
  return run.objectiveFile();
}

// The list passes through orderSignificantPairs before the map is written, so the map groups what
// that ordering leaves, not the list as given.
std::string mapFileOf(Pairs pairs) {
  ReliabilityRun run(std::move(pairs));
  return run.mapFile();
}

// ---- Sort -----------------------------------------------------------------

struct SortCase {
  const char* what;
  Pairs given;
  Pairs sorted;
};

TEST(ReliabilitySort, DescendingFoldedOrderWithByteOrderTies) {
  // The byte-above-127 texts are split after \xE9 because a hex escape takes in every hex digit
  // that follows, and A and B are hex digits. As unsigned, \xE9 is 233 and beats Z (90); as a
  // signed char it would be negative and lose.
  const SortCase cases[] = {
      {"a-z fold onto A-Z, so b beats a", {"ab12-XY99", "AB13-XY99"}, {"AB13-XY99", "ab12-XY99"}},
      {"the dash (45) is below letters", {"AB-CD12", "ABC-D12"}, {"ABC-D12", "AB-CD12"}},
      {"a folds to A (65), below _ (95)", {"aAB-C", "_AB-C"}, {"_AB-C", "aAB-C"}},
      {"a beginning is the smaller", {"AB1-C", "AB1-CD"}, {"AB1-CD", "AB1-C"}},
      {"bytes above 127 are unsigned",
       {"ZAB-C",
        "\xE9"
        "AB-C"},
       {"\xE9"
        "AB-C",
        "ZAB-C"}},
      {"case-only ties in byte order, descending",
       {"ABCD-X123", "abcd-X123", "AbCd-X123"},
       {"abcd-X123", "AbCd-X123", "ABCD-X123"}},
      {"emptied slots go last", {"", "101-202", "", "202-101"}, {"202-101", "101-202", "", ""}},
  };
  for (const SortCase& c : cases) {
    Pairs pairs = c.given;
    sortSignificantPairs(pairs);
    EXPECT_EQ(pairs, c.sorted) << c.what;
  }
}

TEST(ReliabilitySort, ResultDoesNotDependOnInputOrder) {
  Pairs forward{"abcd-X123", "ABCD-X123", "AbCd-x123", "ABCD-x123", "ABCE-A"};
  Pairs backward(forward.rbegin(), forward.rend());
  sortSignificantPairs(forward);
  sortSignificantPairs(backward);
  EXPECT_EQ(forward, backward);
  // ABCE-A leads because E beats D. The other four fold to the same text, so raw bytes decide: a
  // (97) beats A (65), then b beats B, then x (120) beats X (88). Only identical texts can tie,
  // which leaves one possible result.
  EXPECT_EQ(forward, (Pairs{"ABCE-A", "abcd-X123", "AbCd-x123", "ABCD-x123", "ABCD-X123"}));
}

// The order by its definition: fold a-z, compare as unsigned bytes with a
// beginning the smaller, descending; ties in plain byte order, descending.
bool referenceComesFirst(const std::string& a, const std::string& b) {
  auto fold = [](std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  };
  const std::string fa = fold(a), fb = fold(b);
  // std::string compares its characters as unsigned bytes and ranks a beginning below the longer
  // text, as the definition asks.
  if (fa != fb) return fa > fb;
  // Reached when the texts differ in case alone or not at all; equal texts give false, which
  // std::sort requires of its comparison.
  return a > b;
}

TEST(ReliabilitySort, ShortAndLongTextsFollowTheSameOrder) {
  // Texts of up to 24 bytes sort on fixed keys, a list with a longer one on
  // the texts themselves: both must give the definition's order, with zero
  // bytes, bytes above 127, case variants and beginnings of each other.
  const std::string alphabet("aAbB-\0\xE9zZ0", 10);
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::uint32_t seed = 7;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat in short cycles, so the upper half is used.
    return (seed >> 16) % range;
  };
  Pairs pairs;
  for (int i = 0; i < 400; ++i) {
    std::string text;
    // Lengths run from 0 to 23, so the variants below with one byte more reach 24, the longest
    // text the fixed keys hold. Length 0 adds empty texts, which belong at the end.
    const std::uint32_t length = next(24);
    for (std::uint32_t k = 0; k < length; ++k) text.push_back(alphabet[next(10)]);
    pairs.push_back(text);
    if (i % 7 == 0) {
      // Longer texts that begin with this one, a zero byte among them.
      pairs.push_back(text + std::string(1, '\0'));
      pairs.push_back(text + "a");
    }
  }
  for (bool withLong : {false, true}) {
    Pairs given = pairs;
    // This text has 28 bytes; one such entry is enough to move the whole list off the fixed keys.
    if (withLong) given.push_back("AbCdEfGhIjKlMn-OpQrStUvWxYz0");
    Pairs expected = given;
    std::sort(expected.begin(), expected.end(), referenceComesFirst);
    sortSignificantPairs(given);
    EXPECT_EQ(given, expected) << (withLong ? "with a long text" : "short texts only");
  }
}

// ---- Objective file and thinning -----------------------------------------

struct ObjectiveCase {
  const char* what;
  Pairs appended;
  std::string file;
};

TEST(ReliabilityObjectiveFile, WritesSortedPairsWithMirrorsThinned) {
  // A mirror key is the last four characters, a dash, then the first four: AB12-CD34 gives
  // CD34-AB12. For 202-101 it gives -101-202-, which is no pair in the list, so both orders stay.
  // Thinning removes mirrors, not repeats.
  const ObjectiveCase cases[] = {
      {"the lower of a mirrored pair stays",
       {"CD34-AB12", "AB12-CD34", "AB12-EF56"},
       lines({"AB12-EF56", "AB12-CD34"})},
      {"three-character names are never thinned",
       {"202-101", "101-202"},
       lines({"202-101", "101-202"})},
      {"folded order decides", {"ab12-XY99", "AB13-XY99"}, lines({"AB13-XY99", "ab12-XY99"})},
      {"dash below letters", {"AB-CD12", "ABC-D12"}, lines({"ABC-D12", "AB-CD12"})},
      {"a name paired with itself is its own mirror",
       {"AB12-AB12", "AB12-CD34"},
       lines({"AB12-CD34"})},
      {"a pair appended twice is written twice",
       {"AB12-CD34", "AB12-CD34"},
       lines({"AB12-CD34", "AB12-CD34"})},
      {"both orders appended twice: the lower order twice",
       {"AB12-CD34", "AB12-CD34", "CD34-AB12", "CD34-AB12"},
       lines({"AB12-CD34", "AB12-CD34"})},
      {"mirror keys match with case",
       {"ab12-CD34", "CD34-AB12"},
       lines({"CD34-AB12", "ab12-CD34"})},
      // "ABCDE-FGH" has the mirror key "-FGH-ABCD", but not the other way
      // round: only the lower entry matches and is emptied.
      {"an entry matched by a mirror key it does not return",
       {"-FGH-ABCD", "ABCDE-FGH"},
       lines({"ABCDE-FGH"})},
      {"no pair at all", {}, ""},
  };
  for (const ObjectiveCase& c : cases) {
    EXPECT_EQ(objectiveFileOf(c.appended), c.file) << c.what;
  }
}

TEST(ReliabilityObjectiveFile, OrderLeavesListSortedWithEmptiedSlots) {
  // CD34-AB12 sorts into the second place and is emptied there as the mirror of AB12-CD34. Its
  // slot stays, since thinning follows the sort and does not close gaps.
  EXPECT_EQ(orderSignificantPairs(
                {"AB12-CD34", "CD34-AB12", "AB12-EF56", "101-202", "202-101", "CD34-EF56"}),
            (Pairs{"CD34-EF56", "", "AB12-EF56", "AB12-CD34", "202-101", "101-202"}));
  EXPECT_EQ(orderSignificantPairs({"CD34-AB12", "AB12-CD34"}), (Pairs{"", "AB12-CD34"}));
}

// Every ordered pair of 200 four-character names, appended as the statistics
// pages append them: each tie must be listed once, in its lower order.
TEST(ReliabilityObjectiveFile, ThinsEveryMirroredPairOfALargeTable) {
  // Adding 1000 and dropping the first digit pads with zeros: 7 becomes 1007, then P007. Every
  // name must have four characters, or its mirrored pairs would not be thinned.
  auto name = [](int k) { return "P" + std::to_string(1000 + k).substr(1); };
  const int persons = 200;
  Pairs appended;
  for (int x = 1; x <= persons; ++x)
    for (int y = 1; y <= persons; ++y)
      if (x != y) appended.push_back(name(x) + "-" + name(y));
  std::string objective;
  std::string map;
  // Builds both expected files from the rule alone: of the 39800 appended pairs the 19900 with the
  // smaller name first stay, in descending order. The last person heads no line, so x starts one
  // below, with P199-P200.
  for (int x = persons - 1; x >= 1; --x) {
    map += name(x) + ":  ";
    for (int y = persons; y > x; --y) {
      objective += name(x) + "-" + name(y) + "\r\n";
      map += name(y) + " ";
    }
    map += "\r\n";
  }
  ReliabilityRun run(std::move(appended));
  EXPECT_EQ(run.objectiveFile(), objective);
  EXPECT_EQ(run.mapFile(), map);
}

// ---- Map file --------------------------------------------------------------

struct MapCase {
  const char* what;
  Pairs list;  // as the objective step leaves it
  std::string file;
};

TEST(ReliabilityMap, GroupsPartnersUnderTheirHead) {
  // A line collects the partners of its head from its own entry to the end of the list, past other
  // heads. So the first ABCD line holds Z99 and X99, and after abcd a new ABCD line lists X99
  // again.
  const MapCase cases[] = {
      {"emptied slots are skipped",
       {"CD34-EF56", "", "AB12-EF56", "AB12-CD34"},
       "CD34:  EF56 \r\nAB12:  EF56 CD34 \r\n"},
      {"a gap inside one head keeps one line",
       {"AB12-EF56", "", "AB12-9999"},
       "AB12:  EF56 9999 \r\n"},
      {"three-character heads",
       {"202-101", "101-303", "101-202"},
       "202 :  101 \r\n101 :  303 202 \r\n"},
      {"mixed name lengths", {"ABCD-EFG", "ABC-DEFG"}, "ABCD:  EFG \r\nABC :  DEFG \r\n"},
      {"five-character names: no partner", {"ABCDE-FGHIJ"}, "ABCD:  \r\n"},
      {"nine characters: last four", {"ABCDE-FGH"}, "ABCD:  -FGH \r\n"},
      {"a head reappearing after another case starts a new line",
       {"ABCD-Z99", "abcd-Y99", "ABCD-X99"},
       "ABCD:  Z99 X99 \r\nabcd:  Y99 \r\nABCD:  X99 \r\n"},
      {"no pair at all", {}, ""},
  };
  for (const MapCase& c : cases) {
    EXPECT_EQ(mapFileOf(c.list), c.file) << c.what;
  }
}

TEST(ReliabilityMap, PartnerTextByLengthAndDashPlace) {
  // The head is the first four characters, a dash in fourth place shown as a space. Seven
  // characters give the last three as partner and nine the last four. With eight, a dash in fourth
  // place gives the last four and one in fifth the last three, so ABC--FGH gives both -FGH and
  // FGH.
  const MapCase cases[] = {
      {"8, dash fourth", {"ABC-DEFG"}, "ABC :  DEFG \r\n"},
      {"8, dash fifth", {"ABCD-EFG"}, "ABCD:  EFG \r\n"},
      {"8, dash third", {"AB-CDEFG"}, "AB-C:  \r\n"},
      {"8, dash fourth and fifth: both texts", {"ABC--FGH"}, "ABC :  -FGH FGH \r\n"},
      {"9, dash anywhere", {"AB-CDEFGH"}, "AB-C:  EFGH \r\n"},
      {"7, dash anywhere", {"A-BCDEF"}, "A-BC:  DEF \r\n"},
      {"shorter than a head key", {"A-B"}, "A-B:  \r\n"},
  };
  for (const MapCase& c : cases) {
    EXPECT_EQ(mapFileOf(c.list), c.file) << c.what;
  }
}

// ---- Closing note ----------------------------------------------------------

TEST(ReliabilityClosingNote, NamesBothReliabilityFiles) {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  OutputFile report;
  openOutput(report, console, kReport);
  writeText(report, "END OF STATISTICS");
  endLine(report);
  // The two file names are passed as plain text; neither file exists on this platform.
  writeClosingNote(report, kSubjective, kObjective);
  closeFile(report);
  const std::string stars(96, '*');
  EXPECT_EQ(platform.files[kReport],
            "END OF STATISTICS\r\n\r\n" + stars + "\r\n" +
                "  A SCM (OBJECTIVE QUORVANE) FILE WAS CREATED BASED ON THE STATISTICS CRITERIA "
                "YOU SPECIFIED\r\n"
                "\r\n"
                " Kappas can be computed by comparing the reliability file "
                "class4b_KAPPA_SUB_05E.txt with the SCM file class4b_KAPPA_OBJ_05E.txt\r\n"
                "           (See Chapter XXX in the technical report for the QUORVANE 4.1 "
                "program)\r\n"
                "\r\n" +
                stars + "\r\n");
  // The note belongs to the report alone, so the console must stay empty.
  EXPECT_EQ(platform.output, "");
}

}  // namespace
}  // namespace quorvane
