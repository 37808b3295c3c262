// The sizes of what intake made that the memory estimate reads: the pairs
// named together and the pairs a randomised sample can name.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "intake/intake.h"
#include "intake/population.h"

namespace quorvane {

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
