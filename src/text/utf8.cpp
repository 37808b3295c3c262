// The one UTF-8 decoder: the well-formed sequences of the Unicode standard,
// and for bytes that are none, how far their maximal ill-formed prefix runs.
#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace quorvane {
namespace {

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

}  // namespace

// The second byte's range excludes the overlong forms (after E0, F0), the
// surrogates (after ED) and the values above U+10FFFF (after F4), so a
// sequence whose bytes all fit their ranges is well formed.
Utf8Sequence decodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
  std::size_t length = 0;
  char32_t character = 0;
  if (inRange(lead, 0xC2, 0xDF)) {
    length = 2;
    character = lead & 0x1Fu;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    length = 3;
    character = lead & 0x0Fu;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (inRange(lead, 0xF0, 0xF4)) {
    length = 4;
    character = lead & 0x07u;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= text.size()) return {0, k, false};
    const unsigned char c = static_cast<unsigned char>(text[k]);
    const bool fits = k == 1 ? inRange(c, secondLow, secondHigh) : inRange(c, 0x80, 0xBF);
    if (!fits) return {0, k, false};
    character = (character << 6) | (c & 0x3Fu);
  }
  return {character, length, true};
}

bool isValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Sequence sequence = decodeUtf8(text);
    if (!sequence.wellFormed) return false;
    text.remove_prefix(sequence.length);
  }
  return true;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace quorvane
