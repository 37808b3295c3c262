#include "run/map_input.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "run/run_settings.h"

namespace quorvane {
namespace {

// None leaves the switch and ends as kNone. Without a default label, a compiler that warns about
// unhandled enumerators can point here when a level is added.
MapCentrality mapCentralityOf(CentralityClass level) {
  switch (level) {
    case CentralityClass::Nuclear:
      return MapCentrality::kNuclear;
    case CentralityClass::Secondary:
      return MapCentrality::kSecondary;
    case CentralityClass::Peripheral:
      return MapCentrality::kPeripheral;
    case CentralityClass::None:
      break;
  }
  return MapCentrality::kNone;
}

// Slots count from 1 and page indexes from 0, so slot 1 becomes index 0. The slot must belong to a
// real person, since 0 would give -1.
std::int32_t indexOf(std::int32_t slot) {
  return slot - 1;
}

// The list has an entry for every person of the population, but the loop fills only the nominees.
// Later entries keep their defaults, apart from the tie counts added at the end.
std::vector<MapPerson> mapPersons(const Population& population, const BackboneRun& backbone) {
  const PeerGroups& groups = backbone.analysis.groups;
  const Centrality& centrality = backbone.centrality;
  std::vector<MapPerson> persons(population.persons());
  for (Person p = 1; p <= population.nomineeCount; ++p) {
    const std::size_t slot = slotOf(p);
    MapPerson& person = persons[slot - 1];
    person.name = population.name(p);
    person.nominations = static_cast<std::int32_t>(population.nominations(p));
    if (slot < groups.groupOf.size()) person.group = groups.groupOf[slot];
    // Group 0 means no group, and such a person gets no centrality even if the analysis holds a
    // value for the slot.
    if (person.group == 0) continue;
    if (slot < centrality.persons.size())
      person.centrality = mapCentralityOf(centrality.persons[slot]);
    if (slot < centrality.relative.size()) {
      person.hasRelativeCentrality = true;
      person.relativeCentrality = centrality.relative[slot];
    }
  }
  // A tie counts once for each end: one between slots 2 and 5 raises the counts at indexes 1 and
  // 4. Nothing checks the range here, so both ends must be slots of this population.
  for (const BackboneTie& tie : backbone.analysis.ties) {
    ++persons[static_cast<std::size_t>(indexOf(tie.first))].backboneTies;
    ++persons[static_cast<std::size_t>(indexOf(tie.second))].backboneTies;
  }
  return persons;
}

std::vector<MapGroup> mapGroups(const BackboneRun& backbone) {
  std::vector<MapGroup> groups;
  const std::vector<GroupCentrality>& centrality = backbone.centrality.groups;
  groups.reserve(centrality.size());
  for (std::size_t k = 0; k < centrality.size(); ++k) {
    MapGroup group;
    // The position gives the number, so entry 0 is group 1. The entries must therefore stand in
    // the order of the group numbers the persons carry.
    group.number = static_cast<std::int32_t>(k + 1);
    group.base = centrality[k].base;
    group.centralityValue = centrality[k].value;
    group.centrality = mapCentralityOf(centrality[k].level);
    groups.push_back(group);
  }
  return groups;
}

// Backbone ties first, then each pair marked by a legacy test and not in the
// backbone, once for both of its orders.
std::vector<MapTie> mapTies(const BackboneRun& backbone, const PairResults& pairs) {
  std::vector<MapTie> ties;
  ties.reserve(backbone.analysis.ties.size());
  for (const BackboneTie& tie : backbone.analysis.ties) {
    ties.push_back(MapTie{indexOf(tie.first), indexOf(tie.second),
                          static_cast<std::int32_t>(tie.weight), true});
  }
  // A test may mark a pair in one order only, so each marked pair is stored with the smaller
  // person first: (7, 3) becomes (3, 7).
  std::vector<std::pair<Person, Person>> legacyOnly;
  pairs.forEach([&legacyOnly](const PairResult& pair) {
    const bool marked = pair.statistics.zSignificant || pair.statistics.pSignificant;
    if (!marked || pair.backbone.tie) return;
    legacyOnly.emplace_back(std::min(pair.x, pair.y), std::max(pair.x, pair.y));
  });
  // Sorting serves both steps that follow: unique removes only neighbouring duplicates, and
  // binary_search needs sorted data.
  std::sort(legacyOnly.begin(), legacyOnly.end());
  legacyOnly.erase(std::unique(legacyOnly.begin(), legacyOnly.end()), legacyOnly.end());
  pairs.forEach([&](const PairResult& pair) {
    // Taking only the order with the smaller person first adds each pair once, even when the mark
    // was on the other order.
    if (pair.x > pair.y) return;
    if (!std::binary_search(legacyOnly.begin(), legacyOnly.end(), std::make_pair(pair.x, pair.y)))
      return;
    ties.push_back(MapTie{indexOf(pair.x), indexOf(pair.y),
                          static_cast<std::int32_t>(pair.counts.together), false});
  });
  return ties;
}

std::string correctionName(Correction correction) {
  switch (correction) {
    case Correction::BenjaminiHochberg:
      return "Benjamini-Hochberg";
    case Correction::Holm:
      return "Holm";
    case Correction::None:
      break;
    case Correction::DiscreteBH:
      return "discrete Benjamini-Hochberg";
  }
  return "none";
}

}  // namespace

// The check's figures as the summary states them, with every sample's value
// for the page's histograms.
MapNullCheck mapNullCheck(const BackboneRun& backbone) {
  MapNullCheck check;
  if (backbone.nullModel.samples <= 0) return check;
  check.samples = backbone.nullModel.samples;
  const FalsePositiveCheck& figures = backbone.check;
  check.groupsOfThree.observed = groupsWithAtLeast(backbone.analysis.groups, 3);
  check.groupsOfThree.mean = figures.groupsOfThree.mean;
  check.groupsOfThree.percentile95 = figures.groupsOfThree.percentile95;
  check.ties.observed = static_cast<std::int64_t>(backbone.analysis.ties.size());
  check.ties.mean = figures.ties.mean;
  check.ties.percentile95 = figures.ties.percentile95;
  for (const SampleFigures& sample : figures.samples) {
    check.groupsOfThree.samples.push_back(sample.groupsOfThree);
    check.ties.samples.push_back(sample.ties);
  }
  check.classesTested = static_cast<std::int64_t>(figures.classes.size());
  for (const ClassVerdict& verdict : figures.classes) check.classesWithGroups += verdict.structure;
  return check;
}

MapPageInput mapPageInputFor(const Population& population, const BackboneRun& backbone,
                             const PairResults& pairs, const std::vector<std::string>& summary,
                             const MapPageHeading& heading) {
  MapPageInput input;
  input.dataFileName = heading.dataFileName;
  input.level = heading.level;
  input.criterion = heading.criterion;
  input.correction = correctionName(backbone.options.correction);
  input.model = std::string(modelWord(backbone.options.model));
  // The seed is copied either way; hasSeed tells the page whether samples were made with it.
  input.hasSeed = backbone.nullModel.samples > 0;
  input.seed = backbone.nullModel.seed;
  input.nullCheck = mapNullCheck(backbone);
  input.summary = summary;
  input.persons = mapPersons(population, backbone);
  input.groups = mapGroups(backbone);
  input.ties = mapTies(backbone, pairs);
  return input;
}

void addPageClasses(MapPageInput& input, const GroupRecords& records, const BackboneRun& backbone) {
  // One non-empty header word is enough. All words are then added, empty ones too, so that class
  // indexes keep matching their positions in the list.
  const bool named = std::any_of(records.classHeaders.begin(), records.classHeaders.end(),
                                 [](const std::string& word) { return !word.empty(); });
  if (!named) return;
  for (const std::string& word : records.classHeaders) input.classes.push_back(MapClass{word});
  const std::vector<std::int32_t>& groupOf = backbone.analysis.groups.groupOf;
  const std::vector<std::int32_t>& classOf = backbone.analysis.groups.classOf;
  // The group's class is set first and so takes precedence; the records below fill in only persons
  // whose index is still negative.
  for (std::size_t k = 0; k < input.persons.size(); ++k) {
    const std::size_t slot = k + 1;
    const std::int32_t group = slot < groupOf.size() ? groupOf[slot] : 0;
    if (group > 0 && static_cast<std::size_t>(group) <= classOf.size()) {
      input.persons[k].classIndex = classOf[static_cast<std::size_t>(group - 1)];
    }
  }
  for (std::size_t r = 0; r < records.start.size() && r < records.recordClass.size(); ++r) {
    // A record's members run up to the next record's start, and the last record's to the end of
    // the list. With starts 0 and 3 and five members, the records hold positions 0 to 2 and 3 to
    // 4.
    const std::size_t end =
        r + 1 < records.start.size() ? records.start[r + 1] : records.members.size();
    for (std::size_t m = records.start[r]; m < end; ++m) {
      const std::size_t k = static_cast<std::size_t>(records.members[m] - 1);
      // Once a record has given a person a class, later records that name the same person change
      // nothing.
      if (k < input.persons.size() && input.persons[k].classIndex < 0) {
        input.persons[k].classIndex = records.recordClass[r];
      }
    }
  }
}

void addPageRosterPersons(MapPageInput& input, const std::vector<Roster::Entry>& neverNamed) {
  for (const Roster::Entry& entry : neverNamed) {
    MapPerson person;
    person.name = entry.name;
    auto same = std::find_if(input.classes.begin(), input.classes.end(), [&](const MapClass& c) {
      return !entry.className.empty() && c.header == entry.className;
    });
    if (same != input.classes.end())
      person.classIndex = static_cast<std::int32_t>(same - input.classes.begin());
    input.persons.push_back(std::move(person));
  }
}

void addPageStability(MapPageInput& input, const std::vector<double>& stability) {
  for (MapGroup& group : input.groups) {
    const std::size_t k = static_cast<std::size_t>(group.number - 1);
    if (group.number < 1 || k >= stability.size() || !std::isfinite(stability[k])) continue;
    group.hasStability = true;
    group.stability = stability[k];
  }
}

// The scores lie in flat arrays with one row per slot and one column per attribute. The own,
// partners and group arrays must be equally long, because only the length of own is checked.
void addPageAttributes(MapPageInput& input, const AttributeTable& table,
                       const ContextScores& scores) {
  input.attributes = table.columns;
  const std::size_t width = scores.attributes;
  for (std::size_t k = 0; k < input.persons.size(); ++k) {
    // Row 0 belongs to no person, hence k + 1. With two attributes, person index 0 reads positions
    // 2 and 3, and index 4 reads 10 and 11.
    const std::size_t first = (k + 1) * width;
    // Later persons lie further on in the array, so the first row that does not fit ends the loop;
    // those persons get no values.
    if (first + width > scores.own.size()) break;
    std::vector<MapAttributeValues>& values = input.persons[k].attributes;
    values.resize(width);
    for (std::size_t a = 0; a < width; ++a) {
      values[a] = MapAttributeValues{scores.own[first + a], scores.partners[first + a],
                                     scores.group[first + a]};
    }
  }
}

}  // namespace quorvane
