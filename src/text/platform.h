// platform: the one seam between quorvane and the operating system.
//
// Everything that touches the system goes through a Platform: creating and
// opening files, the console (standard input, output and error, terminal
// modes and key reading), the local clock and the current directory. The
// POSIX implementation lives in platform_posix.cpp, the Windows one in
// platform_windows.cpp (the build picks one); tests substitute their own (an
// in-memory file system, scripted keys, a frozen clock). Only the run sees a
// Platform: the phases get open files and a clock, never the system.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
};

// One key press as the line editor sees it. The platform has already turned
// raw bytes (or console events) into these: escape sequences and other
// non-character keys arrive as Ignored, never as text.
enum class KeyKind { Character, Enter, Backspace, Ignored, EndOfInput };

struct Key {
  KeyKind kind = KeyKind::EndOfInput;
  unsigned char byte = 0;  // the character, for KeyKind::Character
};

// A file open for writing. write() either writes every byte or returns false
// with the system's reason; close() returns false if the last bytes could not
// be stored.
class WritableHandle {
 public:
  virtual ~WritableHandle() = default;
  virtual bool write(const char* data, std::size_t size, std::string& reason) = 0;
  virtual bool close(std::string& reason) = 0;
};

// A file open for reading. read() returns the number of bytes placed in
// buffer (0 at the end of the file), or -1 with the system's reason.
class ReadableHandle {
 public:
  virtual ~ReadableHandle() = default;
  virtual long read(char* buffer, std::size_t capacity, std::string& reason) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Creates the file, or empties it if it exists. Returns null with the
  // system's reason on failure; an existing file then keeps its content.
  virtual std::unique_ptr<WritableHandle> createFile(const std::string& name,
                                                     std::string& reason) = 0;
  // Opens an existing file for reading; never creates one. Null on failure.
  virtual std::unique_ptr<ReadableHandle> openFile(const std::string& name,
                                                   std::string& reason) = 0;

  virtual std::string currentDirectory() = 0;
  virtual LocalTime localTime() = 0;

  virtual void writeStandardOutput(std::string_view bytes) = 0;
  virtual void writeStandardError(std::string_view bytes) = 0;
  virtual bool standardOutputIsTerminal() = 0;
  virtual bool standardInputIsTerminal() = 0;
  // Whether progress may be drawn on standard error (a batch run's console).
  virtual bool standardErrorIsTerminal() { return false; }
  // Whether the name is an existing directory (a batch run's output folder).
  virtual bool isDirectory(const std::string& name) {
    (void)name;
    return false;
  }

  // Blocks until the next key (never spins). On a terminal the terminal is
  // put into key-at-a-time mode without system echo for as long as the
  // Platform lives; the settings are restored on every way out.
  virtual Key readKey() = 0;

  // Path rules of the system: the separator used to join a directory and a
  // file name, and whether a name is already absolute.
  virtual char pathSeparator() const = 0;
  virtual bool isAbsolutePath(std::string_view name) const = 0;
  // Length of the directory part of a typed file name: everything up to and
  // including the last separator (0 when there is none).
  virtual std::size_t directoryPartLength(std::string_view name) const = 0;
};

// Turns one byte of piped or redirected standard input into a key: LF, CR or
// CR LF (as one) are Enter, bytes 8 and 127 Backspace, other bytes below 32
// are ignored. Returns false for the LF of a CR LF pair, which is no key.
inline bool decodeStreamByte(unsigned char c, bool& afterCarriageReturn, Key& key) {
  bool followsCarriageReturn = afterCarriageReturn;
  afterCarriageReturn = c == '\r';
  if (c == '\n' && followsCarriageReturn) return false;
  if (c == '\r' || c == '\n')
    key = Key{KeyKind::Enter, 0};
  else if (c == 8 || c == 127)
    key = Key{KeyKind::Backspace, 0};
  else if (c < 32)
    key = Key{KeyKind::Ignored, 0};
  else
    key = Key{KeyKind::Character, c};
  return true;
}

// The next key of piped or redirected input, whose bytes come from
// nextByte (a byte, or -1 at the end of the input).
template <typename NextByte>
Key readStreamKeyFrom(NextByte&& nextByte, bool& afterCarriageReturn) {
  for (;;) {
    int c = nextByte();
    if (c < 0) return Key{KeyKind::EndOfInput, 0};
    Key key;
    if (decodeStreamByte(static_cast<unsigned char>(c), afterCarriageReturn, key)) return key;
  }
}

// The platform of the machine the program runs on.
std::unique_ptr<Platform> makeSystemPlatform();

}  // namespace quorvane
