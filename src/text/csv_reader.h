// csv_reader: comma-separated text, as the files a study keeps beside its
// data (a roster, aliases, attributes) are saved by spreadsheets.
//
// Owns the reading of RFC 4180 text into rows of fields: a header row, then
// one row per record; a field between double quotes may hold commas, line
// ends and doubled double quotes; records end in CR LF or LF (a lone CR too);
// a UTF-8 byte-order mark at the start is skipped; every field must be UTF-8
// text. Lines holding nothing at all are skipped. What the columns mean is
// the caller's. Pure: it reads the bytes it is given and makes no system
// call.
//
// Fails with one message naming the file, the line and the column (counted
// in characters from 1) of the first fault: a stray double quote, text after
// a closing quote, a quoted field left open, bytes that are not UTF-8, a row
// whose number of fields differs from the header's, an empty or repeated
// header name, or no header at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct CsvRow {
  std::size_t line = 0;  // where the row starts, counted from 1
  std::vector<std::string> fields;
};

struct CsvTable {
  std::vector<std::string> header;
  std::vector<CsvRow> rows;  // the records after the header, in order

  // The index of the header's column called name, if there is one.
  std::optional<std::size_t> column(std::string_view name) const;
};

// Reads bytes (the whole file) into table. Returns false with error set to
// "<fileName>:<line>:<column>: <what is wrong>" (column left out when the
// fault is a whole row's); table is then incomplete.
bool readCsv(std::string_view bytes, std::string_view fileName, CsvTable& table,
             std::string& error);

// The message of a fault in such a file: "<fileName>:<line>:<column>: <what>",
// the line or the column left out when 0 (a fault of the whole file, or of
// a whole row); for the readers of the rows too, so that every message of a
// table reads alike.
std::string csvFault(std::string_view fileName, std::size_t line, std::size_t column,
                     std::string_view what);

}  // namespace quorvane
