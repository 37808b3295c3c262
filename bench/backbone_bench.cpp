// Figures for the backbone analysis of one data file: the time of the
// observed analysis phase by phase, the false-positive check's cost per
// sample on one thread against the observed analysis, the whole check, and a
// mixing check of the curveball samples (T / 5, T and 10 T trades, T the rule's).
//
//   quorvane_backbone_bench DATA_FILE [SAMPLES [THREADS [SEED]]]
//
// Figures only; nothing is asserted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backbone/backbone.h"
#include "backbone/pair_counts.h"
#include "intake/intake.h"
#include "platform/platform.h"
#include "run/run_settings.h"
#include "stats/pair_statistics.h"
#include "support/reference_curveball.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time cannot distort a figure. It measures elapsed
// time, not processor time, so work spread over several threads counts once.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The incidence and the legacy nomination counts of a data file, read by the
// program's own intake (its listing goes to a report that is never opened).
bool readSample(const std::string& path, quorvane::Incidence& incidence,
                std::vector<std::int64_t>& nominations) {
  std::unique_ptr<quorvane::Platform> platform = quorvane::makeSystemPlatform();
  quorvane::InputFile data;
  quorvane::OutputFile report;
  std::string reason;
  // On failure reason holds the text for the message, and neither output argument has been
  // touched.
  if (!quorvane::openInput(data, *platform, path, reason)) {
    std::fprintf(stderr, "cannot read %s (%s)\n", path.c_str(), reason.c_str());
    return false;
  }
  const quorvane::Intake intake = quorvane::readNominations(data, report, nullptr);
  // Any other outcome ends the read without a message here; main then exits with 1.
  if (intake.outcome != quorvane::IntakeOutcome::Complete) return false;
  const quorvane::Population& population = intake.population;
  // recordClass must stay below the class count passed last, hence the number of class headers. A
  // name repeated inside a record counts once in the incidence.
  incidence = quorvane::incidenceFromRecords(
      population.nomineeCount, intake.records.members, intake.records.start,
      intake.records.recordClass, static_cast<std::int32_t>(intake.records.classHeaders.size()));
  // Copied, because population only refers into intake, which ends with this function.
  nominations = population.nominationCount;
  return true;
}

// Mean ties, groups of 3+ and Q over `samples` curveball samples made with
// `trades` trades each.
void mixingFigures(const quorvane::Incidence& observed, const quorvane::BackboneOptions& options,
                   std::int64_t trades, int samples) {
  // The sums are divided by samples at the end, so samples must be at least 1.
  double ties = 0, groups = 0, q = 0;
  for (int s = 0; s < samples; ++s) {
    // The seed is fixed and s picks the sample, so the rows for different trade counts start from
    // the same seeds and do not change with the SEED argument.
    const quorvane::Incidence sample =
        quorvane::curveballSample(observed, 4242, static_cast<std::uint64_t>(s), trades);
    const quorvane::BackboneAnalysis a = quorvane::analyseBackbone(sample, options);
    ties += static_cast<double>(a.ties.size());
    groups += quorvane::groupsWithAtLeast(a.groups, 3);
    q += a.groups.modularity;
  }
  std::printf("  %8lld trades per sample: mean ties %.1f, groups of 3+ %.2f, Q %.4f (%d samples)\n",
              static_cast<long long>(trades), ties / samples, groups / samples, q / samples,
              samples);
}

// The same under the fixed-row model, whose samples take the fast route,
// beside the floor of making the same samples: the plain curveball of the
// tests (tests/support/reference_curveball.h). Medians of five.
void fixedRowFigures(const quorvane::Incidence& incidence, quorvane::BackboneOptions options,
                     std::uint64_t seed, int samples) {
  // options is a copy, so the caller's model stays as it was.
  options.model = quorvane::PairModel::FixedRow;
  // Worked out once, before any clock starts, so that ours and plain time the making of a sample
  // alone.
  const std::int64_t trades = quorvane::curveballTrades(incidence);
  std::vector<double> observed, perSample, ours, plain;
  // r is both the round and the sample index, so each round times a different sample.
  for (int r = 0; r < 5; ++r) {
    Clock::time_point start = Clock::now();
    const quorvane::BackboneAnalysis a = quorvane::analyseBackbone(incidence, options);
    observed.push_back(secondsSince(start));
    start = Clock::now();
    // The last value is the thread count: one thread makes elapsed time divided by samples the
    // cost of a sample. Work done once per check is spread over the samples too.
    quorvane::checkFalsePositives(incidence, options, {samples, seed, 1});
    perSample.push_back(secondsSince(start) / samples);
    start = Clock::now();
    const quorvane::Incidence sample =
        quorvane::curveballSample(incidence, seed, static_cast<std::uint64_t>(r), trades);
    ours.push_back(secondsSince(start));
    start = Clock::now();
    // Takes the same seed, index and trades as the call above, with no strata, so both must arrive
    // at the same members.
    const std::vector<std::int32_t> members = quorvane::testing::referenceCurveball(
        incidence, seed, static_cast<std::uint64_t>(r), trades, {});
    plain.push_back(secondsSince(start));
    // Compared entry by entry, order included, after both timings have been taken.
    if (a.tests.pairs.empty() || members != sample.members) std::printf("  (samples differ)\n");
  }
  // Each list is sorted by itself, so index 2 is its median and the factors printed below are
  // ratios of medians, not medians of per-round ratios.
  for (std::vector<double>* v : {&observed, &perSample, &ours, &plain})
    std::sort(v->begin(), v->end());
  std::printf(
      "fixed-row: observed analysis %.4f s; the check per sample on one thread %.4f s (%.2f x); "
      "the curveball sample %.4f s (%.2f x); the plain curveball of the same sample %.4f s "
      "(%.2f x)\n",
      observed[2], perSample[2], perSample[2] / observed[2], ours[2], ours[2] / observed[2],
      plain[2], plain[2] / observed[2]);
}

}  // namespace

