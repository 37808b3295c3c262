// attribute_text: an attribute table made from CSV text, as a run reads its
// attribute file (the CSV reader, then the attribute rules).
#pragma once

#include <string>
#include <string_view>

#include "compare/compare.h"
#include "text/csv_reader.h"

namespace quorvane::testing {

// False with the first fault's message (named after the file "a.csv").
inline bool attributesFromText(std::string_view csv, AttributeTable& table, std::string& error) {
  CsvTable rows;
  return readCsv(csv, "a.csv", rows, error) && attributesFromCsv(rows, "a.csv", table, error);
}

}  // namespace quorvane::testing
