// The text rules of the page: UTF-8 repair, HTML escaping, the estimated
// width of a label and fixed-decimal numbers.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "picture/picture.h"

namespace quorvane {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// The number of bytes of the well-formed sequence starting at bytes[i], or
// the length of its maximal ill-formed prefix as a negative number (at least
// one byte, so that the caller always moves on).
int sequenceLength(std::string_view bytes, std::size_t i) {
  unsigned char lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return 1;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
  int length = 0;
  if (inRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (inRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    std::size_t at = i + static_cast<std::size_t>(k);
    if (at >= bytes.size()) return -k;
    unsigned char c = static_cast<unsigned char>(bytes[at]);
    bool ok = k == 1 ? inRange(c, secondLow, secondHigh) : inRange(c, 0x80, 0xBF);
    if (!ok) return -k;
  }
  return length;
}

bool isControl(std::string_view bytes, std::size_t i, int length) {
  unsigned char lead = static_cast<unsigned char>(bytes[i]);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  // U+0080..U+009F are C2 80..C2 9F.
  return length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
}

// The bidirectional embeddings, overrides and isolates would turn the text
// after a name around (a name could make a neighbour's figures read
// backwards), and U+FFFE and U+FFFF are no characters at all: all of them
// show as U+FFFD. Three-byte sequences only, so the well-formed bytes
// suffice.
bool isHiddenFormatting(std::string_view bytes, std::size_t i, int length) {
  if (length != 3) return false;
  std::uint32_t code =
      (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) & 0x0Fu) << 12) |
      (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]) & 0x3Fu) << 6) |
      (static_cast<unsigned char>(bytes[i + 2]) & 0x3Fu);
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         code == 0xFFFE || code == 0xFFFF;
}

std::uint32_t decodeAt(std::string_view text, std::size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  std::uint32_t code = length == 1   ? lead
                       : length == 2 ? lead & 0x1Fu
                       : length == 3 ? lead & 0x0Fu
                                     : lead & 0x07u;
  for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
    code =
        (code << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3Fu);
  }
  i += static_cast<std::size_t>(length);
  return code;
}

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

std::string repairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    int length = sequenceLength(bytes, i);
    if (length < 0) {
      out += kReplacement;
      i += static_cast<std::size_t>(-length);
    } else if (isControl(bytes, i, length) || isHiddenFormatting(bytes, i, length)) {
      out += kReplacement;
      i += static_cast<std::size_t>(length);
    } else {
      out.append(bytes.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    }
  }
  return out;
}

std::string escapeHtml(std::string_view bytes) {
  std::string valid = repairUtf8(bytes);
  std::string out;
  out.reserve(valid.size() + valid.size() / 8);
  for (char c : valid) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::int64_t estimatedTextWidth(std::string_view utf8, std::int64_t fontSizeTenths) {
  std::int64_t thousandths = 0;
  std::size_t i = 0;
  while (i < utf8.size()) thousandths += glyphWidth(decodeAt(utf8, i));
  return (thousandths * fontSizeTenths + 999) / 1000;
}

std::string fixedDecimalText(double value, int decimals) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 6) return "n/a";
  std::int64_t scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  double scaled = value * static_cast<double>(scale);
  if (std::fabs(scaled) > 9.0e15) return "n/a";
  std::int64_t units = std::llround(scaled);
  bool negative = units < 0;
  std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  std::uint64_t whole = magnitude / static_cast<std::uint64_t>(scale);
  std::uint64_t part = magnitude % static_cast<std::uint64_t>(scale);
  std::string out = negative ? "-" : "";
  out += std::to_string(whole);
  if (decimals > 0) {
    std::string digits = std::to_string(part);
    out += '.';
    out.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    out += digits;
  }
  return out;
}

}  // namespace quorvane
