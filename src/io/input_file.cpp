// The data-file reader: buffered reads, the byte-order mark, line ends.
#include <string>
#include <string_view>

#include "io/io.h"

namespace quorvane {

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
