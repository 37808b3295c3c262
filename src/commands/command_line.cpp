#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>

#include "commands/version.h"

namespace quorvane {
namespace {

// The text of --help; {criterion}, {level}, {correction}, {model}, {samples},
// {seed} and {splits} stand for the defaults, which are written once, in
// RunSettings.
constexpr std::string_view kUsage =
    "usage: quorvane                      the console dialogue\n"
    "       quorvane [OPTIONS] FILE...    one run per data file, no questions\n"
    "       quorvane --check FILE...      read each data file, list what to look at\n"
    "       quorvane --compare A B        the agreement of two analyses of the same persons\n"
    "       quorvane -h | --help | --version\n"
    "\n"
    "quorvane reads a social-cognitive-map data file (one group of classmates\n"
    "per line), counts nominations and co-occurrences, tests every pair of\n"
    "persons for a significant association and writes its result files next to\n"
    "the data file.\n"
    "\n"
    "Without arguments it asks its questions on the console (data file,\n"
    "statistics yes or no, criterion E or Z, level 1, 2 or 5, co-occurrence\n"
    "matrices yes or no) and ends on a screen that waits for the key q.\n"
    "With data files it runs each of them with the choices below and asks\n"
    "nothing; its result files are the dialogue's, byte for byte.\n"
    "\n"
    "Options:\n"
    "  --criterion E|Z       significance criterion (default {criterion})\n"
    "  --level 1|2|5         significance level .01, .025 or .05 (default {level})\n"
    "  --no-stats            no statistics: the _Info.txt report only\n"
    "  --no-matrices         no word-processor or SPSS matrix files\n"
    "  --tables              also write CSV tables and a GraphML graph\n"
    "  --correction bh|holm|none|dbh\n"
    "                        what decides a backbone tie in the tables\n"
    "                        (default {correction})\n"
    "  --model sdsm|fixedrow the null model of a pair's backbone test\n"
    "                        (default {model})\n"
    "  --groups evidence|backbone\n"
    "                        what the peer groups are found from: every pair\n"
    "                        named together, tested class by class, or the\n"
    "                        backbone ties alone (default evidence)\n"
    "  --null-samples R      randomised samples of the group test\n"
    "                        (default {samples}; 0 for none)\n"
    "  --seed S              seed of those samples (default {seed})\n"
    "  --threads N           threads of that check (default: the processors\n"
    "                        this process may use, shared by the -j runs)\n"
    "  --html                also write the map as a web page\n"
    "  --attributes FILE     peer-context means of the attributes in FILE (CSV:\n"
    "                        name, then numeric columns; empty or NA: missing)\n"
    "  --missing CODE,...    with --attributes: the numbers that stand for a\n"
    "                        missing value (such as -99)\n"
    "  --split-half R        R random splits of the informants into halves, and\n"
    "                        how stable the groups are (default {splits}: none)\n"
    "  --compare A B         A and B: data files, or the BASE_PERSONS_TAG.csv\n"
    "                        tables of earlier runs with --tables and the same\n"
    "                        settings (their pairs tables beside them); or two\n"
    "                        folders, or the data files of two folders\n"
    "                        (wave1/*.dat wave2/*.dat): the files of one name\n"
    "                        compared, class by class\n"
    "  --output-dir DIR      write the results into DIR (it must exist)\n"
    "  --keep-folders        with --output-dir: each data file's results into DIR\n"
    "                        followed by the data file's own (relative) folder\n"
    "  --combined NAME       with --tables: also NAME_PERSONS, NAME_PAIRS and\n"
    "                        NAME_GROUPS tables of every data file together\n"
    "  -j, --jobs N          run up to N data files at once (default: one per\n"
    "                        processor)\n"
    "  --no-sync             do not wait for the disk before replacing results\n"
    "                        (for scratch runs)\n"
    "  --quiet               no progress lines on standard error\n"
    "  --verbose             each file's summary after its done line\n"
    "  --roster FILE         the class roster (CSV: name, informant, class): its\n"
    "                        persons never named join the persons table\n"
    "  --aliases FILE        names to read as others (CSV: name, use, class), in\n"
    "                        every result file\n"
    "  --check               read the data files and list their findings only\n"
    "  --ignore KIND,...     with --check: do not list these kinds of finding\n"
    "  --all                 with --check: list every kind, name-length included\n"
    "\n"
    "Kinds of finding: byte-order-mark, utf-16, not-utf8, words-after-informant,\n"
    "  words-after-header, lower-case-kind, dropped-word, empty-group,\n"
    "  repeated-name, same-after-normalising, case, near-spelling, named-once,\n"
    "  name-length (listed only with --all), large-group, too-many-persons,\n"
    "  no-groups, not-on-roster (with --roster), alias (with --aliases),\n"
    "  attribute-unknown (with --attributes), named-in-two-classes,\n"
    "  roster-rows-unnamed, informant-absent, informant-not-on-roster (with\n"
    "  --roster), repeated-group (listed only with --all).\n"
    "\n"
    "Example, every classroom of a wave with tables, four at a time:\n"
    "  quorvane --criterion Z --level 1 --tables -j 4 wave2/*.dat\n"
    "Example, a study of two waves, the results in out/wave1, out/wave2 and the\n"
    "study tables of every classroom in out:\n"
    "  quorvane --tables --keep-folders --output-dir out --combined study \\\n"
    "           wave1/*.dat wave2/*.dat\n"
    "\n"
    "Exit status: 0 every output file was written; 1 some output file could\n"
    "not be written, a data file could not be read to its end, or it names\n"
    "too many persons; 2 no data file could be opened (in the dialogue: before\n"
    "the input ended), or a usage error. --check: 0 nothing found, 1 findings,\n"
    "2 a data file could not be read.\n";

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

template <typename Number>
std::optional<Number> wholeNumber(const std::string& text) {
  Number value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

CommandLine usageError(std::string message) {
  CommandLine result;
  result.kind = CommandKind::UsageError;
  result.message = std::move(message);
  return result;
}

// The words of the command line; an option's text is judged only when the
// option was given (given.count() > 0), so that the run's own defaults stand
// otherwise.
struct RawArguments {
  bool help = false;
  bool version = false;
  bool check = false;
  bool noStats = false;
  bool noMatrices = false;
  bool tables = false;
  bool html = false;
  bool quiet = false;
  bool verbose = false;
  bool noSync = false;
  bool allFindings = false;
  bool keepFolders = false;
  std::string criterion;
  std::string level;
  std::string correction;
  std::string model;
  std::string groups;
  std::string jobs;
  std::string nullSamples;
  std::string threads;
  std::string seed;
  std::string outputDirectory;
  std::string roster;
  std::string aliases;
  std::string ignore;
  std::string combined;
  bool ignoreGiven = false;
  std::string attributes;
  std::string splitHalves;
  std::string missing;
  bool compare = false;
  std::vector<std::string> files;
  CLI::Option* criterionGiven = nullptr;
  CLI::Option* levelGiven = nullptr;
  CLI::Option* correctionGiven = nullptr;
  CLI::Option* modelGiven = nullptr;
  CLI::Option* groupsGiven = nullptr;
  CLI::Option* jobsGiven = nullptr;
  CLI::Option* nullSamplesGiven = nullptr;
  CLI::Option* threadsGiven = nullptr;
  CLI::Option* seedGiven = nullptr;
  CLI::Option* splitHalvesGiven = nullptr;
  CLI::Option* outputDirectoryGiven = nullptr;
  CLI::Option* combinedGiven = nullptr;
  CLI::Option* missingGiven = nullptr;
};

// The options that take no value: "--tables=yes" would read as a value CLI11
// converts, so it is refused before CLI11 sees it.
constexpr std::string_view kFlags[] = {
    "--help",  "--version", "--check",        "--no-stats", "--no-matrices", "--tables", "--html",
    "--quiet", "--no-sync", "--keep-folders", "--all",      "--compare",     "--verbose"};

std::optional<std::string> flagGivenAValue(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return std::nullopt;
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos || argument.rfind("--", 0) != 0) continue;
    const std::string_view name = std::string_view(argument).substr(0, equals);
    if (std::find(std::begin(kFlags), std::end(kFlags), name) != std::end(kFlags)) {
      return std::string(name) + " takes no value, not '" + argument.substr(equals + 1) + "'";
    }
  }
  return std::nullopt;
}

bool given(const CLI::Option* option) {
  return option->count() > 0;
}

// The corrections --correction takes (by their words, correctionWord) and
// what decides a tie under each.
struct CorrectionName {
  Correction correction;
  std::string_view deciding;
};
constexpr CorrectionName kCorrections[] = {
    {Correction::BenjaminiHochberg, "Benjamini-Hochberg q-values"},
    {Correction::Holm, "Holm-adjusted p-values"},
    {Correction::None, "exact p-values, uncorrected"},
    {Correction::DiscreteBH, "discrete Benjamini-Hochberg q-values"},
};

std::optional<Correction> correctionNamed(const std::string& name) {
  for (const CorrectionName& entry : kCorrections) {
    if (correctionWord(entry.correction) == name) return entry.correction;
  }
  return std::nullopt;
}

// "bh: Benjamini-Hochberg q-values".
std::string describe(Correction correction) {
  for (const CorrectionName& entry : kCorrections) {
    if (entry.correction == correction) {
      return std::string(correctionWord(correction)) + ": " + std::string(entry.deciding);
    }
  }
  return std::string();
}

// The words --model takes, the model of each and what it keeps.
struct ModelName {
  std::string_view name;
  PairModel model;
  std::string_view keeps;
};
const ModelName kModels[] = {
    {modelWord(PairModel::Sdsm), PairModel::Sdsm, "both margins, within classes"},
    {modelWord(PairModel::FixedRow), PairModel::FixedRow, "the persons' margins, within classes"},
};

std::optional<PairModel> modelNamed(const std::string& name) {
  for (const ModelName& entry : kModels) {
    if (entry.name == name) return entry.model;
  }
  return std::nullopt;
}

// "sdsm: both margins, within classes".
std::string describe(PairModel model) {
  for (const ModelName& entry : kModels) {
    if (entry.model == model) return std::string(entry.name) + ": " + std::string(entry.keeps);
  }
  return std::string();
}

// CLI11 reads the words; the values are judged below, so that every message
// names the accepted values in our own words.
std::optional<std::string> readArguments(const std::vector<std::string>& arguments, CLI::App& app,
                                         RawArguments& raw) {
  app.set_help_flag();
  app.add_flag("-h,--help", raw.help);
  app.add_flag("--version", raw.version);
  app.add_flag("--check", raw.check);
  app.add_flag("--no-stats", raw.noStats);
  app.add_flag("--no-matrices", raw.noMatrices);
  app.add_flag("--tables", raw.tables);
  app.add_flag("--html", raw.html);
  app.add_flag("--quiet", raw.quiet);
  app.add_flag("--verbose", raw.verbose);
  app.add_flag("--no-sync", raw.noSync);
  raw.criterionGiven = app.add_option("--criterion", raw.criterion);
  raw.levelGiven = app.add_option("--level", raw.level);
  raw.correctionGiven = app.add_option("--correction", raw.correction);
  raw.modelGiven = app.add_option("--model", raw.model);
  raw.groupsGiven = app.add_option("--groups", raw.groups);
  raw.jobsGiven = app.add_option("-j,--jobs", raw.jobs);
  raw.nullSamplesGiven = app.add_option("--null-samples", raw.nullSamples);
  raw.threadsGiven = app.add_option("--threads", raw.threads);
  raw.seedGiven = app.add_option("--seed", raw.seed);
  raw.outputDirectoryGiven = app.add_option("--output-dir", raw.outputDirectory);
  app.add_flag("--keep-folders", raw.keepFolders);
  raw.combinedGiven = app.add_option("--combined", raw.combined);
  app.add_option("--roster", raw.roster);
  app.add_option("--aliases", raw.aliases);
  CLI::Option* ignore = app.add_option("--ignore", raw.ignore);
  app.add_flag("--all", raw.allFindings);
  app.add_option("--attributes", raw.attributes);
  raw.splitHalvesGiven = app.add_option("--split-half", raw.splitHalves);
  raw.missingGiven = app.add_option("--missing", raw.missing);
  app.add_flag("--compare", raw.compare);
  app.add_option("files", raw.files);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return std::string(error.what());
  }
  raw.ignoreGiven = ignore->count() > 0;
  return std::nullopt;
}

