#include "tables/table_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "text/text.h"

namespace quorvane {
namespace {

void appendShortest(std::string& out, float value) {
  char text[32];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

bool allowedInXml(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void appendShortestDouble(std::string& out, double value) {
  char text[32];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void appendCsvStatistic(std::string& out, float value) {
  if (std::isnan(value)) return;
  appendShortest(out, value);
}

void appendXmlStatistic(std::string& out, float value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value > 0 ? "INF" : "-INF");
  } else {
    appendShortest(out, value);
  }
}

void appendXmlText(std::string& out, std::string_view text) {
  while (!text.empty()) {
    char32_t character = 0;
    std::size_t length = utf8SequenceLength(text, character);
    if (length == 0 || !allowedInXml(character)) {
      out.append(kReplacementCharacter);
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    switch (text[0]) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      default:
        out.append(text.substr(0, length));
        break;
    }
    text.remove_prefix(length);
  }
}

}  // namespace quorvane
