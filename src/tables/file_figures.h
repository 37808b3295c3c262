// file_figures: one data file's figures as the study's files table shows
// them, so that nobody parses the summary's sentences.
//
// A plain value: the run fills it from what intake and the analysis made,
// the batch gathers one per completed run, and the tables write them
// (writeFilesTable in tables.h). NaN marks a figure the run did not make.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "intake/population.h"

namespace quorvane {

struct FileFigures {
  std::int64_t persons = 0;
  std::int64_t informants = 0;
  std::int64_t groupRecords = 0;  // the group records with a kind word (n)
  bool analysed = false;          // a statistics run's analysis: the fields below
  std::int64_t backboneTies = 0;
  std::int64_t groupsOfThree = 0;  // peer groups of 3 or more members
  double groupedShare = NAN;       // persons in a group / persons
  double modularity = NAN;         // Q of the peer groups
  std::int64_t nullSamples = 0;    // the false-positive check's samples (0: none)
  double nullTiesP95 = NAN;        // its 95th percentiles
  double nullGroupsOfThreeP95 = NAN;
  double nullModularityP95 = NAN;
  double splitHalfAriMean = NAN;  // with split halves only
  double modelFit = NAN;          // the two-margin model's largest margin error
};

// The figures with intake's counts of the population.
inline FileFigures withIntakeFigures(FileFigures figures, const Population& population) {
  figures.persons = population.nomineeCount;
  figures.informants = population.informantCount;
  figures.groupRecords = population.groupCount;
  return figures;
}

}  // namespace quorvane
