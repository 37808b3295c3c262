// The Windows platform: files through CreateFile/ReadFile/WriteFile without
// sharing, the console through the standard handles, console keys read as
// key events while the program waits for an answer. It keeps the rules of
// the POSIX platform wherever Windows allows, so that a run gives the same
// bytes and the same dialogue on both systems.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_shared.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace quorvane {
namespace {

// The system's message for an error code, as one line: line breaks inside
// the message become blanks, and the closing period and blanks go, so that it
// reads like the POSIX texts inside "(...)". English is asked for first, as
// the POSIX texts are English; a system without English messages gives its
// own language.
std::string systemReason(DWORD error) {
  constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  char buffer[1024];
  DWORD length =
      FormatMessageA(kFlags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer,
                     sizeof buffer, nullptr);
  if (length == 0) {
    length = FormatMessageA(kFlags, nullptr, error, 0, buffer, sizeof buffer, nullptr);
  }
  if (length == 0) return "Windows error " + std::to_string(error);
  std::string reason;
  for (DWORD i = 0; i < length; ++i) {
    char c = buffer[i];
    if (c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && (reason.empty() || reason.back() == ' ')) continue;
    reason.push_back(c);
  }
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
  return reason;
}

// The reason POSIX gives for a directory where a file was expected; Windows
// itself only says "Access is denied" then.
std::string directoryReason() {
  return std::strerror(EISDIR);
}

bool isDirectory(const std::string& name) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// WriteFile takes a DWORD count; larger blocks go in parts.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Writes every byte, or returns false with the system's reason (in reason,
// unless null: a console that has gone away is not reported).
bool writeAll(HANDLE handle, const char* data, std::size_t size, std::string* reason) {
  while (size > 0) {
    DWORD part = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    DWORD done = 0;
    const bool written = WriteFile(handle, data, part, &done, nullptr) != 0;
    if (!written || done == 0) {
      if (reason != nullptr) *reason = systemReason(written ? ERROR_WRITE_FAULT : GetLastError());
      return false;
    }
    data += done;
    size -= done;
  }
  return true;
}

class WindowsWritable : public WritableHandle {
 public:
  explicit WindowsWritable(HANDLE handle) : handle_(handle) {}
  ~WindowsWritable() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool write(const char* data, std::size_t size, std::string& reason) override {
    return writeAll(handle_, data, size, &reason);
  }
  bool close(std::string& reason) override {
    if (CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) return true;
    reason = systemReason(GetLastError());
    return false;
  }

 private:
  HANDLE handle_;
};

FileIdentity identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return {};
  return FileIdentity{true, info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A named mutex this thread owns, released and closed at its end (by the
// thread that took it: a mutex belongs to a thread).
class MutexLock : public HeldLock {
 public:
  explicit MutexLock(HANDLE mutex) : mutex_(mutex) {}
  ~MutexLock() override {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  HANDLE mutex_;
};

// The FNV-1a hash of the name's last part in lower case, as Windows compares
// names.
std::uint64_t lowerCaseHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    hash = (hash ^ static_cast<unsigned char>(lower)) * 1099511628211ull;
  }
  return hash;
}

// The files are open with delete sharing, so they go as soon as the program
// has ended.
void deletePath(const char* path) {
  DeleteFileA(path);
}

// A new version of a file, written under a temporary name beside it and
// moved onto it at the commit.
class WindowsReplacement : public WritableHandle {
 public:
  WindowsReplacement(HANDLE handle, std::string temporary, std::string destination)
      : handle_(handle),
        temporary_(std::move(temporary)),
        destination_(std::move(destination)),
        slot_(holdForCleanup(temporary_)) {}
  ~WindowsReplacement() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!committed_) DeleteFileA(temporary_.c_str());
    releaseCleanup(slot_);
  }
  bool write(const char* data, std::size_t size, std::string& reason) override {
    return writeAll(handle_, data, size, &reason);
  }
  // The handle stays open for the flush at the commit.
  bool close(std::string&) override { return true; }
  bool finish(bool sync, std::string& reason) override {
    if (sync && !FlushFileBuffers(handle_)) return fail(reason);
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) return fail(reason);
    return true;
  }
  bool commit(bool sync, std::string& reason) override {
    DWORD flags = MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0);
    if (!MoveFileExA(temporary_.c_str(), destination_.c_str(), flags)) return fail(reason);
    committed_ = true;
    releaseCleanup(slot_);
    slot_ = -1;
    return true;
  }
  std::string destination() const override { return destination_; }

 private:
  bool fail(std::string& reason) {
    reason = systemReason(GetLastError());
    return false;
  }

  HANDLE handle_;
  std::string temporary_;
  std::string destination_;
  int slot_;
  bool committed_ = false;
};

