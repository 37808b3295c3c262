#include "intake/intake.h"

namespace quorvane {
namespace {

bool isSeparator(int c) {
  return c <= 32;
}
bool isLineEnd(int c) {
  return c == '\r' || c == '\n';
}

// After the separator that ended a word: blanks and other invisible bytes
// before a line end must not hide that line end, so they are passed over.
// A comment that follows counts as a line end; it is skipped by the next call.
bool wordEndsItsLine(InputFile& data) {
  for (;;) {
    int c = peekChar(data);
    if (c < 0) return true;
    if (isLineEnd(c)) {
      readChar(data);
      return true;
    }
    if (c == '#') return true;
    if (!isSeparator(c)) return false;
    readChar(data);
  }
}

}  // namespace

void TokenReader::next() {
  InputFile& data = data_;
  token_.clear();

  // Separators and comments before the word.
  for (;;) {
    int c = peekChar(data);
    if (c < 0) {
      endOfLine_ = true;
      return;
    }
    if (c == '#') {
      readChar(data);
      // A "#" that is the last byte of the data is no comment line.
      if (atEndOfData(data)) {
        endOfLine_ = true;
        return;
      }
      skipLine(data);
      endLine(commentLines_);
      continue;
    }
    if (!isSeparator(c)) break;
    readChar(data);
  }

  // The word itself; "#" inside a word is an ordinary character.
  for (;;) {
    token_.push_back(static_cast<char>(readChar(data)));
    int c = peekChar(data);
    if (c < 0) {
      endOfLine_ = true;
      return;
    }
    if (isSeparator(c)) {
      readChar(data);
      endOfLine_ = isLineEnd(c) || wordEndsItsLine(data);
      return;
    }
  }
}

}  // namespace quorvane
