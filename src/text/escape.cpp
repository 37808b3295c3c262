// The escapers: one for CSV fields, one for the text of XML and HTML.
#include <string>
#include <string_view>

#include "text/text.h"

namespace quorvane {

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

void appendCsvTextCell(std::string& out, std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r'").find(text.front()) == std::string_view::npos) {
    appendCsvField(out, text);
    return;
  }
  out.append("\"'");
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string spssQuotedText(std::string_view text) {
  auto isControlByte = [](char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  };
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string out;
  bool first = true;
  while (!text.empty() || first) {
    if (!first) out.append(" + ");
    first = false;
    std::size_t run = 0;
    if (!text.empty() && isControlByte(text[0])) {
      out.append("X'");
      for (; run < text.size() && isControlByte(text[run]); ++run) {
        const unsigned char byte = static_cast<unsigned char>(text[run]);
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 15]);
      }
      out.push_back('\'');
    } else {
      out.push_back('\'');
      for (; run < text.size() && !isControlByte(text[run]); ++run) {
        out.push_back(text[run]);
        if (text[run] == '\'') out.push_back('\'');
      }
      out.push_back('\'');
    }
    text.remove_prefix(run);
  }
  return out;
}

std::string_view csvCellText(std::string_view cell) {
  if (cell.size() >= 2 && cell.front() == '\'' &&
      std::string_view("=+-@\t\r'").find(cell[1]) != std::string_view::npos) {
    cell.remove_prefix(1);
  }
  return cell;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHexByte(std::string& out, unsigned char byte) {
  out.append("\\x");
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0xF]);
}

}  // namespace

std::string escapeControls(std::string_view text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const unsigned char first = static_cast<unsigned char>(text.front());
    if (first >= 0x20 && first < 0x7F) {
      out.push_back(text.front());
      text.remove_prefix(1);
      continue;
    }
    if (keepLineEnds && (first == '\t' || first == '\n')) {
      out.push_back(text.front());
      text.remove_prefix(1);
      continue;
    }
    const Utf8Sequence sequence = decodeUtf8(text);
    if (!sequence.wellFormed || sequence.character < 0x20 || sequence.character == 0x7F) {
      appendHexByte(out, first);
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = sequence.character;
    const bool hidden = (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
                        (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
    if (hidden) {
      out.append("\\u");
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexDigits[(c >> shift) & 0xF]);
    } else {
      out.append(text.substr(0, sequence.length));
    }
    text.remove_prefix(sequence.length);
  }
  return out;
}

namespace {

// The bidirectional embeddings, overrides and isolates would turn the text
// after a name around (a name could make a neighbour's figures read
// backwards), and U+FFFE and U+FFFF are no characters at all.
bool isHiddenFormatting(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFFFE || c == 0xFFFF;
}

// Whether the markup may hold the character as it is.
bool allowedIn(Markup markup, char32_t c) {
  if (isHiddenFormatting(c)) return false;
  if (markup == Markup::Xml) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return true;
  }
  // The page shows no control character: C0, DEL and C1 (U+0080..U+009F).
  return c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
}

// The entity of a character the markup cannot hold as it is, or empty.
std::string_view entityOf(Markup markup, char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return markup == Markup::Html ? "&#39;" : "";
    default:
      return "";
  }
}

void appendMarkup(std::string& out, std::string_view bytes, Markup markup, bool entities) {
  while (!bytes.empty()) {
    const Utf8Sequence sequence = decodeUtf8(bytes);
    if (!sequence.wellFormed) {
      out.append(kReplacementCharacter);
      // XML replaces each stray byte, HTML each maximal ill-formed prefix.
      bytes.remove_prefix(markup == Markup::Xml ? 1 : sequence.length);
      continue;
    }
    const std::string_view character = bytes.substr(0, sequence.length);
    bytes.remove_prefix(sequence.length);
    if (!allowedIn(markup, sequence.character)) {
      out.append(kReplacementCharacter);
      continue;
    }
    const std::string_view entity = entities ? entityOf(markup, character[0]) : "";
    out.append(entity.empty() ? character : entity);
  }
}

}  // namespace

void appendMarkupText(std::string& out, std::string_view bytes, Markup markup) {
  appendMarkup(out, bytes, markup, true);
}

std::string repairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  appendMarkup(out, bytes, Markup::Html, false);
  return out;
}

std::string escapeHtml(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  appendMarkupText(out, bytes, Markup::Html);
  return out;
}

}  // namespace quorvane
