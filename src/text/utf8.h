// utf8: how the bytes of a name are read as UTF-8 text.
//
// Names are kept as bytes everywhere; only the outputs that must be text for
// other programs (XML, HTML) and the data check ask whether bytes form UTF-8.
// This module answers that, and writes a character as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The length (1 to 4) of the well-formed UTF-8 sequence that text begins
// with, with its code point in character; 0 when text is empty or its first
// bytes are no such sequence (a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a value above U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text, char32_t& character);

// True when every byte of text belongs to a well-formed sequence.
bool isValidUtf8(std::string_view text);

// Appends the UTF-8 sequence of character (at most U+10FFFF) to out.
void appendUtf8(std::string& out, char32_t character);

}  // namespace quorvane
