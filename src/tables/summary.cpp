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

// For values whose size is not known beforehand, such as a level or a margin error: 0.05 gives
// "0.05" and 1e-12 gives "1e-12", where a fixed number of decimals could round a small value to
// zero.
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

// The fixed-row model returns before the fit is looked at. Otherwise there are three endings: not
// converged, with the error and a warning; converged with an error of at most 1e-12, which names
// that bound and not the error; and converged with a larger error, say 3e-10, which is quoted as
// it is.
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
  // classPersons, classGroups and classHeaders run in parallel, one entry per class. A single
  // class with a header word of its own does not take the short form below but is listed by name.
  const std::size_t classes = run.classPersons.size();
  if (classes == 1 && run.classHeaders[0].empty()) {
    return "Classes: 1, the whole file (no T record): " + counts(0) + ".";
  }
  // Positions are sorted instead of the words, so that each class keeps its own counts. An empty
  // header compares lowest and so comes first; equal headers stay in their original order.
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
  // Largest size first. Sizes 8, 7, 8, 2 tally to 8:2, 7:1, 2:1 and read "2 groups of 8 members, 1
  // group of 7 members and 1 group of 2 members".
  std::map<std::int32_t, std::int64_t, std::greater<>> tally;
  for (std::int32_t size : sizes) tally[size] += 1;
  std::string out;
  std::size_t done = 0;
  for (const auto& [size, count] : tally) {
    // done counts the sizes already written, so " and " comes only before the last one, and a
    // single size gets no joiner.
    if (done > 0) out += done + 1 == tally.size() ? " and " : ", ";
    out += plural(count, "group", "groups") + " of " + plural(size, "member", "members");
    ++done;
  }
  return out;
}

// The classes in the byte order of their header words (the records before
// the first T first), as classesSentence lists them.
std::vector<std::size_t> classesByWord(const BackboneRun& run) {
  std::vector<std::size_t> byWord(run.classHeaders.size());
  for (std::size_t c = 0; c < byWord.size(); ++c) byWord[c] = c;
  std::stable_sort(byWord.begin(), byWord.end(), [&](std::size_t a, std::size_t b) {
    return run.classHeaders[a] < run.classHeaders[b];
  });
  return byWord;
}

std::string className(const BackboneRun& run, std::size_t c) {
  if (run.classHeaders.size() == 1 && run.classHeaders[0].empty()) return "the whole file";
  return run.classHeaders[c].empty() ? std::string("before the first T") : run.classHeaders[c];
}

std::string groupsFoundSentence(const BackboneRun& run, const std::string& why) {
  const PeerGroups& groups = run.analysis.groups;
  std::int64_t grouped = 0;
  for (std::int32_t size : groups.sizes) grouped += size;
  if (groups.groupCount == 0) return "Groups found: none; " + why + ".";
  const std::int64_t alone = run.persons - grouped;
  return "Groups found: " + countText(groups.groupCount) +
         " (Louvain): " + sizesSentence(groups.sizes) + "; " +
         (alone == 0 ? std::string("every person is in a group.")
                     : plural(alone, "person is", "persons are") + " in no group.");
}

std::string modelName(const BackboneRun& run) {
  return run.options.model == PairModel::FixedRow
             ? "the fixed-row (hypergeometric) model, which keeps how many groups name each "
               "person (Tumminello et al. 2011; Neal 2013)"
             : "the stochastic degree sequence model, which keeps, in expectation, how many "
               "groups name each person and the size of every group, each class fitted on its "
               "own (Neal 2014; Saracco et al. 2015)";
}

std::string correctionText(Correction correction) {
  if (correction == Correction::BenjaminiHochberg) {
    return "Benjamini-Hochberg false-discovery control over the pairs (Benjamini and Hochberg "
           "1995)";
  }
  if (correction == Correction::Holm)
    return "Holm's step-down correction over the pairs (Holm 1979)";
  return "no correction for the number of pairs";
}

// Data whose samples all equal them.
constexpr std::string_view kNoTradeSentence =
    "No trade can change these data (each person's groups hold, or lie within, those of every "
    "other person of the class): every sample is the observed data, analysed once.";

// The resolution of the groups from the evidence, as the summary states it.
std::string evidenceResolutionText() {
  return shortestText(static_cast<double>(kEvidenceResolution.numerator) /
                      static_cast<double>(kEvidenceResolution.denominator));
}

