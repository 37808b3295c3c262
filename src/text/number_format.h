// number_format: how numbers become the digits of the result files.
//
// Numbers reach a result file only through a mask (a short literal such as
// "* #" or "* 0.00; -0.00") or in the plain number form. Both work on the
// exact binary value as stored: a statistic is a float, widened to double
// without change; a count is an integer. Rounding to a mask's decimals is
// round-half-to-even of that exact value. Nothing here allocates per call on
// the *Into paths, so the statistics grid can format a million cells cheaply.
//
// A value that is not finite (an undefined statistic) is written as "n/a",
// right-aligned in the width the mask gives the value 0; when that
// width is below 3, just "n/a".
//
// Choices for values and masks outside the system's own (the test reference
// follows them):
// - -0.0 is not below 0: first section, no "-".
// - A value whose text would be longer than kNumberTextCapacity (only doubles
//   of about 1e85 and more, never a float or a count), or a mask section longer
//   than that, is written as a non-finite value is.
// - Characters outside the mask notation are literals; a "*" that ends its
//   section is a literal "*"; only the first "." is the decimal point; a
//   section without integer slots gets an implied optional slot directly
//   left of its point (or at its end); sections after the second are ignored
//   and an empty second section counts as none.
//
// Cost: formatMaskedInto does not allocate; a short mask is parsed into a
// section on the stack, statistics are rounded with integer arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace quorvane {

// Large enough for any masked or plain number text of this system.
inline constexpr std::size_t kNumberTextCapacity = 96;

// Formats value with mask into out (capacity kNumberTextCapacity); returns
// the length. No line end, nothing added around the mask's own result.
std::size_t formatMaskedInto(char* out, double value, std::string_view mask);
std::string formatMasked(double value, std::string_view mask);
void writeMasked(OutputFile& file, double value, std::string_view mask);

// Many small counts under one mask (the cells of a co-occurrence matrix):
// the texts of the counts 0 .. kTabledCounts - 1, each followed by a short
// suffix (a separator), are made once by formatMaskedInto and then copied.
// Other counts are formatted as they come. The texts are exactly those of
// formatMaskedInto followed by the suffix.
inline constexpr std::size_t kTabledCounts = 256;
inline constexpr std::size_t kTabledTextSize = 16;
inline constexpr std::size_t kMaxCountSuffix = 8;

struct CountTexts {
  std::string_view mask;
  std::string_view suffix;  // at most kMaxCountSuffix bytes
  std::size_t tabled = 0;   // the counts 0 .. tabled - 1 have their text here
  unsigned char length[kTabledCounts];
  char text[kTabledCounts][kTabledTextSize];
};

void prepareCountTexts(CountTexts& texts, std::string_view mask, std::string_view suffix);
// Writes the texts of counts[0 .. size - 1], in a few large writes.
void writeCounts(OutputFile& file, const CountTexts& texts, const std::int32_t* counts,
                 std::size_t size);

// The plain number form: a blank (value >= 0) or "-", the digits rounded to
// seven significant digits, one trailing blank (12 gives " 12 "). Rounding
// looks at the eighth significant digit of the exact value alone: 6 to 9 up,
// 0 to 4 down, 5 to the even seventh digit, whatever follows the 5 (so
// 0.5 + 2^-24 = 0.50000005960... gives " .5 "). Not finite: " n/a ".
std::size_t plainNumberTextInto(char* out, double value);
std::string plainNumberText(double value);
void writePlainNumber(OutputFile& file, double value);

}  // namespace quorvane
