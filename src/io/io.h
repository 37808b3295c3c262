// io: the result files, their whole-or-nothing commit, the writer thread,
// the data-file reader and the console, which every phase writes and reads
// through.
//
// It owns the byte-level rules of the result files: text is written exactly
// as held, a line end is CR LF, a page break is the byte 12 on a line of its
// own, and each output file keeps a column counter (bytes since its last line
// end) for tabTo. Output files and the data file are buffered here, so no
// phase makes a system call per line or per byte. It also owns the console's
// line editor and the end-screen key wait. What the bytes say (numbers,
// dates, escaped text) is text's; the system calls are the platform's.
//
// Full buffers are handed to the output set's writer thread (write_behind.h),
// which writes them in order while the run formats the next ones. Every
// console output and every close first waits until the bytes handed over so
// far are written, so a file's bytes and the console lines keep the order
// they had when each write was made at once.
//
// Failures: a result file that cannot be created, or a write to it that fails,
// is reported once on the console as "CANNOT WRITE <name> (<reason>)" and
// remembered in OutputSet::outputFailed; the run goes on. This layer knows
// nothing of records, statistics or the run sequence.
//
// Whole or nothing: a result file is written under a temporary name and
// replaces its name only once complete (at its close, or, for an output set
// that commits together, at commitOutputs). A file that failed, or that a run
// left unfinished, never replaces anything: the earlier file stays as it
// was. The data file is never written: a result name that leads to it is
// refused with the reason "it is the data file", at creation and at commit;
// so is a name that leads to another of the command's inputs ("it is the
// roster roster.csv").
// A failing write is reported before the next console line and before the
// file's close returns. This layer knows nothing of records, statistics or
// the run sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/write_behind.h"
#include "platform/platform.h"
#include "text/text.h"

namespace quorvane {

// ---- Screen and output set ----------------------------------------------

// A closed, complete result file and the name it is to replace.
struct OutputCommit {
  std::string name;
  std::unique_ptr<WritableHandle> handle;
};

struct OutputSet;

// The screen: where the console lines, the answers and the end-screen key
// of one run go and come from.
struct Screen {
  Platform* platform = nullptr;
  // Set for a run without a dialogue: every console line goes here instead
  // of standard output, `failure` telling a message the user must see (a
  // file that cannot be written or read) from a progress line.
  std::function<void(std::string_view line, bool failure)> redirect = nullptr;
  // The result files written beside the screen (set by the OutputSet): their
  // failures are shown before the screen's next line.
  OutputSet* outputs = nullptr;
};

// A file the command reads, which no result file may be: its identity, and
// what it is as a refusal names it ("the roster roster.csv").
struct GuardedInput {
  FileIdentity identity;
  std::string what;
};

// The result files of one run: their writer, the complete ones waiting for
// their commit, their failures and the data file none of them may be. Its
// failures are shown on the screen it is made with, which it links to itself
// for as long as it lives.
struct OutputSet {
  explicit OutputSet(Screen& shownOn);
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  Platform& platform;
  Screen& screen;
  bool outputFailed = false;               // some result file could not be written
  std::size_t failedFiles = 0;             // how many result files could not be written
  std::size_t placedFiles = 0;             // how many complete result files were put in place
  std::vector<std::string> placedNames{};  // their names, in the order they were placed
  // Set by a run whose result files replace the earlier ones together, at
  // commitOutputs; otherwise each file replaces its name when it is closed.
  bool commitTogether = false;
  // Whether commitOutputs will sync the files: told to each file at its
  // creation, so that a file that will not be synced sends nothing to the
  // disk early.
  bool syncResults = true;
  // The data file being read: no result file may be it.
  FileIdentity dataFile{};
  // The command's other inputs (other runs' data files, the roster, the
  // aliases, the attributes, compared tables), refused as the data file is,
  // with "it is <what>"; shared by the output sets of one command.
  std::shared_ptr<const std::vector<GuardedInput>> guardedInputs = nullptr;
  // Closed result files waiting for commitOutputs, in the order of creation.
  std::vector<OutputCommit> completed{};
  // Writes the result files' full buffers; made by the first openOutput, or
  // given beforehand (a batch's worker keeps one for all its runs), and
  // shared with every file opened in this set.
  std::shared_ptr<WriteBehind> writer = nullptr;
};

// Waits until every buffer handed to the writer is written and reports the
// failures among them. Every console output below does this first.
void settleOutputs(OutputSet& outputs);

// Writes text at the cursor (standard output), no line end.
void consoleWrite(Screen& screen, std::string_view text);
// Ends the console line (LF on standard output).
void consoleEndLine(Screen& screen);
// consoleWrite then consoleEndLine.
void consoleLine(Screen& screen, std::string_view text);
// A failure the user must see, as one line: in the dialogue the same as
// consoleLine.
void consoleFailure(Screen& screen, std::string_view text);

struct ConsoleAnswer {
  std::string text;
  bool inputEnded = false;  // the input ended before any key of this answer
};

// Reads one answer line. Character keys append (at most kMaxAnswerLength
// characters are kept), Backspace removes the last byte (or, when the key is
// a terminal's that shows UTF-8, the last whole character), Enter ends the
// line; every other key is ignored. On a terminal each accepted key is echoed
// as typed; otherwise the kept text is echoed once the line is complete. A
// line end is echoed after every answer, also when the input ended.
ConsoleAnswer consoleReadLine(Screen& screen);
inline constexpr std::size_t kMaxAnswerLength = 10000;

// Waits, without spinning, for the key "q" or the end of the input. Other
// keys (upper-case Q included) are ignored and not echoed.
void waitForQuitKey(Screen& screen);

// Both write nothing unless standard output is a terminal.
void showCursor(Screen& screen);
void beep(Screen& screen);

// ---- Clock ----------------------------------------------------------------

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

// A file's first kSmallBlocks blocks take kOutputBufferSize bytes each, so a
// small file reaches the system early and in several pieces; later ones take
// a whole write block (kWriteBlockSize), so a large file costs fewer system
// calls. Every block but the last is handed over exactly full: block sizes
// depend on the bytes alone, never on timing, and the writes stay aligned.
inline constexpr std::size_t kOutputBufferSize = std::size_t{1} << 16;
inline constexpr std::size_t kSmallBlocks = 4;
static_assert(kOutputBufferSize <= kWriteBlockSize);
static_assert(kOutputBufferSize <= kWriteBlockSlack, "a piece fits past a block's end");

struct OutputFile {
  std::string name;
  std::unique_ptr<WritableHandle> handle;  // null when closed or never opened
  std::unique_ptr<char[]> buffer;          // kWriteBlockCapacity bytes
  std::size_t buffered = 0;                // may run past limit, by a piece
  std::size_t limit = kOutputBufferSize;   // the size of the block being filled
  std::size_t handedOver = 0;              // blocks handed to the writer
  std::size_t column = 0;                  // bytes written since the last line end
  bool failed = false;                     // a failure of this file has been reported
  OutputSet* outputs = nullptr;
  std::shared_ptr<WriteBehind> writer;  // the output set's, once opened

