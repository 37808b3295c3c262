/*
 * Adds a finding for each attribute name missing from the checked data file's roster, and counts
 * it here, since checkDataFile counts only what it found itself.
 */
#include <string>
#include <unordered_set>

#include "check/check.h"

namespace quorvane {

void checkAttributeNames(DataCheck& check, std::string_view attributesFile,
                         const std::vector<std::string>& names,
                         const std::vector<std::size_t>& lines, const ShownKinds& shown) {
  if (!shown[static_cast<std::size_t>(FindingKind::AttributeUnknown)]) return;
  // The roster's first entry is left out; the empty test keeps begin() + 1 from passing the end.
  const std::unordered_set<std::string> roster(
      check.roster.begin() + (check.roster.empty() ? 0 : 1), check.roster.end());
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (roster.count(names[k]) > 0) continue;
    DataFinding finding;
    finding.kind = FindingKind::AttributeUnknown;
    finding.file = std::string(attributesFile);
    // lines runs parallel to names and must be as long.
    finding.line = lines[k];
    finding.words = {names[k]};
    check.findings.push_back(std::move(finding));
    ++check.countOfKind[static_cast<std::size_t>(FindingKind::AttributeUnknown)];
  }
}

}  // namespace quorvane
