#include "text/csv_reader.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "text/text.h"

namespace quorvane {

// Fills a table's rows while the bytes are read: the fields of the current
// record are appended to the buffer, and the record is kept or dropped whole.
class CsvBuilder {
 public:
  explicit CsvBuilder(CsvRows& rows) : rows_(rows) {}

  void reserve(std::size_t bytes, std::size_t fields, std::size_t lines) {
    rows_.text_.reserve(bytes);
    rows_.ends_.reserve(fields);
    rows_.lines_.reserve(lines);
  }
  void setWidth(std::size_t width) { rows_.width_ = width; }
  void push(char c) { rows_.text_.push_back(c); }
  void endField() {
    rows_.ends_.push_back(static_cast<std::uint32_t>(rows_.text_.size()));
    ++fields_;
  }
  std::size_t fields() const { return fields_; }
  std::string_view field(std::size_t k) const {
    const std::size_t first = rows_.ends_.size() - fields_ + k;
    const std::size_t begin = first == 0 ? 0 : rows_.ends_[first - 1];
    return std::string_view(rows_.text_).substr(begin, rows_.ends_[first] - begin);
  }
  // The record read is a row of the table.
  void keep(std::size_t line) {
    rows_.lines_.push_back(static_cast<std::uint32_t>(line));
    fields_ = 0;
  }
  // The record read is not (the header, or a line holding nothing).
  void drop() {
    const std::size_t first = rows_.ends_.size() - fields_;
    rows_.text_.resize(first == 0 ? 0 : rows_.ends_[first - 1]);
    rows_.ends_.resize(first);
    fields_ = 0;
  }

 private:
  CsvRows& rows_;
  std::size_t fields_ = 0;  // of the record being read
};

namespace {

// Where the reading stands, with the line and the character column of the
// next byte.
struct Cursor {
  std::string_view bytes;
  char separator = ',';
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
    // Plain ASCII up to the next line end needs no decoding.
    const char c = cursor.peek();
    if (static_cast<unsigned char>(c) < 0x80u) {
      cursor.take();
      continue;
    }
    const Utf8Sequence sequence = decodeUtf8(cursor.bytes.substr(cursor.at));
    const std::size_t length = sequence.length;
    if (!sequence.wellFormed) {
      error = csvFault(fileName, cursor.line, cursor.column, "not UTF-8 text");
      return false;
    }
    for (std::size_t k = 0; k < length; ++k) cursor.take();
  }
  return true;
}

// The separator of the file: the semicolon when the header row (its first
// line holding anything) has one and no comma outside double quotes.
char separatorOf(std::string_view bytes) {
  bool quoted = false;
  bool semicolon = false;
  bool started = false;
  for (char c : bytes) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') {
      if (started) break;
      continue;
    }
    started = true;
    if (c == ',') return ',';
    if (c == ';') semicolon = true;
  }
  return semicolon ? ';' : ',';
}

bool readQuotedField(Cursor& cursor, std::string_view fileName, CsvBuilder& out,
                     std::string& error) {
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
      out.push(c);
    } else if (!cursor.atEnd() && cursor.peek() == '"') {
      out.push(cursor.take());
    } else {
      break;
    }
  }
  if (cursor.atEnd() || cursor.peek() == cursor.separator || cursor.atLineEnd()) return true;
  error = csvFault(fileName, cursor.line, cursor.column, "text after a closing double quote");
  return false;
}

bool readPlainField(Cursor& cursor, std::string_view fileName, CsvBuilder& out,
                    std::string& error) {
  while (!cursor.atEnd() && cursor.peek() != cursor.separator && !cursor.atLineEnd()) {
    if (cursor.peek() == '"') {
      error = csvFault(fileName, cursor.line, cursor.column,
                       "a double quote inside a field that does not start with one");
      return false;
    }
    out.push(cursor.take());
  }
  return true;
}

// Reads one record and its line end into the builder's current record. A
// line holding nothing gives no field.
bool readRecord(Cursor& cursor, std::string_view fileName, CsvBuilder& out, std::string& error) {
  if (cursor.atLineEnd()) {
    cursor.take();
    if (!cursor.atEnd() && cursor.bytes[cursor.at - 1] == '\r' && cursor.peek() == '\n') {
      cursor.take();
    }
    return true;
  }
  for (;;) {
    const bool read = !cursor.atEnd() && cursor.peek() == '"'
                          ? readQuotedField(cursor, fileName, out, error)
                          : readPlainField(cursor, fileName, out, error);
    if (!read) return false;
    out.endField();
    if (cursor.atEnd()) return true;
    const char c = cursor.take();
    if (c == cursor.separator) continue;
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

std::size_t CsvFields::size() const {
  return rows_->width_;
}

std::string_view CsvFields::operator[](std::size_t k) const {
  const std::size_t at = row_ * rows_->width_ + k;
  const std::size_t begin = at == 0 ? 0 : rows_->ends_[at - 1];
  return std::string_view(rows_->text_).substr(begin, rows_->ends_[at] - begin);
}

std::vector<std::string> CsvFields::strings() const {
  std::vector<std::string> fields;
  fields.reserve(size());
  for (std::size_t k = 0; k < size(); ++k) fields.emplace_back((*this)[k]);
  return fields;
}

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
  if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) {
    error = csvFault(fileName, 0, 0, "a file of 4 GiB or more is too large for such a list");
    return false;
  }
  // Spreadsheets offer "Unicode text" beside CSV: UTF-16, which starts
  // with its byte-order mark.
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    error = csvFault(fileName, 1, 0, "UTF-16 text: save the file as UTF-8 (CSV UTF-8)");
    return false;
  }
  Cursor cursor{bytes};
  if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
    cursor.at = kUtf8ByteOrderMark.size();
  }
  if (!checkUtf8(cursor, fileName, error)) return false;
  cursor.separator = separatorOf(bytes.substr(cursor.at));
  table.separator = cursor.separator;

  // Sized once from what the bytes can hold at most, so the buffers never
  // grow by copying (which would need twice their size for a moment).
  const std::string_view rest = bytes.substr(cursor.at);
  const std::size_t lineEnds = static_cast<std::size_t>(
      std::count_if(rest.begin(), rest.end(), [](char c) { return c == '\n' || c == '\r'; }));
  const std::size_t separators =
      static_cast<std::size_t>(std::count(rest.begin(), rest.end(), cursor.separator));
  CsvBuilder out(table.rows);
  out.reserve(rest.size(), separators + lineEnds + 1, lineEnds + 1);

  bool haveHeader = false;
  while (!cursor.atEnd()) {
    const std::size_t line = cursor.line;
    if (!readRecord(cursor, fileName, out, error)) return false;
    if (out.fields() == 0) continue;
    if (!haveHeader) {
      for (std::size_t k = 0; k < out.fields(); ++k) table.header.emplace_back(out.field(k));
      out.drop();
      if (!checkHeader(table.header, line, fileName, error)) return false;
      out.setWidth(table.header.size());
      table.headerLine = line;
      haveHeader = true;
      continue;
    }
    if (out.fields() != table.header.size()) {
      error = csvFault(fileName, line, 0,
                       std::to_string(out.fields()) + " fields where the header has " +
                           std::to_string(table.header.size()));
      return false;
    }
    out.keep(line);
  }
  if (!haveHeader) {
    error = csvFault(fileName, cursor.line, 0, "no header row");
    return false;
  }
  return true;
}

}  // namespace quorvane
