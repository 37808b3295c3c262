// Numbers written straight into a result file: the text's digits, the file's
// buffer.
#include <cstdint>
#include <string_view>

#include "io/io.h"

namespace quorvane {

void writeMasked(OutputFile& file, double value, std::string_view mask) {
  char text[kNumberTextCapacity];
  writeText(file, std::string_view(text, formatMaskedInto(text, value, mask)));
}

void writePlainNumber(OutputFile& file, double value) {
  char text[kNumberTextCapacity];
  writeText(file, std::string_view(text, plainNumberTextInto(text, value)));
}

void writeCounts(OutputFile& file, const CountTexts& texts, const std::int32_t* counts,
                 std::size_t size) {
  // Formatted in rooms of kChunk bytes straight in the file's buffer (in a
  // chunk of its own when the file is not open).
  constexpr std::size_t kChunk = 4096;
  char unopened[kChunk];
  std::size_t i = 0;
  while (i < size) {
    char* room = outputRoom(file, kChunk);
    if (room == nullptr) room = unopened;
    const char* const limit = room + kChunk - kLongestCountText;
    char* out = room;
    i = formatCountsInto(texts, counts, i, size, out, limit);
    commitOutput(file, static_cast<std::size_t>(out - room));
  }
}

}  // namespace quorvane
