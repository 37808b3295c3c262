// run_steps: the steps of the one run that work on its state, shared by the
// run's own files (the sequence, the dialogue, the report header) and
// included by no other.
//
// Each step takes the whole RunState because it is one stretch of the run
// sequence: it reads the settings, writes on the run's console and files,
// and sets what the next step reads. Everything outside src/run/ sees the
// run through run.h alone.
#pragma once

#include "run/run_state.h"

namespace quorvane {

// The dialogue's screens and questions, on the run's console.
// The banner (a run without a dialogue reads the clock as the banner does
// and shows nothing).
void writeBanner(RunState& state);
// Asks for the data file until one can be opened, and opens it. Returns
// false when the input ends first.
bool askForDataFile(RunState& state);
// The statistics question, then the criterion and level when they are
// wanted.
void askRunSettings(RunState& state);
// The matrices question, asked after intake (none without a dialogue).
void askForMatrices(RunState& state);
// Commits the result files, then shows the end screen.
void writeEndScreen(RunState& state);

// The main report's header block: program lines, the clock's date and time,
// the data file and every result file name.
void writeReportHeader(RunState& state);
// The lines right after the header, which differ between the kinds of run.
void writeHeaderClosingGroup(RunState& state);

}  // namespace quorvane
