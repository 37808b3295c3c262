// The real binary, run the way a researcher or a script runs it: answers
// piped in, the clock frozen, files in a scratch folder. Expected texts are
// the documented screens and report lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>

#include "support/binary_runner.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quorvane::testing {
namespace {

// The answers come through a pipe, so no terminal echoes them. The expected output still has the
// answer right after this prompt, which means that the program itself prints what it read.
const std::string kDataPrompt = "INPUT (DATA) FILE                                    ? ";

// Date and time are fixed texts here and in classFourReportStart(), so both match only while the
// clock is frozen at this moment. The screens are joined with plain +, so lf() has to end the last
// line of each one too.
std::string bannerScreen() {
  return lf({"      ", "  (Adapted from Morlequist & Drun's, 1991 quor3501/3505",
             "      and Morlequist, Pell & Drun's, 2001 quor4)",
             "   Velmoria State University; Department of Psychology", "",
             "RUN DATE:  03-07-2009            09:05:03", "", ""});
}

// The answer is the text as typed, before any change of case. An empty answer gives a line that
// ends right after "? ", so searching for it proves that nothing was read there.
std::string statisticsQuestionScreen(const std::string& answer) {
  return lf({"", "DO YOU WANT THE STATS ON SIG ASSOCIATIONS FOR THE",
             "                      SOCIAL COGNITIVE MAP (SCM)?",
             " - 'Y' = YES OR 'N' = NO:                            ? " + answer});
}

// These lines follow the last statistics question and come before the matrix question. A report
// that cannot be created is announced before them.
std::string intakeScreen() {
  return lf({"", "GATHERING DESCRIPTIVE INFORMATION - PLEASE WAIT:",
             "  ~ Writing informants and their nominations...",
             "  ~ Writing descriptive info for total sample..."});
}

std::string matrixQuestionScreen(const std::string& answer) {
  return lf({"", "DO YOU WANT A CO-OCCURENCE MATRIX TO BE CREATED?",
             " - 'Y' = YES OR 'N' = NO                             ? " + answer});
}

// A failed run changes one line only: the report is still named, and the program still waits for
// 'q'.
std::string endScreen(const std::string& report, bool success = true) {
  const std::string stars = " " + std::string(72, '*');
  return lf({"", stars,
             success ? "                       OUTPUT FILES HAVE BEEN CREATED"
                     : "                       NOT ALL OUTPUT FILES COULD BE WRITTEN - SEE ABOVE",
             " Open " + report + " in MS WORD, 8pt font, landscape, .5in margins", stars, "",
             "PRESS 'q' TO QUIT PROGRAM"});
}

// The report of the class 4b example up to and with the total-sample
// summary; in a run without statistics the statistics names are empty.
std::string classFourReportStart(bool statistics) {
  // The suffix 05E joins the level and the test, as the answers "5" and "e" give it. Without
  // statistics the report takes the _Info name and the map has no name, so the lines built from
  // map end right after their label.
  const std::string report = statistics ? "class4b_1_NET_OUT_05E.txt" : "class4b_Info.txt";
  const std::string map = statistics ? "class4b_2_SCM_MAP_05E.txt" : "";
  // The three matrix files are listed even when the user declines them: the run without matrices
  // expects this same text, though none of the three is created.
  std::string text = crlf({
      "***OPEN IN MS WORD, WORPAD, SIMPLE TEXT: 8 PT. FONT; LANDSCAPE, .2 INCH MARGINS ALL "
      "AROUND***",
      "",
      "         ",
      "Adapted from Morlequist & Drun's, 1991 quor3501 & quor3505",
      "         and Morlequist, Pell & Drun's, 2001 quor4",
      "       Velmoria State University; Department of Psychology",
      "",
      "  DATE RAN:  03-07-2009                     TIME  09:05:03",
      "",
      "- INPUT DATA FILE                         = class4b.dat",
      "",
      "- OUTPUT NETWORK FILE                     = " + std::string(statistics ? report : ""),
      "- OUTPUT COOCCURRENCE MATRIX FOR WORD     = class4b_COOC4WORD.txt",
      "- OUTPUT COOCCURRENCES FOR SPSS           = class4b_COOC4SPSS.txt",
      "- OUTPUT SPSS COMMAND FILE FOR COOC-MAT   = class4b_COOC4SPSS.SPS",
      "",
      "- OUTPUT RELIABILITY NETWORK FILE (KAPPA) = " +
          std::string(statistics ? "class4b_KAPPA_SUB_05E.txt" : ""),
      "- OUTPUT SIGNIFICANT CONNECTIONS (UNIQUE) = " +
          std::string(statistics ? "class4b_KAPPA_OBJ_05E.txt" : ""),
      "",
      "- OUTPUT SIGN MAP FILE (FOR NET AVERAGING)= " + map + " *** " +
          std::string(statistics ? "05" : "") + " sign level will be written to SCM MAP",
      "",
  });
  // The two kinds of run differ here in wording as well as in file names: the label before the
  // report's name changes, and the legend of the levels belongs to the statistics run alone.
  if (statistics) {
    text += crlf({
        "- QUORVANE OUTPUT FILE  - requested stats = " + report,
        "           *' 1' means 1% sign level",
        "           *' E' means Fisher's Exact Test",
        "           *'2E' means Fisher's Exact 2.5% significance level (~ to 5% z score "
        "two-tailed)",
        "",
        "** GROUP PROFILES/AVERAGES CAN BE COMPUTED USING TeamSummaries.xls; SEE TECH REPORT FOR "
        "MORE "
        "INFO **",
    });
  } else {
    text += crlf({"- QUORVANE OUTPUT FILE                    = " + report});
  }
  const std::string stars(117, '*');
  // A nominee is listed where the name first turns up. Informant 102 names only persons that 101
  // has already named, so no N entry follows "I = 102". The counts cover the whole file: 2
  // informants, 5 nominees, 4 groups.
  text += crlf({
      "",
      "INFORMANTS AND THEIR NOMINATIONS (as they were found):",
      "",
      "",
      "DATA FILE HEADER:",
      "  T = CLASS4B",
      "",
      "  I = 101  N = A1  N = B2  N = C3  N = D4  N = E5  I = 102" + std::string(46, ' ') +
          "(NO MORE NEW INFORMANTS OR NOMINEES)",
      "",
      "DESCRIPTIVE INFORMATION FOR TOTAL SAMPLE:",
      "",
      "NUMBER OF INFORMANTS =  2 , NUMBER OF NOMINEES =  5  , NUMBER OF GROUPS REPORTED=   4 ",
      "",
      "STATISTICS:",
      "CP (NOM/G): CONDITIONAL PROBABILITY OF FINDING Y, GIVEN THAT X HAD A GROUP",
      "EX (GROUP): EXPECTED PROBABILITY OF FINDING Y AMONG ALL NOMINATIONS FOR GROUPS",
      "Z  (GROUP): BINOMIAL z-SCORE OF Y(GIVEN X); 5% IF P >1.96                       (SEE '>>' "
      "SIGN "
      "IF SELECTED)",
      "P  (STIRL): FISHER'S EXACT P (USING THE STIRLING APPROXIMATION)",
      "ALPHA (ST): ALPHA LEVEL OF FISHER'S EXACT P; 5%, 2.5%, OR 1%                    (SEE '>>' "
      "SIGN "
      "IF SELECTED)",
      std::string(80, ' ') + "(only these ties written to SCM file)",
      stars,
      "SIGNIFICANT CONNECTIONS BASED ON SELECTED TEST & SIGN LEVEL ARE WRITTEN TO FILE: " + map,
      stars,
      "",
  });
  return text;
}

// The figures can be checked against the pairs in the statistics test: A1-B2, A1-C3, B2-C3, D4-E5
// and, from informant 102, A1-C3 again. A1 is in three of them, so it has 3 co-occurrences; B2 is
// in two. A pair counts for both its members, so five pairs give the sum of 10. B2's second
// nomination adds no pair. An empty level, as in a run without statistics, leaves two blanks
// before the % sign.
std::string classFourNomineeBlock(const std::string& level) {
  const std::string stars(96, '*');
  // The form feed puts the block on a new page. It stands outside crlf() because it belongs to no
  // text line of the list.
  return "\f\r\n" +
         crlf({
             stars,
             "CO-OCCURENCE MATRICES WERE CREATED (SEE THE FOLLOWING FILES):",
             "",
             "1. For visual display in Word = class4b_COOC4WORD.txt",
             "   - Open in MS word, 8 pt font, landscape, .5in margins",
             "",
             "2. For input into SPSS        = class4b_COOC4SPSS.txt",
             "   - Open SPSS syntax file    = class4b_COOC4SPSS.sps",
             "   - Highlight all text",
             "        (control & A) and run",
             stars,
             "",
             "DESCRIPTIVE INFORMATION FOR EACH NOMINEE:",
             "N =  1   NAME = A1      NUM GRP NOM =   2     NUM CO-OCCURENCES =   3   ",
             "N =  2   NAME = B2      NUM GRP NOM =   2     NUM CO-OCCURENCES =   2   ",
             "N =  3   NAME = C3      NUM GRP NOM =   2     NUM CO-OCCURENCES =   3   ",
             "N =  4   NAME = D4      NUM GRP NOM =   1     NUM CO-OCCURENCES =   1   ",
             "N =  5   NAME = E5      NUM GRP NOM =   1     NUM CO-OCCURENCES =   1   ",
             "",
             "SUMS                      NOMINATIONS   8          CO-OCCURENCES   10",
             "",
             "***** NOTE: only group ties will be written to the SCM MAP output file that "
             "are significant on the " +
                 level + " % level (2% = 2.5%) *****",
         });
}

class EndToEnd : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    if (HasFatalFailure()) return;
    classFourData_ = readFileBytes(std::string(QUORVANE_EXAMPLES_DIR) + "/class4b.dat");
    writeFileBytes(path("class4b.dat"), classFourData_);
    if (!canFreezeClock()) GTEST_SKIP() << "faketime is not installed: apt-get install faketime";
  }

  // The input holds one line for each question, in the order asked. The program runs inside the
  // scratch folder, so data files are given by bare name, and the bare name is what the expected
  // screens and messages show.
  BinaryRun run(const std::string& input) {
    BinaryRunOptions options;
    options.directory = folder_;
    options.input = input;
    return runBinary(options);
  }

  // The example's bytes as copied into the folder, kept to show after a run that the data file was
  // not changed.
  std::string classFourData_;
};