// Fills the run's settings from the options given; the others keep the
// defaults of RunSettings.
std::optional<std::string> judgeRunSettings(const RawArguments& raw, RunSettings& run) {
  if (given(raw.criterionGiven)) {
    std::string criterion = upperCase(raw.criterion);
    if (criterion != "E" && criterion != "Z") {
      return "--criterion takes E or Z, not '" + raw.criterion + "'";
    }
    run.criterion = criterion;
  }
  if (given(raw.levelGiven)) {
    if (raw.level != "1" && raw.level != "2" && raw.level != "5") {
      return "--level takes 1, 2 or 5, not '" + raw.level + "'";
    }
    run.level = levelFromAnswer(raw.level);
  }
  if (given(raw.correctionGiven)) {
    std::optional<Correction> correction = correctionNamed(lowerCase(raw.correction));
    if (!correction)
      return "--correction takes bh, holm, none or dbh, not '" + raw.correction + "'";
    run.correction = *correction;
  }
  if (given(raw.modelGiven)) {
    std::optional<PairModel> model = modelNamed(lowerCase(raw.model));
    if (!model) return "--model takes sdsm or fixedrow, not '" + raw.model + "'";
    run.model = *model;
  }
  if (given(raw.groupsGiven)) {
    const std::string word = lowerCase(raw.groups);
    if (word != groupMethodWord(GroupMethod::Evidence) &&
        word != groupMethodWord(GroupMethod::Backbone)) {
      return "--groups takes evidence or backbone, not '" + raw.groups + "'";
    }
    run.groups = word == groupMethodWord(GroupMethod::Backbone) ? GroupMethod::Backbone
                                                                : GroupMethod::Evidence;
  }
  if (given(raw.nullSamplesGiven)) {
    std::optional<std::int64_t> samples = wholeNumber<std::int64_t>(raw.nullSamples);
    if (!samples || *samples < 0 || *samples > 1000000) {
      return "--null-samples takes a whole number from 0 to 1000000, not '" + raw.nullSamples + "'";
    }
    run.nullSamples = *samples;
  }
  if (given(raw.seedGiven)) {
    std::optional<std::uint64_t> seed = wholeNumber<std::uint64_t>(raw.seed);
    if (!seed)
      return "--seed takes a whole number from 0 to 18446744073709551615, not '" + raw.seed + "'";
    run.seed = *seed;
  }
  if (given(raw.splitHalvesGiven)) {
    std::optional<std::int32_t> splits = wholeNumber<std::int32_t>(raw.splitHalves);
    if (!splits || *splits < 0 || *splits > 100000) {
      return "--split-half takes a whole number from 0 to 100000, not '" + raw.splitHalves + "'";
    }
    run.splitHalves = *splits;
  }
  run.statsWanted = !raw.noStats;
  run.matricesWanted = !raw.noMatrices;
  run.tablesWanted = raw.tables;
  run.pageWanted = raw.html;
  return std::nullopt;
}