class WindowsReadable : public ReadableHandle {
 public:
  explicit WindowsReadable(HANDLE handle) : handle_(handle) {}
  ~WindowsReadable() override { CloseHandle(handle_); }
  FileIdentity identity() const override { return identityOfHandle(handle_); }
  long read(char* buffer, std::size_t capacity, std::string& reason) override {
    DWORD part = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
    DWORD got = 0;
    if (ReadFile(handle_, buffer, part, &got, nullptr)) return static_cast<long>(got);
    DWORD error = GetLastError();
    // The writer of a pipe went away: that is the end of its data.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    reason = systemReason(error);
    return -1;
  }

 private:
  HANDLE handle_;
};

// The console input mode to restore. The console control handler runs on a
// thread of its own and can only reach it through static storage, so it
// lives here and nowhere else.
HANDLE savedConsoleInput = INVALID_HANDLE_VALUE;
DWORD savedConsoleMode = 0;
volatile LONG consoleModified = 0;

void restoreConsoleInput() {
  if (InterlockedExchange(&consoleModified, 0) != 0) {
    SetConsoleMode(savedConsoleInput, savedConsoleMode);
  }
}

// The exit code the system's own handling of Ctrl-C gives.
constexpr UINT kControlCExit = 0xC000013A;

// Ctrl-C, Ctrl-Break, closing the window: the unfinished result files go,
// the console is restored, and the program ends as the system's own
// handling would end it. Runs on the handler's thread or on the thread that
// leaves the last unbroken stretch.
[[noreturn]] void cleanUpAndEnd(int) {
  removeHeldTemporaries(deletePath);
  restoreConsoleInput();
  // Nothing is lost when every result is in place already: the status says
  // the command ended well, and the line says why it stopped early.
  if (everyResultInPlace()) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kInPlaceWhenSignalled,
              static_cast<DWORD>(sizeof kInPlaceWhenSignalled - 1), &written, nullptr);
    ExitProcess(0);
  }
  ExitProcess(kControlCExit);
}

[[noreturn]] void waitForTheEnd() {
  for (;;) Sleep(INFINITE);
}

