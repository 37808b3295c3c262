#include <algorithm>
#include <string>
#include <unordered_set>

#include "check/check.h"
#include "check/near_spellings.h"
#include "text/name_forms.h"

namespace quorvane {
namespace {

// A name as the near-spelling index compares it: composed letters, ASCII
// quotes, small letters (the key the data file's names are compared by).
std::u32string nearKeyOf(const std::string& name) {
  return charactersOf(foldLetterCase(composeLatin(foldQuotes(name))));
}

}  // namespace

// Each name of the attribute file that the data does not name, with the
// data's names nearest to it, as a name off the roster gets the roster's.
void checkAttributeNames(DataCheck& check, std::string_view attributesFile,
                         const std::vector<std::string>& names,
                         const std::vector<std::size_t>& lines, const ShownKinds& shown) {
  if (!shown[static_cast<std::size_t>(FindingKind::AttributeUnknown)]) return;
  const std::size_t first = check.roster.empty() ? 0 : 1;
  const std::unordered_set<std::string> roster(
      check.roster.begin() + static_cast<std::ptrdiff_t>(first), check.roster.end());
  std::vector<std::u32string> keys;
  keys.reserve(check.roster.size());
  for (std::size_t s = first; s < check.roster.size(); ++s) {
    keys.push_back(nearKeyOf(check.roster[s]));
  }
  const NearSpellingIndex index(std::move(keys));
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (roster.count(names[k]) > 0) continue;
    DataFinding finding;
    finding.kind = FindingKind::AttributeUnknown;
    finding.file = std::string(attributesFile);
    finding.line = lines[k];
    finding.words = {names[k]};
    const std::vector<NearName> near = index.near(nearKeyOf(names[k]));
    std::size_t least = 3;
    for (const NearName& n : near) least = std::min(least, n.distance);
    for (const NearName& n : near) {
      if (n.distance == least) finding.related.push_back(check.roster[first + n.index]);
    }
    check.findings.push_back(std::move(finding));
    ++check.countOfKind[static_cast<std::size_t>(FindingKind::AttributeUnknown)];
  }
}

}  // namespace quorvane
