// A Platform for tests: files in memory, answers from a string, a frozen
// clock, a fixed current directory, and faults on demand (a file that cannot
// be created, the k-th write of a file failing, the k-th read of a file
// failing, the rename that commits a file failing). A replaced file is
// written under its temporary name ("." + name + ".<n>.partial") and renamed
// at its commit, so tests see what a run leaves behind. Names in `links`
// lead to another file, as a symbolic or hard link would.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quorvane::testing {

struct FakeFault {
  bool failCreate = false;
  int failWriteNumber = 0;           // 1-based; 0: no write fails
  int failReadNumber = 0;            // 1-based, reads after the open; 0: no read fails
  bool readRunsOutOfMemory = false;  // the failing read throws std::bad_alloc
  bool failCommit = false;           // the rename onto the name fails
  std::string reason = "No space left on device";
};

// The result files' writer thread writes through the handles while the run
// creates and opens other files: fileSystem guards files, faults and
// writeCounts (and writeSizes) during a run. A test reads them once the files are closed.
class FakePlatform : public Platform {
 public:
  std::mutex fileSystem;
  std::map<std::string, std::string> files;                    // name -> content
  std::map<std::string, FakeFault> faults;                     // by file name
  std::map<std::string, int> writeCounts;                      // writes made per file name
  std::map<std::string, std::vector<std::size_t>> writeSizes;  // and their sizes
  std::map<std::string, std::string> links;                    // name -> the file it leads to
  std::map<std::string, int> commits;                          // renames made per file name
  std::map<std::string, int> opens;                            // openFile calls per name
  std::set<std::string> folders;  // every folder that exists, as named; files need none
  // Called with the destination before each commit's rename.
  std::function<void(const std::string&)> beforeCommit;
  int temporariesMade = 0;
  int unsyncedCommits = 0;  // commits told to skip the sync
  std::string input;        // standard input bytes
  std::size_t inputPosition = 0;
  bool terminal = false;  // both standard streams
  // Backspace keys take away a whole UTF-8 character, as on a POSIX terminal.
  bool backspaceTakesCharacter = false;
  std::string output;  // standard output
  std::string errors;  // standard error
  std::string directory = "/data";
  LocalTime time{2009, 3, 7, 9, 5, 3};
  char separator = '/';
  std::uint64_t memory = std::uint64_t{64} << 30;  // physical memory, bytes

  std::uint64_t usableMemoryBytes() override { return memory; }

  std::unique_ptr<WritableHandle> createFile(const std::string& name, std::string& reason) override;
  std::unique_ptr<WritableHandle> createReplacement(const std::string& name,
                                                    std::string& reason) override;
  FileIdentity identify(const std::string& name) override;
  std::unique_ptr<ReadableHandle> openFile(const std::string& name, std::string& reason) override;
  // The file a name leads to, links followed.
  std::string resolve(const std::string& name) const;
  bool isDirectory(const std::string& name) override;
  bool listFiles(const std::string& folder, std::vector<std::string>& names,
                 std::string& reason) override;
  bool createFolders(const std::string& path, std::string& reason) override;
  std::string currentDirectory() override { return directory; }
  LocalTime localTime() override { return time; }
  void writeStandardOutput(std::string_view bytes) override { output.append(bytes); }
  void writeStandardError(std::string_view bytes) override { errors.append(bytes); }
  bool standardOutputIsTerminal() override { return terminal; }
  bool standardInputIsTerminal() override { return terminal; }
  Key readKey() override;
  char pathSeparator() const override { return separator; }
  bool isAbsolutePath(std::string_view name) const override {
    return !name.empty() && name[0] == '/';
  }
  std::size_t directoryPartLength(std::string_view name) const override {
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }

 private:
  // A create the faults fail, or of the empty name; reason says why.
  bool refusesCreate(const std::string& name, std::string& reason) const;
  bool afterCarriageReturn_ = false;
};

}  // namespace quorvane::testing