// The paragraph a researcher can quote, and its references.
void appendMethods(std::vector<std::string>& lines, const BackboneRun& run,
                   std::string_view version) {
  const bool tested = hasGroupTest(run);
  lines.push_back(
      "Methods: Informants' reports of peer groups were analysed with quorvane " +
      std::string(version.empty() ? "(version unknown)" : version) +
      ". A report that repeated an earlier report of the same informant was counted once. "
      "Every pair of persons sharing a class was tested for being named together "
      "more often than expected under " +
      modelName(run) + ", with an exact upper-tail p-value; pairs significant one by one after " +
      correctionText(run.options.correction) + " at " + shortestText(run.options.level) +
      " form the backbone. Peer groups were found class by class by Louvain "
      "modularity optimisation (Blondel et al. 2008) with the refinement step of Traag et al. "
      "(2019), at resolution " +
      evidenceResolutionText() +
      " (Reichardt and Bornholdt 2006), of the graph of every pair named "
      "together, each pair weighted by -ln p of its exact test." +
      (tested ? " Each class's groups were tested by their modularity against the "
                "same procedure applied to curveball randomisations of the "
                "person-by-group incidence that keep every person's number of groups "
                "and every group's size exactly (Strona et al. 2014), within classes, "
                "with up to " +
                    countText(groupTestSamples(run.nullModel.samples,
                                               static_cast<std::int32_t>(run.classPersons.size()),
                                               groupTestLevel(run.options.level))) +
                    " randomisations (seed " + std::to_string(run.nullModel.seed) +
                    ") and sequential stopping after " + countText(kGroupTestExceedances) +
                    " randomisations at least as modular (Besag and Clifford 1991); "
                    "the classes' p-values were corrected by Benjamini-Hochberg at " +
                    shortestText(groupTestLevel(run.options.level)) +
                    ", and only the groups of classes that passed are reported."
              : std::string(" The groups were not tested against randomised data.")));
  lines.push_back("References:");
  std::vector<std::string> references;
  references.push_back(
      "Benjamini, Y., & Hochberg, Y. (1995). Controlling the false discovery rate: a practical "
      "and powerful approach to multiple testing. Journal of the Royal Statistical Society B, "
      "57, 289-300.");
  if (tested) {
    references.push_back(
        "Besag, J., & Clifford, P. (1991). Sequential Monte Carlo p-values. Biometrika, 78, "
        "301-304.");
  }
  references.push_back(
      "Blondel, V. D., Guillaume, J.-L., Lambiotte, R., & Lefebvre, E. (2008). Fast unfolding "
      "of communities in large networks. Journal of Statistical Mechanics, P10008.");
  if (run.options.correction == Correction::Holm) {
    references.push_back(
        "Holm, S. (1979). A simple sequentially rejective multiple test procedure. Scandinavian "
        "Journal of Statistics, 6, 65-70.");
  }
  if (run.options.model == PairModel::FixedRow) {
    references.push_back(
        "Neal, Z. P. (2013). Identifying statistically significant edges in one-mode "
        "projections. Social Network Analysis and Mining, 3, 915-924.");
  } else {
    references.push_back(
        "Neal, Z. P. (2014). The backbone of bipartite projections: inferring relationships from "
        "co-authorship, co-sponsorship, co-attendance and other co-behaviors. Social Networks, "
        "39, 84-97.");
  }
  references.push_back(
      "Reichardt, J., & Bornholdt, S. (2006). Statistical mechanics of community detection. "
      "Physical Review E, 74, 016110.");
  if (run.options.model != PairModel::FixedRow) {
    references.push_back(
        "Saracco, F., Di Clemente, R., Gabrielli, A., & Squartini, T. (2015). Randomizing "
        "bipartite networks: the case of the World Trade Web. Scientific Reports, 5, 10595.");
  }
  if (tested) {
    references.push_back(
        "Strona, G., Nappo, D., Boccacci, F., Fattorini, S., & San-Miguel-Ayanz, J. (2014). A "
        "fast and unbiased procedure to randomize ecological binary matrices with fixed row and "
        "column totals. Nature Communications, 5, 4114.");
  }
  references.push_back(
      "Traag, V. A., Waltman, L., & van Eck, N. J. (2019). From Louvain to Leiden: guaranteeing "
      "well-connected communities. Scientific Reports, 9, 5233.");
  if (run.options.model == PairModel::FixedRow) {
    references.push_back(
        "Tumminello, M., Micciche, S., Lillo, F., Piilo, J., & Mantegna, R. N. (2011). "
        "Statistically validated networks in bipartite complex systems. PLoS ONE, 6, e17994.");
  }
  for (const std::string& reference : references) lines.push_back("- " + reference);
}

