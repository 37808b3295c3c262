#include "support/binary_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace quorvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFrozenTime = "2009-03-07 09:05:03";

std::string faketimeLibrary() {
  return QUORVANE_FAKETIME_LIBRARY;
}

// Prepares the child's environment and replaces the child with quorvane.
[[noreturn]] void execQuorvane(const BinaryRunOptions& options) {
  if (options.runAsGroup >= 0 &&
      (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.runAsGroup)) != 0)) {
    _exit(125);
  }
  if (options.runAsUser >= 0 && setuid(static_cast<uid_t>(options.runAsUser)) != 0) _exit(125);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  setenv("TZ", "UTC", 1);
  const char* threadChecks = getenv("TSAN_OPTIONS");
  if (options.signalMayEndRun && threadChecks != nullptr) {
    setenv("TSAN_OPTIONS", (std::string(threadChecks) + ":report_thread_leaks=0").c_str(), 1);
  }
  if (options.freezeClock && canFreezeClock()) {
    std::string preload = faketimeLibrary();
    const char* existing = getenv("LD_PRELOAD");
    if (existing != nullptr && *existing != '\0') preload = std::string(existing) + ":" + preload;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv("FAKETIME", kFrozenTime, 1);
  }
  std::vector<char*> argv;
  std::string program = QUORVANE_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> arguments = options.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

void setNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is available from fd into out; returns false at its end.
bool drain(int fd, std::string& out) {
  char buffer[4096];
  // Reads until the descriptor has nothing left, which relies on it being non-blocking: on a
  // blocking one the last read would hang. An interrupted read counts as still open, and the
  // caller's next round picks up the rest.
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      out.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // end of file, or EIO from a pseudo-terminal whose child ended
  }
}

