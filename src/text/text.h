// text: the text and console layer that every result file, the data-file
// reader and the console go through.
//
// It owns the byte-level rules of the result files: text is written exactly
// as held, a line end is CR LF, a page break is the byte 12 on a line of its
// own, and each output file keeps a column counter (bytes since its last line
// end) for tabTo. Output files and the data file are buffered here, so no
// phase makes a system call per line or per byte. It also owns the console's
// line editor, the end-screen key wait and the date and time texts.
//
// Failures: a result file that cannot be created, or a write to it that fails,
// is reported once on the console as "CANNOT WRITE <name> (<reason>)" and
// remembered in Console::outputFailed; the run goes on. This layer knows
// nothing of records, statistics or the run sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "text/platform.h"

namespace quorvane {

// ---- Console --------------------------------------------------------------

struct Console {
  Platform* platform = nullptr;
  bool outputFailed = false;    // some result file could not be written
  std::size_t failedFiles = 0;  // how many result files could not be written
  // Set for a run without a dialogue: every console line goes here instead
  // of standard output, `failure` telling a message the user must see (a
  // file that cannot be written or read) from a progress line.
  std::function<void(std::string_view line, bool failure)> redirect = nullptr;
};

// Writes text at the cursor (standard output), no line end.
void consoleWrite(Console& console, std::string_view text);
// Ends the console line (LF on standard output).
void consoleEndLine(Console& console);
// consoleWrite then consoleEndLine.
void consoleLine(Console& console, std::string_view text);
// A failure the user must see, as one line: in the dialogue the same as
// consoleLine.
void consoleFailure(Console& console, std::string_view text);

struct ConsoleAnswer {
  std::string text;
  bool inputEnded = false;  // the input ended before any key of this answer
};

// Reads one answer line. Character keys append (at most kMaxAnswerLength
// characters are kept), Backspace removes the last character, Enter ends the
// line; every other key is ignored. On a terminal each accepted key is echoed
// as typed; otherwise the kept text is echoed once the line is complete. A
// line end is echoed after every answer, also when the input ended.
ConsoleAnswer consoleReadLine(Console& console);
inline constexpr std::size_t kMaxAnswerLength = 10000;

// Waits, without spinning, for the key "q" or the end of the input. Other
// keys (upper-case Q included) are ignored and not echoed.
void waitForQuitKey(Console& console);

// Both write nothing unless standard output is a terminal.
void showCursor(Console& console);
void beep(Console& console);

// ---- Clock and directory --------------------------------------------------

// "MM-DD-YYYY" and "HH:MM:SS" of the given time.
std::string dateText(const LocalTime& time);
std::string timeText(const LocalTime& time);

// The local clock as a phase sees it: each call reads it anew (a page header
// shows the date at the time that page is written).
using LocalClock = std::function<LocalTime()>;

// What the heading of a result file shows of the run: the data file's name as
// typed and the clock.
struct Heading {
  std::string dataFileName;
  LocalClock clock;
};

// ---- Output files ---------------------------------------------------------

inline constexpr std::size_t kOutputBufferSize = 1 << 16;

struct OutputFile {
  std::string name;
  std::unique_ptr<WritableHandle> handle;  // null when closed or never opened
  std::unique_ptr<char[]> buffer;
  std::size_t buffered = 0;
  std::size_t column = 0;  // bytes written since the last line end
  bool failed = false;     // a failure of this file has been reported
  Console* console = nullptr;
};

// Creates (or empties) the file. On failure it reports the file and leaves it
// closed: every later write to it does nothing. Returns true when open.
bool openOutput(OutputFile& file, Console& console, const std::string& name);
bool isOpen(const OutputFile& file);

void writeText(OutputFile& file, std::string_view text);
void writeBlanks(OutputFile& file, std::size_t count);
void writeRepeated(OutputFile& file, char c, std::size_t count);
void endLine(OutputFile& file);
// writeText, then endLine.
void writeLine(OutputFile& file, std::string_view text);
// A line of `length` asterisks.
void writeRule(OutputFile& file, std::size_t length);
// Makes the next byte land in column n (counted from 1): if the line is
// already past it, ends the line first. n <= 0 does nothing.
void tabTo(OutputFile& file, int n);
// The byte 12, then a line end.
void writePageBreak(OutputFile& file);
// Hands buffered bytes to the system; reports a failure once.
void flushOutput(OutputFile& file);
// Flushes and closes; closing a file that is not open does nothing.
void closeFile(OutputFile& file);

// ---- Input files ----------------------------------------------------------

inline constexpr std::size_t kInputBufferSize = 1 << 16;
inline constexpr unsigned char kEndOfDataByte = 26;

struct InputFile {
  std::unique_ptr<ReadableHandle> handle;
  std::unique_ptr<char[]> buffer;
  std::size_t position = 0;
  std::size_t filled = 0;
  bool exhausted = true;  // no further bytes can come from the handle
  // A read failed after the file was opened: the data ended there, and the
  // intake is incomplete. readError holds the system's reason.
  bool readFailed = false;
  std::string readError;
};

// Opens an existing file and reads its first block, so that a name that is a
// directory or unreadable is refused here with the system's reason.
bool openInput(InputFile& file, Platform& platform, const std::string& name, std::string& reason);
void closeFile(InputFile& file);

// Refills the buffer; returns false when no byte is left. A read error ends
// the data too, and is remembered in readFailed and readError, so that the
// caller can tell a complete file from one cut short.
bool refillInput(InputFile& file);

// The next byte without consuming it, or -1 at the end of the data (no byte
// left, or the next byte is 26).
inline int peekChar(InputFile& file) {
  if (file.position == file.filled && !refillInput(file)) return -1;
  unsigned char c = static_cast<unsigned char>(file.buffer[file.position]);
  return c == kEndOfDataByte ? -1 : c;
}
inline bool atEndOfData(InputFile& file) {
  return peekChar(file) < 0;
}
// Consumes and returns the next byte. Call only when !atEndOfData.
inline unsigned char readChar(InputFile& file) {
  return static_cast<unsigned char>(file.buffer[file.position++]);
}
// The bytes up to the next line end (CR LF, CR or LF, consumed and not part
// of the text). The end of the data also ends the line.
std::string readLine(InputFile& file);
// As readLine, without keeping the bytes.
void skipLine(InputFile& file);

}  // namespace quorvane
