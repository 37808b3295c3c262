// Fuzz target: the number formatting against the slow reference formatter,
// for every mask the result files use.
//
// The input's bytes become three values: a count (a non-negative integer, as
// counts are), a float widened to double (as every statistic is: NaN and the
// infinities included) and an arbitrary double for the plain number form.
// Any difference from the reference aborts with both texts on standard error.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/reference_number_format.h"
#include "text/text.h"

namespace {

// Masks that only ever see counts.
constexpr std::array<std::string_view, 9> kCountMasks = {
    "* #", "* # ", "#", "  #", "#*      ", "*      ", "#   ", "#     ", "#      "};
// Masks of the statistics.
constexpr std::array<std::string_view, 4> kFractionMasks = {"   0.00", "* 0.00; -0.00", "*  0.00",
                                                            "0.000"};

template <typename T>
T takeValue(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  std::size_t part = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, part);
  data += part;
  size -= part;
  return value;
}

void expectSame(const std::string& got, const std::string& expected, double value,
                std::string_view what) {
  if (got == expected) return;
  std::fprintf(stderr, "%.*s of %a (%.17g): got \"%s\", reference \"%s\"\n",
               static_cast<int>(what.size()), what.data(), value, value, got.c_str(),
               expected.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t countBits = takeValue<std::uint64_t>(data, size);
  const float statistic = takeValue<float>(data, size);
  const double plain = takeValue<double>(data, size);

  // Counts are 64-bit and never negative; the formatter receives them as
  // doubles, as the phases hand them over.
  const double count = static_cast<double>(static_cast<std::int64_t>(countBits >> 1));
  for (std::string_view mask : kCountMasks) {
    expectSame(quorvane::formatMasked(count, mask),
               quorvane::testing::referenceFormatMasked(count, mask), count, mask);
  }
  const double widened = static_cast<double>(statistic);
  for (std::string_view mask : kFractionMasks) {
    expectSame(quorvane::formatMasked(widened, mask),
               quorvane::testing::referenceFormatMasked(widened, mask), widened, mask);
  }
  expectSame(quorvane::plainNumberText(plain), quorvane::testing::referencePlainNumberText(plain),
             plain, "plain number");
  // Plain numbers are written for counts too.
  expectSame(quorvane::plainNumberText(count), quorvane::testing::referencePlainNumberText(count),
             count, "plain number");
  return 0;
}
