/*
 * Walks the bytes twice with a cursor that counts lines and characters: once to prove the whole
 * text is UTF-8, then record by record. Because of the first pass, the field readers can copy
 * bytes without decoding them. readRecord picks the quoted or the plain reader by a field's first
 * byte, and the first record that has fields becomes the header, whose size the later ones must
 * match. The first fault sets error and ends the reading.
 */
#include "text/csv_reader.h"

#include <unordered_set>

#include "text/text.h"

namespace quorvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the reading stands, with the line and the character column of the
// next byte.
struct Cursor {
  std::string_view bytes;
  std::size_t at = 0;
  std::size_t line = 1;
  std::size_t column = 1;

  bool atEnd() const { return at == bytes.size(); }
  char peek() const { return bytes[at]; }
  bool atLineEnd() const { return peek() == '\r' || peek() == '\n'; }

  // Must not be called at the end. In CR LF the CR only moves the column and the LF moves the
  // line, so the pair counts as one line end.
  char take() {
    const char c = bytes[at++];
    const bool crBeforeLf = c == '\r' && !atEnd() && peek() == '\n';
    if ((c == '\n' || c == '\r') && !crBeforeLf) {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) {
      ++column;  // a continuation byte belongs to the character before it
    }
    return c;
  }
};

// Finds the first byte that is not part of well-formed UTF-8, if any.
bool checkUtf8(Cursor cursor, std::string_view fileName, std::string& error) {
  while (!cursor.atEnd()) {
    const Utf8Sequence sequence = decodeUtf8(cursor.bytes.substr(cursor.at));
    const std::size_t length = sequence.length;
    if (!sequence.wellFormed) {
      error = csvFault(fileName, cursor.line, cursor.column, "not UTF-8 text");
      return false;
    }
    // Taken byte by byte so that line and column stay right: é (C3 A9) moves the column once, at
    // C3.
    for (std::size_t k = 0; k < length; ++k) cursor.take();
  }
  return true;
}

// Starts on the opening quote and stops after the closing one, leaving the comma or line end to
// readRecord. "a ""b""" gives a "b".
bool readQuotedField(Cursor& cursor, std::string_view fileName, std::string& field,
                     std::string& error) {
  // Kept because an unclosed field runs to the end of the text; the fault then points at its
  // opening quote.
  const std::size_t line = cursor.line;
  const std::size_t column = cursor.column;
  cursor.take();
  for (;;) {
    if (cursor.atEnd()) {
      error = csvFault(fileName, line, column, "a quoted field is not closed");
      return false;
    }
    const char c = cursor.take();
    if (c != '"') {
      field.push_back(c);
    } else if (!cursor.atEnd() && cursor.peek() == '"') {
      field.push_back(cursor.take());
    } else {
      break;
    }
  }
  if (cursor.atEnd() || cursor.peek() == ',' || cursor.atLineEnd()) return true;
  error = csvFault(fileName, cursor.line, cursor.column, "text after a closing double quote");
  return false;
}

// May take nothing and give an empty field, as between two commas.
bool readPlainField(Cursor& cursor, std::string_view fileName, std::string& field,
                    std::string& error) {
  while (!cursor.atEnd() && cursor.peek() != ',' && !cursor.atLineEnd()) {
    if (cursor.peek() == '"') {
      error = csvFault(fileName, cursor.line, cursor.column,
                       "a double quote inside a field that does not start with one");
      return false;
    }
    field.push_back(cursor.take());
  }
  return true;
}

// Reads one record and its line end into fields. A line holding nothing
// gives no field.
bool readRecord(Cursor& cursor, std::string_view fileName, std::vector<std::string>& fields,
                std::string& error) {
  fields.clear();
  // Reads a byte, so the caller must have checked that the cursor is not at the end.
  if (cursor.atLineEnd()) {
    cursor.take();
    if (!cursor.atEnd() && cursor.bytes[cursor.at - 1] == '\r' && cursor.peek() == '\n') {
      cursor.take();
    }
    return true;
  }
  for (;;) {
    std::string field;
    // The end is possible here after a last comma: "a," without a line end gives two fields, a and
    // an empty one.
    const bool read = !cursor.atEnd() && cursor.peek() == '"'
                          ? readQuotedField(cursor, fileName, field, error)
                          : readPlainField(cursor, fileName, field, error);
    if (!read) return false;
    fields.push_back(std::move(field));
    if (cursor.atEnd()) return true;
    // Both field readers stop only at a comma, a line end or the end, so this byte is one of the
    // first two.
    const char c = cursor.take();
    if (c == ',') continue;
    if (c == '\r' && !cursor.atEnd() && cursor.peek() == '\n') cursor.take();
    return true;
  }
}

bool checkHeader(const std::vector<std::string>& header, std::size_t line,
                 std::string_view fileName, std::string& error) {
  // The views point into header, which must stay unchanged while they are in use. Names are
  // compared byte for byte, so letter case counts.
  std::unordered_set<std::string_view> seen;
  for (const std::string& name : header) {
    if (name.empty()) {
      error = csvFault(fileName, line, 0, "the header row has an empty column name");
      return false;
    }
    if (!seen.insert(name).second) {
      error = csvFault(fileName, line, 0, "the header row names the column '" + name + "' twice");
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::size_t> CsvTable::column(std::string_view name) const {
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (header[k] == name) return k;
  }
  return std::nullopt;
}

std::string csvFault(std::string_view fileName, std::size_t line, std::size_t column,
                     std::string_view what) {
  std::string text(fileName);
  if (line > 0) text += ":" + std::to_string(line);
  if (column > 0) text += ":" + std::to_string(column);
  text += ": ";
  text += what;
  return text;
}

bool readCsv(std::string_view bytes, std::string_view fileName, CsvTable& table,
             std::string& error) {
  table = CsvTable{};
  Cursor cursor{bytes};
  // Only the position moves, so the first character after the mark is still column 1.
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) cursor.at = kByteOrderMark.size();
  if (!checkUtf8(cursor, fileName, error)) return false;
  bool haveHeader = false;
  std::vector<std::string> fields;
  while (!cursor.atEnd()) {
    // Noted before reading, since a quoted field can carry the cursor over several lines.
    const std::size_t line = cursor.line;
    if (!readRecord(cursor, fileName, fields, error)) return false;
    if (fields.empty()) continue;
    if (!haveHeader) {
      if (!checkHeader(fields, line, fileName, error)) return false;
      // The moved-from vector is used again; readRecord clears it first.
      table.header = std::move(fields);
      haveHeader = true;
      continue;
    }
    if (fields.size() != table.header.size()) {
      error = csvFault(fileName, line, 0,
                       std::to_string(fields.size()) + " fields where the header has " +
                           std::to_string(table.header.size()));
      return false;
    }
    table.rows.push_back(CsvRow{line, std::move(fields)});
  }
  // Reached with an empty text, or one of blank lines only.
  if (!haveHeader) {
    error = csvFault(fileName, cursor.line, 0, "no header row");
    return false;
  }
  return true;
}

}  // namespace quorvane
