/*
 * Passes blocks from the formatting caller to one writer thread through a queue under a single
 * mutex, which the thread releases while it writes. hand queues a full block and swaps in another;
 * writeJobs takes jobs from the front, writes them and keeps their blocks as spares. settle,
 * forget and writeHere first go through waitUntilIdle, so earlier blocks are done by then. The
 * wait flags describe one waiting caller, so two threads must not wait on the same writer at once.
 */
#include "io/write_behind.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace quorvane {
namespace {

// A handle's write that throws (a test platform out of memory) counts as a
// failing write: the thread must never end the program.
bool writeBlock(WritableHandle& handle, const char* data, std::size_t size,
                std::string& reason) noexcept {
  try {
    return handle.write(data, size, reason);
  } catch (const std::exception& error) {
    // Copying the message can itself throw, and an exception leaving this noexcept function would
    // end the program.
    try {
      reason = error.what();
    } catch (...) {
    }
    return false;
  }
}

}  // namespace

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobQueued_.notify_one();
  writer_.join();
}

void WriteBehind::startThread() {
  // Set before the attempt, so a refused thread is not asked for again with the next block.
  started_ = true;
  withoutThread_ = !writer_.startThread();
}

void WriteBehind::hand(WritableHandle& handle, OutputFile& file, std::unique_ptr<char[]>& block,
                       std::size_t size, std::size_t carried) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!started_) startThread();
  if (withoutThread_) {
    std::string reason;
    if (!writeBlock(handle, block.get(), size, reason)) failures_.push_back({&file, reason});
    // memmove, because the two ranges overlap when carried is larger than size.
    std::memmove(block.get(), block.get() + size, carried);
    return;
  }
  if (queue_.size() >= kMaxBlocksInFlight) {
    // Woken only once half the queue is written, not for every block.
    callerWaits_ = true;
    // Must match the wait's condition below: with 8 blocks queued, the caller resumes once 4 are
    // left.
    callerWakesAt_ = kMaxBlocksInFlight / 2;
    jobDone_.wait(lock, [this] { return queue_.size() <= kMaxBlocksInFlight / 2; });
    callerWaits_ = false;
  }
  std::unique_ptr<char[]> next = takeSpareOrNewBlock();
  // The writer cannot see the block before it is queued.
  std::memcpy(next.get(), block.get() + size, carried);
  queue_.push_back(Job{&handle, &file, std::move(block), size});
  block = std::move(next);
  const bool wake = threadAsleep_ && queue_.size() >= kWakeBatch;
  lock.unlock();
  if (wake) jobQueued_.notify_one();
}

std::unique_ptr<char[]> WriteBehind::takeSpareOrNewBlock() {
  if (spareBlocks_.empty()) return std::make_unique_for_overwrite<char[]>(kWriteBlockCapacity);
  std::unique_ptr<char[]> block = std::move(spareBlocks_.back());
  spareBlocks_.pop_back();
  return block;
}

std::unique_ptr<char[]> WriteBehind::takeBlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  return takeSpareOrNewBlock();
}

void WriteBehind::giveBack(std::unique_ptr<char[]> block) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  keepSpare(std::move(block));
}

void WriteBehind::keepSpare(std::unique_ptr<char[]> block) noexcept {
  // Within the capacity reserved at the start: no allocation.
  if (block && spareBlocks_.size() < kMaxSpareBlocks) spareBlocks_.push_back(std::move(block));
}

void WriteBehind::writeHere(WritableHandle& handle, OutputFile& file, const char* data,
                            std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntilIdle(lock);
  // Nothing is queued and the thread waits: this write comes in order.
  std::string reason;
  if (!writeBlock(handle, data, size, reason)) failures_.push_back({&file, std::move(reason)});
}

void WriteBehind::writeJobs() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      // Checked only with an empty queue, so blocks queued before the stop are still written.
      if (stopping_) return;
      threadAsleep_ = true;
      jobQueued_.wait(lock, [this] {
        return stopping_ || queue_.size() >= kWakeBatch || (settling_ && !queue_.empty());
      });
      threadAsleep_ = false;
      continue;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Set before unlocking: the queue may now be empty while this block is unwritten, and
    // waitUntilIdle would otherwise return too early.
    writing_ = true;
    lock.unlock();
    std::string reason;
    const bool written = writeBlock(*job.handle, job.block.get(), job.size, reason);
    lock.lock();
    if (!written) failures_.push_back({job.file, std::move(reason)});
    keepSpare(std::move(job.block));
    writing_ = false;
    if (callerWaits_ && queue_.size() <= callerWakesAt_) jobDone_.notify_one();
  }
}

void WriteBehind::waitUntilIdle(std::unique_lock<std::mutex>& lock) {
  // Without a thread nothing is ever queued, so this returns at once instead of waiting forever.
  if (queue_.empty() && !writing_) return;
  settling_ = true;
  callerWaits_ = true;
  callerWakesAt_ = 0;
  // A lone block is below kWakeBatch, so the thread may be asleep over it; settling_ lets it go
  // on.
  jobQueued_.notify_one();
  jobDone_.wait(lock, [this] { return queue_.empty() && !writing_; });
  callerWaits_ = false;
  settling_ = false;
}

std::vector<WriteFailure> WriteBehind::settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntilIdle(lock);
  return std::exchange(failures_, {});
}

void WriteBehind::forget(const OutputFile& file) {
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntilIdle(lock);
  // A failure holds the file's address, which must not stay here once the file is gone.
  std::erase_if(failures_, [&file](const WriteFailure& failure) { return failure.file == &file; });
}

}  // namespace quorvane
