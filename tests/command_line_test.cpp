#include "commands/command_line.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Only an entirely empty list leads to the dialogue. Options without a file, such as --tables
// alone, are a usage error instead.
TEST(CommandLine, NoArgumentsIsTheDialogue) {
  EXPECT_EQ(parseCommandLine({}).kind, CommandKind::Dialogue);
}

TEST(CommandLine, DefaultsOfABatchRun) {
  CommandLine line = parseCommandLine({"a.dat", "b.dat"});
  // ASSERT rather than EXPECT: the options below mean nothing if the line was refused, and the
  // message then says why.
  ASSERT_EQ(line.kind, CommandKind::Batch) << line.message;
  const BatchOptions& options = line.options;
  EXPECT_EQ(options.dataFiles, (std::vector<std::string>{"a.dat", "b.dat"}));
  EXPECT_TRUE(options.run.statsWanted);
  EXPECT_EQ(options.run.criterion, "E");
  // The level is kept in a two-digit form, not as typed: the user gives 1, 2 or 5, and typing 05
  // is refused.
  EXPECT_EQ(options.run.level.text, "05");
  EXPECT_TRUE(options.run.matricesWanted);
  EXPECT_FALSE(options.run.tablesWanted);
  // Zero cannot be typed, since --jobs takes 1 to 4096, so it can only mean that no number was
  // given.
  EXPECT_EQ(options.jobs, 0u);
  EXPECT_FALSE(options.quiet);
  EXPECT_TRUE(options.syncWanted);
  EXPECT_EQ(options.run.correction, Correction::BenjaminiHochberg);
  EXPECT_EQ(options.run.model, PairModel::Sdsm);
  EXPECT_EQ(options.run.nullSamples, 100);
}

TEST(CommandLine, EveryOptionIsRead) {
  CommandLine line = parseCommandLine({"--criterion",
                                       "z",
                                       "--level",
                                       "1",
                                       "--no-matrices",
                                       "--tables",
                                       "--html",
                                       "--output-dir",
                                       "out",
                                       "-j",
                                       "3",
                                       "--quiet",
                                       "--no-sync",
                                       "--correction",
                                       "HOLM",
                                       "--model",
                                       "FixedRow",
                                       "--null-samples",
                                       "0",
                                       "--seed",
                                       "7",
                                       "--",
                                       "-odd.dat"});
  ASSERT_EQ(line.kind, CommandKind::Batch) << line.message;
  const BatchOptions& options = line.options;
  EXPECT_EQ(options.run.criterion, "Z");
  EXPECT_EQ(options.run.level.text, "01");
  EXPECT_FALSE(options.run.matricesWanted);
  EXPECT_TRUE(options.run.tablesWanted);
  EXPECT_TRUE(options.run.pageWanted);
  EXPECT_EQ(options.outputDirectory, "out");
  EXPECT_EQ(options.jobs, 3u);
  EXPECT_TRUE(options.quiet);
  EXPECT_FALSE(options.syncWanted);
  EXPECT_EQ(options.run.correction, Correction::Holm);
  EXPECT_EQ(options.run.model, PairModel::FixedRow);
  EXPECT_EQ(options.run.nullSamples, 0);
  EXPECT_EQ(options.run.seed, 7u);
  EXPECT_EQ(options.dataFiles, (std::vector<std::string>{"-odd.dat"}));
  EXPECT_FALSE(parseCommandLine({"--no-stats", "x.dat"}).options.run.statsWanted);
  EXPECT_EQ(parseCommandLine({"--jobs=2", "x.dat"}).options.jobs, 2u);
  EXPECT_EQ(parseCommandLine({"--threads", "4", "x.dat"}).options.threads, 4u);
  EXPECT_EQ(parseCommandLine({"x.dat"}).options.threads, 0u);  // the usable processors
  CommandLine after =
      parseCommandLine({"--attributes", "marks.csv", "--split-half", "50", "x.dat"});
  EXPECT_EQ(after.options.attributesFile, "marks.csv");
  EXPECT_EQ(after.options.run.splitHalves, 50);
  CommandLine compare = parseCommandLine({"--level", "2", "--compare", "w1.dat", "w2.dat"});
  ASSERT_EQ(compare.kind, CommandKind::Compare) << compare.message;
  EXPECT_EQ(compare.options.compared, (std::vector<std::string>{"w1.dat", "w2.dat"}));
  EXPECT_EQ(compare.options.run.level.text, "02");
  // An option between --compare and its files belongs to the comparison.
  compare = parseCommandLine({"--compare", "--level", "1", "w1.dat", "w2.dat"});
  ASSERT_EQ(compare.kind, CommandKind::Compare) << compare.message;
  EXPECT_EQ(compare.options.compared, (std::vector<std::string>{"w1.dat", "w2.dat"}));
  EXPECT_EQ(compare.options.run.level.text, "01");
  EXPECT_EQ(parseCommandLine({"-h"}).kind, CommandKind::Help);
  CommandLine missing =
      parseCommandLine({"--attributes", "m.csv", "--missing", "-99,-98.5", "a.dat"});
  ASSERT_EQ(missing.kind, CommandKind::Batch) << missing.message;
  EXPECT_EQ(missing.options.missingCodes, (std::vector<double>{-99.0, -98.5}));
  EXPECT_EQ(parseCommandLine({"--model", "SDSM", "x.dat"}).options.run.model, PairModel::Sdsm);
}

