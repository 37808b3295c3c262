#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "support/exe_runner_windows.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <thread>

namespace quorvane::testing {
namespace {

constexpr DWORD kTimeoutMilliseconds = 60000;

// A started quorvane.exe: its process, the writing end of its standard
// input and the reading end of its output.
struct StartedExe {
  PROCESS_INFORMATION process{};
  HANDLE input = nullptr;
  HANDLE output = nullptr;
};

// Starts the program with pipes for its standard streams (none for output
// and error with noConsoleOutput). False when it could not start; every
// handle is closed then.
bool startQuorvaneExe(const std::string& folder, const std::string& arguments, bool noConsoleOutput,
                      StartedExe& started) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 1 << 16)) return false;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 16)) return false;
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = noConsoleOutput ? nullptr : outWrite;
  startup.hStdError = noConsoleOutput ? nullptr : outWrite;
  const std::string program = fullWindowsPath(QUORVANE_BINARY);
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  const bool running = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, folder.c_str(), &startup, &started.process) != 0;
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (!running) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return false;
  }
  started.input = inWrite;
  started.output = outRead;
  return true;
}

// Reads the started program's output on a thread of its own, so that a
// chatty child never blocks on a full pipe, giving each piece to `seen`
// (under a lock); writes the input whole, waits for the end (killing a run
// that outlives the timeout with `killStatus`) and closes every handle.
// True when the run ended within the timeout.
bool finishQuorvaneExe(StartedExe& started, const std::string& input, DWORD killStatus,
                       const std::function<void(const char*, DWORD)>& seen) {
  std::mutex guard;
  std::thread reader([&] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(started.output, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard<std::mutex> lock(guard);
      seen(buffer, got);
    }
  });
  DWORD written = 0;
  WriteFile(started.input, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(started.input);
  bool ended = true;
  if (WaitForSingleObject(started.process.hProcess, kTimeoutMilliseconds) == WAIT_TIMEOUT) {
    ended = false;
    TerminateProcess(started.process.hProcess, killStatus);
    WaitForSingleObject(started.process.hProcess, INFINITE);
  }
  reader.join();
  return ended;
}

void closeQuorvaneExe(StartedExe& started) {
  CloseHandle(started.process.hThread);
  CloseHandle(started.process.hProcess);
  CloseHandle(started.output);
}

}  // namespace

std::string fullWindowsPath(const std::string& name) {
  char buffer[MAX_PATH * 4];
  DWORD length = GetFullPathNameA(name.c_str(), sizeof buffer, buffer, nullptr);
  return length == 0 || length >= sizeof buffer ? name : std::string(buffer, length);
}

ExeRun runQuorvaneExe(const std::string& folder, const std::string& input, bool noConsoleOutput,
                      const std::string& arguments) {
  ExeRun run;
  StartedExe started;
  run.started = startQuorvaneExe(folder, arguments, noConsoleOutput, started);
  if (!run.started) return run;
  run.timedOut = !finishQuorvaneExe(started, input, 99, [&run](const char* bytes, DWORD size) {
    run.output.append(bytes, size);
  });
  DWORD status = 0;
  GetExitCodeProcess(started.process.hProcess, &status);
  run.exitStatus = status;
  closeQuorvaneExe(started);
  return run;
}

bool terminateQuorvaneExeAt(const std::string& folder, const std::string& input,
                            const std::string& awaitText, std::string& output) {
  StartedExe started;
  if (!startQuorvaneExe(folder, "", false, started)) return false;
  bool seen = false;
  finishQuorvaneExe(started, input, 98, [&](const char* bytes, DWORD size) {
    output.append(bytes, size);
    if (!seen && output.find(awaitText) != std::string::npos) {
      seen = true;
      TerminateProcess(started.process.hProcess, 99);
    }
  });
  closeQuorvaneExe(started);
  return seen;
}

}  // namespace quorvane::testing

#endif  // _WIN32
