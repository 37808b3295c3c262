#include <cstdio>
#include <cstring>

#include "io/io.h"

namespace quorvane {

namespace {

void reportWriteFailure(OutputFile& file, const std::string& reason) {
  if (file.failed) return;
  file.failed = true;
  if (file.console == nullptr) return;
  file.console->outputFailed = true;
  ++file.console->failedFiles;
  // consoleFailure settles first, so failures of blocks handed over earlier
  // are reported before this one.
  consoleFailure(*file.console, "CANNOT WRITE " + file.name + " (" + reason + ")");
}

// Hands the full block to the writer; the file goes on filling a fresh one,
// which starts with what ran past the block's end.
void handOver(OutputFile& file) {
  const std::size_t carried = file.buffered - file.limit;
  file.writer->hand(*file.handle, file, file.buffer, file.limit, carried);
  file.buffered = carried;
  if (++file.handedOver >= kSmallBlocks) file.limit = kWriteBlockSize;
}

// Waits for the file's buffers to be written and reports failures.
void settleFile(OutputFile& file) {
  if (file.console != nullptr) {
    settleOutput(*file.console);
  } else if (file.writer) {
    for (const WriteFailure& failure : file.writer->settle())
      reportWriteFailure(*failure.file, failure.reason);
  }
}

constexpr const char* kDataFileReason = "it is the data file";

bool leadsToDataFile(Console& console, const std::string& name) {
  return isSameFile(console.platform->identify(name), console.dataFile);
}

void reportCommitFailure(Console& console, const std::string& name, const std::string& reason) {
  console.outputFailed = true;
  ++console.failedFiles;
  consoleFailure(console, "CANNOT WRITE " + name + " (" + reason + ")");
}

// The bytes of a complete file to the disk; false when it was reported
// instead (and removed).
bool finishOne(Console& console, OutputCommit& done, const CommitOptions& options) {
  std::string reason;
  if (done.handle->finish(options.sync, reason)) return true;
  done.handle.reset();
  reportCommitFailure(console, done.name, reason);
  return false;
}

// Renames a finished file onto its name; false when it was reported instead.
bool renameOne(Console& console, OutputCommit& done, const CommitOptions& options) {
  // The name may have come to lead to the data file since its creation.
  const std::string destination = done.handle->destination();
  if (leadsToDataFile(console, done.name) ||
      (!destination.empty() && leadsToDataFile(console, destination))) {
    done.handle.reset();
    reportCommitFailure(console, done.name, kDataFileReason);
    return false;
  }
  std::string reason;
  bool committed = done.handle->commit(options.sync, reason);
  done.handle.reset();
  if (!committed) reportCommitFailure(console, done.name, reason);
  return committed;
}

// Syncs each folder that received a rename, once.
void syncFolders(Console& console, const std::vector<std::string>& destinations) {
  std::vector<std::string> folders;
  for (const std::string& destination : destinations) {
    std::string folder = destination.substr(0, console.platform->directoryPartLength(destination));
    bool seen = false;
    for (const std::string& done : folders) seen = seen || done == folder;
    if (seen) continue;
    folders.push_back(folder);
    console.platform->syncFolderOf(destination);
  }
}

}  // namespace

void settleOutput(Console& console) {
  if (!console.writer) return;
  for (const WriteFailure& failure : console.writer->settle())
    reportWriteFailure(*failure.file, failure.reason);
}

OutputFile::~OutputFile() {
  if (writer) writer->forget(*this);
}

bool openOutput(OutputFile& file, Console& console, const std::string& name) {
  closeFile(file);
  file.name = name;
  file.console = &console;
  file.failed = false;
  file.column = 0;
  file.buffered = 0;
  if (!console.writer) console.writer = std::make_shared<WriteBehind>();
  file.writer = console.writer;
  if (leadsToDataFile(console, name)) {
    reportWriteFailure(file, kDataFileReason);
    return false;
  }
  std::string reason;
  file.handle = console.platform->createReplacement(name, reason);
  if (!file.handle) {
    reportWriteFailure(file, reason);
    return false;
  }
  if (!file.buffer) file.buffer = std::make_unique_for_overwrite<char[]>(kWriteBlockCapacity);
  return true;
}

bool isOpen(const OutputFile& file) {
  return file.handle != nullptr;
}

char* outputRoomAfterHandOver(OutputFile& file) {
  if (!file.handle) return nullptr;
  if (file.buffered >= file.limit) handOver(file);
  return file.buffer.get() + file.buffered;
}

void flushOutput(OutputFile& file) {
  if (!file.handle) return;
  if (file.buffered > 0) {
    // Waited for at once: written here, after the blocks handed over.
    file.writer->writeHere(*file.handle, file, file.buffer.get(), file.buffered);
    file.buffered = 0;
  }
  settleFile(file);
}

// Fills the buffer to the brim and hands it over each time it is full, so
// every block the writer gets is whole but the last.
void writeText(OutputFile& file, std::string_view text) {
  file.column += text.size();
  if (!file.handle) return;
  while (file.buffered + text.size() > file.limit) {
    if (file.buffered < file.limit) {
      const std::size_t part = file.limit - file.buffered;
      std::memcpy(file.buffer.get() + file.buffered, text.data(), part);
      file.buffered += part;
      text.remove_prefix(part);
    }
    handOver(file);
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
  // Every block of the file is written: the handle is the main thread's again.
  std::string reason;
  if (!file.handle->close(reason)) reportWriteFailure(file, reason);
  file.limit = kOutputBufferSize;  // the next file opened with it starts small
  file.handedOver = 0;
  if (file.failed || file.console == nullptr) {
    file.handle.reset();  // removes the unfinished file
    return;
  }
  file.console->completed.push_back(OutputCommit{file.name, std::move(file.handle)});
  if (!file.console->commitTogether) commitOutputs(*file.console, CommitOptions{});
}

// First every file's bytes reach the disk, then the renames follow one
// another, then the folders are synced: the renames stand close together, so
// that a run ended during its commit rarely leaves a set of both runs.
bool commitOutputs(Console& console, const CommitOptions& options) {
  bool all = true;
  for (OutputCommit& done : console.completed) {
    if (!finishOne(console, done, options)) all = false;
  }
  std::vector<std::string> renamed;
  for (OutputCommit& done : console.completed) {
    if (!done.handle) continue;
    std::string destination = done.handle->destination();
    if (!renameOne(console, done, options)) {
      all = false;
    } else if (!destination.empty()) {
      renamed.push_back(std::move(destination));
    }
  }
  if (options.sync) syncFolders(console, renamed);
  console.completed.clear();
  return all;
}

void discardOutputs(Console& console) {
  console.completed.clear();
}

}  // namespace quorvane
