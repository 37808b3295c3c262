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
// right-aligned in the width the mask gives the value 0.
#pragma once

#include <cstddef>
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

// The plain number form: a blank (value >= 0) or "-", the digits rounded to
// seven significant digits, one trailing blank (12 gives " 12 ").
std::size_t plainNumberTextInto(char* out, double value);
std::string plainNumberText(double value);
void writePlainNumber(OutputFile& file, double value);

}  // namespace quorvane
