#include "platform/platform_shared.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace quorvane {

// ---- Standard input -------------------------------------------------------

void StandardInput::readFirstBlock() {
  started_ = true;
  filled_ = read_(buffer_, sizeof buffer_);
  if (!skipByteOrderMark_) return;
  // One read may deliver only part of a mark, so reading goes on until the bytes settle it or the
  // input ends.
  while (filled_ > 0 && mayStillBeByteOrderMark(std::string_view(buffer_, filled_))) {
    const std::size_t more = read_(buffer_ + filled_, sizeof buffer_ - filled_);
    if (more == 0) break;
    filled_ += more;
  }
  position_ = byteOrderMarkLength(std::string_view(buffer_, filled_));
}

int StandardInput::nextByte() {
  if (!started_) readFirstBlock();
  // Also true when the first block held nothing but the mark; the next block is then read instead
  // of reporting the end.
  while (position_ == filled_) {
    position_ = 0;
    filled_ = read_(buffer_, sizeof buffer_);
    if (filled_ == 0) return -1;
  }
  // Without the cast, a byte 0xFF could come out as -1 and pass for the end.
  return static_cast<unsigned char>(buffer_[position_++]);
}

// ---- Clean-up of unfinished result files ----------------------------------

namespace {

constexpr std::size_t kSlotsPerBlock = 64;
constexpr std::size_t kFirstPathSize = 512;
constexpr int kSlotFree = 0;
constexpr int kSlotFilling = 1;
constexpr int kSlotHeld = 2;

struct CleanupSlot {
  std::atomic<int> state{kSlotFree};
  // Written only while the slot is Filling; a longer path gets a new buffer,
  // and the old one is kept, as a handler may still be reading it.
  std::atomic<char*> path{nullptr};
  std::size_t capacity = 0;
};
static_assert(std::atomic<int>::is_always_lock_free, "a handler reads the slots");
static_assert(std::atomic<char*>::is_always_lock_free, "a handler reads the slots");

struct CleanupBlock {
  CleanupSlot slots[kSlotsPerBlock];
  std::atomic<CleanupBlock*> next{nullptr};
};

CleanupBlock firstCleanupBlock;

// Takes a free slot, making a new block when every one is taken; -1 when no
// memory is left.
int takeFreeSlot() {
  int index = 0;
  for (CleanupBlock* block = &firstCleanupBlock;; index += static_cast<int>(kSlotsPerBlock)) {
    for (std::size_t i = 0; i < kSlotsPerBlock; ++i) {
      int expected = kSlotFree;
      if (block->slots[i].state.compare_exchange_strong(expected, kSlotFilling))
        return index + static_cast<int>(i);
    }
    CleanupBlock* next = block->next.load();
    if (next == nullptr) {
      CleanupBlock* made = new (std::nothrow) CleanupBlock;
      if (made == nullptr) return -1;
      if (block->next.compare_exchange_strong(next, made)) {
        next = made;
      } else {
        delete made;  // another thread made it first; `next` is theirs
      }
    }
    block = next;
  }
}

CleanupSlot& slotAt(int index) {
  CleanupBlock* block = &firstCleanupBlock;
  for (int i = index / static_cast<int>(kSlotsPerBlock); i > 0; --i) block = block->next.load();
  return block->slots[static_cast<std::size_t>(index) % kSlotsPerBlock];
}

}  // namespace

int holdForCleanup(const std::string& path) {
  const int index = takeFreeSlot();
  if (index < 0) return -1;
  CleanupSlot& slot = slotAt(index);
  if (slot.capacity <= path.size()) {
    const std::size_t capacity = std::max(kFirstPathSize, path.size() + 1);
    char* buffer = new (std::nothrow) char[capacity];
    if (buffer == nullptr) {
      slot.state.store(kSlotFree);
      return -1;
    }
    slot.path.store(buffer);
    slot.capacity = capacity;
  }
  std::memcpy(slot.path.load(), path.c_str(), path.size() + 1);
  slot.state.store(kSlotHeld);
  return index;
}

void releaseCleanup(int slot) {
  if (slot >= 0) slotAt(slot).state.store(kSlotFree);
}

void removeHeldTemporaries(void (*remove)(const char* path)) {
  for (CleanupBlock* block = &firstCleanupBlock; block != nullptr; block = block->next.load()) {
    for (CleanupSlot& slot : block->slots) {
      if (slot.state.load() == kSlotHeld) remove(slot.path.load());
    }
  }
}

// ---- Deadly signals and the stretches they wait for -----------------------

namespace {

std::atomic<int> arrivedSignal{0};
std::atomic<int> stretchesUnderWay{0};
std::atomic<bool> ending{false};
std::atomic<bool> resultsInPlace{false};
std::atomic<void (*)(int)> endProgram{nullptr};
std::atomic<void (*)()> waitForProgramEnd{nullptr};
static_assert(std::atomic<void (*)(int)>::is_always_lock_free, "a handler reads it");
static_assert(std::atomic<bool>::is_always_lock_free, "a handler reads it");

// The first to come here ends the program; any other waits for that end.
void endOnce() {
  void (*end)(int) = endProgram.load();
  void (*wait)() = waitForProgramEnd.load();
  if (end == nullptr || wait == nullptr) return;
  if (ending.exchange(true)) wait();
  end(arrivedSignal.load());
}

}  // namespace

void installSignalEnding(void (*end)(int signal), void (*waitForEnd)()) {
  endProgram.store(end);
  waitForProgramEnd.store(waitForEnd);
}

void signalArrived(int signal) {
  int none = 0;
  arrivedSignal.compare_exchange_strong(none, signal);
  if (stretchesUnderWay.load() == 0) endOnce();
}

void enterUnbroken() {
  resultsInPlace.store(false);
  stretchesUnderWay.fetch_add(1);
  if (arrivedSignal.load() == 0) return;
  leaveUnbroken();
  if (void (*wait)() = waitForProgramEnd.load()) wait();
}

void leaveUnbroken() {
  if (stretchesUnderWay.fetch_sub(1) == 1 && arrivedSignal.load() != 0) endOnce();
}

bool deadlySignalArrived() {
  return arrivedSignal.load() != 0;
}

void markEveryResultInPlace() {
  resultsInPlace.store(true);
}

bool everyResultInPlace() {
  return resultsInPlace.load();
}

// ---- Temporary names ------------------------------------------------------

std::string temporaryPrefixFor(std::string_view destination, std::size_t folderLength) {
  std::string last(destination.substr(folderLength));
  // At most 202 bytes with both dots; a 20-digit process id, "-", a 10-digit number and ".partial"
  // make 241.
  if (last.size() > 200) last.resize(200);
  return "." + last + ".";
}

std::string temporaryNameFor(std::string_view destination, std::size_t folderLength,
                             unsigned long process, unsigned number) {
  return std::string(destination.substr(0, folderLength)) +
         temporaryPrefixFor(destination, folderLength) + std::to_string(process) + "-" +
         std::to_string(number) + ".partial";
}

}  // namespace quorvane
