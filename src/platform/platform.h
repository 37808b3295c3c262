// platform: the one seam between quorvane and the operating system.
//
// Everything that touches the system goes through a Platform: creating and
// opening files, the console (standard input, output and error, terminal
// modes and key reading), the local clock and the current directory. The
// POSIX implementation lives in platform_posix.cpp, the Windows one in
// platform_windows.cpp (the build picks one), and what both do alike in
// platform_shared.cpp; tests substitute their own (an in-memory file system,
// scripted keys, a frozen clock). Only io and the run see a Platform: the
// phases get open files and a clock, never the system. The texts it reads
// and writes (the byte-order mark, the local time) are text's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace quorvane {

// One key press as the line editor sees it. The platform has already turned
// raw bytes (or console events) into these: escape sequences and other
// non-character keys arrive as Ignored, never as text.
enum class KeyKind { Character, Enter, Backspace, Ignored, EndOfInput };

struct Key {
  KeyKind kind = KeyKind::EndOfInput;
  unsigned char byte = 0;  // the character, for KeyKind::Character
  // For KeyKind::Backspace: the terminal shows UTF-8 text, so the key takes
  // away the whole last character; otherwise it takes away one byte.
  bool wholeCharacter = false;
};

// Which file a name or an open file is, as the system tells files apart
// (device and inode on POSIX; volume serial number and file index on
// Windows), so that two names of one file (a link, a hard link, a path
// through "..") are known to be one.
struct FileIdentity {
  bool known = false;  // false: no such file, or the system cannot tell
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
};
inline bool isSameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.file == b.file;
}

// A file open for writing. write() either writes every byte or returns false
// with the system's reason; close() returns false if the last bytes could not
// be stored.
//
// A handle from createReplacement writes a temporary file beside the file it
// replaces; close() ends the writing, and only commit() puts the temporary
// file in the place of its destination, whole, by one rename. A handle
// destroyed before its commit removes its temporary file, so the destination
// keeps its previous content. A file written in place (createFile, or a
// device or FIFO given to createReplacement) has nothing to commit.
class WritableHandle {
 public:
  virtual ~WritableHandle() = default;
  virtual bool write(const char* data, std::size_t size, std::string& reason) = 0;
  virtual bool close(std::string& reason) = 0;
  // Told once, before the first write, whether finish() will sync: a file
  // that will be synced may start its bytes on their way to the disk early.
  virtual void expectSync(bool sync) { (void)sync; }
  // After close(): with sync, the file's bytes reach the disk. False with
  // the system's reason when they cannot be stored.
  virtual bool finish(bool sync, std::string& reason) {
    (void)sync;
    (void)reason;
    return true;
  }
  // After finish(): puts the file in the place of its destination by one
  // rename (with sync, one that reaches the disk where the system has such
  // a rename). False with the system's reason; the file is then removed.
  virtual bool commit(bool sync, std::string& reason) {
    (void)sync;
    (void)reason;
    return true;
  }
  // The name the commit replaces (the end of any chain of symbolic links);
  // empty for a file written in place.
  virtual std::string destination() const { return {}; }
};

// A file open for reading. read() returns the number of bytes placed in
// buffer (0 at the end of the file), or -1 with the system's reason.
class ReadableHandle {
 public:
  virtual ~ReadableHandle() = default;
  virtual long read(char* buffer, std::size_t capacity, std::string& reason) = 0;
  // Which file is open.
  virtual FileIdentity identity() const { return {}; }
};

