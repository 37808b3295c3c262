// worker_pool: the threads that share one piece of work.
//
// Owns starting and joining every thread the program runs beside its own:
// each runs the same work (typically "take the next item until none is
// left"). It makes no system call but through std::thread and knows nothing
// of what the work does.
//
// How it fails: a thread the system cannot start is no error. The pool goes
// on with the threads it has, so the work runs on fewer threads, and with
// none of them the caller runs it on its own thread; every user falls back
// this way, and no user's result may depend on how many threads ran.
#pragma once

#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane {

class WorkerPool {
 public:
  explicit WorkerPool(std::function<void()> work) : work_(std::move(work)) {}
  ~WorkerPool() { join(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts one more thread running the work. False when the system refuses
  // it; the threads started before keep running.
  bool startThread() {
    try {
      threads_.emplace_back([this] { work_(); });
    } catch (const std::system_error&) {
      return false;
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

  // Waits until every thread has returned from the work.
  void join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  std::function<void()> work_;
  std::vector<std::thread> threads_;
};

// Runs work on up to `threads` threads at once, the calling one among them,
// and returns when every one has returned. Cannot fail: with no further
// thread the calling thread runs the work alone.
inline void runOnThreads(std::size_t threads, const std::function<void()>& work) {
  WorkerPool helpers(work);
  if (threads > 1) helpers.startThreads(threads - 1);
  work();
  helpers.join();
}

}  // namespace quorvane
