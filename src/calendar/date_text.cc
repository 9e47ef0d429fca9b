// Date texts: the display form and the parsers of typed dates.
#include "calendar/date_text.h"

#include <algorithm>
#include <cstdio>

#include "common/file_names.h"
#include "common/prompts.h"

namespace {

constexpr std::size_t kParsedLength = 40;

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

void showInvalidDate() {
  prompts().messageBox("Datum ung\xFCltig!", "", MessageIcon::exclamation, MessageButtons::ok);
}

// Reads a signed decimal number that fills the whole of `field`.
bool readNumber(const std::string& field, int* value) {
  if (field.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (field[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i == field.size()) return false;
  long result = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    result = result * 10 + (field[i] - '0');
    if (result > 99999) return false;  // no date part is that long
  }
  *value = static_cast<int>(negative ? -result : result);
  return true;
}

// Takes the longest run of digits and "-" off the front of `rest`, then one
// more character as the separator.
std::string takeField(std::string& rest) {
  std::size_t end = 0;
  while (end < rest.size() && isNumberChar(rest[end])) ++end;
  std::string field = rest.substr(0, end);
  rest.erase(0, end < rest.size() ? end + 1 : end);
  return field;
}

// The month whose name (in capitals) contains the typed word; 0 for none.
int monthByName(const Calendar& calendar, const std::string& word) {
  if (word.empty()) return 0;
  const std::string wanted = upperAscii(word);
  const int count = std::min<int>(calendar.monthCount(), static_cast<int>(calendar.monthNames().size()));
  for (int month = 1; month <= count; ++month)
    if (upperAscii(calendar.monthName(month)).find(wanted) != std::string::npos) return month;
  return 0;
}

bool parseParts(const Calendar& calendar, const std::string& text, Date* date) {
  std::string rest = text.substr(0, kParsedLength);
  int day = 0, month = 0, year = 0;
  calendar.getCurrentDate(day, month, year);

  if (!readNumber(takeField(rest), &day)) return false;
  // The day must be followed by a separator and more text.
  if (rest.empty()) return false;

  if (isNumberChar(rest[0])) {
    if (!readNumber(takeField(rest), &month)) return false;
  } else {
    std::size_t start = rest.find_first_not_of(' ');
    rest.erase(0, start == std::string::npos ? rest.size() : start);
    const std::size_t blank = rest.find(' ');
    const std::string word = rest.substr(0, blank);
    month = monthByName(calendar, word);
    if (month == 0) return false;
    rest.erase(0, blank == std::string::npos ? rest.size() : blank + 1);
  }

  if (!rest.empty()) {
    const std::string field = takeField(rest);
    if (!readNumber(field, &year)) return false;
    if (!rest.empty()) return false;
    if (year >= 1 && year <= 79) {
      year += 2000;
    } else if (year >= 80 && year <= 99) {
      year += 1900;
    }
  }
  if (!calendar.isValidDate(day, month, year)) return false;
  *date = Date{day, month, year};
  return true;
}

// The year of the current date, moved to a common year.
int referenceYear(const Calendar& calendar) {
  int year = Calendar::dateOf(calendar.currentDate()).year;
  if (!Calendar::isValidYear(year)) year = kFirstYear;
  while (Calendar::isLeapYear(year)) {
    if (!Calendar::addYears(1, year)) Calendar::addYears(-1, year);
  }
  return year;
}

}  // namespace

std::string dateTextOf(int day, int month, int year) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%2d.%2d.%5d", day, month, year);
  return buffer;
}

std::string dateText(DayNumber value) {
  const Date date = Calendar::dateOf(value);
  return dateTextOf(date.day, date.month, date.year);
}

std::string currentDateText(const Calendar& calendar) { return dateText(calendar.currentDate()); }

bool readDateText(Calendar& calendar, const std::string& text, DayNumber* value) {
  Date date;
  if (!parseParts(calendar, text, &date)) {
    showInvalidDate();
    return false;
  }
  *value = Calendar::dayNumberOf(date.day, date.month, date.year);
  return true;
}

bool parseDateText(Calendar& calendar, const std::string& text) {
  DayNumber value = 0;
  if (!readDateText(calendar, text, &value)) return false;
  calendar.setCurrentDayNumber(value);
  return true;
}

std::string dayOfYearText(const Calendar& calendar, int n) {
  int day, month;
  Calendar::dateOfDayOfYear(n, referenceYear(calendar), day, month);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%2d.%2d.", day, month);
  return buffer;
}

int parseDayMonthText(Calendar& calendar, const std::string& text) {
  const int year = referenceYear(calendar);
  std::string rest = text;
  std::size_t start = 0;
  while (start < rest.size() && !isNumberChar(rest[start])) ++start;
  if (start == rest.size()) return 0;
  rest.erase(0, start);
  std::size_t end = 0;
  while (end < rest.size() && isNumberChar(rest[end])) ++end;
  if (end + 1 >= rest.size()) return 0;
  rest[end] = '.';
  std::size_t next = end + 1;
  while (next < rest.size() && !isNumberChar(rest[next])) ++next;
  if (next == rest.size()) return 0;
  rest.erase(end + 1, next - (end + 1));
  while (!rest.empty() && !isNumberChar(rest.back())) rest.pop_back();
  // The date parser reads only the first 40 characters; the reference year
  // must lie inside them, or a long day or month field would push it out
  // and the day would be counted in the current year instead.
  const std::string yearPart = "." + std::to_string(year);
  if (rest.size() + yearPart.size() > kParsedLength) return 0;
  rest += yearPart;
  DayNumber value = 0;
  if (!readDateText(calendar, rest, &value)) return 0;
  const Date date = Calendar::dateOf(value);
  return Calendar::dayOfYear(date.day, date.month, date.year);
}
