// The POSIX platform: files through open/read/write, the console through the
// standard descriptors, a terminal in key-at-a-time mode while keys are read.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "text/platform.h"

namespace quorvane {
namespace {

std::string systemReason(int error) {
  return std::strerror(error);
}

bool writeAll(int fd, const char* data, std::size_t size, int& error) {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (done == 0) {
      error = EIO;
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

class PosixWritable : public WritableHandle {
 public:
  explicit PosixWritable(int fd) : fd_(fd) {}
  ~PosixWritable() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool write(const char* data, std::size_t size, std::string& reason) override {
    int error = 0;
    if (writeAll(fd_, data, size, error)) return true;
    reason = systemReason(error);
    return false;
  }
  bool close(std::string& reason) override {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) == 0) return true;
    reason = systemReason(errno);
    return false;
  }

 private:
  int fd_;
};

class PosixReadable : public ReadableHandle {
 public:
  explicit PosixReadable(int fd) : fd_(fd) {}
  ~PosixReadable() override { ::close(fd_); }
  long read(char* buffer, std::size_t capacity, std::string& reason) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, capacity);
      if (got >= 0) return static_cast<long>(got);
      if (errno == EINTR) continue;
      reason = systemReason(errno);
      return -1;
    }
  }

 private:
  int fd_;
};

// The terminal settings to restore. A signal handler can only reach them
// through static storage, so they live here and nowhere else.
struct termios savedTerminal;
volatile sig_atomic_t terminalModified = 0;

void restoreTerminal() {
  if (terminalModified) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalModified = 0;
  }
}

void restoreTerminalAndDie(int signal) {
  restoreTerminal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform() {
    // A console that has gone away (a closed pipe) must not end the run
    // half-way: writes to it fail quietly and every result file is finished.
    ::signal(SIGPIPE, SIG_IGN);
    inputIsTerminal_ = ::isatty(STDIN_FILENO) == 1;
    outputIsTerminal_ = ::isatty(STDOUT_FILENO) == 1;
    errorIsTerminal_ = ::isatty(STDERR_FILENO) == 1;
  }
  ~PosixPlatform() override { restoreTerminal(); }

  std::unique_ptr<WritableHandle> createFile(const std::string& name,
                                             std::string& reason) override {
    if (name.empty()) {
      reason = systemReason(ENOENT);
      return nullptr;
    }
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      reason = systemReason(errno);
      return nullptr;
    }
    return std::make_unique<PosixWritable>(fd);
  }

  std::unique_ptr<ReadableHandle> openFile(const std::string& name, std::string& reason) override {
    if (name.empty()) {
      reason = systemReason(ENOENT);
      return nullptr;
    }
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      reason = systemReason(errno);
      return nullptr;
    }
    // O_NONBLOCK only keeps a FIFO without writer from blocking the open;
    // reads of the data are ordinary blocking reads.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(fd);
      reason = systemReason(EISDIR);
      return nullptr;
    }
    return std::make_unique<PosixReadable>(fd);
  }

  std::string currentDirectory() override {
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
      if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
      if (errno != ERANGE) return ".";
      buffer.resize(buffer.size() * 2);
    }
  }

  LocalTime localTime() override {
    std::time_t now = std::time(nullptr);
    struct tm parts;
    ::localtime_r(&now, &parts);
    LocalTime time;
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    return time;
  }

  void writeStandardOutput(std::string_view bytes) override {
    int error = 0;
    writeAll(STDOUT_FILENO, bytes.data(), bytes.size(), error);
  }
  void writeStandardError(std::string_view bytes) override {
    int error = 0;
    writeAll(STDERR_FILENO, bytes.data(), bytes.size(), error);
  }
  bool standardOutputIsTerminal() override { return outputIsTerminal_; }
  bool standardInputIsTerminal() override { return inputIsTerminal_; }
  bool standardErrorIsTerminal() override { return errorIsTerminal_; }
  bool isDirectory(const std::string& name) override {
    struct stat status;
    return !name.empty() && ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  Key readKey() override { return inputIsTerminal_ ? readTerminalKey() : readStreamKey(); }

  char pathSeparator() const override { return '/'; }
  bool isAbsolutePath(std::string_view name) const override {
    return !name.empty() && name[0] == '/';
  }
  std::size_t directoryPartLength(std::string_view name) const override {
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }

 private:
  // Next byte of standard input, blocking; -1 at its end.
  int nextInputByte() {
    if (inputPosition_ == inputFilled_) {
      for (;;) {
        ssize_t got = ::read(STDIN_FILENO, input_, sizeof input_);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        inputFilled_ = static_cast<std::size_t>(got);
        inputPosition_ = 0;
        break;
      }
    }
    return static_cast<unsigned char>(input_[inputPosition_++]);
  }

  // Piped or redirected input: LF, CR or CR LF end a line.
  Key readStreamKey() {
    return readStreamKeyFrom([this] { return nextInputByte(); }, lastWasCarriageReturn_);
  }

  void enterKeyMode() {
    if (terminalModified) return;
    if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
    struct termios keys = savedTerminal;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = restoreTerminalAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &action, nullptr);
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0) terminalModified = 1;
  }

  // A terminal: one byte a key; an escape sequence (ESC [ ... final, ESC O x,
  // or ESC and one byte) is one ignored key.
  Key readTerminalKey() {
    enterKeyMode();
    int c = nextInputByte();
    if (c < 0) return Key{KeyKind::EndOfInput, 0};
    if (c != 27) {
      bool noCarriageReturnPending = false;
      Key key;
      decodeStreamByte(static_cast<unsigned char>(c), noCarriageReturnPending, key);
      return key;
    }
    swallowEscapeSequence();
    return Key{KeyKind::Ignored, 0};
  }

  // True when a further byte arrives soon: the bytes of an escape sequence
  // come together, while a lone Escape key is followed by nothing.
  bool moreInputSoon() {
    if (inputPosition_ < inputFilled_) return true;
    struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
    return ::poll(&ready, 1, 50) > 0;
  }

  void swallowEscapeSequence() {
    if (!moreInputSoon()) return;
    int c = nextInputByte();
    if (c == '[') {
      // Parameters and intermediates run until a final byte 64..126.
      for (;;) {
        c = nextInputByte();
        if (c < 0 || (c >= 64 && c <= 126)) return;
      }
    }
    if (c == 'O') nextInputByte();
  }

  bool inputIsTerminal_ = false;
  bool outputIsTerminal_ = false;
  bool errorIsTerminal_ = false;
  bool lastWasCarriageReturn_ = false;
  char input_[4096];
  std::size_t inputPosition_ = 0;
  std::size_t inputFilled_ = 0;
};

}  // namespace

std::unique_ptr<Platform> makeSystemPlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace quorvane
