// write_behind: the writer thread behind the result files' buffers.
//
// Owns one thread that writes full blocks of result bytes, strictly in the
// order they were handed over, while the run goes on formatting the next
// blocks, and the few blocks that circulate between the files and that
// thread. So the system's copying of the bytes overlaps the formatting, and
// memory stays bounded: at most kMaxBlocksInFlight blocks wait or are being
// written, besides the one block each open file is filling.
//
// It knows nothing of file names, columns or the console: a failing write is
// kept, with the system's reason and the file it belongs to, until the io
// layer collects it at its next settle point (a console line, a close) and
// reports it there. It never creates, opens or closes a file; the handles it
// writes to stay owned by their files, which settle before they go away.
// Should no thread be available, every block is written as it is handed
// over, with the same results. One writer may serve one run after another
// (a worker of a batch keeps its own): the thread and the blocks stay, and
// nothing of a run is left in it once its files are closed or forgotten.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "threads/worker_pool.h"

namespace quorvane {

struct OutputFile;

inline constexpr std::size_t kWriteBlockSize = std::size_t{1} << 18;
// Room past a block's size. A piece formatted straight into a block may run
// past its end; what runs past starts the next block, so that every block
// but a file's last is handed over whole and the writes stay aligned with
// the system's pages (it copies aligned blocks markedly faster).
inline constexpr std::size_t kWriteBlockSlack = std::size_t{1} << 16;
inline constexpr std::size_t kWriteBlockCapacity = kWriteBlockSize + kWriteBlockSlack;
inline constexpr std::size_t kMaxBlocksInFlight = 8;
// Blocks kept for the next ones a file or the writer needs: those in flight
// and those of the files open at once. A writer that outlives a run (one per
// worker of a batch) hands them to the next run, so a run allocates no block
// the one before gave back, and no block is given back to the system and
// taken again, page by page, between runs.
inline constexpr std::size_t kMaxSpareBlocks = 24;
// A sleeping thread is woken once this many blocks wait (or at a settle), so
// that it is not woken for every block.
inline constexpr std::size_t kWakeBatch = 2;

struct WriteFailure {
  OutputFile* file = nullptr;  // the file whose block could not be written
  std::string reason;          // the system's reason
};

class WriteBehind {
 public:
  WriteBehind() { spareBlocks_.reserve(kMaxSpareBlocks); }
  // Writes whatever is still queued, then ends the thread.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues the first `size` bytes of `block` (kWriteBlockCapacity bytes long)
  // for `handle`, on behalf of `file`, and leaves a block of the same size in
  // `block` for the caller to fill next, starting with the `carried` bytes
  // that followed those `size` ones. Waits while kMaxBlocksInFlight blocks
  // are queued. Throws std::bad_alloc, with `block` untouched, when no new
  // block can be had.
  void hand(WritableHandle& handle, OutputFile& file, std::unique_ptr<char[]>& block,
            std::size_t size, std::size_t carried = 0);

  // A block of kWriteBlockCapacity bytes for a file to fill: a spare one
  // when there is one. Throws std::bad_alloc when none can be had.
  std::unique_ptr<char[]> takeBlock();
  // Keeps a file's block, which it no longer fills, for the next file; it is
  // freed when kMaxSpareBlocks are kept already. Needs no memory.
  void giveBack(std::unique_ptr<char[]> block) noexcept;

  // Waits until every block handed over so far has been written, then writes
  // `size` bytes at `data` for `handle` in the caller's thread; a failure
  // joins the others. For a file's last block, which the caller would wait
  // for anyway: no thread is woken for it, and a run whose files all fit in
  // their first block never starts the thread.
  void writeHere(WritableHandle& handle, OutputFile& file, const char* data, std::size_t size);

  // Waits until every block handed over so far has been written, and returns
  // the failures among them in the order their blocks were handed over; they
  // are forgotten here.
  std::vector<WriteFailure> settle();

  // Waits as settle does and forgets the failures of `file`, which goes away
  // without being closed; failures of other files are kept for their settle.
  void forget(const OutputFile& file);

 private:
  struct Job {
    WritableHandle* handle = nullptr;
    OutputFile* file = nullptr;
    std::unique_ptr<char[]> block;
    std::size_t size = 0;
  };

  void startThread();
  // With the lock held.
  std::unique_ptr<char[]> takeSpareOrNewBlock();
  void keepSpare(std::unique_ptr<char[]> block) noexcept;
  void writeJobs();
  void waitUntilIdle(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable jobQueued_;  // the thread has something to do, or must stop
  std::condition_variable jobDone_;    // a block was written
  std::deque<Job> queue_;
  std::vector<std::unique_ptr<char[]>> spareBlocks_;
  std::vector<WriteFailure> failures_;
  bool writing_ = false;           // the thread holds a job outside the queue
  bool threadAsleep_ = false;      // the thread waits for kWakeBatch blocks
  bool settling_ = false;          // the caller waits for every block to be written
  bool callerWaits_ = false;       // and is woken once at most
  std::size_t callerWakesAt_ = 0;  // this many blocks are queued
  bool stopping_ = false;
  bool started_ = false;
  bool withoutThread_ = false;  // the thread could not be started
  // The one writer thread; none when the system refused it (pool empty).
  WorkerPool writer_{[this] { writeJobs(); }};
};

}  // namespace quorvane
