// platform_shared: what the POSIX and the Windows platform do alike, so that
// both keep one rule for it.
//
// It owns the terminal flags of the standard streams, the buffer of
// standard input with the byte-order mark skipped at its start, the slots
// that name the unfinished result files for a clean-up on a deadly signal or
// Ctrl-C, the stretches of work such a signal waits for, and the temporary
// names beside a result file. The system
// calls themselves stay with each platform, which hands them in (a read of
// standard input, the removal of a file); nothing outside src/platform
// includes this header.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace quorvane {

// ---- Standard input -------------------------------------------------------

// The bytes of standard input, read a block at a time. Piped or redirected
// input may begin with a byte-order mark (an answers file saved with one):
// it is no part of the first answer and is skipped. A terminal is not waited
// on for bytes nobody types, so no mark is looked for there.
class StandardInput {
 public:
  // Puts the next bytes of standard input at `into` (at most `room`) and
  // returns their number; 0 at its end (a failing read ends it too).
  using Read = std::function<std::size_t(char* into, std::size_t room)>;

  StandardInput(Read read, bool skipByteOrderMark)
      : read_(std::move(read)), skipByteOrderMark_(skipByteOrderMark) {}

  // The next byte, blocking; -1 at the end of the input.
  int nextByte();
  // True when a byte has been read but not yet taken.
  bool hasBufferedByte() const { return position_ < filled_; }
  // The next key of piped or redirected input: LF, CR or CR LF end a line.
  Key nextStreamKey() {
    return readStreamKeyFrom([this] { return nextByte(); }, lastWasCarriageReturn_);
  }

 private:
  void readFirstBlock();

  Read read_;
  bool skipByteOrderMark_;
  bool started_ = false;
  bool lastWasCarriageReturn_ = false;
  char buffer_[4096];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

// ---- Clean-up of unfinished result files ----------------------------------
//
// A signal handler (POSIX) or the console control handler (Windows, on a
// thread of its own) can only reach the names of the unfinished result files
// through static storage read without locks or allocation: they live in
// slots that are made in blocks as the files need them, so there is no limit
// to their number. A block, once made, and a slot's name buffer, once handed
// to the handler, are never freed.

// Returns the slot that now holds the path, or -1 when no memory is left
// for it (the file then only loses the clean-up).
int holdForCleanup(const std::string& path);
// Frees the slot (nothing for -1).
void releaseCleanup(int slot);
// Calls remove for the path of every held slot. Safe in a signal handler
// when remove is.
void removeHeldTemporaries(void (*remove)(const char* path));

// ---- Deadly signals and the stretches they wait for -----------------------
//
// A deadly signal (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT; on Windows a console
// event) ends the program as soon as no unbroken stretch is under way: the
// creation of a temporary file (so none is made that the clean-up misses)
// and the renames of one run's commit (so a run's set is put in place whole
// or not at all). A stretch that is under way when the signal comes is
// finished, and the program ends as the last one is left; a thread that
// would begin a stretch after the signal waits for the end instead, so no
// run commits after it and no console line claims a success. The state is
// lock-free atomics, safe in a signal handler.

// How the platform ends the program after a signal: `end` removes the held
// temporaries, restores the terminal and ends the program by the signal (it
// never returns); `waitForEnd` blocks the calling thread until the program
// has ended (it never returns).
void installSignalEnding(void (*end)(int signal), void (*waitForEnd)());
// From the handler: ends the program now, unless a stretch is under way
// (then the stretch left last ends it, and this returns).
void signalArrived(int signal);
// The stretches. enterUnbroken never returns once a signal has come.
void enterUnbroken();
void leaveUnbroken();
// Whether a deadly signal has come (the program is about to end).
bool deadlySignalArrived();
// Every result file of the program is in place and whole, and it will end
// well: a deadly signal from now on says so on standard error and ends the
// program with status 0 instead of by the signal. The next stretch begun
// takes the mark away again (something is being put in place).
void markEveryResultInPlace();
bool everyResultInPlace();
// The line such a signal leaves on standard error, preformed for a handler.
inline constexpr char kInPlaceWhenSignalled[] =
    "quorvane: interrupted after every result file was already in place and whole\n";

// One stretch, left on every way out of its scope.
class UnbrokenStretch {
 public:
  UnbrokenStretch() { enterUnbroken(); }
  ~UnbrokenStretch() { leaveUnbroken(); }
  UnbrokenStretch(const UnbrokenStretch&) = delete;
  UnbrokenStretch& operator=(const UnbrokenStretch&) = delete;
};

// ---- The system platforms ------------------------------------------------

// What both system platforms answer alike: whether each standard stream is
// a terminal, as the platform found it at its start.
class SystemPlatform : public Platform {
 public:
  void beginUnbroken() override { enterUnbroken(); }
  void endUnbroken() override { leaveUnbroken(); }
  bool deadlySignalArrived() override { return quorvane::deadlySignalArrived(); }
  void everyResultPlaced() override { markEveryResultInPlace(); }
  bool standardOutputIsTerminal() override { return outputIsTerminal_; }
  bool standardInputIsTerminal() override { return inputIsTerminal_; }
  bool standardErrorIsTerminal() override { return errorIsTerminal_; }

 protected:
  bool inputIsTerminal_ = false;
  bool outputIsTerminal_ = false;
  bool errorIsTerminal_ = false;
};

// ---- Temporary names ------------------------------------------------------

// "." + the destination's last name part + ".": how every temporary file of
// that destination begins. The part is cut so that the temporary name stays
// within the usual limit of 255 bytes where the result name itself fits.
// `folderLength` is the length of the destination's folder part.
std::string temporaryPrefixFor(std::string_view destination, std::size_t folderLength);

// The name of a new temporary file beside destination: its folder, the
// prefix, the process id and a number this process has not used for it, and
// ".partial".
std::string temporaryNameFor(std::string_view destination, std::size_t folderLength,
                             unsigned long process, unsigned number);

}  // namespace quorvane
