#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "io/io.h"
#include "threads/worker_pool.h"

namespace quorvane {

namespace {

void reportWriteFailure(OutputFile& file, const std::string& reason) {
  if (file.failed) return;
  file.failed = true;
  if (file.outputs == nullptr) return;
  file.outputs->outputFailed = true;
  ++file.outputs->failedFiles;
  // consoleFailure settles first, so failures of blocks handed over earlier
  // are reported before this one.
  consoleFailure(file.outputs->screen, "CANNOT WRITE " + file.name + " (" + reason + ")");
}

// Hands the full block to the writer; the file goes on filling a fresh one,
// which starts with what ran past the block's end.
void handFullBlockToWriter(OutputFile& file) {
  const std::size_t carried = file.buffered - file.limit;
  file.writer->hand(*file.handle, file, file.buffer, file.limit, carried);
  file.buffered = carried;
  if (++file.handedOver >= kSmallBlocks) file.limit = kWriteBlockSize;
}

// Waits for the file's buffers to be written and reports failures.
void settleFile(OutputFile& file) {
  if (file.outputs != nullptr) {
    settleOutputs(*file.outputs);
  } else if (file.writer) {
    for (const WriteFailure& failure : file.writer->settle())
      reportWriteFailure(*failure.file, failure.reason);
  }
}

// Why the name may not be written: it leads to the data file or to another
// input of the command; empty when it may.
std::string inputReachedBy(OutputSet& outputs, const std::string& name) {
  const FileIdentity identity = outputs.platform.identify(name);
  if (!identity.known) return std::string();
  if (isSameFile(identity, outputs.dataFile)) return "it is the data file";
  if (!outputs.guardedInputs) return std::string();
  for (const GuardedInput& input : *outputs.guardedInputs) {
    if (isSameFile(identity, input.identity)) return "it is " + input.what;
  }
  return std::string();
}

void reportCommitFailure(OutputSet& outputs, const std::string& name, const std::string& reason) {
  outputs.outputFailed = true;
  ++outputs.failedFiles;
  consoleFailure(outputs.screen, "CANNOT WRITE " + name + " (" + reason + ")");
}

// At most this many files of a set are synced at once. Measured in turns,
// side by side against one after another: 60 schools of 300 at -j 1, 683
// against 707 ms (medians of 7); a run of 300 persons 17.1 against 17.8 ms.
constexpr std::size_t kSyncThreads = 8;

// The bytes of every complete file to the disk, the syncs side by side: one
// after another, each waited for its own flush of the disk's cache. A file
// that cannot be finished is reported (in the order of creation, from this
// thread) and removed; false when any was.
bool finishAll(OutputSet& outputs, const CommitOptions& options) {
  std::vector<OutputCommit>& completed = outputs.completed;
  std::vector<std::string> reasons(completed.size());
  std::vector<char> finished(completed.size(), 0);
  std::atomic<std::size_t> next{0};
  auto work = [&]() {
    for (std::size_t k = next++; k < completed.size(); k = next++) {
      finished[k] = completed[k].handle->finish(options.sync, reasons[k]) ? 1 : 0;
    }
  };
  // Without a sync, finishing only closes: not worth a thread.
  runOnThreads(options.sync ? std::min(completed.size(), kSyncThreads) : 1, work);
  bool all = true;
  for (std::size_t k = 0; k < completed.size(); ++k) {
    if (finished[k]) continue;
    completed[k].handle.reset();
    reportCommitFailure(outputs, completed[k].name, reasons[k]);
    all = false;
  }
  return all;
}

// Renames a finished file onto its name; false when it was reported instead.
bool renameOne(OutputSet& outputs, OutputCommit& done, const CommitOptions& options) {
  // The name may have come to lead to the data file since its creation.
  const std::string destination = done.handle->destination();
  std::string refusal = inputReachedBy(outputs, done.name);
  if (refusal.empty() && !destination.empty()) refusal = inputReachedBy(outputs, destination);
  if (!refusal.empty()) {
    done.handle.reset();
    reportCommitFailure(outputs, done.name, refusal);
    return false;
  }
  std::string reason;
  bool committed = done.handle->commit(options.sync, reason);
  done.handle.reset();
  if (committed) {
    ++outputs.placedFiles;
    outputs.placedNames.push_back(done.name);
  } else {
    reportCommitFailure(outputs, done.name, reason);
  }
  return committed;
}

// The renames of one commit, as one stretch a deadly signal lets finish.
class UnbrokenRenames {
 public:
  explicit UnbrokenRenames(Platform& platform) : platform_(platform) { platform_.beginUnbroken(); }
  ~UnbrokenRenames() { platform_.endUnbroken(); }
  UnbrokenRenames(const UnbrokenRenames&) = delete;
  UnbrokenRenames& operator=(const UnbrokenRenames&) = delete;