// The answers are the data file, no statistics, no matrices, and 'q' for the end screen. This is
// the one piped run whose console output is compared from first to last character; other tests
// look at parts of it.
TEST_F(EndToEnd, ClassFourWithoutStatisticsOrMatrices) {
  BinaryRun result = run("class4b.dat\nn\nn\nq\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, bannerScreen() + kDataPrompt + "class4b.dat\n" +
                               statisticsQuestionScreen("n") + intakeScreen() +
                               matrixQuestionScreen("n") + endScreen("class4b_Info.txt"));
  // The comparison is of whole files, so it also shows that without matrices the report ends after
  // the total-sample summary.
  EXPECT_EQ(readFileBytes(path("class4b_Info.txt")), classFourReportStart(false));
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat", "class4b_Info.txt"}));
  EXPECT_EQ(readFileBytes(path("class4b.dat")), classFourData_);
}

TEST_F(EndToEnd, ClassFourWithMatricesAddsTheNomineeBlock) {
  BinaryRun result = run("class4b.dat\nn\ny\nq\n");
  EXPECT_EQ(result.exitStatus, 0);
  // The matrices add to the end of the report and leave its start as it was. The level is empty
  // because no significance level was asked for.
  EXPECT_EQ(readFileBytes(path("class4b_Info.txt")),
            classFourReportStart(false) + classFourNomineeBlock(""));
  EXPECT_NE(result.output.find(lf({
                "CREATING CO-OCCURENCE MATRICES - PLEASE WAIT:",
                "** NOTE: You may have to wait a couple of minutes for larger samples",
                "  ~ Writing co-occurence matrix for display in Word...",
                "  ~ Writing co-occurence matrix for input into SPSS...",
                "  ~ Writing syntax for SPSS...",
                "  ~ Writing descriptive info for each nominee...",
            })),
            std::string::npos)
      << result.output;
  EXPECT_EQ(filesIn(folder_),
            (std::set<std::string>{"class4b.dat", "class4b_Info.txt", "class4b_COOC4WORD.txt",
                                   "class4b_COOC4SPSS.txt", "class4b_COOC4SPSS.sps"}));
}