// Exits with 2 for a missing argument, and with 1 when the data cannot be read or two routes that
// must agree do not.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_FILE [SAMPLES [THREADS [SEED]]]\n", argv[0]);
    return 2;
  }
  const int samples = argc > 2 ? std::atoi(argv[2]) : 100;
  const int threads =
      argc > 3 ? std::atoi(argv[3]) : static_cast<int>(std::thread::hardware_concurrency());
  const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  quorvane::Incidence incidence;
  std::vector<std::int64_t> nominations;
  if (!readSample(argv[1], incidence, nominations)) return 1;

  // The analysis a command-line run makes by default.
  const quorvane::RunSettings defaults;
  const quorvane::BackboneOptions options{quorvane::levelProbability(defaults.level.meaning),
                                          defaults.correction, defaults.model};
  // The phases run one by one here, each feeding the next, so that each gets its own time;
  // analyseBackbone later runs tests, corrections and groups in one call.
  Clock::time_point start = Clock::now();
  const quorvane::PairTests tests = quorvane::testPairs(incidence, options.model);
  const double testSeconds = secondsSince(start);
  std::vector<double> p;
  // Gathered before the clock restarts, so this copy is charged to no phase.
  for (const quorvane::PairTest& pair : tests.pairs) p.push_back(pair.p);
  start = Clock::now();
  // The family is every pair sharing a class, not just the listed ones. With 30 persons in one
  // class it is 30 * 29 / 2 = 435, so a smallest p of 0.0001 gets the Holm value 435 * 0.0001 =
  // 0.0435; dividing the work by listed pairs alone would make ties too easily.
  const std::vector<double> q = quorvane::benjaminiHochberg(p, tests.totalPairs);
  const std::vector<double> h = quorvane::holm(p, tests.totalPairs);
  // The q-values decide here whatever options.correction says. The comparison with analyseBackbone
  // below therefore relies on Benjamini-Hochberg being the default correction.
  const std::vector<quorvane::BackboneTie> ties = quorvane::selectBackbone(tests, q, options.level);
  const double correctionSeconds = secondsSince(start);
  start = Clock::now();
  const quorvane::PeerGroups groups = quorvane::findPeerGroups(incidence.personCount, ties);
  const double groupSeconds = secondsSince(start);
  start = Clock::now();
  // Needs the groups just found and the nomination counts per slot, which come from the intake and
  // not from the incidence.
  const quorvane::Centrality centrality = quorvane::computeCentrality(groups, nominations);
  const double centralitySeconds = secondsSince(start);

  std::printf("persons %d, groups (n) %lld, incidence entries %zu\n", incidence.personCount,
              static_cast<long long>(incidence.groupCount), incidence.members.size());
  std::printf("pairs %lld, sharing a group %zu, backbone ties (BH, 0.05) %zu\n",
              static_cast<long long>(tests.totalPairs), tests.pairs.size(), ties.size());
  std::printf("peer groups %d, of 3+ %d, Q %.4f\n", groups.groupCount,
              quorvane::groupsWithAtLeast(groups, 3), groups.modularity);
  std::printf(
      "observed: tests %.3f s, corrections %.3f s, groups %.3f s, centrality %.3f s, "
      "total %.3f s (%zu groups rated)\n",
      testSeconds, correctionSeconds, groupSeconds, centralitySeconds,
      testSeconds + correctionSeconds + groupSeconds + centralitySeconds, centrality.groups.size());

  // The observed analysis as one sample of the check makes it, against the
  // check's cost per sample on one thread: medians of a few of each.
  std::vector<double> observed;
  for (int r = 0; r < 5; ++r) {
    start = Clock::now();
    const quorvane::BackboneAnalysis a = quorvane::analyseBackbone(incidence, options);
    observed.push_back(secondsSince(start));
    // The whole analysis must select as many ties as the separate phases did; otherwise the two
    // times would not describe the same work.
    if (a.ties.size() != ties.size()) return 1;
  }
  std::sort(observed.begin(), observed.end());
  // Kept within 1 to 20: 100 samples become 20, 5 stay 5, and 0 becomes 1, which keeps the
  // divisions by it valid.
  const int oneThreadSamples = std::max(1, std::min(samples, 20));
  std::vector<double> perSample;
  // Three rounds, so the median is at index 1, while the lists of five have it at index 2.
  for (int r = 0; r < 3; ++r) {
    start = Clock::now();
    quorvane::checkFalsePositives(incidence, options, {oneThreadSamples, seed, 1});
    perSample.push_back(secondsSince(start) / oneThreadSamples);
  }
  std::sort(perSample.begin(), perSample.end());
  std::vector<double> mixing;
  for (int r = 0; r < 5; ++r) {
    start = Clock::now();
    // curveballTrades is called inside the timed span here, unlike in fixedRowFigures, so its cost
    // is part of this figure.
    const quorvane::Incidence sample = quorvane::curveballSample(
        incidence, seed, static_cast<std::uint64_t>(r), quorvane::curveballTrades(incidence));
    mixing.push_back(secondsSince(start));
    // Trades only move groups between persons, so the number of entries must not change.
    if (sample.members.size() != incidence.members.size()) return 1;
  }
  std::sort(mixing.begin(), mixing.end());
  // Made outside the clock and used in all five rounds, so figures times the analysis of a sample
  // without its making.
  const quorvane::Incidence one =
      quorvane::curveballSample(incidence, seed, 0, quorvane::curveballTrades(incidence));
  std::vector<double> figures;
  for (int r = 0; r < 5; ++r) {
    start = Clock::now();
    // A sample's figures as the check makes them: by the fast route under
    // the fixed-row model, by the whole analysis otherwise.
    const std::int64_t sampleTies =
        options.model == quorvane::PairModel::FixedRow
            ? quorvane::sampleFigures(one, options).ties
            : static_cast<std::int64_t>(quorvane::analyseBackbone(one, options).ties.size());
    figures.push_back(secondsSince(start));
    // A count of ties cannot be negative; the test gives the timed result a use.
    if (sampleTies < 0) return 1;
  }
  std::sort(figures.begin(), figures.end());
  // The two parts are medians of separate runs, so they need not add up to the cost per sample.
  std::printf(
      "observed analysis (tests, corrections, groups) %.4f s; the check per sample on one "
      "thread %.4f s (of it the curveball sample %.4f s, the sample's figures %.4f s): %.2f x "
      "the observed analysis (medians; %d samples a round)\n",
      observed[2], perSample[1], mixing[2], figures[2], perSample[1] / observed[2],
      oneThreadSamples);

  fixedRowFigures(incidence, options, seed, oneThreadSamples);

  start = Clock::now();
  // The full number of samples on all the threads asked for; the thread count changes the time but
  // not the figures.
  const quorvane::FalsePositiveCheck check =
      quorvane::checkFalsePositives(incidence, options, {samples, seed, threads});
  std::printf("false-positive check: %d samples on %d threads, %.3f s\n", samples, threads,
              secondsSince(start));
  // A 95th percentile is the value of an actual sample, so those of ties and groups are whole
  // numbers and print without decimals.
  std::printf("  ties mean %.1f p95 %.0f; groups of 3+ mean %.2f p95 %.0f; Q mean %.4f p95 %.4f\n",
              check.ties.mean, check.ties.percentile95, check.groupsOfThree.mean,
              check.groupsOfThree.percentile95, check.modularity.mean,
              check.modularity.percentile95);

  std::printf("curveball mixing (uncorrected tests, where the samples have ties):\n");
  // Set by hand, independent of the run's defaults: with no correction, p itself is compared with
  // 0.05.
  const quorvane::BackboneOptions loose{0.05, quorvane::Correction::None,
                                        quorvane::PairModel::Sdsm};
  const std::int64_t trades = quorvane::curveballTrades(incidence);
  // Integer division: 7 trades give 1, and fewer than 5 give 0, which leaves the observed
  // incidence unshuffled. Means that hold steady from T to 10 T suggest that T trades mix enough.
  mixingFigures(incidence, loose, trades / 5, 20);
  mixingFigures(incidence, loose, trades, 20);
  mixingFigures(incidence, loose, 10 * trades, 20);
  return 0;
}
