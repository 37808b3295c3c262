/*
 * Runs the backbone analysis of an incidence once and turns the stored result into table fields, a
 * groups table and summary sentences. runBackbone fills a BackboneRun; the functions that take one
 * read it without changing it, so it has to be filled first. Pair lookups go through pairRowStart,
 * an index into the tested pairs that holds as long as that vector stays as the analysis left it.
 * Table text is gathered in a string and written in chunks, while the summary is built as whole
 * lines first.
 */
#include "backbone/backbone_files.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <system_error>

#include "tables/table_text.h"

namespace quorvane {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";
// Rows are handed to the file in chunks of about this size.
constexpr std::size_t kRowsChunk = std::size_t{1} << 16;

void appendCount(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so it fits. to_chars writes no
  // terminating zero, so the text ends at result.ptr.
  char text[24];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

std::string countText(std::int64_t value) {
  std::string out;
  appendCount(out, value);
  return out;
}

// value with exactly `decimals` digits after the point, correctly rounded
// (the standard library's exact conversion, the same on every platform).
std::string fixedText(double value, int decimals) {
  char text[64];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

std::string shortestText(double value) {
  std::string out;
  appendShortestDouble(out, value);
  return out;
}

// Holds text back until a chunk is full, so that short rows don't each cost a write. A caller has
// to finish with always set to true, or the rows since the last write never reach the file.
void handOver(OutputFile& file, std::string& gathered, bool always) {
  if (!always && gathered.size() < kRowsChunk) return;
  writeText(file, gathered);
  gathered.clear();
}

// Counts the pairs of each first slot one place to the right, then sums, so slot f has the range
// from start[f] up to start[f + 1]. With 3 persons and the pairs (1,2), (1,3), (2,3) the counts
// 0,0,2,1,0 become 0,0,2,3,3, and slot 1 has pairs 0 and 1. The ranges fit the vector only when
// its pairs are ordered by first.
std::vector<std::size_t> pairRowStarts(const PairTests& tests, std::int32_t persons) {
  std::vector<std::size_t> start(static_cast<std::size_t>(persons) + 2, 0);
  for (const PairTest& pair : tests.pairs) start[static_cast<std::size_t>(pair.first) + 1] += 1;
  for (std::size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
  return start;
}

// What decided the ties, as the sentence on them names it.
std::string decidingValueName(Correction correction) {
  switch (correction) {
    case Correction::BenjaminiHochberg:
      return "Benjamini-Hochberg q-value";
    case Correction::Holm:
      return "Holm-adjusted p-value";
    case Correction::None:
      break;
  }
  // The closing comma belongs to the sentence in summaryLines: the pairs whose exact p-value,
  // uncorrected, is at or below the level.
  return "exact p-value, uncorrected,";
}

std::string plural(std::int64_t count, std::string_view one, std::string_view many) {
  return countText(count) + " " + std::string(count == 1 ? one : many);
}

std::string modelSentence(const BackboneRun& run) {
  if (run.options.model == PairModel::FixedRow) {
    return "Null model: fixed-row (the hypergeometric test of a pair, keeping how many groups "
           "name each person; the groups of the pair's classes drawn as equals).";
  }
  const FitReport& fit = run.analysis.tests.fit;
  return std::string(
             "Null model: stochastic degree sequence model (keeps how many groups name each "
             "person and the size of every group, in expectation; a person is only in groups of "
             "their classes), ") +
         (fit.converged ? "fitted to within 1e-12 of both margins."
                        : "fitted to within " + shortestText(fit.largestMarginError) +
                              " of the margins only: some p-values are approximate.");
}

// "Classes: 1, the whole file (no T record): 6 persons, 15 groups." or
// "Classes: 3: before the first T 4 persons, 5 groups; A1 20 persons, ...".
std::string classesSentence(const BackboneRun& run) {
  auto counts = [&](std::size_t c) {
    return plural(run.classPersons[c], "person", "persons") + ", " +
           plural(run.classGroups[c], "group", "groups");
  };
  const std::size_t classes = run.classPersons.size();
  if (classes == 1 && run.classHeaders[0].empty()) {
    return "Classes: 1, the whole file (no T record): " + counts(0) + ".";
  }
  std::string out = "Classes: " + countText(static_cast<std::int64_t>(classes)) + ": ";
  for (std::size_t c = 0; c < classes; ++c) {
    if (c > 0) out += "; ";
    out += run.classHeaders[c].empty() ? std::string("before the first T") : run.classHeaders[c];
    out += " " + counts(c);
  }
  return out + ".";
}

// "3 groups of 8 members, 10 groups of 7 members and 1 group of 2 members".
std::string sizesSentence(const std::vector<std::int32_t>& sizes) {
  std::map<std::int32_t, std::int64_t, std::greater<>> tally;
  for (std::int32_t size : sizes) tally[size] += 1;
  std::string out;
  std::size_t done = 0;
  for (const auto& [size, count] : tally) {
    // The last size is joined with "and", earlier ones with a comma. Sizes 8, 7, 7, 2 make three
    // entries, and before the third done is 2, so done + 1 equals the tally's size.
    if (done > 0) out += done + 1 == tally.size() ? " and " : ", ";
    out += plural(count, "group", "groups") + " of " + plural(size, "member", "members");
    ++done;
  }
  return out;
}

}  // namespace

double backboneLevelFor(std::string_view level) {
  if (level == "05") return 0.05;
  if (level == "02") return 0.025;
  if (level == "01") return 0.01;
  // P-values are never negative, so the test decisive <= level in pairBackbone fails for any pair
  // at this level.
  return -1.0;
}

BackboneRun runBackbone(const Incidence& incidence, const std::vector<Count>& nominations,
                        const BackboneOptions& options, const NullModelOptions& nullModel,
                        const std::vector<std::string>& classHeaders) {
  BackboneRun run;
  const ClassLayout layout = classLayout(incidence);
  run.classHeaders = classHeaders;
  // Gives the headers the same count as the classes: missing words become empty and surplus ones
  // are dropped, so classesSentence can use one index for headers, persons and groups.
  run.classHeaders.resize(static_cast<std::size_t>(layout.classCount));
  run.classPersons = layout.classPersons;
  // Neighbouring starts bound a class, so starts 0, 5, 12 give 5 and 7 groups. Adding 1 to c, not
  // taking 1 from the unsigned size, keeps an empty vector from wrapping around.
  for (std::size_t c = 0; c + 1 < layout.classGroupStart.size(); ++c) {
    run.classGroups.push_back(
        static_cast<std::int64_t>(layout.classGroupStart[c + 1] - layout.classGroupStart[c]));
  }
  run.options = options;
  run.nullModel = nullModel;
  run.persons = incidence.personCount;
  run.groupRecords = incidence.groupCount;
  run.trades = curveballTrades(incidence);
  run.analysis = analyseBackbone(incidence, options);
  run.centrality = computeCentrality(run.analysis.groups, nominations);
  // Without samples, check keeps its initial values, and summaryLines returns before it reads
  // them.
  if (nullModel.samples > 0) run.check = checkFalsePositives(incidence, options, nullModel);
  run.pairRowStart = pairRowStarts(run.analysis.tests, incidence.personCount);
  return run;
}

// Finds the pair by binary search inside the range of its smaller slot. That needs pairs stored
// with the smaller slot first and, within one first slot, sorted by second. (5,2) and (2,5) both
// look for 5 in the range of 2.
PairBackbone pairBackbone(const BackboneRun& run, Person a, Person b) {
  const Person first = std::min(a, b);
  const Person second = std::max(a, b);
  const std::vector<PairTest>& pairs = run.analysis.tests.pairs;
  const auto begin = pairs.begin() + static_cast<std::ptrdiff_t>(run.pairRowStart[slotOf(first)]);
  const auto end = pairs.begin() + static_cast<std::ptrdiff_t>(run.pairRowStart[slotOf(first) + 1]);
  const auto found = std::lower_bound(
      begin, end, second, [](const PairTest& pair, Person slot) { return pair.second < slot; });
  PairBackbone values;
  // The test against end comes first, since end may lie past the last pair and must not be read. A
  // pair that isn't listed was never named together and keeps the defaults.
  if (found == end || found->second != second) return values;
  // The q and Holm values lie in the same order as the whole vector of pairs, so the position is
  // counted from its start and not from begin.
  const std::size_t k = static_cast<std::size_t>(found - pairs.begin());
  values.p = found->p;
  values.q = run.analysis.qValues[k];
  values.holm = run.analysis.holmValues[k];
  // The tie is judged by the value the chosen correction produces; without a correction the raw
  // p-value decides. With p 0.01, q 0.04 and Holm 0.08 at level 0.05, Benjamini-Hochberg gives a
  // tie and Holm does not.
  const double decisive = run.options.correction == Correction::BenjaminiHochberg ? values.q
                          : run.options.correction == Correction::Holm            ? values.holm
                                                                                  : values.p;
  values.tie = decisive <= run.options.level;
  return values;
}

// Writes three commas whichever way it goes, so the columns after it stay in place. A person in no
// group yields ,0,, and the function returns before centrality is read.
void appendPersonBackbone(std::string& out, const BackboneRun& run, Person p) {
  const std::int32_t group = run.analysis.groups.groupOf[slotOf(p)];
  out.push_back(',');
  appendCount(out, group);
  out.push_back(',');
  if (group == 0) {
    out.push_back(',');
    return;
  }
  const CentralityClass level = run.centrality.persons[slotOf(p)];
  if (level != CentralityClass::None) appendShortestDouble(out, run.centrality.relative[slotOf(p)]);
  out.push_back(',');
  out.append(centralityName(level));
}

void writeGroupsTable(OutputFile& file, const Population& population, const BackboneRun& run) {
  const PeerGroups& groups = run.analysis.groups;
  // Members of each group in slot order, gathered in one pass over the slots.
  std::vector<std::vector<Person>> members(static_cast<std::size_t>(groups.groupCount));
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    const std::int32_t group = groups.groupOf[slotOf(p)];
    // Group numbers start at 1 and the vector at 0. Group 0 means no group and must be left out,
    // as 0 - 1 would index far outside.
    if (group > 0) members[static_cast<std::size_t>(group - 1)].push_back(p);
  }
  std::string gathered = "group,size,base,centrality_value,centrality,members";
  gathered.append(kCsvLineEnd);
  std::string names;
  for (std::size_t k = 0; k < members.size(); ++k) {
    const GroupCentrality& centrality = run.centrality.groups[k];
    appendCount(gathered, static_cast<std::int64_t>(k) + 1);
    gathered.push_back(',');
    appendCount(gathered, centrality.size);
    gathered.push_back(',');
    appendShortestDouble(gathered, centrality.base);
    gathered.push_back(',');
    if (centrality.level != CentralityClass::None) {
      appendShortestDouble(gathered, centrality.value);
    }
    gathered.push_back(',');
    gathered.append(centralityName(centrality.level));
    gathered.push_back(',');
    names.clear();
    for (Person p : members[k]) {
      if (!names.empty()) names.push_back(' ');
      names.append(population.name(p));
    }
    appendCsvField(gathered, names);
    gathered.append(kCsvLineEnd);
    handOver(file, gathered, false);
  }
  // Writes what is left below the chunk size. With no groups at all this is the header row alone,
  // so the file still gets its column names.
  handOver(file, gathered, true);
}

std::vector<std::string> summaryLines(const BackboneRun& run) {
  const BackboneAnalysis& analysis = run.analysis;
  const PeerGroups& groups = analysis.groups;
  std::vector<std::string> lines;
  lines.push_back("Backbone analysis: " + plural(run.persons, "person", "persons") + " named in " +
                  plural(run.groupRecords, "group", "groups") + " (n).");
  lines.push_back(modelSentence(run));
  lines.push_back(classesSentence(run));
  lines.push_back("Pairs tested: " + countText(analysis.tests.totalPairs) +
                  ", the pairs of persons who share a class; " +
                  countText(static_cast<std::int64_t>(analysis.tests.pairs.size())) +
                  " of them were named together at least once, the others have p = 1.");
  lines.push_back("Backbone ties: " + countText(static_cast<std::int64_t>(analysis.ties.size())) +
                  ", the pairs whose " + decidingValueName(run.options.correction) +
                  " is at or below " + shortestText(run.options.level) + ".");
  std::int64_t grouped = 0;
  for (std::int32_t size : groups.sizes) grouped += size;
  if (groups.groupCount == 0) {
    lines.push_back("Groups found: none; no pair is a backbone tie.");
  } else {
    // The sizes add up to the persons in some group, and the rest are alone: with 20 persons and
    // groups of 8 and 7, that leaves 5.
    const std::int64_t alone = run.persons - grouped;
    lines.push_back("Groups found: " + countText(groups.groupCount) +
                    " (Louvain): " + sizesSentence(groups.sizes) + "; " +
                    (alone == 0
                         ? std::string("every person is in a group.")
                         : plural(alone, "person has", "persons have") + " no backbone tie and " +
                               (alone == 1 ? "is" : "are") + " in no group."));
  }
  lines.push_back(
      "Modularity Q of the groups on the backbone graph: " + fixedText(groups.modularity, 4) + ".");
  const std::int32_t observedThree = groupsWithAtLeast(groups, 3);
  // The lines below rely on run.check, which is filled only when samples were drawn, so the
  // summary ends here without them.
  if (run.nullModel.samples <= 0) {
    lines.push_back("False-positive check: not run (0 samples).");
    return lines;
  }
  const FalsePositiveCheck& check = run.check;
  lines.push_back("False-positive check: the same analysis on " + countText(run.nullModel.samples) +
                  " curveball randomisations of the data that keep how many groups name each "
                  "person and the size of every group (" +
                  countText(run.trades) + " trades each, seed " +
                  std::to_string(run.nullModel.seed) + ").");
  lines.push_back("Backbone ties: " + countText(static_cast<std::int64_t>(analysis.ties.size())) +
                  " observed; mean " + fixedText(check.ties.mean, 1) + " and 95th percentile " +
                  fixedText(check.ties.percentile95, 0) + " in the samples.");
  lines.push_back("Groups of 3 or more members: " + countText(observedThree) + " observed; mean " +
                  fixedText(check.groupsOfThree.mean, 2) + " and 95th percentile " +
                  fixedText(check.groupsOfThree.percentile95, 0) + " in the samples.");
  lines.push_back("Modularity Q: " + fixedText(groups.modularity, 4) + " observed; mean " +
                  fixedText(check.modularity.mean, 4) + " and 95th percentile " +
                  fixedText(check.modularity.percentile95, 4) + " in the samples.");
  // The test is strict: 4 observed against a percentile of 4 takes the other branch. The
  // percentile is compared unrounded, though the sentence above shows it without decimals.
  if (static_cast<double>(observedThree) > check.groupsOfThree.percentile95) {
    lines.push_back(
        "More groups of 3 or more were found than in 95 % of the samples: the data's margins "
        "alone rarely give as many.");
  } else {
    lines.push_back(
        "No more groups of 3 or more were found than the 95th percentile of the samples: the "
        "data's margins alone give as many by chance.");
  }
  return lines;
}

void writeSummary(OutputFile& file, const BackboneRun& run) {
  for (const std::string& line : summaryLines(run)) writeLine(file, line);
}

}  // namespace quorvane