// Waits for the child until the deadline, then kills it. Returns its exit
// status, or -1 when it was killed or ended by a signal (named in
// endingSignal).
int waitForExitOrSignal(pid_t child, Clock::time_point deadline, bool& timedOut,
                        int& endingSignal) {
  int status = 0;
  for (;;) {
    // waitpid has no timeout, hence the polling every 2 ms. The child is checked before the clock,
    // so one that has already ended keeps its real status even when the deadline is past.
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (Clock::now() > deadline) {
      timedOut = true;
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait is short; it keeps the child from staying
      // behind as a zombie.
      waitpid(child, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  if (WIFSIGNALED(status)) endingSignal = WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool canFreezeClock() {
  std::string library = faketimeLibrary();
  return !library.empty() && access(library.c_str(), R_OK) == 0;
}

StartedRun startBinary(const BinaryRunOptions& options) {
  StartedRun started;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return started;
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must drop its copy of in[1] too, or its standard input would not reach end of file
    // when the parent closes its own end. The requested descriptors are closed afterwards, so that
    // 0, 1 or 2 can be among them.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (int fd : options.closedDescriptors) close(fd);
    execQuorvane(options);
  }
  // While the parent held the write ends, reading the output would not come to an end after the
  // child exits.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // With SIGPIPE ignored, writing to a child that has closed its input fails with EPIPE instead of
  // ending the test process.
  signal(SIGPIPE, SIG_IGN);
  setNonBlocking(in[1]);
  setNonBlocking(out[0]);
  setNonBlocking(err[0]);
  started.child = child;
  started.input = in[1];
  started.output = out[0];
  started.errors = err[0];
  // Short answers go at once, so that started runs do not wait for their
  // turn to be fed.
  if (!options.input.empty()) {
    ssize_t put = write(started.input, options.input.data(), options.input.size());
    if (put > 0) started.written = static_cast<std::size_t>(put);
  }
  // Closing the pipe is what gives the child its end of input. An empty input has 0 of 0 bytes
  // written and closes here at once; a longer rest is left to pumpStartedRun.
  if (started.written == options.input.size()) {
    close(started.input);
    started.input = -1;
  }
  return started;
}

namespace {

// Feeds the input and collects the output until both output streams end,
// the deadline passes or stop() says so.
template <typename Stop>
void pumpStartedRun(StartedRun& s, const BinaryRunOptions& options, Clock::time_point deadline,
                    Stop stop) {
  while ((s.output >= 0 || s.errors >= 0) && Clock::now() < deadline && !stop()) {
    pollfd fds[3];
    int count = 0;
    if (s.output >= 0) fds[count++] = {s.output, POLLIN, 0};
    if (s.errors >= 0) fds[count++] = {s.errors, POLLIN, 0};
    if (s.input >= 0) fds[count++] = {s.input, POLLOUT, 0};
    // The poll only paces the loop: its results are not looked at, since the descriptors do not
    // block. The 50 ms limit lets the deadline and stop() be checked again while the child is
    // silent.
    poll(fds, static_cast<nfds_t>(count), 50);
    if (s.input >= 0) {
      // Continues where the last write stopped: of 100000 bytes with 65536 taken, the next write
      // offers the remaining 34464. EPIPE means the child reads no more, so the rest is dropped.
      ssize_t put =
          write(s.input, options.input.data() + s.written, options.input.size() - s.written);
      if (put > 0) s.written += static_cast<std::size_t>(put);
      if (s.written == options.input.size() || (put < 0 && errno == EPIPE)) {
        close(s.input);
        s.input = -1;
      }
    }
    if (s.output >= 0 && !drain(s.output, s.run.output)) {
      close(s.output);
      s.output = -1;
    }
    if (s.errors >= 0 && !drain(s.errors, s.run.errors)) {
      close(s.errors);
      s.errors = -1;
    }
  }
}

BinaryRun finishPumpedRun(StartedRun& s, const BinaryRunOptions& options,
                          Clock::time_point deadline) {
  pumpStartedRun(s, options, deadline, [] { return false; });
  for (int* fd : {&s.input, &s.output, &s.errors}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  // The streams can end while the child still runs, so the same deadline also bounds this wait.
  s.run.exitStatus = waitForExitOrSignal(s.child, deadline, s.run.timedOut, s.run.signal);
  return s.run;
}

}  // namespace

BinaryRun finishStartedRun(StartedRun& started, const BinaryRunOptions& options) {
  if (started.child < 0) return started.run;
  // The time allowed counts from this call, not from the start, so runs started together and
  // finished in turn each get the full timeout.
  Clock::time_point deadline = Clock::now() + options.timeout;
  return finishPumpedRun(started, options, deadline);
}

BinaryRun runBinary(const BinaryRunOptions& options) {
  StartedRun started = startBinary(options);
  return finishStartedRun(started, options);
}

BinaryRun runBinaryInterrupted(const BinaryRunOptions& options, const std::string& awaitText,
                               const std::function<void(int child)>& interrupt) {
  StartedRun started = startBinary(options);
  if (started.child < 0) return started.run;
  Clock::time_point deadline = Clock::now() + options.timeout;
  pumpStartedRun(started, options, deadline,
                 [&] { return started.run.output.find(awaitText) != std::string::npos; });
  // The pump also stops at the deadline or when both streams end, so the text is looked for again.
  // Without it the child is killed, and finishPumpedRun need not wait out the deadline.
  if (started.run.output.find(awaitText) != std::string::npos) {
    interrupt(static_cast<int>(started.child));
  } else {
    kill(started.child, SIGKILL);
  }
  return finishPumpedRun(started, options, deadline);
}

namespace {

// Starts quorvane on a new pseudo-terminal of 50 rows and 200 columns;
// returns the child, or -1.
pid_t startOnTerminal(const BinaryRunOptions& options, int& master) {
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 200;
  // The terminal becomes the child's standard input, output and error, so both outputs arrive
  // mixed in one stream. The options' input and closed descriptors play no part here.
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) execQuorvane(options);
  if (child > 0) setNonBlocking(master);
  return child;
}

// Reads the terminal until `text` stands in output after position `from`,
// the terminal closes (returns false) or the deadline passes.
bool readUntil(int master, std::string& output, const std::string& text, std::size_t from,
               Clock::time_point deadline) {
  // Text already in output is found without reading. True is also returned when the deadline
  // passes, so callers must look for the text themselves.
  bool open = true;
  while (open && output.find(text, from) == std::string::npos && Clock::now() < deadline) {
    pollfd fd{master, POLLIN, 0};
    poll(&fd, 1, 50);
    open = drain(master, output);
  }
  return open;
}

}  // namespace

BinaryRun runBinaryOnTerminal(const BinaryRunOptions& options,
                              const std::vector<TerminalStep>& steps) {
  BinaryRun run;
  int master = -1;
  pid_t child = startOnTerminal(options, master);
  if (child < 0) return run;

  Clock::time_point deadline = Clock::now() + options.timeout;
  bool open = true;
  std::size_t seen = 0;  // steps wait for text after what the last step saw
  for (const TerminalStep& step : steps) {
    if (!step.awaitText.empty())
      open = readUntil(master, run.output, step.awaitText, seen, deadline);
    if (!step.awaitText.empty()) {
      // Moving past the match lets two steps await the same prompt: in "Name? Name? " the first
      // "Name?" sets seen to 5, and the second is found at 6 and sets it to 11.
      std::size_t at = run.output.find(step.awaitText, seen);
      if (at != std::string::npos) seen = at + step.awaitText.size();
    }
    if (!open || Clock::now() >= deadline) break;
    if (step.pauseBefore.count() > 0)
      usleep(static_cast<useconds_t>(step.pauseBefore.count() * 1000));
    int status = 0;
    // A child that ended before this step's keys is reaped here, so the function returns at once:
    // a later waitpid would not find it.
    if (waitpid(child, &status, WNOHANG) == child) {
      run.endedEarly = true;
      drain(master, run.output);
      run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      close(master);
      return run;
    }
    if (!step.keys.empty()) {
      ssize_t put = write(master, step.keys.data(), step.keys.size());
      (void)put;
    }
  }
  while (open && Clock::now() < deadline) {
    pollfd fd{master, POLLIN, 0};
    poll(&fd, 1, 50);
    open = drain(master, run.output);
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      // Picks up what the child wrote between the last drain and its end.
      drain(master, run.output);
      run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      close(master);
      return run;
    }
  }
  // Reached with the child not yet reaped, because the terminal closed or time ran out. Closing
  // the master hangs up the terminal before the final wait.
  close(master);
  run.exitStatus = waitForExitOrSignal(child, deadline, run.timedOut, run.signal);
  return run;
}

BinaryRun runBinaryOnTerminalInterrupted(
    const BinaryRunOptions& options, const std::string& awaitText,
    const std::function<void(int child, int master)>& interrupt,
    const std::function<void(int master)>& inspect) {
  BinaryRun run;
  int master = -1;
  pid_t child = startOnTerminal(options, master);
  if (child < 0) return run;

  Clock::time_point deadline = Clock::now() + options.timeout;
  bool open = true;
  open = readUntil(master, run.output, awaitText, 0, deadline);
  if (run.output.find(awaitText) == std::string::npos) {
    run.endedEarly = open;
    kill(child, SIGKILL);
    run.exitStatus = waitForExitOrSignal(child, deadline, run.timedOut, run.signal);
    close(master);
    return run;
  }
  interrupt(static_cast<int>(child), master);
  // Keep reading, so that the child never blocks on a full terminal.
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    poll(&fd, 1, 20);
    if (open) open = drain(master, run.output);
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      if (open) drain(master, run.output);
      if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
      run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Clock::now() > deadline) {
      run.timedOut = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
  }
  // Called once the child has been reaped but with the master still open, so the state in which
  // the child left the terminal can be examined.
  inspect(master);
  close(master);
  return run;
}

}  // namespace quorvane::testing
