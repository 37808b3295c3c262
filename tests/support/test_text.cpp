/*
 * Joins lines into texts and cuts texts back into parts.
 */
#include "support/test_text.h"

namespace quorvane::testing {

std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string lf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    // The separator must not be empty: start would then never move on and the loop would not end.
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines = splitAt(text, "\r\n");
  // splitAt returns at least one part, so back() is valid. Only one empty part is dropped:
  // "A\r\n\r\n" gives "A" and an empty line.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> numberedNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back((i < 10 ? "P0" : "P") + std::to_string(i));
  return names;
}

}  // namespace quorvane::testing