// The answers "e" and "5" must turn into the suffix 05E of the four files. The console is compared
// at its start and its end only; what the statistics print between the matrix question and the end
// screen is left open.
TEST_F(EndToEnd, ClassFourStatisticsRunUpToTheMatrixQuestion) {
  BinaryRun result = run("class4b.dat\ny\ne\n5\nn\nq\n");
  EXPECT_EQ(result.exitStatus, 0);
  const std::string dialogue = bannerScreen() + kDataPrompt + "class4b.dat\n" +
                               statisticsQuestionScreen("y") +
                               lf({"", "CRITERION FOR SIGNIFICANCE TESTING",
                                   " - 'Z' = BINOMIAL Z-TEST OR 'E' = EXACT STIRL-APP:   ? e", "",
                                   "LEVEL OF SIGNIFICANCE TESTING",
                                   " - '1' <= .01 OR '2' <= .025 or '5' <= .05:          ? 5"}) +
                               intakeScreen() + matrixQuestionScreen("n");
  EXPECT_EQ(result.output.substr(0, dialogue.size()), dialogue);
  const std::string end = endScreen("class4b_1_NET_OUT_05E.txt");
  // This must stop the test when the output is too short: the unsigned subtraction below would
  // wrap round, and substr() would throw for a start beyond the end.
  ASSERT_GE(result.output.size(), end.size());
  EXPECT_EQ(result.output.substr(result.output.size() - end.size()), end);
  const std::string report = readFileBytes(path("class4b_1_NET_OUT_05E.txt"));
  const std::string start = classFourReportStart(true);
  EXPECT_EQ(report.substr(0, start.size()), start);
  // The pairs of a reported group stand one to a line, and "=" closes the group. Informant 101's
  // group A1, B2, C3 gives three pairs, and D4, E5 gives one.
  EXPECT_EQ(readFileBytes(path("class4b_KAPPA_SUB_05E.txt")),
            crlf({"INFORM 101", "A1-B2", "A1-C3", "B2-C3", "=", "D4-E5", "=", "INFORM 102", "A1-C3",
                  "=", "=", "=", "#"}));
  EXPECT_EQ(filesIn(folder_),
            (std::set<std::string>{"class4b.dat", "class4b_1_NET_OUT_05E.txt",
                                   "class4b_KAPPA_SUB_05E.txt", "class4b_KAPPA_OBJ_05E.txt",
                                   "class4b_2_SCM_MAP_05E.txt"}));
}

