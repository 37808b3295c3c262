// csv_reader: comma-separated text, as the files a study keeps beside its
// data (a roster, aliases, attributes) are saved by spreadsheets.
//
// Owns the reading of RFC 4180 text into rows of fields: a header row, then
// one row per record; a field between double quotes may hold the separator,
// line ends and doubled double quotes; records end in CR LF or LF (a lone CR
// too); a UTF-8 byte-order mark at the start is skipped; every field must be
// UTF-8 text. Lines holding nothing at all are skipped. The separator is the
// comma, or the semicolon when the header row holds semicolons and no comma
// outside quotes (how spreadsheets save CSV where the comma is the decimal
// mark). What the columns mean is the caller's. Pure: it reads the bytes it
// is given and makes no system call.
//
// The rows are kept compact: every field's text in one buffer and one offset
// per field, so a table takes about its file's size and four bytes a field
// (a file of 4 GiB or more is refused).
//
// Fails with one message naming the file, the line and the column (counted
// in characters from 1) of the first fault: a stray double quote, text after
// a closing quote, a quoted field left open, bytes that are not UTF-8, a row
// whose number of fields differs from the header's, an empty or repeated
// header name, no header at all, or UTF-16 text (its byte-order mark).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class CsvRows;

// The fields of one row, as views into the table's buffer: valid while the
// table lives and is not read into again.
class CsvFields {
 public:
  CsvFields(const CsvRows& rows, std::size_t row) : rows_(&rows), row_(row) {}
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  std::string_view operator[](std::size_t k) const;
  std::string_view front() const { return (*this)[0]; }
  std::vector<std::string> strings() const;

 private:
  const CsvRows* rows_;
  std::size_t row_;
};

struct CsvRow {
  std::size_t line = 0;  // where the row starts, counted from 1
  CsvFields fields;
};

// The records after the header, in order; each row is made when asked for.
class CsvRows {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CsvRow;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = CsvRow;
    Iterator(const CsvRows& rows, std::size_t at) : rows_(&rows), at_(at) {}
    CsvRow operator*() const { return (*rows_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const CsvRows* rows_;
    std::size_t at_;
  };

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  CsvRow operator[](std::size_t r) const { return CsvRow{lines_[r], CsvFields(*this, r)}; }
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size()); }

 private:
  friend class CsvFields;
  friend class CsvBuilder;
  std::size_t width_ = 0;
  std::string text_;                 // every field's text, one after another
  std::vector<std::uint32_t> ends_;  // where each field ends in text_
  std::vector<std::uint32_t> lines_;
};

struct CsvTable {
  std::vector<std::string> header;
  std::size_t headerLine = 0;  // where the header row stands, counted from 1
  CsvRows rows;
  char separator = ',';  // ';' for a file saved with semicolons

  // The index of the header's column called name, if there is one.
  std::optional<std::size_t> column(std::string_view name) const;
};

// Reads bytes (the whole file) into table. Returns false with error set to
// "<fileName>:<line>:<column>: <what is wrong>" (column left out when the
// fault is a whole row's); table is then incomplete. Throws std::bad_alloc
// when the rows do not fit in memory.
bool readCsv(std::string_view bytes, std::string_view fileName, CsvTable& table,
             std::string& error);

// The message of a fault in such a file: "<fileName>:<line>:<column>: <what>",
// the line or the column left out when 0 (a fault of the whole file, or of
// a whole row); for the readers of the rows too, so that every message of a
// table reads alike.
std::string csvFault(std::string_view fileName, std::size_t line, std::size_t column,
                     std::string_view what);

}  // namespace quorvane