  OutputFile() = default;
  // A file that goes away unclosed (a run ended by an exception) loses its
  // unwritten buffer, as an unflushed file does; it waits for the buffers
  // already handed over, whose handle it owns.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
};

// Starts the file's new version (the earlier file stays until the commit).
// On failure it reports the file and leaves it closed: every later write to
// it does nothing. Returns true when open.
bool openOutput(OutputFile& file, OutputSet& outputs, const std::string& name);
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
// Rows gathered in a string reach the file in chunks of about kRowsChunk
// bytes, so that a row costs no call into the file: writeRowsOnceFull
// writes and empties `rows` once they hold a chunk, writeRows always.
inline constexpr std::size_t kRowsChunk = std::size_t{1} << 16;
void writeRowsOnceFull(OutputFile& file, std::string& rows);
void writeRows(OutputFile& file, std::string& rows);
// The byte 12, then a line end.
void writePageBreak(OutputFile& file);
// Formatting straight into a file's buffer, for writers of many small
// pieces: outputRoom gives room for `count` (at most kOutputBufferSize)
// bytes, handing the full block over first, or null when the file is not
// open (the caller then formats elsewhere). Then commitOutput(file, n) makes
// the first n bytes written there part of the file, counted in the column as
// writeText counts them.
char* outputRoomAfterHandOver(OutputFile& file);
inline char* outputRoom(OutputFile& file, std::size_t count) {
  // The slack past the block holds any piece begun before its end.
  (void)count;
  if (file.handle && file.buffered < file.limit) return file.buffer.get() + file.buffered;
  return outputRoomAfterHandOver(file);
}
inline void commitOutput(OutputFile& file, std::size_t count) {
  file.column += count;
  if (file.handle) file.buffered += count;
}
// Hands buffered bytes to the system and waits until they are written;
// reports a failure once.
void flushOutput(OutputFile& file);
// Numbers straight into the file's buffer, as formatMaskedInto,
// plainNumberTextInto and CountTexts make them (text.h).
void writeMasked(OutputFile& file, double value, std::string_view mask);
void writePlainNumber(OutputFile& file, double value);
// Writes the texts of counts[0 .. size - 1], in a few large writes.
void writeCounts(OutputFile& file, const CountTexts& texts, const std::int32_t* counts,
                 std::size_t size);
// Flushes and closes; closing a file that is not open does nothing. A file
// that failed is removed, and its name keeps its earlier content; a complete
// one replaces its name now, or waits for commitOutputs (OutputSet::
// commitTogether).
void closeFile(OutputFile& file);

// Removes the file unfinished, without writing what it holds (a run that
// ran out of memory): its name keeps its earlier content. Needs no memory.
void abandonOutput(OutputFile& file);

// How the complete result files are put in place.
struct CommitOptions {
  // false skips the flushes to the disk: faster, but after a power cut a
  // committed file may be empty or old (for scratch runs).
  bool sync = true;
};

// Puts every complete result file of the set in the place of its
// name. A file that cannot be put in place (its name now leads to the data
// file, or the rename fails) is reported as "CANNOT WRITE <name> (<reason>)"
// and keeps its earlier content; the others are committed. Returns false
// when any file failed.
bool commitOutputs(OutputSet& outputs, const CommitOptions& options);
// Removes every complete but uncommitted result file: a run that stops
// early leaves the earlier results as they were.
void discardOutputs(OutputSet& outputs);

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
  bool byteOrderMarkSkipped = false;  // the file began with the UTF-8 mark
  bool utf16Refused = false;          // the last open refused UTF-16 text
  FileIdentity identity;              // of the open file
};

// Opens an existing file and reads its first block, so that a name that is a
// directory or unreadable is refused here with the system's reason. A UTF-8
// byte-order mark at the start is skipped (no word ever holds it); a file
// that starts with a UTF-16 mark is refused with kUtf16TextReason and
// utf16Refused set, as its bytes would be read as one word per letter.
bool openInput(InputFile& file, Platform& platform, const std::string& name, std::string& reason);
inline constexpr std::string_view kUtf16TextReason = "UTF-16 text: save it as UTF-8 or ANSI text";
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
