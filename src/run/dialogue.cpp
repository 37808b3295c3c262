#include "run/data_file.h"
#include "run/run.h"
#include "run/run_steps.h"
#include "text/text.h"

namespace quorvane {
namespace {

constexpr std::string_view kAsteriskLine =
    " ************************************************************************";

// Passes on the answer's text alone, so a caller cannot tell ended input from a typed line.
// askForDataFile needs that difference and reads the console itself.
std::string ask(Screen& console, std::string_view prompt) {
  consoleWrite(console, prompt);
  return consoleReadLine(console).text;
}

}  // namespace

void writeBanner(RunState& state) {
  Screen& console = state.console;
  // A run without a dialogue shows no banner but reads the clock as the
  // dialogue does, so both see the clock at the same points.
  LocalTime now = state.platform.localTime();
  if (!state.dialogue) return;
  consoleLine(console, "      ");
  consoleLine(console, "  (Adapted from Morlequist & Drun's, 1991 quor3501/3505");
  consoleLine(console, "      and Morlequist, Pell & Drun's, 2001 quor4)");
  consoleLine(console, "   Velmoria State University; Department of Psychology");
  consoleEndLine(console);
  consoleLine(console, "RUN DATE:  " + dateText(now) + "            " + timeText(now));
  consoleEndLine(console);
  consoleEndLine(console);
}

bool askForDataFile(RunState& state) {
  for (;;) {
    consoleWrite(state.console, "INPUT (DATA) FILE                                    ? ");
    ConsoleAnswer answer = consoleReadLine(state.console);
    if (answer.inputEnded) return false;
    std::string failure;
    if (openDataFile(state.dataFile, state.platform, answer.text, failure)) {
      state.outputs.dataFile = state.dataFile.identity;
      state.settings.dataFileName = answer.text;
      state.settings.baseName = deriveBaseName(state.platform, answer.text);
      return true;
    }
    consoleLine(state.console, failure);
  }
}

// A "no" to the first question leaves criterion and level as they were; resultFileNames then uses
// neither of them.
void askRunSettings(RunState& state) {
  Screen& console = state.console;
  RunSettings& settings = state.settings;
  consoleEndLine(console);
  consoleLine(console, "DO YOU WANT THE STATS ON SIG ASSOCIATIONS FOR THE");
  consoleLine(console, "                      SOCIAL COGNITIVE MAP (SCM)?");
  settings.statsWanted =
      answerIsYes(ask(console, " - 'Y' = YES OR 'N' = NO:                            ? "));
  if (!settings.statsWanted) return;
  consoleEndLine(console);
  consoleLine(console, "CRITERION FOR SIGNIFICANCE TESTING");
  settings.criterion =
      normaliseCriterion(ask(console, " - 'Z' = BINOMIAL Z-TEST OR 'E' = EXACT STIRL-APP:   ? "));
  consoleEndLine(console);
  consoleLine(console, "LEVEL OF SIGNIFICANCE TESTING");
  settings.level =
      levelFromAnswer(ask(console, " - '1' <= .01 OR '2' <= .025 or '5' <= .05:          ? "));
}

// Without a dialogue, matricesWanted keeps the value the settings already hold.
void askForMatrices(RunState& state) {
  if (!state.dialogue) return;
  Screen& console = state.console;
  consoleEndLine(console);
  beep(console);
  consoleLine(console, "DO YOU WANT A CO-OCCURENCE MATRIX TO BE CREATED?");
  state.settings.matricesWanted =
      answerIsYes(ask(console, " - 'Y' = YES OR 'N' = NO                             ? "));
}

void writeEndScreen(RunState& state) {
  Screen& console = state.console;
  // Every write must have reached the system before the screen may claim
  // success.
  closeFile(state.report);
  commitOutputs(state.outputs, state.commit);
  consoleEndLine(console);
  consoleLine(console, kAsteriskLine);
  consoleLine(console,
              state.outputs.outputFailed
                  ? "                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE"
                  : "                       OUTPUT FILES HAVE BEEN CREATED");
  consoleLine(console, " Open " + state.files[ResultKind::report] +
                           " in MS WORD, 8pt font, landscape, .5in margins");
  consoleLine(console, kAsteriskLine);
  consoleEndLine(console);
  showCursor(console);
  consoleLine(console, "PRESS 'q' TO QUIT PROGRAM");
}

// For example, "data.v2/class.one.txt" gives "data.v2/class": the dot in the folder name is not
// searched.
std::string deriveBaseName(const Platform& platform, std::string_view dataFileName) {
  // The directory part is kept whole, so a folder name with a "." in it
  // cannot move the results elsewhere; the last component loses everything
  // from its first ".".
  std::size_t directoryLength = platform.directoryPartLength(dataFileName);
  std::string_view lastComponent = dataFileName.substr(directoryLength);
  std::size_t dot = lastComponent.find('.');
  std::string baseName(dataFileName.substr(0, directoryLength));
  // Without a "." find returns npos and substr keeps the whole component. A name that starts with
  // "." adds nothing, which leaves the directory part alone.
  baseName.append(lastComponent.substr(0, dot));
  return baseName;
}

// Any other answer comes back as typed and, with statistics on, becomes part of the result file
// names.
std::string normaliseCriterion(const std::string& answer) {
  if (answer == "E" || answer == "e") return "E";
  if (answer == "Z" || answer == "z") return "Z";
  return answer;
}

// Only "N" and "n" mean no; every other answer, an empty one included, counts as yes.
bool answerIsYes(const std::string& answer) {
  return answer != "N" && answer != "n";
}

}  // namespace quorvane
