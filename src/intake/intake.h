// intake: reading the nomination data file and describing what it holds.
//
// Owns the token reader (words, comments and line ends of the data file),
// the record interpretation that fills the population tables, the nomination
// listing of the main report, the subjective reliability file, and the two
// descriptive sections (total sample, each nominee). It reads only the data
// file and writes only the main report and the subjective file; it never
// touches the console except for its progress line.
#pragma once

#include "run/run_state.h"

namespace quorvane {

// Delivers the next word of the data file in state.tokenState: token is empty
// only at the end of the data; endOfLine tells whether the word ended its
// line (or the data ended). Each comment skipped writes one line end to the
// main report.
void readToken(RunState& state);

enum class IntakeOutcome { Complete, TooManyPersons };

// Reads the whole data file: roster, counts, the nomination listing and, in a
// statistics run, the subjective reliability file up to its end line "#".
// Stops with TooManyPersons at the first name beyond kMaxPersons.
IntakeOutcome readNominations(RunState& state);

// Fills tables.coOccurrence from the group records intake kept. Only the
// phases that read pairs need it, so the run builds it on demand.
void buildCoOccurrenceTable(PopulationTables& tables);

void writeSampleSummary(RunState& state);
void writeNomineeSummary(RunState& state);

}  // namespace quorvane
