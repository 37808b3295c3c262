// The lock of a result name on the system's platform: a second holder, by
// another path to the same folder, waits until the first lets it go. Built
// for Linux and Windows alike.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/test_files.h"

namespace quorvane::testing {
namespace {

TEST(StudyLock, ASecondHolderOfTheNameWaitsForTheFirst) {
  const std::string folder = makeScratchFolder();
  ASSERT_FALSE(folder.empty());
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  const char separator = platform->pathSeparator();
  std::promise<void> held;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> firstHeld{false};
  // A lock belongs to the thread that took it (a Windows mutex does), so
  // the first holder takes and gives it back on one thread.
  std::thread first([&] {
    std::unique_ptr<HeldLock> lock =
        platform->lockResultName(folder + separator + "study_PERSONS.csv");
    firstHeld = lock != nullptr;
    held.set_value();
    released.wait();
  });
  held.get_future().wait();
  EXPECT_TRUE(firstHeld);
  std::atomic<bool> secondHeld{false};
  std::thread second([&] {
    std::unique_ptr<HeldLock> lock =
        platform->lockResultName(folder + separator + "." + separator + "study_PERSONS.csv");
    secondHeld = lock != nullptr;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(secondHeld) << "the second holder did not wait";
  release.set_value();
  first.join();
  second.join();
  EXPECT_TRUE(secondHeld);
  removeTree(folder);
}

}  // namespace
}  // namespace quorvane::testing