 private:
  Platform& platform_;
};

// Syncs each folder that received a rename, once.
void syncFolders(OutputSet& outputs, const std::vector<std::string>& destinations) {
  std::vector<std::string> folders;
  for (const std::string& destination : destinations) {
    std::string folder = destination.substr(0, outputs.platform.directoryPartLength(destination));
    bool seen = false;
    for (const std::string& done : folders) seen = seen || done == folder;
    if (seen) continue;
    folders.push_back(folder);
    outputs.platform.syncFolderOf(destination);
  }
}

}  // namespace

OutputSet::OutputSet(Screen& shownOn) : platform(*shownOn.platform), screen(shownOn) {
  shownOn.outputs = this;
}

OutputSet::~OutputSet() {
  if (screen.outputs == this) screen.outputs = nullptr;
}

void settleOutputs(OutputSet& outputs) {
  if (!outputs.writer) return;
  for (const WriteFailure& failure : outputs.writer->settle())
    reportWriteFailure(*failure.file, failure.reason);
}

OutputFile::~OutputFile() {
  if (writer) writer->forget(*this);
}

bool openOutput(OutputFile& file, OutputSet& outputs, const std::string& name) {
  closeFile(file);
  file.name = name;
  file.outputs = &outputs;
  file.failed = false;
  file.column = 0;
  file.buffered = 0;
  if (!outputs.writer) outputs.writer = std::make_shared<WriteBehind>();
  file.writer = outputs.writer;
  if (const std::string refusal = inputReachedBy(outputs, name); !refusal.empty()) {
    reportWriteFailure(file, refusal);
    return false;
  }
  std::string reason;
  file.handle = outputs.platform.createReplacement(name, reason);
  if (!file.handle) {
    reportWriteFailure(file, reason);
    return false;
  }
  file.handle->expectSync(outputs.syncResults);
  if (!file.buffer) file.buffer = file.writer->takeBlock();
  return true;
}

bool isOpen(const OutputFile& file) {
  return file.handle != nullptr;
}

char* outputRoomAfterHandOver(OutputFile& file) {
  if (!file.handle) return nullptr;
  if (file.buffered >= file.limit) handFullBlockToWriter(file);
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
    handFullBlockToWriter(file);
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

void writeRowsOnceFull(OutputFile& file, std::string& rows) {
  if (rows.size() >= kRowsChunk) writeRows(file, rows);
}

void writeRows(OutputFile& file, std::string& rows) {
  writeText(file, rows);
  rows.clear();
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
  file.writer->giveBack(std::move(file.buffer));
  if (file.failed || file.outputs == nullptr) {
    file.handle.reset();  // removes the unfinished file
    return;
  }
  file.outputs->completed.push_back(OutputCommit{file.name, std::move(file.handle)});
  if (!file.outputs->commitTogether) commitOutputs(*file.outputs, CommitOptions{});
}

void abandonOutput(OutputFile& file) {
  if (!file.handle) return;
  // The writer may still hold blocks of this file: they are written (into
  // the temporary file) before its handle goes.
  if (file.writer) {
    file.writer->forget(file);
    file.writer->giveBack(std::move(file.buffer));
  }
  file.handle.reset();
  file.buffered = 0;
  file.limit = kOutputBufferSize;
  file.handedOver = 0;
}

// First every file's bytes reach the disk, then the renames follow one
// another, then the folders are synced: the renames stand close together, so
// that a run ended during its commit rarely leaves a set of both runs.
bool commitOutputs(OutputSet& outputs, const CommitOptions& options) {
  bool all = finishAll(outputs, options);
  std::vector<std::string> renamed;
  {
    // A deadly signal lets the renames finish, or none start.
    const UnbrokenRenames stretch(outputs.platform);
    for (OutputCommit& done : outputs.completed) {
      if (!done.handle) continue;
      std::string destination = done.handle->destination();
      if (!renameOne(outputs, done, options)) {
        all = false;
      } else if (!destination.empty()) {
        renamed.push_back(std::move(destination));
      }
    }
  }
  if (options.sync) syncFolders(outputs, renamed);
  outputs.completed.clear();
  return all;
}

void discardOutputs(OutputSet& outputs) {
  outputs.completed.clear();
}

}  // namespace quorvane
