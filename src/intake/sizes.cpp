// The sizes of what intake made that the memory estimate reads: the pairs
// named together, those of them that are certain, and the pairs a
// randomised sample can name.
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

std::int64_t pairsInEveryGroupOfTheirClass(const GroupRecords& records, Person persons) {
  const std::size_t classes = std::max<std::size_t>(1, records.classHeaders.size());
  const std::size_t people = static_cast<std::size_t>(std::max<Person>(persons, 0)) + 1;
  std::vector<std::int64_t> groupsOfClass(classes, 0);
  std::vector<std::int64_t> groupsOfPerson(people, 0);
  // The one class naming each person, or -2 when two or more do.
  std::vector<std::int64_t> classOfPerson(people, -1);
  std::vector<std::size_t> lastRecord(people, 0);
  for (std::size_t r = 0; r < records.start.size(); ++r) {
    const std::int64_t c =
        r < records.recordClass.size() ? static_cast<std::int64_t>(records.recordClass[r]) : 0;
    groupsOfClass[static_cast<std::size_t>(c)] += 1;
    const std::size_t end =
        r + 1 < records.start.size() ? records.start[r + 1] : records.members.size();
    for (std::size_t m = records.start[r]; m < end; ++m) {
      const auto p = static_cast<std::size_t>(records.members[m]);
      if (p >= people || lastRecord[p] == r + 1) continue;  // a name twice in a group
      lastRecord[p] = r + 1;
      groupsOfPerson[p] += 1;
      classOfPerson[p] = classOfPerson[p] == -1 || classOfPerson[p] == c ? c : -2;
    }
  }
  std::vector<std::int64_t> everywhere(classes, 0);
  for (std::size_t p = 1; p < people; ++p) {
    const std::int64_t c = classOfPerson[p];
    if (c >= 0 && groupsOfPerson[p] == groupsOfClass[static_cast<std::size_t>(c)]) {
      everywhere[static_cast<std::size_t>(c)] += 1;
    }
  }
  std::int64_t pairs = 0;
  for (std::int64_t f : everywhere) pairs += f * (f - 1) / 2;
  return pairs;
}

}  // namespace quorvane
