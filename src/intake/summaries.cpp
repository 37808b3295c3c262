/*
 * Appends three blocks of fixed wording to a report that the caller has opened: run totals with a
 * legend of the statistics, a note naming the matrix files, and a table with one entry per
 * nominee. Figures come from a Population that intake has already filled, and nothing here changes
 * it. The functions share no state but the report and its column counter, so the order of calls is
 * the order of the text.
 */
#include "intake/intake.h"
#include "io/io.h"

namespace quorvane {

void writeSampleSummary(OutputFile& report, const Population& population,
                        std::string_view mapFileName) {
  // Closes the listing line that intake left open.
  writeBlanks(report, 46);
  writeLine(report, "(NO MORE NEW INFORMANTS OR NOMINEES)");
  endLine(report);
  writeLine(report, "DESCRIPTIVE INFORMATION FOR TOTAL SAMPLE:");
  endLine(report);
  writeText(report, "NUMBER OF INFORMANTS = ");
  writePlainNumber(report, static_cast<double>(population.informantCount));
  writeText(report, ", NUMBER OF NOMINEES = ");
  writePlainNumber(report, population.nomineeCount);
  writeText(report, " , NUMBER OF GROUPS REPORTED=  ");
  // Groups with an empty kind word are not in this figure, so it can be lower than
  // groupRecordCount, which also counts the end-of-data record.
  writePlainNumber(report, static_cast<double>(population.groupCount));
  endLine(report);
  endLine(report);
  writeLine(report, "STATISTICS:");
  writeLine(report, "CP (NOM/G): CONDITIONAL PROBABILITY OF FINDING Y, GIVEN THAT X HAD A GROUP");
  writeLine(report,
            "EX (GROUP): EXPECTED PROBABILITY OF FINDING Y AMONG ALL NOMINATIONS FOR GROUPS");
  writeLine(report,
            "Z  (GROUP): BINOMIAL z-SCORE OF Y(GIVEN X); 5% IF P >1.96                       (SEE "
            "'>>' SIGN IF SELECTED)");
  writeLine(report, "P  (STIRL): FISHER'S EXACT P (USING THE STIRLING APPROXIMATION)");
  writeLine(report,
            "ALPHA (ST): ALPHA LEVEL OF FISHER'S EXACT P; 5%, 2.5%, OR 1%                    (SEE "
            "'>>' SIGN IF SELECTED)");
  // No line end follows the blanks, so the next text starts in column 81 of the same line.
  writeBlanks(report, 80);
  writeLine(report, "(only these ties written to SCM file)");
  writeRule(report, 117);
  writeText(report,
            "SIGNIFICANT CONNECTIONS BASED ON SELECTED TEST & SIGN LEVEL ARE WRITTEN TO FILE: ");
  writeLine(report, mapFileName);
  writeRule(report, 117);
  endLine(report);
}

// Prints the three names as given and neither creates nor checks those files, so the caller must
// make sure that the note is true.
void writeMatrixFilesNote(OutputFile& report, std::string_view wordMatrixFileName,
                          std::string_view spssDataFileName, std::string_view spssSyntaxFileName) {
  writePageBreak(report);
  writeRule(report, 96);
  writeLine(report, "CO-OCCURENCE MATRICES WERE CREATED (SEE THE FOLLOWING FILES):");
  endLine(report);
  writeText(report, "1. For visual display in Word = ");
  writeLine(report, wordMatrixFileName);
  writeLine(report, "   - Open in MS word, 8 pt font, landscape, .5in margins");
  endLine(report);
  writeText(report, "2. For input into SPSS        = ");
  writeLine(report, spssDataFileName);
  writeText(report, "   - Open SPSS syntax file    = ");
  writeLine(report, spssSyntaxFileName);
  writeLine(report, "   - Highlight all text");
  writeLine(report, "        (control & A) and run");
  writeRule(report, 96);
}

void writeNomineeSummary(OutputFile& report, const Population& population, std::string_view level) {
  endLine(report);
  writeLine(report, "DESCRIPTIVE INFORMATION FOR EACH NOMINEE:");
  // A group of three different persons adds 3 to the nominations but 6 to the co-occurrences,
  // since each member counts the other two.
  Count nominationSum = 0;
  Count coOccurrenceSum = 0;
  // Starts at 1 because slot 0 is unused; without nominees no entry is written and both sums print
  // as zero.
  for (Person j = 1; j <= population.nomineeCount; ++j) {
    writeText(report, "N =");
    writeMasked(report, j, "* #");
    writeText(report, "   NAME = ");
    writeText(report, population.name(j));
    // Pads a short name so that the counts line up. If the name already runs past column 23, the
    // line is ended first and the counts go on the next one. Columns are bytes, so a two-byte
    // letter takes two.
    tabTo(report, 23);
    writeText(report, "  NUM GRP NOM = ");
    writeMasked(report, static_cast<double>(population.nominations(j)), "* #");
    writeText(report, "   ");
    writeText(report, "  NUM CO-OCCURENCES = ");
    writeMasked(report, static_cast<double>(population.coOccurrences(j)), "* #");
    writeText(report, "   ");
    endLine(report);
    nominationSum += population.nominations(j);
    coOccurrenceSum += population.coOccurrences(j);
  }
  endLine(report);
  writeText(report, "SUMS                      NOMINATIONS ");
  writeMasked(report, static_cast<double>(nominationSum), "* #");
  writeText(report, "          CO-OCCURENCES  ");
  writeMasked(report, static_cast<double>(coOccurrenceSum), "* #");
  endLine(report);
  endLine(report);
  writeText(report,
            "***** NOTE: only group ties will be written to the SCM MAP output file that are "
            "significant on the ");
  // Printed as passed in, with the percent sign added below: "5" reads "5 % level".
  writeText(report, level);
  writeLine(report, " % level (2% = 2.5%) *****");
}

}  // namespace quorvane
