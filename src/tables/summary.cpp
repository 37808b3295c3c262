#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string_view>

#include "tables/table_text.h"
#include "tables/tables.h"

namespace quorvane {
namespace {

std::string countText(std::int64_t value) {
  return std::to_string(value);
}

// value with exactly `decimals` digits after the point, rounded half to even
// on the exact value (the same on every platform).
std::string fixedText(double value, int decimals) {
  return fixedDecimalsText(value, decimals);
}

std::string shortestText(double value) {
  std::string out;
  appendShortestDouble(out, value);
  return out;
}

// What decided the ties, as the sentence on them names it.
std::string decidingValueName(Correction correction) {
  if (correction == Correction::BenjaminiHochberg) return "Benjamini-Hochberg q-value";
  if (correction == Correction::Holm) return "Holm-adjusted p-value";
  if (correction == Correction::DiscreteBH) return "discrete Benjamini-Hochberg q-value";
  return "exact p-value, uncorrected,";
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
         (!fit.converged ? "fitted to within " + shortestText(fit.largestMarginError) +
                               " of the margins only: some p-values are approximate."
          : fit.largestMarginError <= 1e-12
              ? std::string("fitted to within 1e-12 of both margins.")
              // Margins of thousands of groups: as close as sums of that size round.
              : "fitted to within " + shortestText(fit.largestMarginError) +
                    " of both margins, as close as sums of their size can tell.");
}

// "Classes: 1, the whole file (no T record): 6 persons, 15 groups." or
// "Classes: 3: before the first T 4 persons, 5 groups; A1 20 persons, ...",
// the classes in the byte order of their header words (the records before
// the first T first), so that the order of the classes in the file does not
// change the sentence.
std::string classesSentence(const BackboneRun& run) {
  auto counts = [&](std::size_t c) {
    return plural(run.classPersons[c], "person", "persons") + ", " +
           plural(run.classGroups[c], "group", "groups");
  };
  const std::size_t classes = run.classPersons.size();
  if (classes == 1 && run.classHeaders[0].empty()) {
    return "Classes: 1, the whole file (no T record): " + counts(0) + ".";
  }
  std::vector<std::size_t> byWord(classes);
  for (std::size_t c = 0; c < classes; ++c) byWord[c] = c;
  std::stable_sort(byWord.begin(), byWord.end(), [&](std::size_t a, std::size_t b) {
    return run.classHeaders[a] < run.classHeaders[b];
  });
  std::string out = "Classes: " + countText(static_cast<std::int64_t>(classes)) + ": ";
  for (std::size_t c : byWord) {
    if (c != byWord.front()) out += "; ";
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
    if (done > 0) out += done + 1 == tally.size() ? " and " : ", ";
    out += plural(count, "group", "groups") + " of " + plural(size, "member", "members");
    ++done;
  }
  return out;
}

}  // namespace

std::vector<std::string> backboneSummaryLines(const BackboneRun& run) {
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
  if (run.trades == 0) {
    lines.push_back(
        "No trade can change these data (each person's groups hold, or lie within, those of every "
        "other person of the class): every sample is the observed data, analysed once.");
  }
  lines.push_back("Backbone ties: " + countText(static_cast<std::int64_t>(analysis.ties.size())) +
                  " observed; mean " + fixedText(check.ties.mean, 1) + " and 95th percentile " +
                  fixedText(check.ties.percentile95, 0) + " in the samples.");
  lines.push_back("Groups of 3 or more members: " + countText(observedThree) + " observed; mean " +
                  fixedText(check.groupsOfThree.mean, 2) + " and 95th percentile " +
                  fixedText(check.groupsOfThree.percentile95, 0) + " in the samples.");
  lines.push_back("Modularity Q: " + fixedText(groups.modularity, 4) + " observed; mean " +
                  fixedText(check.modularity.mean, 4) + " and 95th percentile " +
                  fixedText(check.modularity.percentile95, 4) + " in the samples.");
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

void writeSummary(OutputFile& file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) writeLine(file, line);
}

}  // namespace quorvane
