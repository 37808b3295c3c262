// map_input: the map page's input made from a run's results.
//
// Owns the translation of what a statistics run found (the roster and its
// nomination counts, the backbone analysis with its groups and centrality,
// the pairs the legacy tests mark and the backbone summary's sentences) into
// the plain description the map page draws, so that the page knows nothing
// of the analysis, and of an attribute file's peer contexts when the run has
// one. It only reads them; it computes no statistic, opens no
// file and touches neither the console nor the platform.
#pragma once

#include <string>
#include <vector>

#include "backbone/backbone_run.h"
#include "compare/compare.h"
#include "intake/intake.h"
#include "intake/population.h"
#include "picture/picture.h"

namespace quorvane {

// What the page's title names: the data file as typed, the level ("05") and
// the criterion ("E").
struct MapPageHeading {
  std::string dataFileName;
  std::string level;
  std::string criterion;
};

// The page of one run: a person per roster slot (index slot - 1), a group per
// peer group, the backbone ties (weight: the groups naming both), and every
// pair the legacy tests mark in either order but the backbone does not hold,
// once, as a legacy-only tie (weight: its co-occurrences). The summary is
// the backbone summary's sentences, as given; the correction, the seed and
// the false-positive check (each sample's groups of 3 or more and backbone
// ties) are the backbone run's, and so is the model.
MapPageInput mapPageInputFor(const Population& population, const BackboneRun& backbone,
                             const PairResults& pairs, const std::vector<std::string>& summary,
                             const MapPageHeading& heading);

// The false-positive check's figures as the summary states them, with every
// sample's value for the page's histograms (none when no samples were made).
MapNullCheck mapNullCheck(const BackboneRun& backbone);

// Gives the page the data file's classes when its header words name any
// (in header order): each person in the class of their peer group, or, in
// no group, in the class of the first record that names them.
void addPageClasses(MapPageInput& input, const GroupRecords& records, const BackboneRun& backbone);

// Gives the page the roster's persons the data never names, in no group,
// in their roster class when the page has classes (after addPageClasses).
void addPageRosterPersons(MapPageInput& input, const std::vector<Roster::Entry>& neverNamed);

// Gives the groups the split halves' stability (stability[k - 1] for group
// k; a value that is not finite gives none).
void addPageStability(MapPageInput& input, const std::vector<double>& stability);

// Gives the page's persons table the attributes of an attribute file and
// their peer contexts (scores made for the same roster, slot k at person
// index k - 1).
void addPageAttributes(MapPageInput& input, const AttributeTable& table,
                       const ContextScores& scores);

}  // namespace quorvane