// The two names fail in different ways. On Linux a folder can be opened for reading and gives an
// error only when it is read, so a successful open does not prove that there is a data file. After
// either failure the prompt alone comes again, without the banner.
TEST_F(EndToEnd, UnopenableDataFileIsReportedAndAskedAgain) {
  std::filesystem::create_directory(path("folder.dat"));
  BinaryRun result = run("missing.dat\nfolder.dat\nclass4b.dat\nn\nn\nq\n");
  EXPECT_EQ(result.exitStatus, 0);
  const std::string expected = bannerScreen() + kDataPrompt + "missing.dat\n" +
                               "CANNOT OPEN DATA FILE: missing.dat (No such file or directory)\n" +
                               kDataPrompt + "folder.dat\n" +
                               "CANNOT OPEN DATA FILE: folder.dat (Is a directory)\n" +
                               kDataPrompt + "class4b.dat\n" + statisticsQuestionScreen("n");
  EXPECT_EQ(result.output.substr(0, expected.size()), expected);
  EXPECT_TRUE(fileExists(path("class4b_Info.txt")));
}

// The input ends once before any name and once after a name that failed. Without a data file there
// is nothing to run on, so the status is 2, unlike the 1 of a run whose outputs failed.
TEST_F(EndToEnd, InputEndingAtTheDataFileQuestionCreatesNothing) {
  for (const std::string& input : {std::string(), std::string("missing.dat\n")}) {
    BinaryRun result = run(input);
    EXPECT_EQ(result.exitStatus, 2) << input;
    // The extra 1 is for the line end that the program prints after the unanswered prompt.
    EXPECT_EQ(result.output.substr(result.output.size() - kDataPrompt.size() - 1),
              kDataPrompt + "\n");
    // The next check needs this one: for an empty text find() returns npos, and size() - 1 wraps
    // round to the same value, so the two would compare equal.
    EXPECT_NE(result.errors, "");
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << "one line: " << result.errors;
    EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat"}));
  }
}

