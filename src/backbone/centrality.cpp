#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "backbone/backbone.h"

namespace quorvane {
namespace {

// A value x / y against the cut-offs 0.70 and 0.30, decided on the integers
// 10 x and 7 y or 3 y, so a value exactly at a cut-off is always on its upper
// side whatever the rounding of the quotient.
CentralityClass classify(std::int64_t x, std::int64_t y) {
  if (y <= 0) return CentralityClass::None;
  if (10 * x >= 7 * y) return CentralityClass::Nuclear;
  if (10 * x >= 3 * y) return CentralityClass::Secondary;
  return CentralityClass::Peripheral;
}

// Combined centrality after Farmer and Rodkin: the person's class within the
// group against the group's class within its class of the file.
NetworkCentrality combine(CentralityClass person, CentralityClass group) {
  using C = CentralityClass;
  if (person == C::Nuclear && group == C::Nuclear) return NetworkCentrality::Nuclear;
  if ((person == C::Secondary && group == C::Nuclear) ||
      (person == C::Nuclear && group == C::Secondary)) {
    return NetworkCentrality::Secondary;
  }
  return NetworkCentrality::Peripheral;
}

}  // namespace

Centrality computeCentrality(const PeerGroups& groups, const std::vector<std::int64_t>& nominations,
                             const std::vector<std::int32_t>& classOfGroup) {
  const std::size_t count = static_cast<std::size_t>(groups.groupCount);
  // Per group the two highest counts; the base doubled, 2 G_k, is an integer.
  std::vector<std::int64_t> highest(count, -1);
  std::vector<std::int64_t> second(count, -1);
  for (std::size_t slot = 1; slot < groups.groupOf.size(); ++slot) {
    if (groups.groupOf[slot] == 0) continue;
    const std::size_t k = static_cast<std::size_t>(groups.groupOf[slot] - 1);
    const std::int64_t g = nominations[slot];
    if (g > highest[k]) {
      second[k] = highest[k];
      highest[k] = g;
    } else if (g > second[k]) {
      second[k] = g;
    }
  }
  auto classOf = [&](std::size_t k) {
    return classOfGroup.empty() ? std::int32_t{0} : classOfGroup[k];
  };
  std::vector<std::int64_t> twiceBase(count, 0);
  std::map<std::int32_t, std::int64_t> twiceMaximum;  // per class
  for (std::size_t k = 0; k < count; ++k) {
    twiceBase[k] = second[k] < 0 ? 2 * highest[k] : highest[k] + second[k];
    std::int64_t& top = twiceMaximum[classOf(k)];
    top = std::max(top, twiceBase[k]);
  }

  Centrality result;
  result.groups.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    GroupCentrality& group = result.groups[k];
    group.size = groups.sizes[k];
    group.base = static_cast<double>(twiceBase[k]) / 2.0;
    if (twiceBase[k] > 0) {
      const std::int64_t top = twiceMaximum[classOf(k)];
      group.value = static_cast<double>(twiceBase[k]) / static_cast<double>(top);
      group.level = classify(twiceBase[k], top);
    }
  }
  result.relative.assign(groups.groupOf.size(), 0.0);
  result.persons.assign(groups.groupOf.size(), CentralityClass::None);
  result.network.assign(groups.groupOf.size(), NetworkCentrality::Isolated);
  for (std::size_t slot = 1; slot < groups.groupOf.size(); ++slot) {
    if (groups.groupOf[slot] == 0) continue;
    const std::size_t k = static_cast<std::size_t>(groups.groupOf[slot] - 1);
    const std::int64_t base2 = twiceBase[k];
    if (base2 > 0) {
      // rho = g / G = 2 g / (2 G): one division of exact integers.
      result.relative[slot] =
          static_cast<double>(2 * nominations[slot]) / static_cast<double>(base2);
      result.persons[slot] = classify(2 * nominations[slot], base2);
    }
    result.network[slot] = combine(result.persons[slot], result.groups[k].level);
  }
  return result;
}

const char* centralityName(CentralityClass level) {
  switch (level) {
    case CentralityClass::Nuclear:
      return "nuclear";
    case CentralityClass::Secondary:
      return "secondary";
    case CentralityClass::Peripheral:
      return "peripheral";
    case CentralityClass::None:
      break;
  }
  return "";
}

const char* networkCentralityName(NetworkCentrality level) {
  switch (level) {
    case NetworkCentrality::Nuclear:
      return "nuclear";
    case NetworkCentrality::Secondary:
      return "secondary";
    case NetworkCentrality::Peripheral:
      return "peripheral";
    case NetworkCentrality::Isolated:
      break;
  }
  return "isolated";
}

}  // namespace quorvane
