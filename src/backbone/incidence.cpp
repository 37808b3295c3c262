// The incidence of groups and persons: made from the kept group records,
// and turned round into each person's groups.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {

Incidence incidenceFromRecords(std::int32_t personCount,
                               const std::vector<std::int32_t>& recordedMembers,
                               const std::vector<std::size_t>& recordStart,
                               const std::vector<std::int32_t>& recordClass,
                               std::int32_t classCount) {
  Incidence incidence;
  incidence.personCount = personCount;
  incidence.classCount = recordClass.empty() ? 1 : std::max(1, classCount);
  incidence.members.reserve(recordedMembers.size());
  for (std::size_t r = 0; r < recordStart.size(); ++r) {
    const std::size_t end =
        r + 1 < recordStart.size() ? recordStart[r + 1] : recordedMembers.size();
    const std::size_t begin = incidence.members.size();
    incidence.members.insert(incidence.members.end(),
                             recordedMembers.begin() + static_cast<std::ptrdiff_t>(recordStart[r]),
                             recordedMembers.begin() + static_cast<std::ptrdiff_t>(end));
    auto first = incidence.members.begin() + static_cast<std::ptrdiff_t>(begin);
    std::sort(first, incidence.members.end());
    incidence.members.erase(std::unique(first, incidence.members.end()), incidence.members.end());
    if (incidence.members.size() > begin) {
      incidence.groupStart.push_back(incidence.members.size());
      incidence.groupClass.push_back(recordClass.empty() ? 0 : recordClass[r]);
    }
  }
  incidence.groupCount = static_cast<std::int64_t>(incidence.listedGroups());
  return incidence;
}

PersonRows personRows(const Incidence& incidence) {
  const std::size_t persons = static_cast<std::size_t>(incidence.personCount);
  PersonRows rows;
  rows.start.assign(persons + 2, 0);
  for (std::int32_t slot : incidence.members) rows.start[static_cast<std::size_t>(slot) + 1] += 1;
  for (std::size_t s = 1; s < rows.start.size(); ++s) rows.start[s] += rows.start[s - 1];
  rows.groups.resize(incidence.members.size());
  std::vector<std::size_t> next(rows.start.begin(), rows.start.end() - 1);
  for (std::size_t k = 0; k < incidence.listedGroups(); ++k) {
    for (std::size_t e = incidence.groupStart[k]; e < incidence.groupStart[k + 1]; ++e) {
      rows.groups[next[static_cast<std::size_t>(incidence.members[e])]++] =
          static_cast<std::int32_t>(k);
    }
  }
  return rows;
}

}  // namespace quorvane
