#include "support/list_properties.h"

#include <cmath>
#include <string>

#include "compare/compare.h"
#include "intake/name_lists.h"
#include "text/csv_reader.h"
#include "text/text.h"

namespace quorvane::testing {
namespace {

constexpr std::string_view kFile = "list.csv";

bool namesTheFile(const std::string& error) {
  return error.rfind(std::string(kFile) + ":", 0) == 0;
}

// No byte of the console form may drive a terminal.
bool shownSafely(std::string_view text) {
  const std::string shown = escapeControls(text, false);
  if (!isValidUtf8(shown)) return false;
  for (char c : shown) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return shown.find("\xE2\x80\xAE") == std::string::npos &&
         shown.find("\xC2\x9B") == std::string::npos;
}

// A cell written by the protecting writer and read back by the reader.
bool readsBack(std::string_view field) {
  if (field.empty()) return true;
  std::string bytes = "h\r\n";
  appendCsvTextCell(bytes, field);
  bytes += "\r\n";
  CsvTable table;
  std::string error;
  if (!readCsv(bytes, kFile, table, error) || table.rows.size() != 1) return false;
  return csvCellText(table.rows[0].fields[0]) == field;
}

}  // namespace

std::string listPropertyFault(std::string_view bytes) {
  CsvTable table;
  std::string error;
  if (!readCsv(bytes, kFile, table, error)) {
    return namesTheFile(error) ? std::string() : "a CSV fault not naming its file: " + error;
  }
  if (table.header.empty()) return "a table without a header";
  for (const std::string& name : table.header) {
    if (!shownSafely(name)) return "a header name shown unsafely";
  }
  for (const CsvRow& row : table.rows) {
    if (row.fields.size() != table.header.size()) return "a row of another width";
    for (std::size_t k = 0; k < row.fields.size(); ++k) {
      const std::string_view field = row.fields[k];
      if (!isValidUtf8(field)) return "a field that is not UTF-8";
      if (!readsBack(field))
        return "a protected cell that does not read back: " + std::string(field);
      if (!shownSafely(field)) return "a field shown unsafely";
    }
  }
  Roster roster;
  if (!rosterFromCsv(table, kFile, roster, error) && !namesTheFile(error)) {
    return "a roster fault not naming its file: " + error;
  }
  NameAliases aliases;
  if (!aliasesFromCsv(table, kFile, aliases, error) && !namesTheFile(error)) {
    return "an aliases fault not naming its file: " + error;
  }
  AttributeTable attributes;
  if (!attributesFromCsv(table, kFile, attributes, error, {-99.0})) {
    return namesTheFile(error) ? std::string()
                               : "an attributes fault not naming its file: " + error;
  }
  for (const std::string& column : attributes.columns) {
    if (escapeControls(column, false) != column) return "an attribute column with a control";
  }
  for (double value : attributes.values) {
    if (std::isinf(value) || std::abs(value) > 1e300) return "an attribute value too large to sum";
  }
  return std::string();
}

}  // namespace quorvane::testing
