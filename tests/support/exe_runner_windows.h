// The real quorvane.exe for the Windows tests: started through CreateProcess
// in a folder with its whole standard input piped in, as a script or another
// program would run it, and ended by TerminateProcess (the Windows form of
// SIGKILL) when a test asks. Built only for Windows; the POSIX builds run
// the binary through binary_runner.h.
#pragma once

#ifdef _WIN32

#include <string>

namespace quorvane::testing {

struct ExeRun {
  std::string output;  // standard output and standard error
  unsigned long exitStatus = 0;
  bool started = false;
  bool timedOut = false;
};

// The full form of a path, as GetFullPathName gives it (the name itself
// when it cannot).
std::string fullWindowsPath(const std::string& name);

// Runs quorvane.exe in `folder` with `input` as its whole standard input;
// a run that does not end within a minute is killed and marked timedOut.
// With noConsoleOutput the program starts without standard output and
// error; arguments, when given, follow the program's name on its command
// line as they are.
ExeRun runQuorvaneExe(const std::string& folder, const std::string& input,
                      bool noConsoleOutput = false, const std::string& arguments = "");

// Starts quorvane.exe in `folder` and ends it by TerminateProcess as soon
// as its output (kept in `output`) contains awaitText. Returns whether the
// text appeared before the run ended by itself.
bool terminateQuorvaneExeAt(const std::string& folder, const std::string& input,
                            const std::string& awaitText, std::string& output);

}  // namespace quorvane::testing

#endif  // _WIN32
