// The io layer: output columns, page breaks, line reading, the end of the
// data, failing writes, the piped console and the date and time texts.
#include "io/io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace quorvane::testing {
namespace {

struct OutputFixture {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet outputs{screen};
  OutputFile file;
  OutputFixture() { openOutput(file, outputs, "out.txt"); }
  std::string closeAndRead() {
    closeFile(file);
    return platform.files["out.txt"];
  }
};

TEST(TextOutput, TabToReachesTheColumnOrStartsANewLine) {
  struct Case {
    std::size_t before;
    int column;
    std::string expectedTail;
  };
  const std::vector<Case> cases = {
      {10, 23, std::string(12, ' ')},
      {22, 23, ""},
      {30, 23, "\r\n" + std::string(22, ' ')},
      {5, 0, ""},
      {5, -3, ""},
      {0, 1, ""},
  };
  for (const Case& c : cases) {
    OutputFixture out;
    writeText(out.file, std::string(c.before, 'x'));
    tabTo(out.file, c.column);
    writeText(out.file, "|");
    EXPECT_EQ(out.closeAndRead(), std::string(c.before, 'x') + c.expectedTail + "|")
        << c.before << " -> " << c.column;
  }
}

TEST(TextOutput, PageBreakIsFormFeedOnALineOfItsOwnAndCountsAsAColumn) {
  OutputFixture out;
  writeText(out.file, "\f");
  EXPECT_EQ(out.file.column, 1u);
  tabTo(out.file, 3);
  endLine(out.file);
  writePageBreak(out.file);
  EXPECT_EQ(out.file.column, 0u);
  tabTo(out.file, 2);
  EXPECT_EQ(out.closeAndRead(), std::string("\f \r\n\f\r\n "));
}

TEST(TextOutput, LongLinesAreNeverCutAcrossTheBuffer) {
  OutputFixture out;
  const std::string line(kOutputBufferSize * 2 + 17, 'a');
  writeText(out.file, "b");
  writeText(out.file, line);
  endLine(out.file);
  EXPECT_EQ(out.closeAndRead(), "b" + line + "\r\n");
}

TEST(TextOutput, FailingWriteIsReportedOnceAndOtherFilesGoOn) {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  platform.files["bad.txt"] = "earlier";
  platform.faults["bad.txt"].failWriteNumber = 1;
  platform.faults["gone.txt"].failCreate = true;
  platform.faults["gone.txt"].reason = "Permission denied";
  OutputFile bad, gone, good;
  EXPECT_TRUE(openOutput(bad, console, "bad.txt"));
  EXPECT_FALSE(openOutput(gone, console, "gone.txt"));
  EXPECT_TRUE(openOutput(good, console, "good.txt"));
  for (OutputFile* file : {&bad, &gone, &good}) {
    writeText(*file, "first");
    flushOutput(*file);
    writeText(*file, "second");
    closeFile(*file);
  }
  EXPECT_TRUE(console.outputFailed);
  EXPECT_EQ(platform.output,
            "CANNOT WRITE gone.txt (Permission denied)\n"
            "CANNOT WRITE bad.txt (No space left on device)\n");
  // Later writes are still attempted, but a file that failed never replaces
  // its earlier version.
  EXPECT_EQ(platform.writeCounts["bad.txt"], 2);
  EXPECT_EQ(platform.files["bad.txt"], "earlier");
  EXPECT_EQ(platform.files.count("gone.txt"), 0u);
  EXPECT_EQ(platform.files["good.txt"], "firstsecond");
  EXPECT_EQ(platform.files.size(), 2u) << "a temporary file was left behind";
}

// Bytes that differ from block to block, so a block lost or written twice or
// out of order shows.
std::string patterned(std::size_t size, char salt) {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('A' + (i / 1000 + static_cast<std::size_t>(salt)) % 26);
  return bytes;
}

TEST(TextOutput, BuffersWrittenBehindKeepTheirOrderAndAFailureComesBeforeTheNextConsoleLine) {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  platform.faults["bad.txt"].failWriteNumber = 3;
  OutputFile big, bad;
  ASSERT_TRUE(openOutput(big, console, "big.txt"));
  ASSERT_TRUE(openOutput(bad, console, "bad.txt"));
  // Far more blocks than the writer holds at once, the two files interleaved.
  const std::size_t size = kWriteBlockSize * (kMaxBlocksInFlight + 9) + 123;
  const std::string bigBytes = patterned(size, 0);
  const std::string badBytes = patterned(size, 7);
  for (std::size_t at = 0; at < size; at += 1000) {
    writeText(big, std::string_view(bigBytes).substr(at, 1000));
    writeText(bad, std::string_view(badBytes).substr(at, 1000));
  }
  consoleLine(screen, "NEXT");
  EXPECT_EQ(platform.output, "CANNOT WRITE bad.txt (No space left on device)\nNEXT\n");
  closeFile(big);
  closeFile(bad);
  EXPECT_TRUE(console.outputFailed);
  EXPECT_EQ(platform.output, "CANNOT WRITE bad.txt (No space left on device)\nNEXT\n");
  EXPECT_EQ(platform.files["big.txt"], bigBytes);
  // The failed file replaces nothing, and its temporary file is gone.
  EXPECT_EQ(platform.files.count("bad.txt"), 0u);
  EXPECT_EQ(platform.files.size(), 1u);
}

// Pieces formatted straight into the buffer run past a block's end; the
// system still gets whole blocks (four of 64 KiB, then 256 KiB ones) and the
// rest at the close, every byte in its place.
TEST(TextOutput, PiecesPastABlocksEndLeaveEveryBlockWhole) {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  OutputFile file;
  ASSERT_TRUE(openOutput(file, console, "grid.txt"));
  constexpr std::size_t kPiece = 1000;   // never divides a block
  constexpr std::size_t kPieces = 1600;  // 1 600 000 bytes
  const std::string bytes = patterned(kPiece * kPieces, 5);
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    char* room = outputRoom(file, kPiece);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, bytes.data() + at, kPiece);
    commitOutput(file, kPiece);
    if (at == 500 * kPiece) writeText(file, "");  // an empty text changes nothing
  }
  closeFile(file);
  EXPECT_EQ(platform.files["grid.txt"], bytes);
  // 4 x 65536 = 262144, then 5 x 262144 = 1310720 more: 1572864 in whole
  // blocks, and the last 27136 bytes at the close.
  const std::vector<std::size_t> expected = {65536,  65536,  65536,  65536,  262144,
                                             262144, 262144, 262144, 262144, 27136};
  EXPECT_EQ(platform.writeSizes["grid.txt"], expected);
}

