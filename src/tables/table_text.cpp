/*
 * Appends floating-point values as text through std::to_chars, which ignores the locale; the CSV
 * and XML forms differ in how they treat values that are not finite.
 */
#include "tables/table_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quorvane {
namespace {

void appendShortest(std::string& out, float value) {
  char text[32];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

void appendShortestDouble(std::string& out, double value) {
  // The longest shortest form of a double has 24 characters, so the result needs no check.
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

}  // namespace quorvane