// The lines of groups from the evidence: the backbone as what may be claimed
// pair by pair, then the groups, their test class by class and the methods.
void appendEvidenceLines(std::vector<std::string>& lines, const BackboneRun& run,
                         std::string_view version) {
  const BackboneAnalysis& analysis = run.analysis;
  lines.push_back("Backbone ties: " + countText(static_cast<std::int64_t>(analysis.ties.size())) +
                  ", the pairs whose " + decidingValueName(run.options.correction) +
                  " is at or below " + shortestText(run.options.level) +
                  ": the pairs one may claim one by one, a conservative subset of the evidence; "
                  "the groups do not need them.");
  lines.push_back("Groups from the whole evidence: Louvain class by class on the " +
                  countText(static_cast<std::int64_t>(analysis.evidence.size())) +
                  " pairs named together, each weighted by -ln p of its exact test; Q at "
                  "resolution " +
                  evidenceResolutionText() + " of the groups found on that graph: " +
                  fixedText(analysis.groups.modularity, 4) + ".");
  if (!hasGroupTest(run)) {
    lines.push_back("Group test: not run (0 samples); the groups are reported untested.");
    lines.push_back(groupsFoundSentence(run, "no pair was named together"));
    appendMethods(lines, run, version);
    return;
  }
  const FalsePositiveCheck& check = run.check;
  const std::int64_t classes = static_cast<std::int64_t>(check.classes.size());
  lines.push_back(
      "Group test: each class's Q of its groups against the same procedure on curveball "
      "randomisations of the data that keep how many groups name each person and the size of "
      "every group (" +
      countText(static_cast<std::int64_t>(check.samples.size())) + " drawn of at most " +
      countText(groupTestSamples(run.nullModel.samples, static_cast<std::int32_t>(classes),
                                 groupTestLevel(run.options.level))) +
      ", a class stopped once " + countText(kGroupTestExceedances) + " reach its Q; " +
      countText(run.trades) + " trades each, seed " + std::to_string(run.nullModel.seed) +
      "); Benjamini-Hochberg over the " + plural(classes, "class", "classes") + " at " +
      shortestText(groupTestLevel(run.options.level)) + ".");
  if (run.trades == 0) lines.push_back(std::string(kNoTradeSentence));
  std::int64_t passed = 0;
  for (std::size_t c : classesByWord(run)) {
    const ClassVerdict& verdict = check.classes[c];
    if (verdict.structure) passed += 1;
    lines.push_back("Class " + className(run, c) + ": Q " + fixedText(verdict.observed, 4) +
                    ", p " + fixedText(verdict.p, 4) + " over " + countText(verdict.samples) +
                    " samples, q " + fixedText(verdict.q, 4) + ": " +
                    (verdict.structure ? "groups beyond the margins."
                                       : "no group structure beyond the margins."));
  }
  lines.push_back(groupsFoundSentence(
      run, passed == 0 ? "no class has group structure beyond the margins"
                       : "no pair was named together in the classes that passed"));
  appendMethods(lines, run, version);
}

}  // namespace

std::vector<std::string> backboneSummaryLines(const BackboneRun& run, std::string_view version) {
  if (run.options.groups == GroupMethod::Evidence) {
    std::vector<std::string> lines;
    lines.push_back("Backbone analysis: " + plural(run.persons, "person", "persons") +
                    " named in " + plural(run.groupRecords, "group", "groups") + " (n).");
    lines.push_back(modelSentence(run));
    lines.push_back(classesSentence(run));
    lines.push_back("Pairs tested: " + countText(run.analysis.tests.totalPairs) +
                    ", the pairs of persons who share a class; " +
                    countText(static_cast<std::int64_t>(run.analysis.tests.pairs.size())) +
                    " of them were named together at least once, the others have p = 1.");
    if (run.repeatedReports > 0) {
      lines.push_back("Reports counted once: " + countText(run.repeatedReports) +
                      " repeated, as a set of persons, an earlier report of their informant in "
                      "the same class, and are left out: one informant saying the same twice is "
                      "not two informants agreeing.");
    }
    appendEvidenceLines(lines, run, version);
    return lines;
  }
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
  if (run.trades == 0) lines.push_back(std::string(kNoTradeSentence));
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

// The lines hold no line ends; each goes out by its own writeLine call, in list order.
void writeSummary(OutputFile& file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) writeLine(file, line);
}

}  // namespace quorvane
