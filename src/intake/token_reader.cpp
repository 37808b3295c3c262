#include "intake/intake.h"

namespace quorvane {
namespace {

bool isSeparator(int c) {
  return c <= 32;
}
bool isLineEnd(int c) {
  return c == '\r' || c == '\n';
}

}  // namespace

// A CR LF pair is one line end: its CR is not counted, its LF is.
void TokenReader::consume(int c) {
  readChar(data_);
  if (c == '\n' || (c == '\r' && peekChar(data_) != '\n')) ++lineEnds_;
}

// After the separator that ended a word: blanks and other invisible bytes
// before a line end must not hide that line end, so they are passed over.
// A comment that follows counts as a line end; it is skipped by the next call.
bool TokenReader::wordEndsItsLine() {
  for (;;) {
    int c = peekChar(data_);
    if (c < 0) return true;
    if (isLineEnd(c)) {
      consume(c);
      return true;
    }
    if (c == '#') return true;
    if (!isSeparator(c)) return false;
    consume(c);
  }
}

void TokenReader::next() {
  InputFile& data = data_;
  token_.clear();

  // Separators and comments before the word.
  for (;;) {
    int c = peekChar(data);
    if (c < 0) {
      endOfLine_ = true;
      line_ = lineEnds_ + 1;
      return;
    }
    if (c == '#') {
      readChar(data);
      // A "#" that is the last byte of the data is no comment line.
      if (atEndOfData(data)) {
        endOfLine_ = true;
        line_ = lineEnds_ + 1;
        return;
      }
      skipLine(data);
      ++lineEnds_;
      endLine(commentLines_);
      continue;
    }
    if (!isSeparator(c)) break;
    consume(c);
  }

  // The word itself; "#" inside a word is an ordinary character.
  line_ = lineEnds_ + 1;
  for (;;) {
    token_.push_back(static_cast<char>(readChar(data)));
    int c = peekChar(data);
    if (c < 0) {
      endOfLine_ = true;
      return;
    }
    if (isSeparator(c)) {
      consume(c);
      endOfLine_ = isLineEnd(c) || wordEndsItsLine();
      return;
    }
  }
}

}  // namespace quorvane
