// worker_pool: the threads that share one piece of work, the ground floor's
// one room that starts threads (src/text beside it stays pure).
//
// Owns starting and joining every thread the program runs beside its own:
// each runs the same work (typically "take the next item until none is
// left"). It makes no system call but through std::thread and knows nothing
// of what the work does.
//
// How it fails: a thread the system cannot start is no error. The pool goes
// on with the threads it has, so the work runs on fewer threads, and with
// none of them the caller runs it on its own thread; every user falls back
// this way, and no user's result may depend on how many threads ran. An
// exception that leaves the work on a thread of the pool (memory running
// out) never ends the program there: the thread stops, and join() throws the
// first such exception on the joining thread, once every thread has ended.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane {

class WorkerPool {
 public:
  explicit WorkerPool(std::function<void()> work) : work_(std::move(work)) {}
  // Joins without throwing: a failure nobody joined for is dropped.
  ~WorkerPool() { joinThreads(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts one more thread running the work. False when the system refuses
  // it; the threads started before keep running.
  bool startThread() {
    try {
      threads_.emplace_back([this] { runWork(); });
    } catch (const std::system_error&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;  // no room for the thread's stack or its record
    }
    return true;
  }

  // Starts up to `count` more threads, stopping at the first the system
  // refuses; returns how many of them run.
  std::size_t startThreads(std::size_t count) {
    std::size_t started = 0;
    while (started < count && startThread()) ++started;
    return started;
  }

  std::size_t threadCount() const { return threads_.size(); }

  // Waits until every thread has returned from the work, then throws the
  // first exception that left the work on one of them.
  void join() {
    joinThreads();
    if (std::exception_ptr failure = std::exchange(failure_, nullptr)) {
      std::rethrow_exception(failure);
    }
  }

 private:
  void joinThreads() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  void runWork() noexcept {
    try {
      work_();
    } catch (...) {
      std::lock_guard<std::mutex> guard(failureLock_);
      if (!failure_) failure_ = std::current_exception();
    }
  }

  std::function<void()> work_;
  std::vector<std::thread> threads_;
  std::mutex failureLock_;
  std::exception_ptr failure_;
};

// Runs work on up to `threads` threads at once, the calling one among them,
// and returns when every one has returned. With no further thread the
// calling thread runs the work alone. An exception of the work on any thread
// is thrown here, once every thread has returned.
inline void runOnThreads(std::size_t threads, const std::function<void()>& work) {
  WorkerPool helpers(work);
  if (threads > 1) helpers.startThreads(threads - 1);
  std::exception_ptr ownFailure;
  try {
    work();
  } catch (...) {
    ownFailure = std::current_exception();
  }
  helpers.join();
  if (ownFailure) std::rethrow_exception(ownFailure);
}

}  // namespace quorvane
