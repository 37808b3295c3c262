/*
 * Appends a framed note to a report the caller has already opened; the two file names are only
 * placed in the text, and neither file is read.
 */
#include "reliability/reliability.h"

namespace quorvane {

void writeClosingNote(OutputFile& report, std::string_view subjectiveFileName,
                      std::string_view objectiveFileName) {
  endLine(report);
  writeRule(report, 96);
  writeLine(report,
            "  A SCM (OBJECTIVE QUORVANE) FILE WAS CREATED BASED ON THE STATISTICS CRITERIA YOU "
            "SPECIFIED");
  endLine(report);
  // These four calls build one sentence on one line; the last one ends it.
  writeText(report, " Kappas can be computed by comparing the reliability file ");
  writeText(report, subjectiveFileName);
  writeText(report, " with the SCM file ");
  writeLine(report, objectiveFileName);
  writeLine(report,
            "           (See Chapter XXX in the technical report for the QUORVANE 4.1 program)");
  endLine(report);
  writeRule(report, 96);
}

}  // namespace quorvane
