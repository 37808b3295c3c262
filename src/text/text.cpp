#include "text/text.h"

#include <cstdio>
#include <cstring>

namespace quorvane {

// ---- Console --------------------------------------------------------------

namespace {
void reportWriteFailure(OutputFile& file, const std::string& reason);
}  // namespace

void settleOutput(Console& console) {
  if (!console.writer) return;
  for (const WriteFailure& failure : console.writer->settle())
    reportWriteFailure(*failure.file, failure.reason);
}

void consoleWrite(Console& console, std::string_view text) {
  settleOutput(console);
  if (console.redirect) {
    if (!text.empty()) console.redirect(text, false);
    return;
  }
  console.platform->writeStandardOutput(text);
}

void consoleEndLine(Console& console) {
  settleOutput(console);
  if (console.redirect) return;
  console.platform->writeStandardOutput("\n");
}

void consoleFailure(Console& console, std::string_view text) {
  settleOutput(console);
  if (console.redirect) {
    console.redirect(text, true);
    return;
  }
  consoleLine(console, text);
}

void consoleLine(Console& console, std::string_view text) {
  settleOutput(console);
  if (console.redirect) {
    console.redirect(text, false);
    return;
  }
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  console.platform->writeStandardOutput(line);
}

namespace {

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Takes away the last byte, or the last UTF-8 character: the last byte and,
// while the byte taken was a continuation byte, the bytes before it up to
// and including the lead byte, at most four in all (a stray continuation
// byte never takes more than its own character's worth).
void removeLastCharacter(std::string& text, bool wholeCharacter) {
  std::size_t removed = 0;
  bool continuation = false;
  do {
    continuation = isContinuationByte(text.back());
    text.pop_back();
    ++removed;
  } while (wholeCharacter && continuation && !text.empty() && removed < 4);
}

}  // namespace

ConsoleAnswer consoleReadLine(Console& console) {
  settleOutput(console);
  Platform& platform = *console.platform;
  const bool terminal = platform.standardInputIsTerminal();
  ConsoleAnswer answer;
  bool anyKey = false;
  for (;;) {
    Key key = platform.readKey();
    if (key.kind == KeyKind::EndOfInput) {
      answer.inputEnded = !anyKey;
      break;
    }
    anyKey = true;
    if (key.kind == KeyKind::Enter) break;
    if (key.kind == KeyKind::Character) {
      if (answer.text.size() >= kMaxAnswerLength) continue;
      answer.text.push_back(static_cast<char>(key.byte));
      if (terminal)
        platform.writeStandardOutput(std::string_view(answer.text).substr(answer.text.size() - 1));
    } else if (key.kind == KeyKind::Backspace) {
      if (answer.text.empty()) continue;
      removeLastCharacter(answer.text, key.wholeCharacter);
      if (terminal) platform.writeStandardOutput("\b \b");
    }
  }
  if (!terminal) platform.writeStandardOutput(answer.text);
  consoleEndLine(console);
  return answer;
}

void waitForQuitKey(Console& console) {
  settleOutput(console);
  for (;;) {
    Key key = console.platform->readKey();
    if (key.kind == KeyKind::EndOfInput) return;
    if (key.kind == KeyKind::Character && key.byte == 'q') return;
  }
}

void showCursor(Console& console) {
  settleOutput(console);
  if (!console.redirect && console.platform->standardOutputIsTerminal())
    console.platform->writeStandardOutput("\x1b[?25h");
}

void beep(Console& console) {
  settleOutput(console);
  if (!console.redirect && console.platform->standardOutputIsTerminal())
    console.platform->writeStandardOutput("\a");
}

// ---- Clock ----------------------------------------------------------------

namespace {

void appendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + (value / 10) % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::string dateText(const LocalTime& time) {
  std::string text;
  appendTwoDigits(text, time.month);
  text.push_back('-');
  appendTwoDigits(text, time.day);
  text.push_back('-');
  appendTwoDigits(text, time.year / 100);
  appendTwoDigits(text, time.year % 100);
  return text;
}

std::string timeText(const LocalTime& time) {
  std::string text;
  appendTwoDigits(text, time.hour);
  text.push_back(':');
  appendTwoDigits(text, time.minute);
  text.push_back(':');
  appendTwoDigits(text, time.second);
  return text;
}

// ---- Output files ---------------------------------------------------------

namespace {

void reportWriteFailure(OutputFile& file, const std::string& reason) {
  if (file.failed) return;
  file.failed = true;
  if (file.console == nullptr) return;
  file.console->outputFailed = true;
  ++file.console->failedFiles;
  // consoleFailure settles first, so failures of blocks handed over earlier
  // are reported before this one.
  consoleFailure(*file.console, "CANNOT WRITE " + file.name + " (" + reason + ")");
}

// Hands the full block to the writer; the file goes on filling a fresh one,
// which starts with what ran past the block's end.
void handOver(OutputFile& file) {
  const std::size_t carried = file.buffered - file.limit;
  file.writer->hand(*file.handle, file, file.buffer, file.limit, carried);
  file.buffered = carried;
  if (++file.handedOver >= kSmallBlocks) file.limit = kWriteBlockSize;
}

// Waits for the file's buffers to be written and reports failures.
void settleFile(OutputFile& file) {
  if (file.console != nullptr) {
    settleOutput(*file.console);
  } else if (file.writer) {
    for (const WriteFailure& failure : file.writer->settle())
      reportWriteFailure(*failure.file, failure.reason);
  }
}

constexpr const char* kDataFileReason = "it is the data file";

bool leadsToDataFile(Console& console, const std::string& name) {
  return isSameFile(console.platform->identify(name), console.dataFile);
}

void reportCommitFailure(Console& console, const std::string& name, const std::string& reason) {
  console.outputFailed = true;
  ++console.failedFiles;
  consoleFailure(console, "CANNOT WRITE " + name + " (" + reason + ")");
}

// The bytes of a complete file to the disk; false when it was reported
// instead (and removed).
bool finishOne(Console& console, OutputCommit& done, const CommitOptions& options) {
  std::string reason;
  if (done.handle->finish(options.sync, reason)) return true;
  done.handle.reset();
  reportCommitFailure(console, done.name, reason);
  return false;
}

// Renames a finished file onto its name; false when it was reported instead.
bool renameOne(Console& console, OutputCommit& done, const CommitOptions& options) {
  // The name may have come to lead to the data file since its creation.
  const std::string destination = done.handle->destination();
  if (leadsToDataFile(console, done.name) ||
      (!destination.empty() && leadsToDataFile(console, destination))) {
    done.handle.reset();
    reportCommitFailure(console, done.name, kDataFileReason);
    return false;
  }
  std::string reason;
  bool committed = done.handle->commit(options.sync, reason);
  done.handle.reset();
  if (!committed) reportCommitFailure(console, done.name, reason);
  return committed;
}

// Syncs each folder that received a rename, once.
void syncFolders(Console& console, const std::vector<std::string>& destinations) {
  std::vector<std::string> folders;
  for (const std::string& destination : destinations) {
    std::string folder = destination.substr(0, console.platform->directoryPartLength(destination));
    bool seen = false;
    for (const std::string& done : folders) seen = seen || done == folder;
    if (seen) continue;
    folders.push_back(folder);
    console.platform->syncFolderOf(destination);
  }
}

}  // namespace

OutputFile::~OutputFile() {
  if (writer) writer->forget(*this);
}

bool openOutput(OutputFile& file, Console& console, const std::string& name) {
  closeFile(file);
  file.name = name;
  file.console = &console;
  file.failed = false;
  file.column = 0;
  file.buffered = 0;
  if (!console.writer) console.writer = std::make_shared<WriteBehind>();
  file.writer = console.writer;
  if (leadsToDataFile(console, name)) {
    reportWriteFailure(file, kDataFileReason);
    return false;
  }
  std::string reason;
  file.handle = console.platform->createReplacement(name, reason);
  if (!file.handle) {
    reportWriteFailure(file, reason);
    return false;
  }
  file.handle->expectSync(console.syncResults);
  if (!file.buffer) file.buffer = std::make_unique_for_overwrite<char[]>(kWriteBlockCapacity);
  return true;
}

bool isOpen(const OutputFile& file) {
  return file.handle != nullptr;
}

char* outputRoomAfterHandOver(OutputFile& file) {
  if (!file.handle) return nullptr;
  if (file.buffered >= file.limit) handOver(file);
  return file.buffer.get() + file.buffered;
}

void flushOutput(OutputFile& file) {
  if (!file.handle) return;
  if (file.buffered > 0) {
    // Waited for at once: written here, after the blocks handed over.
    file.writer->writeHere(*file.handle, file, file.buffer.get(), file.buffered);
    file.buffered = 0;
  }
  settleFile(file);
}

// Fills the buffer to the brim and hands it over each time it is full, so
// every block the writer gets is whole but the last.
void writeText(OutputFile& file, std::string_view text) {
  file.column += text.size();
  if (!file.handle) return;
  while (file.buffered + text.size() > file.limit) {
    if (file.buffered < file.limit) {
      const std::size_t part = file.limit - file.buffered;
      std::memcpy(file.buffer.get() + file.buffered, text.data(), part);
      file.buffered += part;
      text.remove_prefix(part);
    }
    handOver(file);
  }
  std::memcpy(file.buffer.get() + file.buffered, text.data(), text.size());
  file.buffered += text.size();
}

void writeRepeated(OutputFile& file, char c, std::size_t count) {
  char chunk[256];
  std::memset(chunk, c, sizeof chunk);
  while (count > 0) {
    std::size_t part = count < sizeof chunk ? count : sizeof chunk;
    writeText(file, std::string_view(chunk, part));
    count -= part;
  }
}

void writeBlanks(OutputFile& file, std::size_t count) {
  writeRepeated(file, ' ', count);
}

void endLine(OutputFile& file) {
  writeText(file, "\r\n");
  file.column = 0;
}

void writeLine(OutputFile& file, std::string_view text) {
  writeText(file, text);
  endLine(file);
}

void writeRule(OutputFile& file, std::size_t length) {
  writeRepeated(file, '*', length);
  endLine(file);
}

void tabTo(OutputFile& file, int n) {
  if (n <= 0) return;
  std::size_t target = static_cast<std::size_t>(n) - 1;
  if (target < file.column) {
    endLine(file);
    writeBlanks(file, target);
  } else {
    writeBlanks(file, target - file.column);
  }
}

void writePageBreak(OutputFile& file) {
  writeText(file, "\f");
  endLine(file);
}

void closeFile(OutputFile& file) {
  if (!file.handle) return;
  flushOutput(file);
  // Every block of the file is written: the handle is the main thread's again.
  std::string reason;
  if (!file.handle->close(reason)) reportWriteFailure(file, reason);
  file.limit = kOutputBufferSize;  // the next file opened with it starts small
  file.handedOver = 0;
  if (file.failed || file.console == nullptr) {
    file.handle.reset();  // removes the unfinished file
    return;
  }
  file.console->completed.push_back(OutputCommit{file.name, std::move(file.handle)});
  if (!file.console->commitTogether) commitOutputs(*file.console, CommitOptions{});
}

// First every file's bytes reach the disk, then the renames follow one
// another, then the folders are synced: the renames stand close together, so
// that a run ended during its commit rarely leaves a set of both runs.
bool commitOutputs(Console& console, const CommitOptions& options) {
  bool all = true;
  for (OutputCommit& done : console.completed) {
    if (!finishOne(console, done, options)) all = false;
  }
  std::vector<std::string> renamed;
  for (OutputCommit& done : console.completed) {
    if (!done.handle) continue;
    std::string destination = done.handle->destination();
    if (!renameOne(console, done, options)) {
      all = false;
    } else if (!destination.empty()) {
      renamed.push_back(std::move(destination));
    }
  }
  if (options.sync) syncFolders(console, renamed);
  console.completed.clear();
  return all;
}

void discardOutputs(Console& console) {
  console.completed.clear();
}

// ---- Input files ----------------------------------------------------------

bool refillInput(InputFile& file) {
  file.position = 0;
  file.filled = 0;
  if (file.exhausted || !file.handle) return false;
  std::string reason;
  long got = file.handle->read(file.buffer.get(), kInputBufferSize, reason);
  if (got <= 0) {
    file.exhausted = true;
    if (got < 0) {
      file.readFailed = true;
      file.readError = reason;
    }
    return false;
  }
  file.filled = static_cast<std::size_t>(got);
  return true;
}

namespace {

// Reads the first block: at least the bytes a byte-order mark takes, unless
// the file is shorter (a pipe may deliver its first bytes one by one).
// Returns false with the reason when a read fails.
bool readFirstBlock(InputFile& file, std::string& reason) {
  file.filled = 0;
  for (;;) {
    long got =
        file.handle->read(file.buffer.get() + file.filled, kInputBufferSize - file.filled, reason);
    if (got < 0) return false;
    if (got == 0) {
      file.exhausted = true;
      return true;
    }
    file.filled += static_cast<std::size_t>(got);
    if (file.filled >= kUtf8ByteOrderMark.size()) return true;
  }
}

bool startsWithUtf16Mark(std::string_view start) {
  return start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF";
}

}  // namespace

bool openInput(InputFile& file, Platform& platform, const std::string& name, std::string& reason) {
  closeFile(file);
  file.readFailed = false;
  file.readError.clear();
  file.byteOrderMarkSkipped = false;
  file.utf16Refused = false;
  file.handle = platform.openFile(name, reason);
  if (!file.handle) return false;
  file.identity = file.handle->identity();
  if (!file.buffer) file.buffer = std::make_unique<char[]>(kInputBufferSize);
  file.exhausted = false;
  file.position = 0;
  if (!readFirstBlock(file, reason)) {
    closeFile(file);
    return false;
  }
  const std::string_view start(file.buffer.get(), file.filled);
  if (startsWithUtf16Mark(start)) {
    closeFile(file);
    file.utf16Refused = true;
    reason = kUtf16TextReason;
    return false;
  }
  file.position = byteOrderMarkLength(start);
  file.byteOrderMarkSkipped = file.position > 0;
  return true;
}

void closeFile(InputFile& file) {
  file.handle.reset();
  file.position = 0;
  file.filled = 0;
  file.exhausted = true;
}

namespace {

// Consumes the line end that stops a line: CR, CR LF, or LF.
void consumeLineEnd(InputFile& file, int c) {
  readChar(file);
  if (c == '\r' && peekChar(file) == '\n') readChar(file);
}

}  // namespace

std::string readLine(InputFile& file) {
  std::string line;
  for (;;) {
    int c = peekChar(file);
    if (c < 0) return line;
    if (c == '\r' || c == '\n') {
      consumeLineEnd(file, c);
      return line;
    }
    line.push_back(static_cast<char>(readChar(file)));
  }
}

void skipLine(InputFile& file) {
  for (;;) {
    int c = peekChar(file);
    if (c < 0) return;
    if (c == '\r' || c == '\n') {
      consumeLineEnd(file, c);
      return;
    }
    readChar(file);
  }
}

}  // namespace quorvane