TEST(CommandLine, HelpVersionAndCheck) {
  EXPECT_EQ(parseCommandLine({"--help"}).kind, CommandKind::Help);
  EXPECT_EQ(parseCommandLine({"--version"}).kind, CommandKind::Version);
  CommandLine check = parseCommandLine({"--check", "a.dat"});
  EXPECT_EQ(check.kind, CommandKind::Check);
  EXPECT_EQ(check.options.dataFiles, (std::vector<std::string>{"a.dat"}));
}

// The kinds of finding by their short names: every one is in --help, and
// --ignore hides the kinds named, --all shows the name lengths too.
TEST(CommandLine, CheckKindsByTheirShortNames) {
  // Relies on the kinds being numbered from 0 to kFindingKinds - 1 without gaps. A kind added
  // within that count is then tested without a change here.
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    const FindingKind kind = static_cast<FindingKind>(k);
    const std::string_view name = findingKindName(kind);
    // The round trip also fails if two kinds share a name, because the lookup can return only one
    // of them.
    EXPECT_EQ(findingKindNamed(name), kind) << name;
    EXPECT_NE(usageText().find(name), std::string_view::npos) << name;
  }
  // Parses a check command and tells whether it would show one kind; the flags are indexed by the
  // kind's number. EXPECT is used because gtest's ASSERT macros return without a value, which a
  // lambda returning one cannot do.
  const auto shown = [](std::vector<std::string> arguments, FindingKind kind) {
    CommandLine line = parseCommandLine(arguments);
    EXPECT_EQ(line.kind, CommandKind::Check) << line.message;
    return line.options.shownFindings[static_cast<std::size_t>(kind)];
  };
  EXPECT_FALSE(shown({"--check", "a.dat"}, FindingKind::NameLength));
  EXPECT_TRUE(shown({"--check", "a.dat"}, FindingKind::NamedOnce));
  EXPECT_TRUE(shown({"--check", "--all", "a.dat"}, FindingKind::NameLength));
  // This line and the next give the same list in the two forms and look at different entries, so
  // together they show that both the first and the last name of a list are read.
  EXPECT_FALSE(shown({"--check", "--ignore", "case,named-once", "a.dat"}, FindingKind::NamedOnce));
  EXPECT_FALSE(
      shown({"--check", "--ignore=case,named-once", "a.dat"}, FindingKind::CaseOnlyDifference));
  // Ignoring one kind leaves the others at their defaults.
  EXPECT_TRUE(shown({"--check", "--ignore=case", "a.dat"}, FindingKind::NearSpelling));
  CommandLine lists = parseCommandLine({"--roster", "r.csv", "--aliases", "a.csv", "x.dat"});
  EXPECT_EQ(lists.options.rosterFile, "r.csv");
  EXPECT_EQ(lists.options.aliasesFile, "a.csv");
}