// --all shows every kind, --ignore hides the kinds it names; both only
// mean something to --check.
std::optional<std::string> judgeFindingKinds(const RawArguments& raw, ShownKinds& shown) {
  if ((raw.allFindings || raw.ignoreGiven) && !raw.check) {
    return std::string(raw.allFindings ? "--all" : "--ignore") + " goes with --check";
  }
  if (raw.allFindings) shown.fill(true);
  if (!raw.ignoreGiven) return std::nullopt;
  std::string_view rest = raw.ignore;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    std::optional<FindingKind> kind = findingKindNamed(name);
    if (!kind) {
      return "--ignore takes kinds of finding separated by commas (see --help), not '" +
             std::string(name) + "'";
    }
    shown[static_cast<std::size_t>(*kind)] = false;
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}

// The first option given of a list, or empty.
struct OptionGiven {
  std::string_view name;
  bool given;
};
std::string firstGiven(std::initializer_list<OptionGiven> options) {
  for (const OptionGiven& option : options) {
    if (option.given) return std::string(option.name);
  }
  return std::string();
}

// Options that the others make meaningless: the analysis and the page need
// statistics, --check makes no run, and the folder and study options need
// the option they build on.
std::optional<std::string> judgeCombinations(const RawArguments& raw) {
  if (raw.check) {
    const std::string run = firstGiven({
        {"--no-stats", raw.noStats},
        {"--no-matrices", raw.noMatrices},
        {"--tables", raw.tables},
        {"--html", raw.html},
        {"--criterion", given(raw.criterionGiven)},
        {"--level", given(raw.levelGiven)},
        {"--correction", given(raw.correctionGiven)},
        {"--model", given(raw.modelGiven)},
        {"--groups", given(raw.groupsGiven)},
        {"--null-samples", given(raw.nullSamplesGiven)},
        {"--threads", given(raw.threadsGiven)},
        {"--seed", given(raw.seedGiven)},
        {"--output-dir", given(raw.outputDirectoryGiven)},
        {"--keep-folders", raw.keepFolders},
        {"--combined", given(raw.combinedGiven)},
        {"--jobs", given(raw.jobsGiven)},
        {"--no-sync", raw.noSync},
        {"--quiet", raw.quiet},
        {"--split-half", given(raw.splitHalvesGiven)},
    });
    if (!run.empty()) return run + " does not go with --check: the check makes no run";
  }
  if (raw.compare) {
    const std::string run = firstGiven({
        {"--check", raw.check},
        {"--no-stats", raw.noStats},
        {"--no-matrices", raw.noMatrices},
        {"--tables", raw.tables},
        {"--html", raw.html},
        {"--null-samples", given(raw.nullSamplesGiven)},
        {"--threads", given(raw.threadsGiven)},
        {"--seed", given(raw.seedGiven)},
        {"--keep-folders", raw.keepFolders},
        {"--combined", given(raw.combinedGiven)},
        {"--jobs", given(raw.jobsGiven)},
        {"--roster", !raw.roster.empty()},
        {"--attributes", !raw.attributes.empty()},
        {"--split-half", given(raw.splitHalvesGiven)},
    });
    if (!run.empty()) return run + " does not go with --compare: the comparison makes no run";
  }
  if (raw.noStats) {
    const std::string analysis = firstGiven({
        {"--html", raw.html},
        {"--correction", given(raw.correctionGiven)},
        {"--model", given(raw.modelGiven)},
        {"--groups", given(raw.groupsGiven)},
        {"--null-samples", given(raw.nullSamplesGiven)},
        {"--threads", given(raw.threadsGiven)},
        {"--seed", given(raw.seedGiven)},
        {"--attributes", !raw.attributes.empty()},
        {"--split-half", given(raw.splitHalvesGiven)},
    });
    if (!analysis.empty()) {
      return analysis + " does not go with --no-stats: it needs the statistics";
    }
  }
  if (given(raw.missingGiven) && raw.attributes.empty()) {
    return std::string("--missing goes with --attributes");
  }
  if (raw.keepFolders && !given(raw.outputDirectoryGiven)) {
    return std::string("--keep-folders goes with --output-dir");
  }
  if (given(raw.combinedGiven) && !raw.tables) return std::string("--combined goes with --tables");
  return std::nullopt;
}