TEST(TextOutput, FileGoingAwayUnclosedWaitsForTheBuffersItHandedOver) {
  FakePlatform platform;
  Screen screen{&platform};
  OutputSet console{screen};
  const std::string bytes = patterned(kOutputBufferSize * kSmallBlocks + kWriteBlockSize + 10, 3);
  {
    OutputFile file;
    ASSERT_TRUE(openOutput(file, console, "left.txt"));
    writeText(file, bytes);
  }
  consoleLine(screen, "after");
  EXPECT_EQ(platform.output, "after\n");
  // An unfinished file replaces nothing: once the writer is done with its
  // buffers, its temporary file is removed.
  EXPECT_TRUE(platform.files.empty());
}

std::vector<std::string> readAllLines(const std::string& bytes) {
  FakePlatform platform;
  platform.files["in.dat"] = bytes;
  InputFile in;
  std::string reason;
  EXPECT_TRUE(openInput(in, platform, "in.dat", reason));
  std::vector<std::string> lines;
  while (!atEndOfData(in)) lines.push_back(readLine(in));
  EXPECT_EQ(readLine(in), "");  // nothing left: the empty text
  return lines;
}

TEST(TextInput, ReadLineEndsAtCrLfCrOrLoneLf) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(readAllLines("A\nB\r\nC"), (Lines{"A", "B", "C"}));
  EXPECT_EQ(readAllLines("A\r\r\nB"), (Lines{"A", "", "B"}));
  EXPECT_EQ(readAllLines("A\rB\r"), (Lines{"A", "B"}));
  EXPECT_EQ(readAllLines("long line crossing the seven-byte reads\r\nx"),
            (Lines{"long line crossing the seven-byte reads", "x"}));
  EXPECT_EQ(readAllLines(""), Lines{});
}

TEST(TextInput, ByteTwentySixEndsTheDataForGood) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(readAllLines("AB\x1a"
                         "CD\r\nEF"),
            (Lines{"AB"}));
  EXPECT_EQ(readAllLines("\x1a"), Lines{});

  FakePlatform platform;
  platform.files["in.dat"] = std::string("X\x1aY", 3);
  InputFile in;
  std::string reason;
  ASSERT_TRUE(openInput(in, platform, "in.dat", reason));
  EXPECT_FALSE(atEndOfData(in));
  EXPECT_EQ(readChar(in), 'X');
  EXPECT_TRUE(atEndOfData(in));
  EXPECT_TRUE(atEndOfData(in));
}

