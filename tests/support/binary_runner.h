// Runs the real quorvane binary for end-to-end tests: in a scratch folder,
// with answers piped to standard input (or typed into a pseudo-terminal),
// the clock frozen by faketime when it is available, and a time bound so a
// hanging run fails the test instead of the suite.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::testing {

struct BinaryRun {
  std::string output;   // standard output (for a terminal run: the screen bytes)
  std::string errors;   // standard error
  int exitStatus = -1;  // -1 when the run was killed or did not start
  bool timedOut = false;
  bool endedEarly = false;  // a terminal run ended before its last step was typed
};

struct BinaryRunOptions {
  std::string directory;              // working directory of the run
  std::vector<std::string> arguments;  // after the program name
  std::string input;                  // piped to standard input
  bool freezeClock = true;            // 2009-03-07 09:05:03 via faketime
  std::chrono::seconds timeout{30};
};

// True when faketime can freeze the binary's clock on this machine.
bool canFreezeClock();

BinaryRun runBinary(const BinaryRunOptions& options);

// One step of a terminal session: wait until the screen so far contains
// `awaitText` (if not empty), then type `keys`.
struct TerminalStep {
  std::string awaitText;
  std::string keys;
  std::chrono::milliseconds pauseBefore{0};  // after the text appeared, before typing
};

BinaryRun runBinaryOnTerminal(const BinaryRunOptions& options,
                              const std::vector<TerminalStep>& steps);

// A fresh, empty folder under the system's temporary folder; removed with
// everything in it by removeTree.
std::string makeScratchFolder();
void removeTree(const std::string& path);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace quorvane::testing