// The study tables' name: a name of its own, no folder part, as it goes
// into the output folder.
std::optional<std::string> judgeCombinedName(const RawArguments& raw) {
  if (!given(raw.combinedGiven)) return std::nullopt;
  const std::string& name = raw.combined;
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of("/\\:") == std::string::npos;
  if (plain) return std::nullopt;
  return "--combined takes a name without a folder part, not '" + name + "'";
}

// --missing: the numbers an attribute file uses for "no answer".
std::optional<std::string> judgeMissingCodes(const RawArguments& raw, std::vector<double>& codes) {
  if (!given(raw.missingGiven)) return std::nullopt;
  std::string_view rest = raw.missing;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view word = rest.substr(0, comma);
    double code = 0.0;
    const char* end = word.data() + word.size();
    const std::from_chars_result read = std::from_chars(word.data(), end, code);
    if (word.empty() || read.ec != std::errc() || read.ptr != end || !std::isfinite(code)) {
      return "--missing takes numbers separated by commas (such as -99,-98), not '" +
             std::string(word) + "'";
    }
    codes.push_back(code);
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}

std::optional<std::string> judgeValues(const RawArguments& raw, BatchOptions& options) {
  if (std::optional<std::string> error = judgeCombinations(raw)) return error;
  if (std::optional<std::string> error = judgeCombinedName(raw)) return error;
  if (std::optional<std::string> error = judgeRunSettings(raw, options.run)) return error;
  options.run.programVersion = std::string(programVersion());
  if (given(raw.jobsGiven)) {
    std::optional<unsigned> jobs = wholeNumber<unsigned>(raw.jobs);
    if (!jobs || *jobs == 0 || *jobs > 4096) {
      return "--jobs takes a whole number from 1 to 4096, not '" + raw.jobs + "'";
    }
    options.jobs = *jobs;
  }
  if (given(raw.threadsGiven)) {
    std::optional<unsigned> threads = wholeNumber<unsigned>(raw.threads);
    if (!threads || *threads == 0 || *threads > 4096) {
      return "--threads takes a whole number from 1 to 4096, not '" + raw.threads + "'";
    }
    options.threads = *threads;
  }
  // An empty folder name would put the results beside the data files, which
  // the option was given to avoid.
  if (given(raw.outputDirectoryGiven) && raw.outputDirectory.empty()) {
    return std::string("--output-dir takes the name of an existing folder, not an empty one");
  }
  options.quiet = raw.quiet;
  options.verbose = raw.verbose;
  options.syncWanted = !raw.noSync;
  options.outputDirectory = raw.outputDirectory;
  options.keepFolders = raw.keepFolders;
  options.combinedName = raw.combined;
  options.dataFiles = raw.files;
  options.rosterFile = raw.roster;
  options.aliasesFile = raw.aliases;
  options.attributesFile = raw.attributes;
  if (raw.compare) {
    options.compared = raw.files;
    options.dataFiles.clear();
  }
  if (std::optional<std::string> error = judgeMissingCodes(raw, options.missingCodes)) {
    return error;
  }
  return judgeFindingKinds(raw, options.shownFindings);
}

