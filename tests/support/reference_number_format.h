// reference_number_format: a slow, independent formatter that the tests (and
// a fuzzer) hold the production number formatting against.
//
// It shares no code with src/text/number_format.cpp. It expands a double
// exactly (m * 2^e written out with digit-array arithmetic), rounds on the
// decimal digits, and walks the mask with plain strings, following the mask
// rules and the choices documented in src/text/text.h for what
// they leave open (non-finite values, texts beyond the capacity,
// characters outside the mask notation). Speed is no concern here.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::testing {

// The exact decimal value of a finite double. integerDigits has no leading
// zeros (empty for values below 1); fractionDigits has no trailing zeros.
struct ExactDecimal {
  bool negative = false;  // the sign bit (so -0.0 is negative here)
  std::string integerDigits;
  std::string fractionDigits;
};
ExactDecimal exactDecimal(double value);

// Round half to even of the exact |value| to `decimals` places, as the text
// "I.F" with at least one integer digit and exactly `decimals` fraction digits
// (no point when decimals is 0).
std::string roundedFixed(double value, int decimals);

std::string referenceFormatMasked(double value, std::string_view mask);
std::string referencePlainNumberText(double value);

}  // namespace quorvane::testing
