// Files and habits real users have, through the real program where the
// system is part of it: a standard descriptor closed at the start, an
// answers file saved with a byte-order mark, and Backspace over a letter of
// two bytes on a terminal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/scratch_folder_test.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

const std::string kRoster = "T REAL\r\nI one\r\nG AB12 CD34 EF56\r\nG CD34 GH78\r\n";

class RealWorldFiles : public ScratchFolderTest {};

// Texts only the console shows; a result file holding one took in console
// lines through a descriptor it was given in the console's place.
const std::vector<std::string> kConsoleOnlyTexts = {
    "  ~ Writing", "PLEASE WAIT", "PRESS 'q' TO QUIT PROGRAM", "ALMOST DONE", "DONE OBJECTIVE MAP"};

TEST_F(RealWorldFiles, ClosedStandardDescriptorsLetNoConsoleLineIntoAResultFile) {
  struct Case {
    std::vector<int> closed;
    std::string answers;
  };
  const std::vector<Case> cases = {
      {{1}, "data.dat\nn\ny\nq\n"},
      {{1, 2}, "data.dat\nn\ny\nq\n"},
      {{1}, "data.dat\ny\ne\n5\ny\nq\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers + " closed " + std::to_string(c.closed.size()));
    for (const std::string& name : filesIn(folder_)) removeTree(path(name));
    writeFileBytes(path("data.dat"), kRoster);
    BinaryRunOptions options;
    options.directory = folder_;
    options.input = c.answers;
    options.freezeClock = false;
    options.closedDescriptors = c.closed;
    BinaryRun run = runBinary(options);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(readFileBytes(path("data.dat")), kRoster);
    std::set<std::string> files = filesIn(folder_);
    EXPECT_EQ(files.count("data_COOC4SPSS.sps"), 1u);
    for (const std::string& name : files) {
      const std::string bytes = readFileBytes(path(name));
      for (const std::string& text : kConsoleOnlyTexts) {
        EXPECT_EQ(bytes.find(text), std::string::npos) << name << " holds '" << text << "'";
      }
    }
    // The SPSS data: one line per person, each starting with their name.
    EXPECT_EQ(readFileBytes(path("data_COOC4SPSS.txt")).substr(0, 5), "AB12,");
    EXPECT_EQ(readFileBytes(path("data_COOC4SPSS.sps")).substr(0, 5), "SET\r\n");
  }
}

// An answers file saved by an editor that writes a byte-order mark: the mark
// is no part of the first answer, and the mark of the data file reaches no
// result file.
TEST_F(RealWorldFiles, ByteOrderMarksOfTheAnswersAndTheDataAreSkipped) {
  if (!canFreezeClock()) GTEST_SKIP() << "faketime is not installed: apt-get install faketime";
  const std::string mark = "\xEF\xBB\xBF";
  writeFileBytes(path("data.dat"), mark + "# saved by a Windows editor\r\n" + kRoster);
  writeFileBytes(path("plain.dat"), "# saved by a Windows editor\r\n" + kRoster);
  BinaryRunOptions options;
  options.directory = folder_;
  options.input = mark + "data.dat\nn\ny\nq\n";
  BinaryRun marked = runBinary(options);
  EXPECT_EQ(marked.exitStatus, 0) << marked.output;
  EXPECT_NE(marked.output.find("? data.dat\n"), std::string::npos) << marked.output;
  EXPECT_EQ(marked.output.find("CANNOT OPEN"), std::string::npos) << marked.output;
  options.input = "plain.dat\nn\ny\nq\n";
  BinaryRun plain = runBinary(options);
  ASSERT_EQ(plain.exitStatus, 0);
  for (const std::string suffix : {"_Info.txt", "_COOC4WORD.txt", "_COOC4SPSS.txt"}) {
    SCOPED_TRACE(suffix);
    std::string withMark = readFileBytes(path("data" + suffix));
    EXPECT_EQ(withMark.find(mark), std::string::npos);
    // The same file as for the data without the mark, but for the data
    // file's name in the headings.
    std::string same = readFileBytes(path("plain" + suffix));
    for (std::size_t at = same.find("plain"); at != std::string::npos;
         at = same.find("plain", at)) {
      same.replace(at, 5, "data");
    }
    EXPECT_EQ(withMark, same);
  }
}

// On a terminal that shows UTF-8, Backspace after "ü" takes the whole letter
// away: the answer is the name the screen shows.
TEST_F(RealWorldFiles, TerminalBackspaceTakesAWholeUtf8Letter) {
  writeFileBytes(path("class.dat"), kRoster);
  BinaryRunOptions options;
  options.directory = folder_;
  BinaryRun run = runBinaryOnTerminal(
      options, {
                   {"FILE                                    ? ", "class\xC3\xBC\x7f.dat\r"},
                   {"NO:                            ? ", "n\r"},
                   {"NO                             ? ", "n\r"},
                   {"PRESS 'q' TO QUIT PROGRAM", "q"},
               });
  EXPECT_FALSE(run.endedEarly) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("? class\xC3\xBC\b \b.dat"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("CANNOT OPEN"), std::string::npos) << run.output;
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"class.dat", "class_Info.txt"}));
}

}  // namespace
}  // namespace quorvane::testing
