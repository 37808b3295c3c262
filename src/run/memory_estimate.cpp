#include "run/memory_estimate.h"

namespace quorvane {
namespace {

// The constants, in bytes, of the formula in the README, each at or a
// little below what bench/memory_bench.sh measured.
constexpr std::uint64_t kBase = 8u << 20;            // program, buffers, the writer's blocks
constexpr std::uint64_t kPerPerson = 200;            // roster, counts, slots of the analysis
constexpr std::uint64_t kPerMembership = 10;         // the records as read
constexpr std::uint64_t kPerGroup = 24;              // where each record starts, its informant
constexpr std::uint64_t kPerCell = 4;                // the co-occurrence table: N x N cells
constexpr std::uint64_t kPerPairAnalysed = 24;       // each pair's exact test
constexpr std::uint64_t kPerMembershipAnalysed = 8;  // the incidence, by group and by person
constexpr std::uint64_t kPerGroupAnalysed = 12;      // where its groups start, their classes
constexpr std::uint64_t kPerMembershipCheck = 12;    // a sample's incidence, by group and by person
constexpr std::uint64_t kPerGroupCheck = 8;          // where its groups start
constexpr std::uint64_t kPerPairSample = 32;         // a sample's pair, when analysed whole

std::uint64_t count(std::int64_t value) {
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

}  // namespace

std::uint64_t estimatedPeakBytes(const MemoryDemand& demand) {
  const std::uint64_t persons = count(demand.persons);
  const std::uint64_t pairs = count(demand.pairsTogether);
  std::uint64_t bytes = kBase + kPerPerson * persons + kPerMembership * count(demand.memberships) +
                        kPerGroup * count(demand.groups);
  if (demand.table) bytes += kPerCell * persons * persons;
  if (demand.analysis) {
    bytes += kPerPairAnalysed * pairs + kPerMembershipAnalysed * count(demand.memberships) +
             kPerGroupAnalysed * count(demand.groups);
    const std::uint64_t perSample = kPerMembershipCheck * count(demand.memberships) +
                                    kPerGroupCheck * count(demand.groups) +
                                    (demand.wholeSamples ? kPerPairSample * pairs : 0);
    bytes += count(demand.checkThreads) * perSample;
  }
  return bytes;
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

}  // namespace quorvane