TEST_F(EndToEnd, InputEndingAfterTheDataFileMeansEmptyAnswers) {
  // Empty answers: a statistics run with the criterion and level as typed
  // (empty) and matrices wanted; the end of input also ends the end screen.
  BinaryRun result = run("class4b.dat\n");
  EXPECT_EQ(result.exitStatus, 0);
  // With no level and no criterion typed, the suffix is empty and the name ends in a bare
  // underscore.
  EXPECT_TRUE(fileExists(path("class4b_1_NET_OUT_.txt")));
  EXPECT_TRUE(fileExists(path("class4b_KAPPA_SUB_.txt")));
  EXPECT_TRUE(fileExists(path("class4b_COOC4WORD.txt")));
  EXPECT_NE(result.output.find(statisticsQuestionScreen("")), std::string::npos);
  // The prompt has 25 characters and the line end is the 26th, so nothing may follow the prompt
  // when the input is at its end.
  EXPECT_EQ(result.output.substr(result.output.size() - 26), "PRESS 'q' TO QUIT PROGRAM\n");
}

TEST_F(EndToEnd, UnwritableOutputsAreReportedAndTheRunFails) {
  // A folder in the report's place cannot be created as a file (this holds
  // for root too); a link to /dev/full accepts the open and fails the write.
  std::filesystem::create_directory(path("class4b_Info.txt"));
  // The failed open does not stop the run: the message comes right after the last statistics
  // question, the intake lines follow, and the failure shows in the end screen and in exit status
  // 1.
  BinaryRun blocked = run("class4b.dat\nn\nn\nq\n");
  EXPECT_EQ(blocked.exitStatus, 1);
  EXPECT_NE(
      blocked.output.find(statisticsQuestionScreen("n") +
                          "CANNOT WRITE class4b_Info.txt (Is a directory)\n" + intakeScreen()),
      std::string::npos)
      << blocked.output;
  EXPECT_NE(blocked.output.find(endScreen("class4b_Info.txt", false)), std::string::npos);

  // The folder has to go first, because a link cannot be created under a name already in use.
  std::filesystem::remove(path("class4b_Info.txt"));
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  std::filesystem::create_symlink("/dev/full", path("class4b_Info.txt"));
  BinaryRun full = run("class4b.dat\nn\nn\nq\n");
  EXPECT_EQ(full.exitStatus, 1);
  // Here the open succeeds and the error comes with a later write, so the message is searched for
  // anywhere in the output instead of at a fixed place.
  EXPECT_NE(full.output.find("CANNOT WRITE class4b_Info.txt (No space left on device)\n"),
            std::string::npos)
      << full.output;
  EXPECT_NE(full.output.find(endScreen("class4b_Info.txt", false)), std::string::npos);
}

// One options object serves three runs; assigning arguments replaces those of the run before. Help
// and version succeed, while an unknown option ends with status 2 and prints nothing on standard
// output.
TEST_F(EndToEnd, UnknownOptionsAreRefused) {
  BinaryRunOptions options;
  options.directory = folder_;
  options.arguments = {"--help"};
  BinaryRun help = runBinary(options);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.output.find("Exit status"), std::string::npos);
  options.arguments = {"--version"};
  BinaryRun version = runBinary(options);
  EXPECT_EQ(version.exitStatus, 0);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The version after it is left open.
  EXPECT_EQ(version.output.rfind("quorvane ", 0), 0u);
  options.arguments = {"--frobnicate", "class4b.dat"};
  BinaryRun refused = runBinary(options);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.errors.find('\n'), refused.errors.size() - 1);
  // A valid data file was named after the unknown option, so this shows that the refusal comes
  // before any work on it.
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat"}));
}