// The handler runs on a thread of its own: while a stretch is under way it
// waits there, and the stretch left last ends the program.
BOOL WINAPI endOnConsoleEvent(DWORD event) {
  signalArrived(static_cast<int>(event) + 1);
  waitForTheEnd();
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool startsWithDrive(std::string_view name) {
  return name.size() >= 2 && isDriveLetter(name[0]) && name[1] == ':';
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// True for a name that opens a device rather than a file on a disk.
bool isDevice(const std::string& name) {
  HANDLE handle =
      CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(handle) != FILE_TYPE_DISK;
  CloseHandle(handle);
  return device;
}

// The length of the folder part of a name: up to the last "\" or "/", or
// else the drive "X:".
std::size_t folderLength(std::string_view name) {
  std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  return startsWithDrive(name) ? 2 : 0;
}

class WindowsPlatform : public SystemPlatform {
 public:
  WindowsPlatform() {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    error_ = GetStdHandle(STD_ERROR_HANDLE);
    inputIsTerminal_ = isConsole(input_);
    outputIsTerminal_ = isConsole(output_);
    errorIsTerminal_ = isConsole(error_);
    // Bytes go out as the program made them: no LF to CR LF, no code-page
    // translation, also for anything written through the C runtime.
    // A stream the program was started without has no descriptor: it is
    // left alone, and what goes to it is discarded.
    if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
    if (_fileno(stderr) >= 0) _setmode(_fileno(stderr), _O_BINARY);
    enableTerminalSequences();
    // Ctrl-C and closing the window also remove the unfinished result files.
    installSignalEnding(cleanUpAndEnd, waitForTheEnd);
    SetConsoleCtrlHandler(endOnConsoleEvent, TRUE);
  }
  ~WindowsPlatform() override {
    restoreConsoleInput();
    if (outputModeChanged_) SetConsoleMode(output_, savedOutputMode_);
  }

  std::unique_ptr<WritableHandle> createFile(const std::string& name,
                                             std::string& reason) override {
    if (name.empty()) return refuse(ERROR_FILE_NOT_FOUND, reason);
    // Share mode 0: no other program can open a result file while it is
    // being written.
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      reason = error == ERROR_ACCESS_DENIED && isDirectory(name) ? directoryReason()
                                                                 : systemReason(error);
      return nullptr;
    }
    return std::make_unique<WindowsWritable>(handle);
  }

  // Whether a file of this name, not there now, can be made; if not, the
  // system's reason.
  static bool nameCanBeCreated(const std::string& name, std::string& reason) {
    HANDLE probe = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) return true;  // made meanwhile by someone else
      reason = systemReason(error);
      return false;
    }
    CloseHandle(probe);
    return true;
  }

  std::unique_ptr<WritableHandle> createReplacement(const std::string& name,
                                                    std::string& reason) override {
    if (name.empty()) return refuse(ERROR_FILE_NOT_FOUND, reason);
    DWORD attributes = GetFileAttributesA(name.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A name that cannot be (too long, a missing folder) is refused here,
    // where the file would be created, as on POSIX; only a name that is
    // not there yet goes on to its temporary file.
    if (!exists) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return refuse(error, reason);
      // A name reported only as absent may still be one the folder cannot
      // hold (too long for it): the temporary file's short name would not
      // tell until the rename at the end. A probe of the name itself, made
      // and deleted at once (deleted on close, so no end of the process
      // leaves it), tells here.
      if (!nameCanBeCreated(name, reason)) return nullptr;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      reason = directoryReason();
      return nullptr;
    }
    // A device (NUL, CON) has no earlier version to keep.
    if (isDevice(name)) return createFile(name, reason);
    // A read-only file is not replaced either.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
      return refuse(ERROR_ACCESS_DENIED, reason);
    // Made and named for the clean-up in one stretch: a console event lets
    // it finish, and after one none is begun.
    const UnbrokenStretch stretch;
    for (;;) {
      const std::string temporary =
          temporaryNameFor(name, folderLength(name), GetCurrentProcessId(), nextTemporary_++);
      // Delete sharing lets Ctrl-C remove the file while it is open.
      HANDLE handle = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS) continue;  // left by an earlier run of this process id
        reason = systemReason(error);
        return nullptr;
      }
      return std::make_unique<WindowsReplacement>(handle, temporary, name);
    }
  }

  // A mutex named for the folder's identity (the same for every path to
  // it) and the name's last part; an abandoned one (its holder ended) is
  // owned all the same.
  std::unique_ptr<HeldLock> lockResultName(const std::string& name) override {
    const std::size_t length = folderLength(name);
    const FileIdentity folder = identify(length == 0 ? std::string(".") : name.substr(0, length));
    if (!folder.known) return nullptr;
    const std::string mutexName =
        "Local\\quorvane-" + std::to_string(folder.volume) + "-" + std::to_string(folder.file) +
        "-" + std::to_string(lowerCaseHash(std::string_view(name).substr(length)));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName.c_str());
    if (mutex == nullptr) return nullptr;
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(mutex);
      return nullptr;
    }
    return std::make_unique<MutexLock>(mutex);
  }

  FileIdentity identify(const std::string& name) override {
    if (name.empty()) return {};
    // No access asked, so a file open without sharing can still be looked at.
    HANDLE handle =
        CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    FileIdentity identity = identityOfHandle(handle);
    CloseHandle(handle);
    return identity;
  }

  std::optional<std::uint64_t> regularFileSize(const std::string& name) override {
    if (name.empty()) return {};
    HANDLE handle =
        CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    // A disk file only: not a folder, a console, a pipe or a device.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK &&
                      GetFileInformationByHandle(handle, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(handle);
    if (!disk) return {};
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }

  std::unique_ptr<ReadableHandle> openFile(const std::string& name, std::string& reason) override {
    if (name.empty()) return refuse(ERROR_FILE_NOT_FOUND, reason);
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      // Windows refuses to open a directory as a file with "Access is
      // denied"; the dialogue names the real cause, as on POSIX.
      reason = isDirectory(name) ? directoryReason() : systemReason(error);
      return nullptr;
    }
    return std::make_unique<WindowsReadable>(handle);
  }

  std::string currentDirectory() override {
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return ".";
    std::vector<char> buffer(needed + 1);
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length >= buffer.size()) return ".";
    return std::string(buffer.data(), length);
  }

  LocalTime localTime() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  }

  void writeStandardOutput(std::string_view bytes) override {
    std::string reason;
    if (!writeAll(output_, bytes.data(), bytes.size(), &reason) && standardOutputLoss_.empty()) {
      standardOutputLoss_ = reason;
    }
  }
  std::string standardOutputLoss() override { return standardOutputLoss_; }
  void writeStandardError(std::string_view bytes) override {
    writeAll(error_, bytes.data(), bytes.size(), nullptr);
  }
  bool isDirectory(const std::string& name) override { return quorvane::isDirectory(name); }

  bool listFiles(const std::string& folder, std::vector<std::string>& names,
                 std::string& reason) override {
    names.clear();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      reason = systemReason(GetLastError());
      return false;
    }
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        names.push_back(found.cFileName);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return true;
  }

  bool createFolders(const std::string& path, std::string& reason) override {
    // Each folder from the first one after a drive or a leading separator.
    std::size_t end = startsWithDrive(path) ? 2 : 0;
    while (end < path.size() && isSeparator(path[end])) ++end;
    for (;;) {
      end = path.find_first_of("\\/", end);
      const std::string folder = path.substr(0, end);
      if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
          reason = systemReason(error);
          return false;
        }
      }
      if (end == std::string::npos) break;
      ++end;
    }
    if (quorvane::isDirectory(path)) return true;
    reason = systemReason(ERROR_DIRECTORY);
    return false;
  }

  std::uint64_t usableMemoryBytes() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (::GlobalMemoryStatusEx(&status) == 0) return 0;
    return static_cast<std::uint64_t>(status.ullTotalPhys);
  }

  unsigned usableProcessors() const override {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) == 0) return 0;
    unsigned processors = 0;
    for (; process != 0; process &= process - 1) ++processors;
    return processors;
  }

  Key readKey() override { return inputIsTerminal_ ? readConsoleKey() : stream_.nextStreamKey(); }
  void prepareForKeys() override {
    if (inputIsTerminal_) enterKeyMode();
  }

  char pathSeparator() const override { return '\\'; }
  // "X:\...", "X:/...", "\\server\..." and any name starting with "\" or "/"
  // (the root of the current drive). "X:name" is relative to the drive's
  // current folder, so it is not absolute.
  bool isAbsolutePath(std::string_view name) const override {
    if (!name.empty() && isSeparator(name[0])) return true;
    return startsWithDrive(name) && name.size() >= 3 && isSeparator(name[2]);
  }
  std::size_t directoryPartLength(std::string_view name) const override {
    return folderLength(name);
  }

 private:
  // No handle, with the system's reason.
  static std::nullptr_t refuse(DWORD error, std::string& reason) {
    reason = systemReason(error);
    return nullptr;
  }

  // The console draws ESC sequences (the program shows the cursor with one)
  // instead of printing them; a console too old for that prints them as before.
  void enableTerminalSequences() {
    if (!outputIsTerminal_ || !GetConsoleMode(output_, &savedOutputMode_)) return;
    DWORD mode = savedOutputMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (mode != savedOutputMode_ && SetConsoleMode(output_, mode)) outputModeChanged_ = true;
  }

  // What standard input has next; 0 at its end. A missing or invalid handle
  // (the program was started without standard input) reads as empty input.
  std::size_t readInput(char* into, std::size_t room) {
    DWORD got = 0;
    if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return 0;
    if (!ReadFile(input_, into, static_cast<DWORD>(room), &got, nullptr)) return 0;
    return got;
  }

  // Key events without line editing or echo by the console; Ctrl-C stays
  // with the system, which ends the program after the handler restored the
  // mode. Arrow keys must arrive as key events, not as ESC sequences.
  void enterKeyMode() {
    if (consoleModified != 0) return;
    DWORD mode = 0;
    if (!GetConsoleMode(input_, &mode)) return;
    savedConsoleInput = input_;
    savedConsoleMode = mode;
    DWORD keys =
        (mode | ENABLE_PROCESSED_INPUT) &
        ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    if (SetConsoleMode(input_, keys)) InterlockedExchange(&consoleModified, 1);
  }

  // A console: one key-down event a key (a held key repeats). Keys without a
  // character (arrows, function keys, Shift, Ctrl or Alt alone) and Alt
  // chords are ignored; a character goes through the same rules as a typed
  // byte on a terminal (Enter, Backspace, other control characters ignored).
  Key readConsoleKey() {
    enterKeyMode();
    if (repeatsLeft_ > 0) {
      --repeatsLeft_;
      return repeatedKey_;
    }
    for (;;) {
      INPUT_RECORD record;
      DWORD got = 0;
      // Blocks until an event arrives: the end screen does not spin.
      if (!ReadConsoleInputA(input_, &record, 1, &got)) return Key{KeyKind::EndOfInput, 0};
      if (got == 0 || record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
      if (!event.bKeyDown) continue;
      Key key = keyOfEvent(event);
      if (event.wRepeatCount > 1) {
        repeatedKey_ = key;
        repeatsLeft_ = event.wRepeatCount - 1;
      }
      return key;
    }
  }

  static Key keyOfEvent(const KEY_EVENT_RECORD& event) {
    const DWORD alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
    const DWORD ctrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
    // AltGr arrives as Ctrl+Alt and gives real characters; Alt alone is a
    // chord, as ESC plus a byte is on a terminal.
    bool altChord = (event.dwControlKeyState & alt) != 0 && (event.dwControlKeyState & ctrl) == 0;
    unsigned char c = static_cast<unsigned char>(event.uChar.AsciiChar);
    if (c == 0 || altChord) return Key{KeyKind::Ignored, 0};
    bool noCarriageReturnPending = false;
    Key key;
    decodeStreamByte(c, noCarriageReturnPending, key);
    return key;
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE error_ = INVALID_HANDLE_VALUE;
  DWORD savedOutputMode_ = 0;
  bool outputModeChanged_ = false;
  // Redirected input; an answers file may start with a byte-order mark.
  StandardInput stream_{[this](char* into, std::size_t room) { return readInput(into, room); },
                        true};
  std::string standardOutputLoss_;
  std::atomic<unsigned> nextTemporary_{0};
  Key repeatedKey_;
  int repeatsLeft_ = 0;
};

}  // namespace

// A host's platform on Windows: the console's bytes go to the host; the
// console events stay the program's own, as the host is not built here.
class HostedWindowsPlatform : public WindowsPlatform {
 public:
  explicit HostedWindowsPlatform(HostConsole console) : host_(std::move(console)) {}
  void writeStandardOutput(std::string_view bytes) override { host_(bytes, false); }
  void writeStandardError(std::string_view bytes) override { host_(bytes, true); }
  Key readKey() override { return Key{KeyKind::EndOfInput, 0}; }

 private:
  HostConsole host_;
};

std::unique_ptr<Platform> makeSystemPlatform() {
  return std::make_unique<WindowsPlatform>();
}

std::unique_ptr<Platform> makeHostedPlatform(HostConsole console) {
  return std::make_unique<HostedWindowsPlatform>(std::move(console));
}

}  // namespace quorvane
