#include "run/run.h"
#include "run/run_steps.h"

namespace quorvane {
namespace {

// The value ends the line, so an empty value still leaves its label standing on a line of its own.
void writeLabelled(OutputFile& file, std::string_view label, std::string_view value) {
  writeText(file, label);
  writeLine(file, value);
}

}  // namespace

void writeReportHeader(RunState& state) {
  OutputFile& report = state.report;
  const ResultNames& files = state.files;
  const std::string& base = state.settings.baseName;
  LocalTime now = state.platform.localTime();

  writeLine(report,
            "***OPEN IN MS WORD, WORPAD, SIMPLE TEXT: 8 PT. FONT; LANDSCAPE, .2 INCH MARGINS ALL "
            "AROUND***");
  endLine(report);
  writeLine(report, "         ");
  writeLine(report, "Adapted from Morlequist & Drun's, 1991 quor3501 & quor3505");
  writeLine(report, "         and Morlequist, Pell & Drun's, 2001 quor4");
  writeLine(report, "       Velmoria State University; Department of Psychology");
  endLine(report);
  writeText(report, "  DATE RAN:  ");
  writeText(report, dateText(now));
  writeText(report, "                     TIME  ");
  writeLine(report, timeText(now));
  endLine(report);
  writeLabelled(report,
                "- INPUT DATA FILE                         = ", state.settings.dataFileName);
  endLine(report);
  writeLabelled(report, "- OUTPUT NETWORK FILE                     = ",
                state.settings.statsWanted ? files[ResultKind::report] : std::string());
  writeLabelled(report, "- OUTPUT COOCCURRENCE MATRIX FOR WORD     = ", base + "_COOC4WORD.txt");
  writeLabelled(report, "- OUTPUT COOCCURRENCES FOR SPSS           = ", base + "_COOC4SPSS.txt");
  writeLabelled(report, "- OUTPUT SPSS COMMAND FILE FOR COOC-MAT   = ", base + "_COOC4SPSS.SPS");
  endLine(report);
  writeLabelled(report,
                "- OUTPUT RELIABILITY NETWORK FILE (KAPPA) = ", files[ResultKind::subjectiveKappa]);
  writeLabelled(report,
                "- OUTPUT SIGNIFICANT CONNECTIONS (UNIQUE) = ", files[ResultKind::objectiveKappa]);
  endLine(report);
  writeText(report, "- OUTPUT SIGN MAP FILE (FOR NET AVERAGING)= ");
  writeText(report, files[ResultKind::significanceMap]);
  writeText(report, " *** ");
  writeText(report, state.settings.level.text);
  writeLine(report, " sign level will be written to SCM MAP");
  endLine(report);
}

void writeHeaderClosingGroup(RunState& state) {
  OutputFile& report = state.report;
  if (!state.settings.statsWanted) {
    writeLabelled(report,
                  "- QUORVANE OUTPUT FILE                    = ", state.files[ResultKind::report]);
    return;
  }
  writeLabelled(report,
                "- QUORVANE OUTPUT FILE  - requested stats = ", state.files[ResultKind::report]);
  writeLine(report, "           *' 1' means 1% sign level");
  writeLine(report, "           *' E' means Fisher's Exact Test");
  writeLine(
      report,
      "           *'2E' means Fisher's Exact 2.5% significance level (~ to 5% z score two-tailed)");
  endLine(report);
  writeLine(report,
            "** GROUP PROFILES/AVERAGES CAN BE COMPUTED USING TeamSummaries.xls; SEE TECH REPORT "
            "FOR MORE INFO **");
}

}  // namespace quorvane
