#include "threads/memory_budget.h"

namespace quorvane {

bool MemoryBudget::tryTake(std::uint64_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (serving_ != nextTicket_ || !fits(bytes)) return false;
  used_ += bytes;
  return true;
}

void MemoryBudget::take(std::uint64_t bytes) {
  std::unique_lock<std::mutex> guard(lock_);
  const std::uint64_t ticket = nextTicket_++;
  changed_.wait(guard, [&] { return ticket == serving_ && fits(bytes); });
  used_ += bytes;
  serving_ += 1;
  changed_.notify_all();  // the next in turn may fit too
}

void MemoryBudget::giveBack(std::uint64_t bytes) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    used_ -= bytes;
  }
  changed_.notify_all();
}

}  // namespace quorvane
