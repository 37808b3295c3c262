// exports: the co-occurrence matrix for a word processor, as SPSS data and as
// an SPSS syntax file that reads that data.
//
// Each export writes one result file that its caller has opened (and will
// close); it reads only the population and the co-occurrence table it is
// handed. A file that could not be opened is skipped without formatting a
// cell (its failure is already reported by the io layer). No export
// touches the console, the platform or any other file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "intake/population.h"
#include "io/io.h"

namespace quorvane {

// The word-processor matrix: a header (the heading's data file and clock, the
// matrix file's own name), then the columns in blocks of up to 35 persons,
// each block on a new page and listing every person as a row. The file ends
// with the last row, without a line end.
void writeWordMatrix(OutputFile& file, const Population& population, const CoOccurrenceTable& table,
                     const Heading& heading, std::string_view matrixFileName);

// One comma-separated line per person: the name, then the person's count
// with every person, each field followed by ",". No header line. A name
// holding a comma, an apostrophe or a double quote is quoted so that
// free-field reading keeps it one field: between double quotes, or between
// apostrophes when it holds a double quote; with both kinds of quote, between
// double quotes and each double quote written as an apostrophe.
void writeSpssData(OutputFile& file, const Population& population, const CoOccurrenceTable& table);

// The SPSS command file that reads the data file (at dataFilePath, as
// spssDataFilePath gives it) in free-field format.
void writeSpssSyntax(OutputFile& file, const Population& population, std::string_view dataFilePath);

// The SPSS variable name of every person 1..nomineeCount (slot 0 is empty).
// A person keeps their name when SPSS accepts it as a variable name (ASCII
// letters, digits and . _ $ # @ only, as readers fold case across all of
// Unicode) and no
// earlier person kept the same name ignoring case; everyone else gets
// "V" + slot number, with "_" appended until it clashes with no kept name
// and no earlier replacement. A person's entry differs from their roster
// name exactly when they got a replacement.
std::vector<std::string> spssVariableNames(const Population& population);

// The data file's path for the syntax file's FILE= command: the name itself
// when it is absolute (nameIsAbsolute, by the system's path rules), otherwise
// joined to currentDirectory with the system's separator, which is not
// doubled when the directory already ends with it ("/" gives "/x.txt"). The
// caller quotes it; every "'" in it is then written twice.
std::string spssDataFilePath(std::string_view dataFileName, bool nameIsAbsolute,
                             std::string_view currentDirectory, char separator);

}  // namespace quorvane
