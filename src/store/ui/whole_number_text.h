// Reading a whole number typed into a duration field.
//
// The appointment dialogs accept an optional sign and decimal digits,
// with blanks around them; anything else is no number.
#pragma once

#include <cctype>
#include <string>

// True with the value in `*value` when `text` is a whole number of at most
// nine digits; otherwise false and `*value` is 0.
inline bool readWholeNumber(const std::string& text, int* value) {
  *value = 0;
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == end || end - i > 9) return false;
  int result = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    result = result * 10 + (text[i] - '0');
  }
  *value = negative ? -result : result;
  return true;
}
