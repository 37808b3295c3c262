/*
 * Buffers standard input into single bytes, keeps a static table of paths to delete at a sudden
 * end, and builds temporary names. The index from holdForCleanup goes back to releaseCleanup once
 * the path needs no more clean-up. A handler may walk the table meanwhile, so each slot's atomic
 * state decides whether its path may be read.
 */
#include "platform/platform_shared.h"

#include <atomic>
#include <cstring>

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

constexpr std::size_t kCleanupSlots = 128;
constexpr std::size_t kCleanupPathSize = 1024;
constexpr int kSlotFree = 0;
constexpr int kSlotFilling = 1;
constexpr int kSlotHeld = 2;

struct CleanupSlot {
  std::atomic<int> state{kSlotFree};
  char path[kCleanupPathSize];
};
static_assert(std::atomic<int>::is_always_lock_free, "a handler reads the slots");

CleanupSlot cleanupSlots[kCleanupSlots];

}  // namespace

int holdForCleanup(const std::string& path) {
  // The terminating zero needs room too: 1023 bytes fit, 1024 do not.
  if (path.size() >= kCleanupPathSize) return -1;
  for (std::size_t i = 0; i < kCleanupSlots; ++i) {
    // Set anew for each slot, since a failed exchange overwrites it with the state found.
    int expected = kSlotFree;
    if (!cleanupSlots[i].state.compare_exchange_strong(expected, kSlotFilling)) continue;
    std::memcpy(cleanupSlots[i].path, path.c_str(), path.size() + 1);
    // Stored only after the copy, so whoever sees kSlotHeld finds a complete path.
    cleanupSlots[i].state.store(kSlotHeld);
    return static_cast<int>(i);
  }
  return -1;
}

void releaseCleanup(int slot) {
  if (slot >= 0) cleanupSlots[static_cast<std::size_t>(slot)].state.store(kSlotFree);
}

void removeHeldTemporaries(void (*remove)(const char* path)) {
  for (CleanupSlot& slot : cleanupSlots) {
    if (slot.state.load() == kSlotHeld) remove(slot.path);
  }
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