TEST(CommandLine, UsageErrorsNameTheAcceptedValues) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--criterion", "x", "a.dat"}, "--criterion takes E or Z, not 'x' (try --help)"},
      {{"--level", "05", "a.dat"}, "--level takes 1, 2 or 5, not '05' (try --help)"},
      {{"--level", "3", "a.dat"}, "--level takes 1, 2 or 5, not '3' (try --help)"},
      {{"-j", "0", "a.dat"}, "--jobs takes a whole number from 1 to 4096, not '0' (try --help)"},
      {{"-j", "two", "a.dat"},
       "--jobs takes a whole number from 1 to 4096, not 'two' (try --help)"},
      {{"--threads", "0", "a.dat"},
       "--threads takes a whole number from 1 to 4096, not '0' (try --help)"},
      {{"--check", "--threads", "2", "a.dat"},
       "--threads does not go with --check: the check makes no run (try --help)"},
      {{"--correction", "fdr", "a.dat"},
       "--correction takes bh, holm, none or dbh, not 'fdr' (try --help)"},
      {{"--model", "fdsm", "a.dat"}, "--model takes sdsm or fixedrow, not 'fdsm' (try --help)"},
      {{"--null-samples", "-1", "a.dat"},
       "--null-samples takes a whole number from 0 to 1000000, not '-1' (try --help)"},
      {{"--tables"}, "no data file named (try --help)"},
      {{"--check"}, "no data file named (try --help)"},
      {{"--split-half", "-2", "a.dat"},
       "--split-half takes a whole number from 0 to 100000, not '-2' (try --help)"},
      {{"c.dat", "--compare", "a.dat", "b.dat"},
       "--compare compares two analyses (two data files, or persons tables of earlier runs), "
       "not 3; to compare two waves class by class, give their two folders: quorvane --compare "
       "wave1 wave2 (try --help)"},
      {{"--compare", "a.dat"},
       "--compare compares two analyses (two data files, or persons tables of earlier runs), "
       "not 1 (try --help)"},
      {{"--compare", "--check", "a.dat", "b.dat"},
       "--check does not go with --compare: the comparison makes no run (try --help)"},
      {{"--tables=yes", "a.dat"}, "--tables takes no value, not 'yes' (try --help)"},
      {{"--no-sync=false", "a.dat"}, "--no-sync takes no value, not 'false' (try --help)"},
      {{"--quiet=0", "a.dat"}, "--quiet takes no value, not '0' (try --help)"},
      {{"--missing", "-99", "a.dat"}, "--missing goes with --attributes (try --help)"},
      {{"--attributes", "m.csv", "--missing", "-99,x", "a.dat"},
       "--missing takes numbers separated by commas (such as -99,-98), not 'x' (try --help)"},
      {{"--compare", "a.dat", "b.dat", "--tables"},
       "--tables does not go with --compare: the comparison makes no run (try --help)"},
      {{"--no-stats", "--attributes", "m.csv", "a.dat"},
       "--attributes does not go with --no-stats: it needs the statistics (try --help)"},
      {{"--check", "--split-half", "5", "a.dat"},
       "--split-half does not go with --check: the check makes no run (try --help)"},
      {{"--all", "a.dat"}, "--all goes with --check (try --help)"},
      {{"--ignore", "case", "a.dat"}, "--ignore goes with --check (try --help)"},
      {{"--check", "--ignore", "case,typo", "a.dat"},
       "--ignore takes kinds of finding separated by commas (see --help), not 'typo' (try "
       "--help)"},
      {{"--output-dir", "", "a.dat"},
       "--output-dir takes the name of an existing folder, not an empty one (try --help)"},
      {{"--check", "--ignore", "", "a.dat"},
       "--ignore takes kinds of finding separated by commas (see --help), not '' (try --help)"},
      // Options that the others make meaningless.
      {{"--no-stats", "--html", "a.dat"},
       "--html does not go with --no-stats: it needs the statistics (try --help)"},
      {{"--tables", "--no-stats", "--seed", "3", "a.dat"},
       "--seed does not go with --no-stats: it needs the statistics (try --help)"},
      {{"--no-stats", "--correction", "holm", "a.dat"},
       "--correction does not go with --no-stats: it needs the statistics (try --help)"},
      {{"--no-stats", "--null-samples", "5", "a.dat"},
       "--null-samples does not go with --no-stats: it needs the statistics (try --help)"},
      {{"--no-stats", "--model", "fixedrow", "a.dat"},
       "--model does not go with --no-stats: it needs the statistics (try --help)"},
      {{"--check", "--model", "sdsm", "a.dat"},
       "--model does not go with --check: the check makes no run (try --help)"},
      {{"--check", "--tables", "a.dat"},
       "--tables does not go with --check: the check makes no run (try --help)"},
      {{"--check", "-j", "2", "a.dat"},
       "--jobs does not go with --check: the check makes no run (try --help)"},
      {{"--check", "--output-dir", "out", "a.dat"},
       "--output-dir does not go with --check: the check makes no run (try --help)"},
      {{"--check", "--level", "1", "a.dat"},
       "--level does not go with --check: the check makes no run (try --help)"},
      {{"--keep-folders", "a.dat"}, "--keep-folders goes with --output-dir (try --help)"},
      {{"--combined", "study", "a.dat"}, "--combined goes with --tables (try --help)"},
      {{"--tables", "--combined", "out/study", "a.dat"},
       "--combined takes a name without a folder part, not 'out/study' (try --help)"},
  };
  for (const Case& c : cases) {
    CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.kind, CommandKind::UsageError) << c.message;
    EXPECT_EQ(line.message, c.message);
  }
  CommandLine unknown = parseCommandLine({"--frobnicate", "a.dat"});
  EXPECT_EQ(unknown.kind, CommandKind::UsageError);
  EXPECT_NE(unknown.message.find("--frobnicate"), std::string::npos) << unknown.message;
  EXPECT_EQ(unknown.message.find('\n'), std::string::npos);
  EXPECT_EQ(parseCommandLine({"--level"}).kind, CommandKind::UsageError);
  EXPECT_EQ(parseCommandLine({"--compare", "a.dat"}).kind, CommandKind::UsageError);
}

// The accepted side of two rules from the table above: --keep-folders needs --output-dir, and
// --combined needs --tables and a name without a folder part.
TEST(CommandLine, FoldersAndStudyTables) {
  CommandLine line = parseCommandLine(
      {"--tables", "--keep-folders", "--output-dir", "out", "--combined", "study", "w1/a.dat"});
  ASSERT_EQ(line.kind, CommandKind::Batch) << line.message;
  EXPECT_TRUE(line.options.keepFolders);
  EXPECT_EQ(line.options.outputDirectory, "out");
  EXPECT_EQ(line.options.combinedName, "study");
  EXPECT_FALSE(parseCommandLine({"a.dat"}).options.keepFolders);
  // The check still takes the roster and the aliases.
  EXPECT_EQ(parseCommandLine({"--check", "--roster", "r.csv", "a.dat"}).kind, CommandKind::Check);
}

}  // namespace
}  // namespace quorvane
