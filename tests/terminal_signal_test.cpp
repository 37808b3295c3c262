// The terminal is given back as the program found it when a question is
// interrupted: by Ctrl-C typed on the terminal, or by SIGTERM from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>

#include "support/binary_runner.h"

namespace quorvane::testing {
namespace {

const std::string kDataPrompt = "INPUT (DATA) FILE                                    ? ";

struct Interruption {
  const char* label;
  bool typeControlC;  // otherwise SIGTERM is sent
  int expectedSignal;
};

TEST(TerminalSignal, InterruptedQuestionRestoresLineModeAndEcho) {
  const std::string folder = makeScratchFolder();
  ASSERT_FALSE(folder.empty());
  for (const Interruption& c :
       {Interruption{"Ctrl-C", true, SIGINT}, Interruption{"SIGTERM", false, SIGTERM}}) {
    BinaryRunOptions options;
    options.directory = folder;
    options.timeout = std::chrono::seconds(20);
    bool before = false, after = false;
    termios found{}, left{};
    BinaryRun run = runBinaryOnTerminalInterrupted(
        options, kDataPrompt,
        [&](int child, int master) {
          // The prompt is written before the key mode is entered; the
          // question is only waiting once the mode has changed.
          for (int tries = 0; tries < 200; ++tries) {
            if (tcgetattr(master, &found) == 0 && (found.c_lflag & ICANON) == 0) break;
            usleep(10000);
          }
          before = (found.c_lflag & ICANON) == 0 && (found.c_lflag & ECHO) == 0;
          if (c.typeControlC) {
            ASSERT_EQ(write(master, "\x03", 1), 1);
          } else {
            kill(child, SIGTERM);
          }
        },
        [&](int master) { after = tcgetattr(master, &left) == 0; });
    EXPECT_FALSE(run.timedOut) << c.label;
    EXPECT_TRUE(before) << c.label << ": the question did not switch the terminal to key mode";
    ASSERT_TRUE(after) << c.label;
    EXPECT_NE(left.c_lflag & ICANON, 0u) << c.label << ": line mode not restored";
    EXPECT_NE(left.c_lflag & ECHO, 0u) << c.label << ": echo not restored";
    EXPECT_NE(left.c_iflag & ICRNL, 0u) << c.label << ": CR to LF translation not restored";
    // The program dies of the signal itself, as an interrupted program does.
    EXPECT_EQ(run.signal, c.expectedSignal) << c.label << "\n" << run.output;
  }
  removeTree(folder);
}

}  // namespace
}  // namespace quorvane::testing
