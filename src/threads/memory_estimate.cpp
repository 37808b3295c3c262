#include "threads/memory_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {
namespace {

// The constants, in bytes, of the formula in the README, each at or a
// little above what bench/memory_bench.sh measured (bench/README.md,
// "Memory"), so that the estimate is not below a run's peak.
constexpr std::uint64_t kBase = 6u << 20;            // program, buffers, the writer's blocks
constexpr std::uint64_t kPerPerson = 2200;           // roster, counts, a statistics page's rows
constexpr std::uint64_t kPerMembership = 12;         // the records as read
constexpr std::uint64_t kPerGroup = 24;              // where each record starts, its informant
constexpr std::uint64_t kPerCell = 4;                // the co-occurrence table: N x N cells
constexpr std::uint64_t kAnalysisBase = 1310720;     // the tables' writers
constexpr std::uint64_t kPerPairAnalysed = 33;       // each pair's exact test, its run and place
constexpr std::uint64_t kPerMembershipAnalysed = 8;  // the incidence, by group and by person
constexpr std::uint64_t kPerGroupAnalysed = 12;      // where its groups start, their classes
constexpr std::uint64_t kPerMembershipCheck = 12;    // a sample's incidence, by group and person
constexpr std::uint64_t kPerGroupCheck = 8;          // where its groups start
constexpr std::uint64_t kPerPairSample = 59;         // a pair a sample can name, analysed whole
// The observed pairs, analysed once for every sample.
constexpr std::uint64_t kPerPairObservedSample = 30;
// With the groups from the whole evidence: each pair named together as an
// edge (twice, the file's and its class's), in the community search's graph
// and its copy for each visiting order.
constexpr std::uint64_t kPerPairEvidence = 135;
// A pair a sample can name, analysed whole with its evidence graph and the
// search of its communities; where a sample can name every pair of its
// persons most of them weigh next to nothing and are no edge (the 24 MB
// files of 2000 persons: 120 bytes a pair measured).
constexpr std::uint64_t kPerPairSampleEvidence = 190;
constexpr std::uint64_t kPerPairDenseSampleEvidence = 130;

// Seconds of one sample on one thread: kSampleSeconds at a million
// memberships, growing as their number to the power kSampleGrowth. A linear
// cost per membership and per pair does not fit: five times the memberships
// of the 24 MB random file (the same 2000 persons, so the same pairs) took
// 8 to 13 times as long a sample, as each pair's counts and tails grow too.
// Fitted (least squares of the logarithms) on seven measurements of random
// files of 24 to 300 MB (bench/README.md, "The check's time"), each within
// a factor of 2 of it.
constexpr double kSampleSeconds = 0.255;
constexpr double kSampleGrowth = 1.27;
// With the groups from the whole evidence a sample's time is mostly the
// search of its communities, which grows with the pairs it can name (S):
// kEvidenceSampleSeconds at 100 000 of them, as their number to the power
// kEvidenceSampleGrowth. Fitted on one thread on the sample schools of 1000,
// 3000 and 10000 persons (68 ms, 249 ms and 1.0 s a sample; bench/README.md,
// "The check's time"); a school of 40 classes of 30 took half what it gives.
// A file in which a sample can name every pair of its persons (S = N(N-1)/2)
// takes the time of its names instead: most of its pairs weigh next to
// nothing, and the 24 MB file of 2000 persons took the names' 1.5 s, not
// the 12 s of its 2 million pairs.
constexpr double kEvidenceSampleSeconds = 0.352;
constexpr double kEvidenceSampleGrowth = 1.175;

std::uint64_t count(std::int64_t value) {
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

// Whether a sample can name every pair of the file's persons.
bool sampleNamesEveryPair(const MemoryDemand& demand) {
  const std::uint64_t persons = count(demand.persons);
  const std::uint64_t everyPair = persons * (persons > 0 ? persons - 1 : 0) / 2;
  return everyPair > 0 && count(demand.samplePairs) >= everyPair;
}

}  // namespace

std::uint64_t estimatedPeakBytes(const MemoryDemand& demand) {
  const std::uint64_t persons = count(demand.persons);
  const std::uint64_t pairs = count(demand.pairsTogether);
  const std::uint64_t evidence = count(demand.evidencePairs);
  std::uint64_t samplePairBytes = demand.samplesVary ? kPerPairSample * count(demand.samplePairs)
                                                     : kPerPairObservedSample * pairs;
  if (demand.evidenceGroups) {
    const std::uint64_t perPair =
        sampleNamesEveryPair(demand) ? kPerPairDenseSampleEvidence : kPerPairSampleEvidence;
    samplePairBytes = demand.samplesVary
                          ? perPair * count(demand.samplePairs)
                          : kPerPairObservedSample * pairs + kPerPairSampleEvidence * evidence;
  }
  const std::uint64_t sampleThreads = demand.samplesVary
                                          ? count(demand.checkThreads)
                                          : std::min<std::uint64_t>(1, count(demand.checkThreads));
  std::uint64_t bytes = kBase + kPerPerson * persons + kPerMembership * count(demand.memberships) +
                        kPerGroup * count(demand.groups);
  if (demand.table) bytes += kPerCell * persons * persons;
  if (demand.analysis) {
    bytes += kAnalysisBase + kPerPairAnalysed * pairs +
             kPerMembershipAnalysed * count(demand.memberships) +
             kPerGroupAnalysed * count(demand.groups);
    if (demand.evidenceGroups) bytes += kPerPairEvidence * evidence;
    const std::uint64_t perSample =
        kPerMembershipCheck * count(demand.memberships) + kPerGroupCheck * count(demand.groups) +
        (demand.wholeSamples || demand.evidenceGroups ? samplePairBytes : 0);
    bytes += sampleThreads * perSample;
  }
  return bytes;
}

double estimatedCheckSeconds(const MemoryDemand& demand, std::int64_t samples) {
  if (!demand.analysis || demand.checkThreads <= 0 || samples <= 0 || !demand.samplesVary) {
    return 0.0;
  }
  const double millions = static_cast<double>(count(demand.memberships)) / 1e6;
  double perSample = kSampleSeconds * std::pow(millions, kSampleGrowth);
  if (demand.evidenceGroups && !sampleNamesEveryPair(demand)) {
    const double pairs = static_cast<double>(count(demand.samplePairs)) / 1e5;
    perSample =
        std::max(perSample, kEvidenceSampleSeconds * std::pow(pairs, kEvidenceSampleGrowth));
  }
  const double rounds =
      static_cast<double>((samples + demand.checkThreads - 1) / demand.checkThreads);
  return perSample * rounds;
}

std::int64_t checkThreadsWithin(MemoryDemand demand, std::uint64_t budget) {
  while (demand.checkThreads > 1 && estimatedPeakBytes(demand) > budget) --demand.checkThreads;
  return demand.checkThreads;
}

}  // namespace quorvane
