#include "run/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <optional>

namespace quorvane {
namespace {

constexpr std::string_view kUsage =
    "usage: quorvane                      the console dialogue\n"
    "       quorvane [OPTIONS] FILE...    one run per data file, no questions\n"
    "       quorvane --check FILE...      read each data file, list what to look at\n"
    "       quorvane --help | --version\n"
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
    "  --criterion E|Z       significance criterion (default E)\n"
    "  --level 1|2|5         significance level .01, .025 or .05 (default 5)\n"
    "  --no-stats            no statistics: the _Info.txt report only\n"
    "  --no-matrices         no word-processor or SPSS matrix files\n"
    "  --tables              also write CSV tables and a GraphML graph\n"
    "  --correction bh|holm|none\n"
    "                        what decides a backbone tie in the tables\n"
    "                        (default bh: Benjamini-Hochberg q-values)\n"
    "  --model sdsm|fixedrow the null model of a pair's backbone test\n"
    "                        (default sdsm: both margins, within classes)\n"
    "  --null-samples R      randomised samples of the false-positive check\n"
    "                        (default 100; 0 for none)\n"
    "  --seed S              seed of those samples (default 20091)\n"
    "  --html                also write the map as a web page\n"
    "  --output-dir DIR      write the results into DIR (it must exist)\n"
    "  -j, --jobs N          run up to N data files at once (default: one per\n"
    "                        processor)\n"
    "  --no-sync             do not wait for the disk before replacing results\n"
    "                        (for scratch runs)\n"
    "  --quiet               no progress lines on standard error\n"
    "  --check               read the data files and list their findings only\n"
    "\n"
    "Example, every classroom of a wave with tables, four at a time:\n"
    "  quorvane --criterion Z --level 1 --tables -j 4 wave2/*.dat\n"
    "\n"
    "Exit status: 0 every output file was written; 1 some output file could\n"
    "not be written, a data file could not be read to its end, or it names\n"
    "too many persons; 2 no data file could be opened (in the dialogue: before\n"
    "the input ended), or a usage error. --check: 0 nothing found, 1 findings,\n"
    "2 a data file could not be read.\n";

// Changes the ASCII letters a to z only and leaves other bytes as they are, so the result does not
// depend on the locale. The cast is needed because the arithmetic on char is done in int.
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

// Reads the whole text as a decimal number or gives nothing. from_chars skips no blanks, takes no
// plus sign and takes a minus only for signed types, so " 5", "+5" and, for an unsigned Number,
// "-1" all give nothing.
template <typename Number>
std::optional<Number> wholeNumber(const std::string& text) {
  Number value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // A number too large for the type comes back as an error, and text left over shows in stop:
  // "12x" stops at the x, before end, and is refused rather than read as 12.
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

// Starts from a fresh CommandLine, so options half filled before the error was found do not reach
// the caller.
CommandLine usageError(std::string message) {
  CommandLine result;
  result.kind = CommandKind::UsageError;
  result.message = std::move(message);
  return result;
}

struct RawArguments {
  bool help = false;
  bool version = false;
  bool check = false;
  bool noStats = false;
  bool noMatrices = false;
  bool tables = false;
  bool html = false;
  bool quiet = false;
  bool noSync = false;
  std::string criterion = "E";
  std::string level = "5";
  std::string correction = "bh";
  std::string model = "sdsm";
  std::string jobs;
  std::string nullSamples = "100";
  std::string seed = "20091";
  std::string outputDirectory;
  std::vector<std::string> files;
};

// CLI11 reads the words; the values are judged below, so that every message
// names the accepted values in our own words.
std::optional<std::string> readArguments(const std::vector<std::string>& arguments,
                                         RawArguments& raw) {
  CLI::App app("quorvane");
  app.set_help_flag();
  app.add_flag("--help", raw.help);
  app.add_flag("--version", raw.version);
  app.add_flag("--check", raw.check);
  app.add_flag("--no-stats", raw.noStats);
  app.add_flag("--no-matrices", raw.noMatrices);
  app.add_flag("--tables", raw.tables);
  app.add_flag("--html", raw.html);
  app.add_flag("--quiet", raw.quiet);
  app.add_flag("--no-sync", raw.noSync);
  app.add_option("--criterion", raw.criterion);
  app.add_option("--level", raw.level);
  app.add_option("--correction", raw.correction);
  app.add_option("--model", raw.model);
  app.add_option("-j,--jobs", raw.jobs);
  app.add_option("--null-samples", raw.nullSamples);
  app.add_option("--seed", raw.seed);
  app.add_option("--output-dir", raw.outputDirectory);
  app.add_option("files", raw.files);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

std::optional<std::string> judgeValues(const RawArguments& raw, BatchOptions& options) {
  std::string criterion = upperCase(raw.criterion);
  if (criterion != "E" && criterion != "Z") {
    return "--criterion takes E or Z, not '" + raw.criterion + "'";
  }
  options.criterion = criterion;
  if (raw.level != "1" && raw.level != "2" && raw.level != "5") {
    return "--level takes 1, 2 or 5, not '" + raw.level + "'";
  }
  options.level = "0" + raw.level;
  std::string correction = lowerCase(raw.correction);
  if (correction == "bh") {
    options.correction = CorrectionKind::BenjaminiHochberg;
  } else if (correction == "holm") {
    options.correction = CorrectionKind::Holm;
  } else if (correction == "none") {
    options.correction = CorrectionKind::None;
  } else {
    return "--correction takes bh, holm or none, not '" + raw.correction + "'";
  }
  const std::string model = lowerCase(raw.model);
  if (model == "sdsm") {
    options.model = ModelKind::Sdsm;
  } else if (model == "fixedrow") {
    options.model = ModelKind::FixedRow;
  } else {
    return "--model takes sdsm or fixedrow, not '" + raw.model + "'";
  }
  if (!raw.jobs.empty()) {
    std::optional<unsigned> jobs = wholeNumber<unsigned>(raw.jobs);
    if (!jobs || *jobs == 0 || *jobs > 4096) {
      return "--jobs takes a whole number from 1 to 4096, not '" + raw.jobs + "'";
    }
    options.jobs = *jobs;
  }
  std::optional<std::int64_t> samples = wholeNumber<std::int64_t>(raw.nullSamples);
  if (!samples || *samples < 0 || *samples > 1000000) {
    return "--null-samples takes a whole number from 0 to 1000000, not '" + raw.nullSamples + "'";
  }
  options.nullSamples = *samples;
  std::optional<std::uint64_t> seed = wholeNumber<std::uint64_t>(raw.seed);
  if (!seed)
    return "--seed takes a whole number from 0 to 18446744073709551615, not '" + raw.seed + "'";
  options.seed = *seed;
  options.statsWanted = !raw.noStats;
  options.matricesWanted = !raw.noMatrices;
  options.tablesWanted = raw.tables;
  options.pageWanted = raw.html;
  options.quiet = raw.quiet;
  options.syncWanted = !raw.noSync;
  options.outputDirectory = raw.outputDirectory;
  options.dataFiles = raw.files;
  return std::nullopt;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  if (arguments.empty()) return result;
  RawArguments raw;
  if (std::optional<std::string> error = readArguments(arguments, raw)) {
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
  if (result.options.dataFiles.empty()) {
    return usageError("no data file named (try --help)");
  }
  result.kind = raw.check ? CommandKind::Check : CommandKind::Batch;
  return result;
}

std::string_view usageText() {
  return kUsage;
}

}  // namespace quorvane