// A lock this process holds until the object is destroyed (or the process
// ends, however it ends).
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Creates the file, or empties it if it exists. Returns null with the
  // system's reason on failure; an existing file then keeps its content.
  virtual std::unique_ptr<WritableHandle> createFile(const std::string& name,
                                                     std::string& reason) = 0;
  // Starts a new version of the file `name` that replaces the old one whole
  // at the handle's commit (see WritableHandle). The temporary file is
  // "." + the destination's last name part + "." + a suffix no other run
  // uses + ".partial", in the destination's own folder; a symbolic link is
  // followed, so the link stays a link and its target gets the new content.
  // A name that is a device or a FIFO is opened and written in place, as
  // createFile does. Null with the system's reason when the file cannot be
  // written (a folder of that name: "Is a directory"; no permission to write
  // the folder or the existing file); the existing file is then untouched.
  virtual std::unique_ptr<WritableHandle> createReplacement(const std::string& name,
                                                            std::string& reason) = 0;
  // The renames of one run's commit are one stretch that a deadly signal
  // (Ctrl-C, SIGTERM, SIGHUP) lets finish: the program ends by the signal
  // once the stretch is left, so a set is put in place whole or not at all.
  // Once such a signal has come, beginUnbroken never returns (the program
  // ends instead), so nothing is committed after it.
  virtual void beginUnbroken() {}
  virtual void endUnbroken() {}
  // Whether such a signal has come: the program is about to end, and no
  // console line may claim a success any more.
  virtual bool deadlySignalArrived() { return false; }
  // Called once every result file of the command is in place and whole and
  // the command has ended well (status 0). A deadly signal after it no
  // longer ends the program by the signal: it leaves a line on standard
  // error saying every result file was already in place, and the program
  // ends with status 0. Beginning another commit takes the mark away.
  virtual void everyResultPlaced() {}
  // Makes the renames made in the folder of the file `path` reach the disk
  // (POSIX: a sync of the folder); a failure is not reported, as the renames
  // have happened.
  virtual void syncFolderOf(const std::string& path) { (void)path; }
  // Waits until this process holds the lock of the result name `name` and
  // returns it: every process that asks for the same name (by any path to
  // its folder) waits while another holds it, so that a set of files put in
  // place under the lock is one process's whole set. POSIX: a lock on the
  // name's folder; Windows: a named mutex of the folder's identity and the
  // name's last part. Null when the system cannot lock (the caller goes on
  // without).
  virtual std::unique_ptr<HeldLock> lockResultName(const std::string& name) {
    (void)name;
    return nullptr;
  }
  // The identity of the file the name leads to (links followed); unknown
  // when there is none.
  virtual FileIdentity identify(const std::string& name) = 0;
  // Opens an existing file for reading; never creates one. Null on failure.
  virtual std::unique_ptr<ReadableHandle> openFile(const std::string& name,
                                                   std::string& reason) = 0;
  // The size of the regular file the name leads to (links followed); none
  // for a folder, a device, a FIFO or a name that leads nowhere.
  virtual std::optional<std::uint64_t> regularFileSize(const std::string& name) {
    (void)name;
    return std::uint64_t{0};
  }

  virtual std::string currentDirectory() = 0;
  virtual LocalTime localTime() = 0;

  virtual void writeStandardOutput(std::string_view bytes) = 0;
  // The system's reason for the first write to standard output that lost
  // bytes (a full disk, a closed pipe), or empty while every byte arrived.
  virtual std::string standardOutputLoss() { return {}; }
  virtual void writeStandardError(std::string_view bytes) = 0;
  virtual bool standardOutputIsTerminal() = 0;
  virtual bool standardInputIsTerminal() = 0;
  // Whether progress may be drawn on standard error (a batch run's console).
  virtual bool standardErrorIsTerminal() { return false; }
  // The memory this process may use, in bytes: the machine's physical
  // memory, or the limit of the process's address space when that is lower
  // (ulimit -v); 0 when the system does not say.
  virtual std::uint64_t usableMemoryBytes() { return 0; }
  // The processors this process may run on (its CPU affinity: taskset, a
  // container's share, a job object); 0 when the system does not say.
  virtual unsigned usableProcessors() const { return 0; }
  // The limit of the process's address space (ulimit -v) in bytes; 0 when
  // there is none.
  virtual std::uint64_t addressSpaceLimitBytes() { return 0; }
  // Whether the name is an existing directory (a batch run's output folder).
  virtual bool isDirectory(const std::string& name) {
    (void)name;
    return false;
  }
  // The names (without the folder) of the files in folder that are not
  // folders themselves, in byte order: the data files of a wave. False with
  // the system's reason when the folder cannot be read.
  virtual bool listFiles(const std::string& folder, std::vector<std::string>& names,
                         std::string& reason) {
    (void)folder;
    names.clear();
    reason = "folders cannot be listed here";
    return false;
  }
  // Creates the folder `path` with every folder above it that is missing;
  // true when it is a folder at the end. False with the system's reason.
  virtual bool createFolders(const std::string& path, std::string& reason) {
    (void)path;
    reason = "folders cannot be created here";
    return false;
  }

  // Blocks until the next key (never spins). On a terminal the terminal is
  // put into key-at-a-time mode without system echo for as long as the
  // Platform lives; the settings are restored on every way out.
  virtual Key readKey() = 0;
  // Puts a terminal into that mode now, before the first question is shown:
  // keys typed while the question appears are then read as keys, not edited
  // by the terminal's own line editing. Does nothing elsewhere.
  virtual void prepareForKeys() {}

  // Path rules of the system: the separator used to join a directory and a
  // file name, and whether a name is already absolute.
  virtual char pathSeparator() const = 0;
  virtual bool isAbsolutePath(std::string_view name) const = 0;
  // Length of the directory part of a typed file name: everything up to and
  // including the last separator (0 when there is none).
  virtual std::size_t directoryPartLength(std::string_view name) const = 0;
};

// Turns one byte of piped or redirected standard input into a key: LF, CR or
// CR LF (as one) are Enter, bytes 8 and 127 Backspace, other bytes below 32
// are ignored. Returns false for the LF of a CR LF pair, which is no key.
inline bool decodeStreamByte(unsigned char c, bool& afterCarriageReturn, Key& key) {
  bool followsCarriageReturn = afterCarriageReturn;
  afterCarriageReturn = c == '\r';
  if (c == '\n' && followsCarriageReturn) return false;
  if (c == '\r' || c == '\n')
    key = Key{KeyKind::Enter, 0};
  else if (c == 8 || c == 127)
    key = Key{KeyKind::Backspace, 0};
  else if (c < 32)
    key = Key{KeyKind::Ignored, 0};
  else
    key = Key{KeyKind::Character, c};
  return true;
}

// The next key of piped or redirected input, whose bytes come from
// nextByte (a byte, or -1 at the end of the input).
template <typename NextByte>
Key readStreamKeyFrom(NextByte&& nextByte, bool& afterCarriageReturn) {
  for (;;) {
    int c = nextByte();
    if (c < 0) return Key{KeyKind::EndOfInput, 0};
    Key key;
    if (decodeStreamByte(static_cast<unsigned char>(c), afterCarriageReturn, key)) return key;
  }
}

// The platform of the machine the program runs on.
std::unique_ptr<Platform> makeSystemPlatform();

// Where the console's bytes go when quorvane runs inside another program's
// process (the R package): `error` tells standard error from standard
// output. It may be called from several threads, one call at a time.
using HostConsole = std::function<void(std::string_view bytes, bool error)>;

// The same system for a host process that keeps its own console and signals:
// every console byte goes to `console`, standard input reads as ended, and
// no signal handler is installed (the host's Ctrl-C stays the host's; a run
// it interrupts is not cleaned up, as no result file is put in place before
// the run's end).
std::unique_ptr<Platform> makeHostedPlatform(HostConsole console);

}  // namespace quorvane
