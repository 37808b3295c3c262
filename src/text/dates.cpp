/*
 * Writes a LocalTime as fixed-width text, MM-DD-YYYY or HH:MM:SS, two digits at a time.
 */
#include <string>

#include "text/text.h"

namespace quorvane {

namespace {

// Keeps the last two decimal digits: 7 gives 07, 123 gives 23. value must not be negative.
void appendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + (value / 10) % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::string dateText(const LocalTime& time) {
  std::string text;
  appendTwoDigits(text, time.month);
  text.push_back('-');
  appendTwoDigits(text, time.day);
  text.push_back('-');
  // 2024 is written as 20, then 24.
  appendTwoDigits(text, time.year / 100);
  appendTwoDigits(text, time.year % 100);
  return text;
}

std::string timeText(const LocalTime& time) {
  std::string text;
  appendTwoDigits(text, time.hour);
  text.push_back(':');
  appendTwoDigits(text, time.minute);
  text.push_back(':');
  appendTwoDigits(text, time.second);
  return text;
}

}  // namespace quorvane
