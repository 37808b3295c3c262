// Runs the real quorvane binary for end-to-end tests: in a scratch folder,
// with answers piped to standard input (or typed into a pseudo-terminal),
// the clock frozen by faketime when it is available, and a time bound so a
// hanging run fails the test instead of the suite.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace quorvane::testing {

struct BinaryRun {
  std::string output;   // standard output (for a terminal run: the screen bytes)
  std::string errors;   // standard error
  int exitStatus = -1;  // -1 when the run was killed or did not start
  bool timedOut = false;
  bool endedEarly = false;  // a terminal run ended before its last step was typed
  int signal = 0;           // the signal that ended the run, if one did
};

struct BinaryRunOptions {
  std::string directory;               // working directory of the run
  std::vector<std::string> arguments;  // after the program name
  std::string input;                   // piped to standard input
  bool freezeClock = true;             // 2009-03-07 09:05:03 via faketime
  std::chrono::seconds timeout{30};
  // When not negative, the run drops to this user and group id before it
  // starts (so that permissions bind a test that runs as root).
  int runAsUser = -1;
  int runAsGroup = -1;
  // Standard descriptors (0, 1, 2) the run starts with closed; what it
  // would have written there is lost.
  std::vector<int> closedDescriptors;
  // A signal the test sends may end the run in its handler, before the
  // worker threads are joined: a thread-sanitizer build is told not to count
  // them as leaked (the process ends there by design).
  bool signalMayEndRun = false;
};

// Whether this test program is built with the address or thread sanitizer,
// whose runtimes reserve more address space than any `ulimit -v` leaves.
inline bool sanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The user and group id of the unprivileged account tests may run the binary
// as when they themselves run as root.
inline constexpr int kNobodyId = 65534;

// True when faketime can freeze the binary's clock on this machine.
bool canFreezeClock();

BinaryRun runBinary(const BinaryRunOptions& options);

// A piped run that is interrupted: once standard output contains awaitText,
// calls interrupt(child process id) and waits for the run to end. If the text
// never appears before the timeout (or the run ends first), the run is
// killed (or has ended) and interrupt is not called.
BinaryRun runBinaryInterrupted(const BinaryRunOptions& options, const std::string& awaitText,
                               const std::function<void(int child)>& interrupt);

// Starts a piped run and returns at once; finishStartedRun waits for it.
// For runs that must overlap.
struct StartedRun {
  int child = -1;
  int input = -1;
  int output = -1;
  int errors = -1;
  std::size_t written = 0;
  BinaryRun run;
};
StartedRun startBinary(const BinaryRunOptions& options);
BinaryRun finishStartedRun(StartedRun& started, const BinaryRunOptions& options);

// One step of a terminal session: wait until the screen so far contains
// `awaitText` (if not empty), then type `keys`.
struct TerminalStep {
  std::string awaitText;
  std::string keys;
  std::chrono::milliseconds pauseBefore{0};  // after the text appeared, before typing
};

BinaryRun runBinaryOnTerminal(const BinaryRunOptions& options,
                              const std::vector<TerminalStep>& steps);

// A terminal session that is interrupted: waits until the screen contains
// awaitText, calls interrupt(child process id, master side of the terminal),
// waits for the run to end and then, with the terminal still open, calls
// inspect(master side). If awaitText never appears before the timeout, the
// run is killed and neither callback is made.
BinaryRun runBinaryOnTerminalInterrupted(
    const BinaryRunOptions& options, const std::string& awaitText,
    const std::function<void(int child, int master)>& interrupt,
    const std::function<void(int master)>& inspect);

}  // namespace quorvane::testing
