// run: the program's run sequence, its console dialogue, the output file set
// and the header block of the main report.
//
// runQuorvane drives one whole run on the state it is lent: banner, questions,
// file names, the main report's header, then every phase in its fixed order,
// and the end screen. It owns the dialogue's texts and the rules that turn
// answers into run options and file names; it leaves the content of every
// section after the header to the phase that writes it.
#pragma once

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace quorvane {

// Runs the dialogue and every phase; returns the exit status.
int runQuorvane(RunState& state);

// The data file name without the extension of its last component; the
// directory part, if any, is kept whole.
std::string deriveBaseName(const Platform& platform, std::string_view dataFileName);
// "E"/"e" give "E", "Z"/"z" give "Z"; any other answer stays as typed.
std::string normaliseCriterion(const std::string& answer);
// "1", "2", "5" give "01", "02", "05"; any other answer stays as typed.
std::string normaliseLevel(const std::string& answer);
// "N" and "n" are the only no.
bool answerIsYes(const std::string& answer);
// Fills every file name the options call for (the exports' names only when
// matrices are wanted).
void buildFileNames(RunState& state);

void writeReportHeader(RunState& state);
// The lines right after the header, which differ between the kinds of run.
void writeHeaderClosingGroup(RunState& state);

}  // namespace quorvane