// The usage text with the defaults put in.
std::string usageWithDefaults() {
  const RunSettings defaults;
  std::string text(kUsage);
  auto put = [&text](std::string_view mark, const std::string& value) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  };
  put("{criterion}", defaults.criterion);
  // The option's word for the level: "5" for "05".
  put("{level}", defaults.level.text.substr(1));
  put("{correction}", describe(defaults.correction));
  put("{model}", describe(defaults.model));
  put("{samples}", std::to_string(defaults.nullSamples));
  put("{seed}", std::to_string(defaults.seed));
  put("{splits}", std::to_string(defaults.splitHalves));
  return text;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  if (arguments.empty()) return result;
  RawArguments raw;
  CLI::App app("quorvane");
  if (std::optional<std::string> error = flagGivenAValue(arguments)) {
    return usageError(*error + " (try --help)");
  }
  if (std::optional<std::string> error = readArguments(arguments, app, raw)) {
    return usageError(*error + " (try --help)");
  }
  if (raw.help) {
    result.kind = CommandKind::Help;
    return result;
  }
  if (raw.version) {
    result.kind = CommandKind::Version;
    return result;
  }
  if (std::optional<std::string> error = judgeValues(raw, result.options)) {
    return usageError(*error + " (try --help)");
  }
  if (raw.compare) {
    const std::vector<std::string>& compared = result.options.compared;
    const std::size_t count = compared.size();
    // More than two are the data files of two waves' folders
    // (--compare wave1/*.dat wave2/*.dat).
    auto folderOf = [](const std::string& name) {
      const std::size_t cut = name.find_last_of("/\\");
      return cut == std::string::npos ? std::string() : name.substr(0, cut);
    };
    const bool oneFolder = std::all_of(
        compared.begin(), compared.end(),
        [&](const std::string& name) { return folderOf(name) == folderOf(compared.front()); });
    if (count < 2 || (count > 2 && oneFolder)) {
      return usageError(
          "--compare compares two analyses (two data files, or persons tables of earlier runs), "
          "not " +
          std::to_string(count) +
          (count > 2 ? "; to compare two waves class by class, give their two folders: "
                       "quorvane --compare wave1 wave2"
                     : "") +
          " (try --help)");
    }
    result.kind = CommandKind::Compare;
    return result;
  }
  if (result.options.dataFiles.empty()) {
    return usageError("no data file named (try --help)");
  }
  result.kind = raw.check ? CommandKind::Check : CommandKind::Batch;
  return result;
}

std::string usageText() {
  return usageWithDefaults();
}

}  // namespace quorvane
