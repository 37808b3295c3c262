#include "reliability/reliability.h"

namespace quorvane {
namespace {

void writeRule(OutputFile& report) {
  writeRepeated(report, '*', 96);
  endLine(report);
}

// Names both reliability files so that the researcher knows which two files
// to compare for agreement.
void writeClosingNote(RunState& state) {
  OutputFile& report = state.report;
  endLine(report);
  writeRule(report);
  writeText(report,
            "  A SCM (OBJECTIVE QUORVANE) FILE WAS CREATED BASED ON THE STATISTICS CRITERIA YOU "
            "SPECIFIED");
  endLine(report);
  endLine(report);
  writeText(report, " Kappas can be computed by comparing the reliability file ");
  writeText(report, state.files.subjectiveFileName);
  writeText(report, " with the SCM file ");
  writeText(report, state.files.objectiveFileName);
  endLine(report);
  writeText(report,
            "           (See Chapter XXX in the technical report for the QUORVANE 4.1 program)");
  endLine(report);
  endLine(report);
  writeRule(report);
}

}  // namespace

// The subjective file was completed during intake; the first two console
// lines only tell the user so.
void writeReliabilityAndMap(RunState& state) {
  consoleLine(state.console, "  ~ Creating subjective KAPPA Output File...");
  consoleLine(state.console, "DONE WITH SUBJ KAPPA OUTPUT  - ALMOST DONE ");
  writeObjectiveFile(state);
  writeMapFile(state);
  consoleLine(state.console,
              "DONE OBJECTIVE MAP: NOTE N=1 CAN STILL BE SIGNIFICANT - TAKE OUT MANUALLY!");
  writeClosingNote(state);
}

}  // namespace quorvane