TEST_F(EndToEnd, ClosedConsoleDoesNotCutTheRunShort) {
  // Standard output is a pipe nobody reads: the first console write fails.
  writeFileBytes(path("answers"), "class4b.dat\nn\nn\nq\n");
  int console[2];
  ASSERT_EQ(pipe(console), 0);
  // The read end must be closed before the fork. Otherwise the child would inherit it, the pipe
  // would still have a reader, and the writes would succeed.
  close(console[0]);
  // The child leaves through execl() or _exit(), never by returning, since it would then go on
  // running the tests as a second copy of this program. The statuses 126 and 127 mark a failed
  // chdir() and a failed execl().
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder_.c_str()) != 0) _exit(126);
    // The bare name works because the child has already changed into the scratch folder.
    int answers = open("answers", O_RDONLY);
    dup2(answers, 0);
    dup2(console[1], 1);
    execl(QUORVANE_BINARY, QUORVANE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(console[1]);
  int status = 0;
  waitpid(child, &status, 0);
  // A write to a pipe without a reader raises SIGPIPE, which ends a process by default. The binary
  // must therefore survive that signal, and a death by signal is told apart here from a plain exit
  // status.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string report = readFileBytes(path("class4b_Info.txt"));
  // This line closes the list of informants, well after the first console output. The run does not
  // go through runBinary(), so the check uses a line without date or time.
  EXPECT_NE(report.find("(NO MORE NEW INFORMANTS OR NOMINEES)"), std::string::npos);
}

// The terminal path: keys typed one by one, with a Backspace and an arrow
// key among them, and an end screen that only "q" ends.
TEST_F(EndToEnd, TerminalSessionEditsAnswersAndWaitsForLowerCaseQ) {
  BinaryRunOptions options;
  options.directory = folder_;
  using std::chrono::milliseconds;
  // The first answer is "clx", a Backspace (\x7f) and "ass4b.dat", which makes class4b.dat. Its
  // literal is split because a hex escape takes in every hex digit that follows, and the "a" would
  // become part of \x7f. The arrow and function keys send several bytes, none of which may end up
  // in an answer. The pause after the lone Escape keeps it from being read as the start of the
  // next key's sequence. "Q" and "x" must leave the end screen standing.
  BinaryRun result = runBinaryOnTerminal(
      options, {
                   {"FILE                                    ? ",
                    "clx\x7f"
                    "ass4b.dat\r"},
                   {"NO:                            ? ", "\x1b[Dn\r"},
                   {"NO                             ? ", "\x1b"},  // a lone Escape key
                   {"", "\x1b[A\x1bOPn\r", milliseconds(200)},
                   {"PRESS 'q' TO QUIT PROGRAM", "Q"},
                   {"", "x", milliseconds(300)},
                   {"", "q", milliseconds(300)},
               });
  // Ending early would mean that the program did not wait for the last key, for instance because
  // it took "Q" for "q".
  EXPECT_FALSE(result.endedEarly) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  std::string screen;
  for (char c : result.output) {
    // A terminal normally turns each line end into carriage return and line feed; dropping the
    // returns lets the checks use plain line feeds.
    if (c != '\r') screen.push_back(c);
  }
  // Erasing shows as three characters: back one place, a blank over the "x", and back again.
  EXPECT_NE(screen.find("? clx\b \bass4b.dat\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" - 'Y' = YES OR 'N' = NO:                            ? n\n"),
            std::string::npos);
  EXPECT_NE(screen.find("\a"
                        "DO YOU WANT A CO-OCCURENCE MATRIX TO BE CREATED?"),
            std::string::npos);
  // The sequence before the prompt makes the cursor visible again, so it is on while the end
  // screen waits.
  EXPECT_NE(screen.find("\x1b[?25hPRESS 'q' TO QUIT PROGRAM"), std::string::npos);
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class4b.dat", "class4b_Info.txt"}));
  // The report is the same, byte for byte, as from the piped run, so none of the editing keys
  // reached the file name or the answers.
  EXPECT_EQ(readFileBytes(path("class4b_Info.txt")), classFourReportStart(false));
}

}  // namespace
}  // namespace quorvane::testing
