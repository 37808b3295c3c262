// reliability: the objective reliability file, the significance map and the
// reliability phase's console lines and closing note.
//
// Owns the sorting and thinning of significantPairs and the two files built
// from it. It reads the run's file names and writes only the objective file,
// the map file, the console and the main report's closing note. It never
// touches the subjective reliability file (intake writes it complete) and
// closes neither the main report nor any file it did not open.
//
// Invariant after writeObjectiveFile: significantPairs is in descending folded
// order, and every slot whose mirror entry was dropped holds the empty text.
// The map relies on that order; an empty slot is "no entry" everywhere here.
#pragma once

#include <string>
#include <vector>

#include "run/run_state.h"
#include "text/text.h"

namespace quorvane {

// Sorts the pairs into descending folded order: bytes a-z compare as A-Z,
// every other byte as its unsigned value, a text that begins another is the
// smaller. Pairs equal when folded (they differ only in letter case) follow
// plain byte order, descending, so the result never depends on the input
// order. Empty texts end up last.
void sortSignificantPairs(std::vector<std::string>& pairs);

// Walks the sorted pairs from the top and empties each slot whose text is the
// mirror key (last four characters, "-", first four characters) of a pair
// still held anywhere in the list, the slot itself included. So of a pair of
// two four-character names present in both orders only the lower one stays,
// a four-character name paired with itself goes, and other shapes stay. Runs
// in linear time (one hash lookup per pair) and empties exactly the slots
// that a scan of the whole list for every slot would.
void thinMirroredPairs(std::vector<std::string>& pairs);

// Creates the objective file (state.files.objectiveFileName), sorts and thins
// state.significantPairs in place and writes every pair still held, one per
// line. The sorting and thinning happen even when the file cannot be created.
void writeObjectiveFile(RunState& state);

// Creates the map file (state.files.mapFileName) from state.significantPairs
// as writeObjectiveFile leaves it: one line per run of pairs whose first four
// characters (the head key) stay the same, skipping empty slots; each line is
// the head text followed by the partner text of every pair with that head key
// from the line's first pair to the end of the list.
void writeMapFile(RunState& state);

// The reliability phase of a statistics run: its console lines, the objective
// file, the map file and the closing note on the (open) main report. Files
// that cannot be created are reported by the text layer; the phase goes on.
void writeReliabilityAndMap(RunState& state);

}  // namespace quorvane
