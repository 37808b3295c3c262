// memory_budget: the memory the runs of a batch made at once share, so that
// together they do not need more than the machine has: each waits for its
// share instead.
//
// It knows nothing of what the shares are for; the run takes its estimated
// peak (src/threads/memory_estimate.h) from it. Standard threads only: a mutex
// and a condition variable, no system call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quorvane {

// The memory the runs made at once share. A run takes its estimated peak
// before its heavy phases and gives it back when it ends. Shares are given
// in the order they are asked for, so a large file is not overtaken for ever
// by small ones; a share is given when it fits beside those taken, or when
// none is taken (a run refuses a file larger than the whole before asking).
class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t total) : total_(total) {}
  // Takes the share at once if it is its turn and it fits; false otherwise,
  // without waiting or queueing.
  bool tryTake(std::uint64_t bytes);
  // Waits for the share's turn and room, then takes it.
  void take(std::uint64_t bytes);
  void giveBack(std::uint64_t bytes);

 private:
  bool fits(std::uint64_t bytes) const { return used_ == 0 || bytes <= total_ - used_; }
  std::mutex lock_;
  std::condition_variable changed_;
  const std::uint64_t total_;
  std::uint64_t used_ = 0;
  std::uint64_t nextTicket_ = 0;  // the turn the next asker gets
  std::uint64_t serving_ = 0;     // the turn being served
};

// A share held from its taking to the end of the holder's life.
class MemoryShare {
 public:
  MemoryShare(MemoryBudget& budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
  ~MemoryShare() { budget_.giveBack(bytes_); }
  MemoryShare(const MemoryShare&) = delete;
  MemoryShare& operator=(const MemoryShare&) = delete;

 private:
  MemoryBudget& budget_;
  const std::uint64_t bytes_;
};

}  // namespace quorvane
