// After the groups: kappa over pairs against PSPP, the partition measures
// against scikit-learn, the logarithm against Python's math.log, context
// means against pandas (tests/python/compare_reference.py), the matching of
// groups and the moved persons worked by hand, the attribute table's
// faults, and the split halves on a planted classroom.
#include "compare/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/attribute_text.h"
#include "support/hand_worked_comparison.h"
#include "support/reference_scripts.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

using testing::kHaveReferencePrograms;

const std::string kReference =
    std::string(QUORVANE_SOURCE_DIR) + "/tests/python/compare_reference.py";

std::string text(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// What a run analyses by default: level .05, Benjamini-Hochberg.
const BackboneOptions kRunAnalysis{0.05, Correction::BenjaminiHochberg};

#define SKIP_WITHOUT_REFERENCES() \
  if (!kHaveReferencePrograms) GTEST_SKIP() << "the Windows build has no Python or PSPP"

#define SKIP_IF(reason) \
  if (!(reason).empty()) GTEST_SKIP() << (reason)

TEST(NaturalLog, MatchesMathLog) {
  SKIP_WITHOUT_REFERENCES();
  std::string input;
  auto add = [&](double x) { input += text(x) + " " + text(naturalLog(x)) + "\n"; };
  for (int n = 1; n <= 3000; ++n) add(n);
  std::mt19937_64 random(25);
  for (int k = 0; k < 2000; ++k) {
    // Mantissas and exponents over the whole normal range.
    const double mantissa = 0.5 + static_cast<double>(random() >> 11) * 0x1p-54;
    add(std::ldexp(mantissa, static_cast<int>(random() % 2040) - 1020));
  }
  for (double x : {0.5, 0.70710678118654746, 0.70710678118654757, 1.4142135623730951, 400000000.0,
                   1e-300, 1e300}) {
    add(x);
  }
  EXPECT_EQ(naturalLog(1.0), 0.0);
  testing::ScratchFolder scratch;
  std::string skipped;
  const auto result = testing::pythonReference(kReference, scratch.path, "log", input, skipped);
  SKIP_IF(skipped);
  EXPECT_LE(result.at("worst"), 4.5e-16);  // two units in the last place
}

struct Cells {
  std::int64_t a, b, c, d;
};

TEST(Kappa, MatchesPsppCrosstabs) {
  SKIP_WITHOUT_REFERENCES();
  const std::string pspp = QUORVANE_PSPP_PROGRAM;
  if (pspp.empty()) GTEST_SKIP() << "pspp is not installed";
  // Margins alike and unlike, an empty cell, and the "neither" cell
  // dominating as it does over all pairs of a classroom.
  const Cells cases[] = {{20, 5, 10, 465},  {0, 3, 4, 100}, {50, 1, 2, 47},
                         {12, 30, 2, 9000}, {40, 2, 18, 4}, {3, 1, 2, 1000000}};
  std::string syntax = "SET FORMAT=F24.14.\n";
  for (const Cells& c : cases) {
    syntax += "DATA LIST LIST /a b w.\nBEGIN DATA.\n1 1 " + std::to_string(c.a) + "\n1 0 " +
              std::to_string(c.b) + "\n0 1 " + std::to_string(c.c) + "\n0 0 " +
              std::to_string(c.d) +
              "\nEND DATA.\nWEIGHT BY w.\nCROSSTABS /TABLES=a BY b /STATISTICS=KAPPA.\n";
  }
  testing::ScratchFolder scratch;
  const std::string file = scratch.path + "/kappa.sps";
  testing::writeFileBytes(file, syntax);
  std::string output;
  ASSERT_EQ(
      testing::runShellCommand(
          pspp + " " + testing::shellQuoted(file) + " -O format=csv -o /dev/stdout 2>&1", output),
      0)
      << output;
  std::vector<std::pair<double, double>> reported;
  std::istringstream lines(output);
  std::string line;
  const std::string marker = "Measure of Agreement,Kappa,";
  while (std::getline(lines, line)) {
    if (line.rfind(marker, 0) != 0) continue;
    double kappa = 0.0;
    double error = 0.0;
    ASSERT_EQ(std::sscanf(line.c_str() + marker.size(), "%lf,%lf", &kappa, &error), 2) << line;
    reported.emplace_back(kappa, error);
  }
  ASSERT_EQ(reported.size(), std::size(cases)) << output;
  for (std::size_t k = 0; k < reported.size(); ++k) {
    const Cells& c = cases[k];
    const PairAgreement ours = kappaOfCells(c.a, c.b, c.c, c.d);
    // PSPP's own figures drift near pe = 1 (the last case: 1.4e-12 off the
    // exact value below), so they are met to 1e-10.
    EXPECT_NEAR(ours.kappa, reported[k].first, 1e-10) << k;
    EXPECT_NEAR(ours.standardError, reported[k].second, 1e-10) << k;
  }
  // The last case worked in exact fractions (Python's fractions module, the
  // square root taken to 50 digits): 1 - pe is 9 parts in a million there.
  const PairAgreement hard = kappaOfCells(3, 1, 2, 1000000);
  EXPECT_NEAR(hard.kappa, 0.66666518518748972, 1e-16);
  EXPECT_NEAR(hard.standardError, 0.18144428442203736, 1e-16);
}

TEST(PairAgreement, CountsTheCellsFromTheTieLists) {
  // Five persons, ten pairs. A: 1-2, 2-3, 4-5; B: 2-1 (the same pair), 3-4,
  // 4-5. a = 2, b = 1, c = 1, d = 6; po = 0.8, pe = 0.3 * 0.3 + 0.7 * 0.7 =
  // 0.58, kappa = 0.22 / 0.42 = 11 / 21.
  const PairAgreement p =
      pairAgreement(5, {{1, 2, 4}, {2, 3, 1}, {4, 5, 2}}, {{2, 1, 1}, {3, 4, 1}, {4, 5, 9}});
  EXPECT_EQ(p.both, 2);
  EXPECT_EQ(p.onlyA, 1);
  EXPECT_EQ(p.onlyB, 1);
  EXPECT_EQ(p.neither, 6);
  EXPECT_DOUBLE_EQ(p.observed, 0.8);
  EXPECT_DOUBLE_EQ(p.expected, 0.58);
  EXPECT_NEAR(p.kappa, 11.0 / 21.0, 1e-15);
  // Without ties in either backbone every pair agrees by chance: undefined.
  EXPECT_TRUE(std::isnan(pairAgreement(5, {}, {}).kappa));
  EXPECT_EQ(pairAgreement(20000, {}, {}).neither, std::int64_t{20000} * 19999 / 2);
}

// A partition's labels as scikit-learn gets them: a person in no group is a
// group of one, named after the person.
std::string labelText(std::int32_t group, std::size_t slot) {
  return group > 0 ? "g" + std::to_string(group) : "s" + std::to_string(slot);
}

TEST(PartitionAgreement, MatchesScikitLearn) {
  SKIP_WITHOUT_REFERENCES();
  struct Case {
    std::string name;
    std::vector<std::int32_t> a;  // slot 0 unused
    std::vector<std::int32_t> b;
  };
  std::vector<Case> cases = {
      {"same", {0, 1, 1, 2, 2, 3}, {0, 1, 1, 2, 2, 3}},
      {"renamed", {0, 1, 1, 2, 2, 3}, {0, 3, 3, 1, 1, 2}},
      {"ungrouped", {0, 1, 1, 0, 0, 2, 2}, {0, 1, 1, 2, 0, 0, 2}},
      {"nobody", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"one_group", {0, 1, 1, 1, 1}, {0, 4, 4, 4, 4}},
      {"one_against_two", {0, 1, 1, 1, 1}, {0, 1, 1, 2, 2}},
      {"one_against_none", {0, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
  };
  std::mt19937 random(2025);
  for (int k = 0; k < 6; ++k) {
    Case c{"random" + std::to_string(k), {0}, {0}};
    const std::size_t persons = 50 + 150 * static_cast<std::size_t>(k);
    for (std::size_t s = 1; s <= persons; ++s) {
      const std::int32_t group = static_cast<std::int32_t>(random() % 12);
      c.a.push_back(group);
      // Mostly the same group, some moved, some left out.
      const auto draw = random() % 10;
      c.b.push_back(draw < 6 ? group : static_cast<std::int32_t>(random() % 12));
    }
    cases.push_back(c);
  }
  std::string input;
  for (const Case& c : cases) {
    input += "case " + c.name + "\n";
    for (std::size_t s = 1; s < c.a.size(); ++s) {
      input += labelText(c.a[s], s) + " " + labelText(c.b[s], s) + "\n";
    }
  }
  testing::ScratchFolder scratch;
  std::string skipped;
  const auto result =
      testing::pythonReference(kReference, scratch.path, "partitions", input, skipped);
  SKIP_IF(skipped);
  for (const Case& c : cases) {
    const PartitionAgreement ours = partitionAgreement(c.a, c.b);
    EXPECT_NEAR(ours.adjustedRand, result.at("ari_" + c.name), 1e-12) << c.name;
    EXPECT_NEAR(ours.normalisedMutualInformation, result.at("nmi_" + c.name), 1e-12) << c.name;
  }
}

TEST(Comparison, MatchesGroupsAndFindsTheMovedPersonsWorkedByHand) {
  // A: ANN BOB CAT in 1, DAN EVE FAY in 2, GUS and XAV in 3, HAL in none;
  // B: YUL FAY EVE in 1, ANN BOB in 2, DAN CAT HAL in 3, GUS in none. XAV and
  // YUL are not common. Over the 8 common persons, A's group 1 shares 2 with
  // B's 2 (Jaccard 2 / 3) and 1 with B's 3 (1 / 5): matched to 2. A's 2
  // matches B's 1 (2 / 3). A's 3 has GUS alone, in no group of B: no match.
  // Moved: CAT (3, not 2), DAN (3, not 1), HAL (3, not none).
  const AnalysedPersons a = testing::handWorkedA();
  const AnalysedPersons b = testing::handWorkedB();
  const Comparison c = compareAnalyses(a, b);
  EXPECT_EQ(c.common, 8);
  EXPECT_EQ(c.slotB, (std::vector<std::int32_t>{0, 4, 5, 7, 6, 3, 2, 8, 9}));
  EXPECT_EQ(c.groupB, (std::vector<std::int32_t>{0, 2, 2, 3, 3, 1, 1, 0, 3}));
  EXPECT_EQ(c.matchedGroup, (std::vector<std::int32_t>{0, 2, 2, 2, 1, 1, 1, 0, 0}));
  EXPECT_EQ(c.moved, (std::vector<unsigned char>{0, 0, 0, 1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(c.movedCount, 3);
  ASSERT_EQ(c.matches.size(), 3u);
  const GroupMatch& first = c.matches[0];
  EXPECT_EQ(first.groupB, 2);
  EXPECT_EQ(first.shared, 2);
  EXPECT_EQ(first.membersA, 3);
  EXPECT_EQ(first.membersB, 2);
  EXPECT_DOUBLE_EQ(first.jaccard, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(first.kept, 2.0 / 3.0);
  EXPECT_EQ(c.matches[1].groupB, 1);
  EXPECT_EQ(c.matches[2].groupA, 3);
  EXPECT_EQ(c.matches[2].membersA, 1);
  EXPECT_EQ(c.matches[2].groupB, 0);
  // Ties among common persons: A ANN-BOB, BOB-CAT, DAN-EVE; B ANN-BOB,
  // CAT-DAN, EVE-FAY; 28 pairs.
  EXPECT_EQ(c.tiesA, 3);
  EXPECT_EQ(c.tiesB, 3);
  EXPECT_EQ(c.pairs.both, 1);
  EXPECT_EQ(c.pairs.onlyA, 2);
  EXPECT_EQ(c.pairs.onlyB, 2);
  EXPECT_EQ(c.pairs.neither, 23);
}

TEST(AttributeTable, ReadsQuotedNamesMissingValuesAndLineEnds) {
  const std::string csv =
      "\xEF\xBB\xBFname,motivation,grade\r\n"
      "ANN,3.5,2\r\n"
      "\"O'Brien, K\",,1e1\n"
      "\r\n"
      "\"Two\r\nlines \"\"x\"\"\", -4 ,\n"
      "BOB,0,7";
  AttributeTable table;
  std::string error;
  ASSERT_TRUE(testing::attributesFromText(csv, table, error)) << error;
  EXPECT_EQ(table.columns, (std::vector<std::string>{"motivation", "grade"}));
  EXPECT_EQ(table.names,
            (std::vector<std::string>{"ANN", "O'Brien, K", "Two\r\nlines \"x\"", "BOB"}));
  EXPECT_EQ(table.lines, (std::vector<std::size_t>{2, 3, 5, 7}));
  EXPECT_EQ(table.value(0, 0), 3.5);
  EXPECT_TRUE(std::isnan(table.value(1, 0)));
  EXPECT_EQ(table.value(1, 1), 10.0);
  EXPECT_EQ(table.value(2, 0), -4.0);
  EXPECT_TRUE(std::isnan(table.value(2, 1)));
  EXPECT_EQ(table.value(3, 1), 7.0);
}

// A table saved by a spreadsheet where the comma is the decimal mark, with
// R's NA and a study's code for "no answer".
TEST(AttributeTable, ReadsSemicolonsDecimalCommasNaAndMissingCodes) {
  const std::string csv = "name;score;grade\r\nANN;1,5;NA\r\nBOB; -99 ;2\r\nCEM;-99,5;1e-400\r\n";
  CsvTable rows;
  AttributeTable table;
  std::string error;
  ASSERT_TRUE(readCsv(csv, "a.csv", rows, error)) << error;
  ASSERT_TRUE(attributesFromCsv(rows, "a.csv", table, error, {-99.0})) << error;
  EXPECT_TRUE(table.decimalComma);
  EXPECT_EQ(table.missingCodes, 1u);
  EXPECT_EQ(table.names, (std::vector<std::string>{"ANN", "BOB", "CEM"}));
  EXPECT_EQ(table.value(0, 0), 1.5);
  EXPECT_TRUE(std::isnan(table.value(0, 1)));
  EXPECT_TRUE(std::isnan(table.value(1, 0)));
  EXPECT_EQ(table.value(1, 1), 2.0);
  EXPECT_EQ(table.value(2, 0), -99.5);
  EXPECT_EQ(table.value(2, 1), 0.0);
  // Commas stay text where the comma separates.
  ASSERT_TRUE(testing::attributesFromText("name,x\nANN,NA\n", table, error)) << error;
  EXPECT_FALSE(table.decimalComma);
  EXPECT_TRUE(std::isnan(table.value(0, 0)));
}

// The rows' own faults; those of the CSV text (quotes, lengths, the header's
// names) are the CSV reader's, whose message comes through unchanged.
TEST(AttributeTable, FaultsNameTheirLine) {
  struct Case {
    std::string csv;
    std::string error;
  };
  const Case cases[] = {
      {"id,x\nANN,1\n", "a.csv:1: the header's first column must be 'name', not 'id'"},
      {"name,x\nANN,1\nANN,2\n", "a.csv:3: the name 'ANN' is given twice (also on line 2)"},
      {"name,x,y\nANN,1,two\n", "a.csv:2: 'two' is not a number (attribute y, column 3)"},
      {"name,x\nANN,\"1,5\"\n", "a.csv:2: '1,5' is not a number (attribute x, column 2)"},
      {"name,x\nANN,nan\n", "a.csv:2: 'nan' is not a number (attribute x, column 2)"},
      {"name,x\nANN,inf\n", "a.csv:2: 'inf' is not a number (attribute x, column 2)"},
      {"name,x\nANN,1x\n", "a.csv:2: '1x' is not a number (attribute x, column 2)"},
      {"name,x\n,1\n", "a.csv:2: an empty name"},
      // Sums of values this large would overflow; a float's range is fine.
      {"name,x\nANN,1e308\n", "a.csv:2: '1e308' is too large to average (attribute x, column 2)"},
      {"name,x\nANN,-1e400\n", "a.csv:2: '-1e400' is too large to average (attribute x, column 2)"},
      // A decimal comma only in a file saved with semicolons; never with a point.
      {"name;x\nANN;1.234,5\n", "a.csv:2: '1.234,5' is not a number (attribute x, column 2)"},
      // Column names go into the tables and the console.
      {"\nname,\"a\x1B]0;t\x07\"\nANN,1\n",
       "a.csv:2: the column name 'a\\x1B]0;t\\x07' holds a control character (column 2)"},
      {"name,\"x\ny\"\nANN,1\n",
       "a.csv:1: the column name 'x\\x0Ay' holds a control character (column 2)"},
      {"name,\"\xE2\x80\xAEx\"\nANN,1\n",
       "a.csv:1: the column name '\\u202Ex' holds a control character (column 2)"},

      {"name,x\nANN,1\nBOB,1,2\n", "a.csv:3: "},  // the CSV reader's: a row's length
  };
  for (const Case& c : cases) {
    AttributeTable table;
    std::string error;
    EXPECT_FALSE(testing::attributesFromText(c.csv, table, error)) << c.csv;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.csv;
  }
}

// A planted classroom: groups of the given sizes, persons named G<group>P<k>;
// each informant reports, for every group of strongGroups, a subset of 3 or
// more of its members; the first thinInformants informants also report the
// last group once, whole. Informant i has number i + 1.
struct Classroom {
  std::vector<std::string> roster{""};
  std::vector<std::int32_t> planted{0};  // per slot
  InformantRecords records;
  std::string data;  // the same reports as a data file
};

Classroom plantedClassroom(const std::vector<std::int32_t>& sizes, std::int32_t informants,
                           std::int32_t thinInformants, std::uint32_t seed) {
  Classroom room;
  std::vector<std::vector<std::int32_t>> groupSlots(sizes.size());
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    for (std::int32_t k = 1; k <= sizes[g]; ++k) {
      room.roster.push_back("G" + std::to_string(g + 1) + "P" + std::to_string(k));
      room.planted.push_back(static_cast<std::int32_t>(g) + 1);
      groupSlots[g].push_back(static_cast<std::int32_t>(room.roster.size()) - 1);
    }
  }
  room.records.personCount = static_cast<std::int32_t>(room.roster.size()) - 1;
  std::mt19937 random(seed);
  auto report = [&](std::int32_t informant, const std::vector<std::int32_t>& members) {
    room.records.recordStart.push_back(room.records.members.size());
    room.records.informantOf.push_back(informant);
    room.data += "G";
    for (std::int32_t slot : members) {
      room.records.members.push_back(slot);
      room.data += " " + room.roster[static_cast<std::size_t>(slot)];
    }
    room.data += "\r\n";
  };
  for (std::int32_t i = 1; i <= informants; ++i) {
    room.data += "I R" + std::to_string(i) + "\r\n";
    for (std::size_t g = 0; g + 1 < sizes.size(); ++g) {
      std::vector<std::int32_t> members = groupSlots[g];
      std::shuffle(members.begin(), members.end(), random);
      const std::size_t keep = 3 + random() % (members.size() - 2);
      members.resize(std::min(keep, members.size()));
      std::sort(members.begin(), members.end());
      report(i, members);
    }
    if (i <= thinInformants) report(i, groupSlots.back());
  }
  room.records.countedRecords = static_cast<std::int64_t>(room.records.informantOf.size());
  return room;
}

TEST(Context, MeansEqualPandasOnAPlantedPeerEffect) {
  SKIP_WITHOUT_REFERENCES();
  // Six groups; each pupil's motivation is their group's level (10 per group
  // number) plus noise, grades the same with every fifth value missing; one
  // name of the table is not in the data. The whole analysis finds the
  // planted groups, so partners and mates carry the group's level.
  const Classroom room = plantedClassroom({5, 6, 4, 7, 5, 6}, 12, 12, 7);
  const Incidence incidence = incidenceFromRecords(room.records.personCount, room.records.members,
                                                   room.records.recordStart);
  const BackboneAnalysis analysis = analyseBackbone(incidence, kRunAnalysis);
  std::mt19937 random(1993);
  std::string csv = "name,motivation,grades\r\n";
  for (std::size_t s = 1; s < room.roster.size(); ++s) {
    const double noise = static_cast<double>(random() % 1000) / 250.0;
    csv += room.roster[s] + "," + text(10.0 * room.planted[s] + noise) + ",";
    if (s % 5 != 0) csv += text(2.0 * room.planted[s] + noise / 4.0);
    csv += "\r\n";
  }
  csv += "NEWCOMER,3,4\r\n";
  AttributeTable table;
  std::string error;
  ASSERT_TRUE(testing::attributesFromText(csv, table, error)) << error;
  const ContextScores scores =
      contextScores(room.roster, analysis.groups.groupOf, analysis.ties, table);

  testing::ScratchFolder scratch;
  const std::string csvFile = scratch.path + "/attributes.csv";
  testing::writeFileBytes(csvFile, csv);
  std::string input = "attributes " + csvFile + "\n";
  for (const BackboneTie& tie : analysis.ties) {
    input += "tie " + std::to_string(tie.first) + " " + std::to_string(tie.second) + "\n";
  }
  double ownToPartners = 0.0;
  for (std::size_t s = 1; s < room.roster.size(); ++s) {
    input += "person " + std::to_string(s) + " " + room.roster[s] + " " +
             std::to_string(analysis.groups.groupOf[s]) + "\n";
    for (std::size_t k = 0; k < 2; ++k) {
      const std::size_t e = s * 2 + k;
      input += "ours " + std::to_string(s) + " " + std::to_string(k) + " " + text(scores.own[e]) +
               " " + text(scores.partners[e]) + " " + std::to_string(scores.partnersCount[e]) +
               " " + text(scores.group[e]) + " " + std::to_string(scores.groupCount[e]) + "\n";
    }
    ownToPartners += std::abs(scores.own[s * 2] - scores.partners[s * 2]);
  }
  // The peer effect shows: a pupil's motivation lies within the noise of
  // their partners' mean (the groups' levels are 10 apart).
  EXPECT_LT(ownToPartners / static_cast<double>(room.roster.size() - 1), 2.0);
  std::string skipped;
  const auto result = testing::pythonReference(kReference, scratch.path, "context", input, skipped);
  SKIP_IF(skipped);
  for (const char* key :
       {"worst_own", "worst_partners", "worst_partners_n", "worst_group", "worst_group_n"}) {
    EXPECT_LE(result.at(key), 1e-12) << key;
  }
  EXPECT_GT(result.at("compared"), 4.0 * 33);
}

TEST(SplitHalf, WellReportedGroupsAreStableAndAThinlyReportedOneIsNot) {
  // Four groups that each of 24 informants reports (a subset of 3 or more),
  // and a fifth that only two informants report, once each. The whole
  // analysis finds all five. In a half that holds both of the two, the
  // fifth's pairs are still ties; in the other half, and when the two are
  // split apart, they are not. So its member pairs are together in about a
  // quarter of the half-analyses. Seeded simulation (the classrooms of
  // seeds 1 to 20, 50 splits each seeded 7919 times the classroom's seed):
  // the fifth group's stability ran from 0.18 to 0.28, the others' from 0.98
  // to 1.00, the mean ARI of the halves from 0.96 to 0.97; the thresholds
  // leave room on both sides.
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    const Classroom room = plantedClassroom({5, 6, 5, 6, 4}, 24, 2, seed);
    const Incidence incidence = incidenceFromRecords(room.records.personCount, room.records.members,
                                                     room.records.recordStart);
    const BackboneAnalysis whole = analyseBackbone(incidence, kRunAnalysis);
    ASSERT_EQ(whole.groups.groupCount, 5) << seed;
    const SplitHalf halves =
        splitHalves(room.records, kRunAnalysis, whole.groups, SplitHalfOptions{50, 20091, 1});
    EXPECT_EQ(halves.splits, 50);
    EXPECT_EQ(halves.informants, 24);
    for (std::size_t g = 0; g < 4; ++g) EXPECT_GE(halves.stability[g], 0.9) << seed << " " << g;
    EXPECT_LE(halves.stability[4], 0.5) << seed;
    EXPECT_GE(halves.adjustedRandSummary.mean, 0.6) << seed;
    EXPECT_LE(halves.adjustedRandSummary.percentile5, halves.adjustedRandSummary.mean);
    EXPECT_GE(halves.adjustedRandSummary.percentile95, halves.adjustedRandSummary.mean);
    EXPECT_EQ(halves.kappaSummary.values, 50);

    const SplitHalf threaded =
        splitHalves(room.records, kRunAnalysis, whole.groups, SplitHalfOptions{50, 20091, 15});
    EXPECT_EQ(threaded.adjustedRand, halves.adjustedRand);
    EXPECT_EQ(threaded.kappa, halves.kappa);
    EXPECT_EQ(threaded.stability, halves.stability);
  }
}

TEST(SplitHalf, SpreadIsNearestRankAndFewInformantsGiveNoSplits) {
  std::vector<double> values;
  for (int k = 20; k >= 1; --k) values.push_back(k);
  values.push_back(std::nan(""));
  const SpreadSummary spread = summariseSpread(values);
  EXPECT_EQ(spread.values, 20);
  EXPECT_DOUBLE_EQ(spread.mean, 10.5);
  EXPECT_EQ(spread.percentile5, 1.0);    // ceil(0.05 * 20) = 1st smallest
  EXPECT_EQ(spread.percentile95, 19.0);  // ceil(0.95 * 20) = 19th
  const Classroom room = plantedClassroom({4, 4}, 1, 0, 1);
  const SplitHalf halves =
      splitHalves(room.records, kRunAnalysis, PeerGroups{}, SplitHalfOptions{10, 1, 1});
  EXPECT_EQ(halves.splits, 0);
  EXPECT_EQ(halves.informants, 1);
}

}  // namespace
}  // namespace quorvane