TEST(TextInput, MissingFileIsRefusedWithTheReason) {
  FakePlatform platform;
  InputFile in;
  std::string reason;
  EXPECT_FALSE(openInput(in, platform, "missing.dat", reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_TRUE(atEndOfData(in));
}

// Hands out a file's bytes one at a time, as a slow pipe would.
class ByteByBytePlatform : public FakePlatform {
 public:
  std::unique_ptr<ReadableHandle> openFile(const std::string& name, std::string& reason) override {
    class OneByte : public ReadableHandle {
     public:
      explicit OneByte(std::string bytes) : bytes_(std::move(bytes)) {}
      long read(char* buffer, std::size_t, std::string&) override {
        if (at_ == bytes_.size()) return 0;
        buffer[0] = bytes_[at_++];
        return 1;
      }

     private:
      std::string bytes_;
      std::size_t at_ = 0;
    };
    auto file = files.find(name);
    if (file == files.end()) return FakePlatform::openFile(name, reason);
    return std::make_unique<OneByte>(file->second);
  }
};

TEST(TextInput, ByteOrderMarksAtTheStartOfTheData) {
  struct Case {
    std::string bytes;
    bool opens;
    bool markSkipped;
    std::string text;  // every byte read after the open
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBFG a b\r\n", true, true, "G a b\r\n"},
      {"\xEF\xBB\xBF", true, true, ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", true, true, "\xEF\xBB\xBFx"},  // one mark only
      {"\xEF\xBBx", true, false, "\xEF\xBBx"},
      {"\xEF", true, false, "\xEF"},
      {"G \xEF\xBB\xBF", true, false, "G \xEF\xBB\xBF"},  // only at the very start
      {std::string("\xFF\xFEG\0 \0", 6), false, false, ""},
      {std::string("\xFE\xFF\0G\0 ", 6), false, false, ""},
      {"\xFF", true, false, "\xFF"},
  };
  for (const Case& c : cases) {
    for (bool byteByByte : {false, true}) {
      SCOPED_TRACE(c.bytes + (byteByByte ? " (one byte a read)" : ""));
      ByteByBytePlatform slow;
      FakePlatform fast;
      FakePlatform& platform = byteByByte ? slow : fast;
      platform.files["in.dat"] = c.bytes;
      InputFile in;
      std::string reason;
      ASSERT_EQ(openInput(in, platform, "in.dat", reason), c.opens);
      EXPECT_EQ(in.byteOrderMarkSkipped, c.markSkipped);
      EXPECT_EQ(in.utf16Refused, !c.opens);
      if (!c.opens) {
        EXPECT_EQ(reason, "UTF-16 text: save it as UTF-8 or ANSI text");
        EXPECT_TRUE(atEndOfData(in));
        continue;
      }
      std::string text;
      while (!atEndOfData(in)) text.push_back(static_cast<char>(readChar(in)));
      EXPECT_EQ(text, c.text);
    }
  }
  // A later open starts afresh.
  FakePlatform platform;
  platform.files["wide.dat"] = "\xFF\xFEx";
  platform.files["plain.dat"] = "x";
  InputFile in;
  std::string reason;
  EXPECT_FALSE(openInput(in, platform, "wide.dat", reason));
  EXPECT_TRUE(openInput(in, platform, "plain.dat", reason));
  EXPECT_FALSE(in.utf16Refused);
  EXPECT_FALSE(in.byteOrderMarkSkipped);
}

struct PipedAnswers {
  std::vector<std::string> answers;
  std::vector<bool> ended;
  std::string echo;
};

PipedAnswers readPipedAnswers(const std::string& input, int count) {
  FakePlatform platform;
  platform.input = input;
  Screen console{&platform};
  PipedAnswers result;
  for (int i = 0; i < count; ++i) {
    ConsoleAnswer answer = consoleReadLine(console);
    result.answers.push_back(answer.text);
    result.ended.push_back(answer.inputEnded);
  }
  result.echo = platform.output;
  return result;
}

TEST(ConsoleInput, PipedLinesFollowTheKeyRules) {
  using Texts = std::vector<std::string>;
  struct Case {
    std::string input;
    Texts answers;
  };
  const std::vector<Case> cases = {
      {"abc\n", {"abc"}},
      {"\n", {""}},
      {"  a b  \n", {"  a b  "}},  // blanks are kept
      {"ab\bc\x7f"
       "d\n",
       {"ad"}},
      {"\b\bx\n", {"x"}},          // Backspace with nothing kept does nothing
      {"a\x01\tb\x1b\n", {"ab"}},  // other control bytes are dropped
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"a\n\r\nb\n", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    PipedAnswers got = readPipedAnswers(c.input, static_cast<int>(c.answers.size()));
    EXPECT_EQ(got.answers, c.answers) << c.input;
    std::string echo;
    for (const std::string& answer : c.answers) echo += answer + "\n";
    EXPECT_EQ(got.echo, echo) << c.input;
  }
}

// A terminal that shows UTF-8 takes a whole character away with Backspace
// and erases one column; piped input takes one byte.
TEST(ConsoleInput, TerminalBackspaceTakesAWholeCharacter) {
  struct Case {
    std::string keys;
    std::string wholeCharacter;  // the answer when Backspace takes a character
    std::string oneByte;         // ... when it takes a byte
  };
  const std::vector<Case> cases = {
      {"x\xC3\xBC\x7f.dat\r", "x.dat", "x\xC3.dat"},                  // u with diaeresis
      {"a\xE2\x82\xAC\x7f\r", "a", "a\xE2\x82"},                      // euro sign
      {"a\xF0\x9F\x98\x80\b\r", "a", "a\xF0\x9F\x98"},                // four bytes
      {"a\xC3\x7f\r", "a", "a"},                                      // a lone lead byte
      {"ab\x7f\r", "a", "a"},                                         // ASCII
      {"a\x80\x80\x80\x80\x80\x7f\r", "a\x80", "a\x80\x80\x80\x80"},  // at most four bytes
      {"\x80\x80\x7f\r", "", "\x80"},
      {"\xC3\xA9\xC3\xA9\x7f\x7f\x7f\r", "", "\xC3"},
  };
  for (const Case& c : cases) {
    for (bool whole : {true, false}) {
      SCOPED_TRACE(c.keys + (whole ? " whole character" : " one byte"));
      FakePlatform platform;
      platform.terminal = true;
      platform.backspaceTakesCharacter = whole;
      platform.input = c.keys;
      Screen console{&platform};
      EXPECT_EQ(consoleReadLine(console).text, whole ? c.wholeCharacter : c.oneByte);
    }
  }
  FakePlatform platform;
  platform.terminal = true;
  platform.backspaceTakesCharacter = true;
  platform.input = "x\xC3\xBC\x7f.\r";
  Screen console{&platform};
  consoleReadLine(console);
  EXPECT_EQ(platform.output, "x\xC3\xBC\b \b.\n");
}

TEST(ConsoleInput, EndOfInputGivesTheTextSoFarThenEmptyAnswers) {
  PipedAnswers got = readPipedAnswers("last", 3);
  EXPECT_EQ(got.answers, (std::vector<std::string>{"last", "", ""}));
  EXPECT_EQ(got.ended, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(got.echo, "last\n\n\n");
}

TEST(ConsoleInput, AtMostTenThousandCharactersAreKept) {
  PipedAnswers got = readPipedAnswers(std::string(10005, 'a') + "\bz\n", 1);
  EXPECT_EQ(got.answers[0], std::string(9999, 'a') + "z");
}

TEST(ConsoleInput, EndScreenEndsOnLowerCaseQOrTheEndOfInput) {
  FakePlatform platform;
  platform.input = "Qx\nq rest";
  Screen console{&platform};
  waitForQuitKey(console);
  EXPECT_EQ(platform.input.substr(platform.inputPosition), " rest");
  EXPECT_EQ(platform.output, "");  // keys at the end screen are not echoed
  waitForQuitKey(console);         // the end of input ends it too
  EXPECT_EQ(platform.inputPosition, platform.input.size());
}

TEST(ConsoleOutput, BeepAndCursorOnlyOnATerminal) {
  FakePlatform platform;
  Screen console{&platform};
  beep(console);
  showCursor(console);
  EXPECT_EQ(platform.output, "");
  platform.terminal = true;
  beep(console);
  showCursor(console);
  EXPECT_EQ(platform.output, "\a\x1b[?25h");
}

TEST(Clock, DateAndTimeTextsKeepLeadingZeros) {
  EXPECT_EQ(dateText(LocalTime{2009, 1, 5, 0, 0, 0}), "01-05-2009");
  EXPECT_EQ(dateText(LocalTime{2009, 3, 7, 0, 0, 0}), "03-07-2009");
  EXPECT_EQ(timeText(LocalTime{2009, 3, 7, 9, 5, 3}), "09:05:03");
  EXPECT_EQ(timeText(LocalTime{2026, 12, 31, 23, 59, 59}), "23:59:59");
}

}  // namespace
}  // namespace quorvane::testing
