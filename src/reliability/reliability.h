// reliability: the order of the significant pairs, the objective reliability
// file, the significance map and the closing note of a statistics run.
//
// Owns the sorting and thinning of the marked pairs and the two files built
// from them. Each writer gets its open file and the pairs; the caller opens
// and closes the files and prints the console lines. It never touches the
// subjective reliability file (intake writes it complete), the console or the
// platform.
//
// Invariant of orderSignificantPairs' result: the pairs are in descending
// folded order, and every slot whose mirror entry was dropped holds the empty
// text. The map relies on that order; an empty slot is "no entry" everywhere
// here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/io.h"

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

// Sorts, then thins the pairs: the order both reliability files are written
// in. Cannot fail.
std::vector<std::string> orderSignificantPairs(std::vector<std::string> pairs);

// Writes every pair still held (as orderSignificantPairs leaves them), one
// per line.
void writeObjectiveFile(OutputFile& file, const std::vector<std::string>& orderedPairs);

// Writes the map from the pairs as orderSignificantPairs leaves them: one line
// per run of pairs whose first four characters (the head key) stay the same,
// skipping empty slots; each line is the head text followed by the partner
// text of every pair with that head key from the line's first pair to the end
// of the list.
void writeMapFile(OutputFile& file, const std::vector<std::string>& orderedPairs);

// The closing note of the main report, which names both reliability files so
// that the researcher knows which two files to compare for agreement.
void writeClosingNote(OutputFile& report, std::string_view subjectiveFileName,
                      std::string_view objectiveFileName);

}  // namespace quorvane
