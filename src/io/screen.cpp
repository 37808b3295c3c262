// The screen: console lines, the line editor and the key wait.
#include <string>
#include <string_view>

#include "io/io.h"

namespace quorvane {

namespace {

// The result files' failures come before the screen's next line.
void settleScreen(Screen& screen) {
  if (screen.outputs != nullptr) settleOutputs(*screen.outputs);
}

}  // namespace

void consoleWrite(Screen& screen, std::string_view text) {
  settleScreen(screen);
  if (screen.redirect) {
    if (!text.empty()) screen.redirect(text, false);
    return;
  }
  screen.platform->writeStandardOutput(text);
}

void consoleEndLine(Screen& screen) {
  settleScreen(screen);
  if (screen.redirect) return;
  screen.platform->writeStandardOutput("\n");
}

void consoleFailure(Screen& screen, std::string_view text) {
  settleScreen(screen);
  if (screen.redirect) {
    screen.redirect(escapeControls(text), true);
    return;
  }
  consoleLine(screen, text);
}

void consoleLine(Screen& screen, std::string_view text) {
  settleScreen(screen);
  // A name or a file name on the line could hold bytes that drive the
  // terminal: they are shown escaped.
  const std::string shown = escapeControls(text);
  if (screen.redirect) {
    screen.redirect(shown, false);
    return;
  }
  std::string line;
  line.reserve(shown.size() + 1);
  line.append(shown);
  line.push_back('\n');
  screen.platform->writeStandardOutput(line);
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

ConsoleAnswer consoleReadLine(Screen& screen) {
  settleScreen(screen);
  Platform& platform = *screen.platform;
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
  consoleEndLine(screen);
  return answer;
}

void waitForQuitKey(Screen& screen) {
  settleScreen(screen);
  for (;;) {
    Key key = screen.platform->readKey();
    if (key.kind == KeyKind::EndOfInput) return;
    if (key.kind == KeyKind::Character && key.byte == 'q') return;
  }
}

void showCursor(Screen& screen) {
  settleScreen(screen);
  if (!screen.redirect && screen.platform->standardOutputIsTerminal())
    screen.platform->writeStandardOutput("\x1b[?25h");
}

void beep(Screen& screen) {
  settleScreen(screen);
  if (!screen.redirect && screen.platform->standardOutputIsTerminal())
    screen.platform->writeStandardOutput("\a");
}

}  // namespace quorvane
