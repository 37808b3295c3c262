#include "text/text.h"

#include <cstdio>
#include <cstring>

namespace quorvane {

// ---- Console --------------------------------------------------------------

void consoleWrite(Console& console, std::string_view text) {
  if (console.redirect) {
    if (!text.empty()) console.redirect(text, false);
    return;
  }
  console.platform->writeStandardOutput(text);
}

void consoleEndLine(Console& console) {
  if (console.redirect) return;
  console.platform->writeStandardOutput("\n");
}

void consoleFailure(Console& console, std::string_view text) {
  if (console.redirect) {
    console.redirect(text, true);
    return;
  }
  consoleLine(console, text);
}

void consoleLine(Console& console, std::string_view text) {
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

ConsoleAnswer consoleReadLine(Console& console) {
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
      answer.text.pop_back();
      if (terminal) platform.writeStandardOutput("\b \b");
    }
  }
  if (!terminal) platform.writeStandardOutput(answer.text);
  consoleEndLine(console);
  return answer;
}

void waitForQuitKey(Console& console) {
  for (;;) {
    Key key = console.platform->readKey();
    if (key.kind == KeyKind::EndOfInput) return;
    if (key.kind == KeyKind::Character && key.byte == 'q') return;
  }
}

void showCursor(Console& console) {
  if (!console.redirect && console.platform->standardOutputIsTerminal())
    console.platform->writeStandardOutput("\x1b[?25h");
}

void beep(Console& console) {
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
  consoleFailure(*file.console, "CANNOT WRITE " + file.name + " (" + reason + ")");
}

void writeThrough(OutputFile& file, const char* data, std::size_t size) {
  std::string reason;
  if (!file.handle->write(data, size, reason)) reportWriteFailure(file, reason);
}

}  // namespace

bool openOutput(OutputFile& file, Console& console, const std::string& name) {
  closeFile(file);
  file.name = name;
  file.console = &console;
  file.failed = false;
  file.column = 0;
  file.buffered = 0;
  std::string reason;
  file.handle = console.platform->createFile(name, reason);
  if (!file.handle) {
    reportWriteFailure(file, reason);
    return false;
  }
  if (!file.buffer) file.buffer = std::make_unique<char[]>(kOutputBufferSize);
  return true;
}

bool isOpen(const OutputFile& file) {
  return file.handle != nullptr;
}

void flushOutput(OutputFile& file) {
  if (!file.handle || file.buffered == 0) return;
  writeThrough(file, file.buffer.get(), file.buffered);
  file.buffered = 0;
}

void writeText(OutputFile& file, std::string_view text) {
  file.column += text.size();
  if (!file.handle) return;
  if (file.buffered + text.size() > kOutputBufferSize) {
    flushOutput(file);
    if (text.size() > kOutputBufferSize) {
      writeThrough(file, text.data(), text.size());
      return;
    }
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
  std::string reason;
  if (!file.handle->close(reason)) reportWriteFailure(file, reason);
  file.handle.reset();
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

bool openInput(InputFile& file, Platform& platform, const std::string& name, std::string& reason) {
  closeFile(file);
  file.readFailed = false;
  file.readError.clear();
  file.handle = platform.openFile(name, reason);
  if (!file.handle) return false;
  if (!file.buffer) file.buffer = std::make_unique<char[]>(kInputBufferSize);
  file.exhausted = false;
  file.position = 0;
  long got = file.handle->read(file.buffer.get(), kInputBufferSize, reason);
  if (got < 0) {
    file.handle.reset();
    file.exhausted = true;
    return false;
  }
  file.filled = static_cast<std::size_t>(got);
  if (got == 0) file.exhausted = true;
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
