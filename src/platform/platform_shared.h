// platform_shared: what the POSIX and the Windows platform do alike, so that
// both keep one rule for it.
//
// It owns the terminal flags of the standard streams, the buffer of
// standard input with the byte-order mark skipped at its start, the fixed
// slots that name the unfinished result files for a clean-up on a deadly
// signal or Ctrl-C, and the temporary names beside a result file. The system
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

// ---- The system platforms ------------------------------------------------

// What both system platforms answer alike: whether each standard stream is
// a terminal, as the platform found it at its start.
class SystemPlatform : public Platform {
 public:
  bool standardOutputIsTerminal() override { return outputIsTerminal_; }
  bool standardInputIsTerminal() override { return inputIsTerminal_; }
  bool standardErrorIsTerminal() override { return errorIsTerminal_; }

 protected:
  bool inputIsTerminal_ = false;
  bool outputIsTerminal_ = false;
  bool errorIsTerminal_ = false;
};

// ---- Clean-up of unfinished result files ----------------------------------
//
// A signal handler (POSIX) or the console control handler (Windows, on a
// thread of its own) can only reach the names of the unfinished result files
// through static storage, so they live in fixed slots that can be read
// without locks or allocation. A name too long for a slot, or a run with
// more unfinished files than slots, only loses the clean-up.

// Returns the slot that now holds the path, or -1.
int holdForCleanup(const std::string& path);
// Frees the slot (nothing for -1).
void releaseCleanup(int slot);
// Calls remove for the path of every held slot. Safe in a signal handler
// when remove is.
void removeHeldTemporaries(void (*remove)(const char* path));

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
