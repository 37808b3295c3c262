// memory_estimate: how much memory a run of one data file needs at its peak
// and how long its false-positive check may take, from the sizes intake has
// found (src/intake/intake.h counts the pairs), so that a file that cannot fit
// in the machine's memory is refused before its analysis starts instead of
// being ended by the system part way, and the check's threads are as many as
// fit. The budget the runs of a batch made at once share is memory_budget.h
// beside it. Plain arithmetic on the counts it is given.
//
// The formula is the README's ("Memory", under Output files); its constants
// are those bench/memory_bench.sh measured (bench/README.md, "Memory").
#pragma once

#include <cstdint>

namespace quorvane {

struct MemoryDemand {
  std::int64_t persons = 0;        // N
  std::int64_t pairsTogether = 0;  // P: unordered pairs named together
  std::int64_t groups = 0;         // n: group records
  std::int64_t memberships = 0;    // the incidence's size: names in group records
  bool table = false;              // the co-occurrence table (statistics or matrices)
  bool analysis = false;           // the backbone analysis (tables or the page)
  std::int64_t checkThreads = 0;   // threads of the false-positive check (0: no check)
  // Each sample analysed whole (the two-margin model, or several classes):
  // a sample then holds every pair it names together, not only those that
  // may pass.
  bool wholeSamples = false;
  // The pairs one sample can name together (pairsASampleCanName): a sample
  // keeps the group sizes, not the pairs, and names 4 to 5 times the
  // observed pairs in a school.
  std::int64_t samplePairs = 0;
  // False when no trade can change the incidence: the check then analyses
  // the observed incidence once, on one thread, for every sample.
  bool samplesVary = true;
  // The groups come from the whole evidence: the analysis holds every pair
  // named together as a weighted edge and searches that graph's
  // communities, and so does each sample of the group test, whole.
  bool evidenceGroups = false;
  // The pairs named together that can weigh anything there: P less the
  // pairs of persons who are both in every group of their class.
  std::int64_t evidencePairs = 0;
};

// The estimated peak in bytes; at or a little above what the benchmark
// measured, so that the check's threads chosen by it fit.
std::uint64_t estimatedPeakBytes(const MemoryDemand& demand);

// The threads of the check, at most demand.checkThreads and at least 1, for
// which the estimated peak stays within budget bytes: a machine with less
// memory runs the same samples on fewer threads (the result does not depend
// on how many).
std::int64_t checkThreadsWithin(MemoryDemand demand, std::uint64_t budget);

// The estimated wall seconds of the false-positive check or the group test:
// `samples` samples (at most), each costing time by the memberships of the
// data (with the groups from the whole evidence, by the pairs a sample can
// name when that costs more), on demand.checkThreads threads. 0 when there is no check or no trade
// can change the data (the observed data are then analysed once). The constants are fitted on one
// thread of the benchmark machine on files of one shape (2000 persons, random groups;
// bench/README.md, "The check's time"): a guide to the order of the time, not a promise; a busy or
// slower machine, or data of another shape, can take twice as long or more.
double estimatedCheckSeconds(const MemoryDemand& demand, std::int64_t samples);

}  // namespace quorvane
