// exports: the co-occurrence matrix for a word processor, as SPSS data and as
// an SPSS syntax file that reads that data.
//
// Each export creates its own file, prints its progress line, writes and
// closes the file. They only read the roster and the co-occurrence table;
// they never touch the main report, the other result files or the tables.
// A file that cannot be created is reported by the text layer, and the run
// goes on with the next export.
#pragma once

#include <string>
#include <vector>

#include "run/run_state.h"

namespace quorvane {

// The word-processor matrix: a header, then the columns in blocks of up to
// 35 persons, each block on a new page and listing every person as a row.
// The file ends with the last row, without a line end.
void writeWordMatrix(RunState& state);

// One comma-separated line per person: the name, then the person's count
// with every person, each field followed by ",". No header line.
void writeSpssData(RunState& state);

// The SPSS command file that reads the data file in free-field format.
void writeSpssSyntax(RunState& state);

// The SPSS variable name of every person 1..nomineeCount (slot 0 is empty).
// A person keeps their name when SPSS accepts it as a variable name and no
// earlier person kept the same name ignoring case; everyone else gets
// "V" + slot number, with "_" appended until it clashes with no kept name
// and no earlier replacement. A person's entry differs from their roster
// name exactly when they got a replacement.
std::vector<std::string> spssVariableNames(const PopulationTables& tables);

// The data file's path for the syntax file's FILE= command: the name itself
// when it is absolute, otherwise joined to state.currentDirectory (the
// platform's, when that is empty) with the platform's separator, which is not
// doubled when the directory already ends with it ("/" gives "/x.txt"). The
// caller quotes it; every "'" in it is then written twice.
std::string spssDataFilePath(RunState& state);

}  // namespace quorvane
