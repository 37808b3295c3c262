// The text rules of the page: the estimated width of a label and its
// fixed-decimal numbers (the repair and escaping of names are text's).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "picture/picture.h"

namespace quorvane {
namespace {

// Thousandths of an em, for a wide sans-serif face; deliberately generous.
std::int64_t glyphWidth(std::uint32_t code) {
  if (code < 0x80) {
    char c = static_cast<char>(code);
    if (std::string_view(" .,:;'|!iljI").find(c) != std::string_view::npos) return 330;
    if (std::string_view("frt()[]-").find(c) != std::string_view::npos) return 450;
    if (c == 'm' || c == 'w' || c == 'M' || c == 'W') return 1000;
    if (c >= 'A' && c <= 'Z') return 780;
    return 660;
  }
  bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
              (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
              (code >= 0xFF00 && code <= 0xFF60) || code >= 0x1F300;
  return wide ? 1050 : 800;
}

}  // namespace

std::int64_t estimatedTextWidth(std::string_view utf8, std::int64_t fontSizeTenths) {
  std::int64_t thousandths = 0;
  for (std::string_view rest = utf8; !rest.empty();) {
    const Utf8Sequence sequence = decodeUtf8(rest);
    thousandths += glyphWidth(sequence.wellFormed ? sequence.character : 0xFFFD);
    rest.remove_prefix(sequence.length);
  }
  return (thousandths * fontSizeTenths + 999) / 1000;
}

std::string fixedDecimalText(double value, int decimals) {
  // The one rounding rule of the program (half to even on the exact value);
  // the page only says "n/a" where there is no number to show.
  if (!std::isfinite(value) || decimals < 0 || decimals > 6) return "n/a";
  return fixedDecimalsText(value, decimals);
}

}  // namespace quorvane
