#include "run/memory_estimate.h"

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

std::uint64_t count(std::int64_t value) {
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

}  // namespace

std::uint64_t estimatedPeakBytes(const MemoryDemand& demand) {
  const std::uint64_t persons = count(demand.persons);
  const std::uint64_t pairs = count(demand.pairsTogether);
  const std::uint64_t samplePairBytes = demand.samplesVary
                                            ? kPerPairSample * count(demand.samplePairs)
                                            : kPerPairObservedSample * pairs;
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
    const std::uint64_t perSample = kPerMembershipCheck * count(demand.memberships) +
                                    kPerGroupCheck * count(demand.groups) +
                                    (demand.wholeSamples ? samplePairBytes : 0);
    bytes += sampleThreads * perSample;
  }
  return bytes;
}

double estimatedCheckSeconds(const MemoryDemand& demand, std::int64_t samples) {
  if (!demand.analysis || demand.checkThreads <= 0 || samples <= 0 || !demand.samplesVary) {
    return 0.0;
  }
  const double millions = static_cast<double>(count(demand.memberships)) / 1e6;
  const double perSample = kSampleSeconds * std::pow(millions, kSampleGrowth);
  const double rounds =
      static_cast<double>((samples + demand.checkThreads - 1) / demand.checkThreads);
  return perSample * rounds;
}

std::int64_t checkThreadsWithin(MemoryDemand demand, std::uint64_t budget) {
  while (demand.checkThreads > 1 && estimatedPeakBytes(demand) > budget) --demand.checkThreads;
  return demand.checkThreads;
}

std::int64_t pairsNamedTogether(const CoOccurrenceTable& table) {
  std::int64_t pairs = 0;
  for (Person p = 1; p <= table.size; ++p) {
    const Cell* row = table.row(p);
    for (Person q = p + 1; q <= table.size; ++q) pairs += row[slotOf(q - 1)] >= 1 ? 1 : 0;
  }
  return pairs;
}

std::int64_t pairsASampleCanName(const GroupRecords& records, Person persons) {
  auto pairsOf = [](std::int64_t n) { return n * (n - 1) / 2; };
  const std::size_t classes = std::max<std::size_t>(1, records.classHeaders.size());
  auto classOf = [&](std::size_t r) {
    return r < records.recordClass.size() ? static_cast<std::size_t>(records.recordClass[r]) : 0;
  };
  // The records class by class (a counting sort), so that each class's
  // persons are counted with one mark per person.
  std::vector<std::size_t> classStart(classes + 1, 0);
  for (std::size_t r = 0; r < records.start.size(); ++r) classStart[classOf(r) + 1] += 1;
  for (std::size_t c = 1; c <= classes; ++c) classStart[c] += classStart[c - 1];
  std::vector<std::size_t> byClass(records.start.size());
  std::vector<std::size_t> next(classStart.begin(), classStart.end() - 1);
  for (std::size_t r = 0; r < records.start.size(); ++r) byClass[next[classOf(r)]++] = r;
  std::vector<std::size_t> mark(static_cast<std::size_t>(std::max<Person>(persons, 0)) + 1, 0);
  std::int64_t total = 0;
  for (std::size_t c = 0; c < classes; ++c) {
    std::int64_t named = 0;
    std::int64_t inGroups = 0;
    for (std::size_t k = classStart[c]; k < classStart[c + 1]; ++k) {
      const std::size_t r = byClass[k];
      const std::size_t end =
          r + 1 < records.start.size() ? records.start[r + 1] : records.members.size();
      inGroups += pairsOf(static_cast<std::int64_t>(end - records.start[r]));
      for (std::size_t m = records.start[r]; m < end; ++m) {
        const auto p = static_cast<std::size_t>(records.members[m]);
        if (p >= mark.size() || mark[p] == c + 1) continue;
        mark[p] = c + 1;
        named += 1;
      }
    }
    total += std::min(inGroups, pairsOf(named));
  }
  return std::min(total, pairsOf(persons));
}

}  // namespace quorvane
