// Date arithmetic, stepping and the definition fields of the Calendar.
#include "calendar/calendar.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Converts between dates and day numbers, steps dates by day, month and year, and holds the header
// bytes, names and holidays of a Calendar. dayNumberOf and dateOf are inverses, and the weekday,
// week and current-date functions build on them. The current date is kept only as a day number, so
// a month or year step unpacks it, changes the parts and packs it again. Weekend and holiday count
// live in the raw header bytes. The setters here leave the modified flag alone, so a caller must
// set it for the destructor to offer a save.
HeaderBytes defaultHeader() {
  HeaderBytes header{};
  header[kSignatureLengthOffset] = static_cast<unsigned char>(kSignatureLength);
  std::memcpy(&header[kSignatureOffset], kSignatureText, kSignatureLength - 1);
  // The stored length counts this end byte too, which is why one character fewer is copied above;
  // signatureMatches in the reader tests the same layout.
  header[kSignatureOffset + kSignatureLength - 1] = kSignatureEnd;
  header[kKindOffset] = static_cast<unsigned char>(kKindPlain);
  header[kWeekdayCountOffset] = kWeekdayCount;
  header[kMonthCountOffset] = kMonthCount;
  header[kWeekendDay1Offset] = 5;  // Saturday
  header[kWeekendActive1Offset] = 1;
  header[kWeekendDay2Offset] = kSunday;
  header[kWeekendActive2Offset] = 1;
  return header;
}

Date systemDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

}  // namespace

Calendar::Calendar() : header_(defaultHeader()) { setToday(); }

Calendar::~Calendar() {
  if (modified_) saveDefinition(true);
}

// Counts the year from March, so that the leap day is the last day of the counted year and (153 *
// m + 2) / 5 gives the days before month m. 1 January 1582 becomes m = 10, y = 1581: 547863 +
// 29585 + 306 + 1 + 1721119 = 2298874, which is kFirstDayNumber.
DayNumber Calendar::dayNumberOf(int day, int month, int year) {
  std::int32_t m, y;
  if (month > 2) {
    m = month - 3;
    y = year;
  } else {
    m = month + 9;
    y = year - 1;
  }
  const std::int32_t c = y / 100;
  const std::int32_t a = y % 100;
  return (146097 * c) / 4 + (1461 * a) / 4 + (153 * m + 2) / 5 + day + 1721119;
}

// Undoes dayNumberOf by splitting off centuries, then years, then March-based months. For 2298874,
// j is 577755, giving c = 15, a = 81 and m = 10, hence 1 January 1582.
void Calendar::dateOf(DayNumber value, int& day, int& month, int& year) {
  // In 64 bits: a day number from a damaged record (up to INT_MAX) must not
  // overflow; the days of the calendar give the same results either way.
  const std::int64_t j = static_cast<std::int64_t>(value) - 1721119;
  std::int64_t t = 4 * j - 1;
  const std::int64_t c = t / 146097;
  std::int64_t d = (t - 146097 * c) / 4;
  t = 4 * d + 3;
  const std::int64_t a = t / 1461;
  d = (t % 1461 + 4) / 4;
  const std::int64_t m = (5 * d - 3) / 153;
  day = static_cast<int>(((5 * d - 3) % 153 + 5) / 5);
  year = static_cast<int>(100 * c + a);
  // Months 10 and 11 of the March-based year are January and February, which belong to the next
  // calendar year.
  if (m < 10) {
    month = static_cast<int>(m + 3);
  } else {
    month = static_cast<int>(m - 9);
    ++year;
  }
}

Date Calendar::dateOf(DayNumber value) {
  Date date;
  dateOf(value, date.day, date.month, date.year);
  return date;
}

bool Calendar::addYears(int n, int& year) {
  const long sum = static_cast<long>(year) + n;
  if (sum < kFirstYear || sum > kLastYear) return false;
  year = static_cast<int>(sum);
  return true;
}

int Calendar::daysInMonth(int month, int year) {
  switch (month) {
    case 2: return isLeapYear(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

bool Calendar::isLeapYear(int year) {
  // A century year is decided by its century number alone: 1900 gives 19 % 4 = 3 and is common,
  // 2000 gives 20 % 4 = 0 and is a leap year.
  if (year % 100 == 0) return (year / 100) % 4 == 0;
  return year % 4 == 0;
}

int Calendar::weekdayOf(int day, int month, int year) {
  return weekdayOfDayNumber(dayNumberOf(day, month, year));
}

// A multiple of 7 is a Monday. The second modulo keeps the result in 0..6 for negative values as
// well.
int Calendar::weekdayOfDayNumber(DayNumber value) { return ((value % 7) + 7) % 7; }

int Calendar::goldenNumber(int year) {
  const int g = ((year + 1) % 19 + 19) % 19;
  return g == 0 ? 19 : g;
}

// (month + 1) * 306 / 10 follows the uneven month lengths from March on: 1 March of a common year
// is 122 + 1 - 63 = 60. January and February count as months 13 and 14 and need no leap
// correction.
int Calendar::dayOfYear(int day, int month, int year) {
  const int leap = isLeapYear(year) ? 1 : 0;
  if (month >= 3) return ((month + 1) * 306) / 10 + day - (63 - leap);
  return ((month + 13) * 306) / 10 + day - 428;
}

void Calendar::dateOfDayOfYear(int n, int year, int& day, int& month) {
  const int a = n - (isLeapYear(year) ? 1 : 0);
  int d, e;
  if (a >= 60) {
    d = a + 63;
    e = (10 * d) / 306;
    month = e - 1;
  } else {
    d = n + 428;
    e = (10 * d) / 306;
    month = e - 13;
  }
  day = d - (306 * e) / 10;
  // The division lands one month too far on some 31sts: n = 31 gives d = 459, e = 15, so February
  // with day 0, which is turned back into 31 January.
  if (day == 0) {
    day = 31;
    --month;
  }
}

int Calendar::weekOfYear(int day, int month, int year) {
  const DayNumber january1 = dayNumberOf(1, 1, year);
  // Week 1 is the week holding the year's first Thursday, so its Monday may lie in the old
  // December.
  const int firstThursday = 1 + (3 - weekdayOfDayNumber(january1) + 7) % 7;
  const DayNumber monday1 = january1 + (firstThursday - 3) - 1;
  const DayNumber value = dayNumberOf(day, month, year);
  const DayNumber monday = value - weekdayOfDayNumber(value);
  // Days before week 1 take the number of the old year's last week: 1 January 2023, a Sunday,
  // gives 52.
  if (monday < monday1) return weekOfYear(31, 12, year - 1);
  int week = (monday - monday1) / 7 + 1;
  // A week 53 whose 31 December falls on Monday to Wednesday has its Thursday in the new year and
  // is therefore week 1, as for 31 December 2024.
  if (week == 53 && weekdayOf(31, 12, year) < 3) week = 1;
  return week;
}

int Calendar::julianYear(DayNumber value) {
  return static_cast<int>((static_cast<std::int64_t>(value) * 100) / 36525 + 1);
}

int Calendar::yearModulo15(int julianYear) { return ((julianYear - 4713 + 3) % 15 + 15) % 15; }

DayNumber Calendar::todayDayNumber() {
  const Date today = systemDate();
  return dayNumberOf(today.day, today.month, today.year);
}

bool Calendar::isValidDay(int day, int month, int year) const {
  return day >= 1 && day <= daysInMonth(month, year);
}

bool Calendar::isValidMonth(int month, int /*year*/) const {
  return month >= 1 && month <= std::min(monthCount(), kMonthCount);
}

bool Calendar::isValidDate(int day, int month, int year) const {
  // Year and month are tested first because daysInMonth answers 31 for an unknown month.
  return isValidYear(year) && isValidMonth(month, year) && isValidDay(day, month, year);
}

bool Calendar::nextMonth(int& month, int& year) const {
  if (isValidMonth(month + 1, year)) {
    ++month;
    return true;
  }
  // addYears comes before the month is touched, so a refusal at the end of the range leaves both
  // values as they were.
  if (!addYears(1, year)) return false;
  month = 1;
  return true;
}

bool Calendar::previousMonth(int& month, int& year) const {
  if (isValidMonth(month - 1, year)) {
    --month;
    return true;
  }
  if (!addYears(-1, year)) return false;
  month = std::min(monthCount(), kMonthCount);
  return true;
}

bool Calendar::nextDay(int& day, int& month, int& year) const {
  if (day < daysInMonth(month, year)) {
    ++day;
    return true;
  }
  if (!nextMonth(month, year)) return false;
  day = 1;
  return true;
}

bool Calendar::previousDay(int& day, int& month, int& year) const {
  if (day >= 2) {
    --day;
    return true;
  }
  if (!previousMonth(month, year)) return false;
  day = daysInMonth(month, year);
  return true;
}

void Calendar::getCurrentDate(int& day, int& month, int& year) const {
  dateOf(currentDate_, day, month, year);
}

void Calendar::setCurrentDate(int day, int month, int year) {
  currentDate_ = dayNumberOf(day, month, year);
}

void Calendar::setToday() { currentDate_ = todayDayNumber(); }

void Calendar::stepCurrentDays(int n) {
  // Added in 64 bits so that a large n cannot wrap round into the valid range.
  const std::int64_t target = static_cast<std::int64_t>(currentDate_) + n;
  if (target >= kFirstDayNumber && target <= kLastDayNumber)
    currentDate_ = static_cast<DayNumber>(target);
}

void Calendar::stepCurrentMonth(bool forward) {
  int day, month, year;
  getCurrentDate(day, month, year);
  const bool stepped = forward ? nextMonth(month, year) : previousMonth(month, year);
  if (!stepped) return;
  // Without this cut, 31 January would step to 31 February, which dayNumberOf carries on into
  // March.
  day = std::min(day, daysInMonth(month, year));
  setCurrentDate(day, month, year);
}

void Calendar::stepCurrentYears(int n) {
  int day, month, year;
  getCurrentDate(day, month, year);
  if (!addYears(n, year)) return;
  // The day is passed on uncut; dayNumberOf turns 29 February of a common year into 1 March.
  setCurrentDate(day, month, year);
}

int Calendar::holidayCountField() const {
  // Low byte first, read as signed 16 bits: bytes 44 and 1 give 300, and a set top bit gives a
  // negative count, which the reader refuses.
  return static_cast<std::int16_t>(header_[kHolidayCountOffset] |
                                   (header_[kHolidayCountOffset + 1] << 8));
}

int Calendar::weekendDay(int which) const {
  return header_[which == 0 ? kWeekendDay1Offset : kWeekendDay2Offset];
}

bool Calendar::isWeekendActive(int which) const {
  return header_[which == 0 ? kWeekendActive1Offset : kWeekendActive2Offset] != 0;
}

void Calendar::setWeekend(int which, int weekday, bool active) {
  header_[which == 0 ? kWeekendDay1Offset : kWeekendDay2Offset] =
      static_cast<unsigned char>(weekday);
  header_[which == 0 ? kWeekendActive1Offset : kWeekendActive2Offset] = active ? 1 : 0;
}

std::string Calendar::weekdayName(int weekday) const {
  // Checked against the names actually held, since the list is empty in a new calendar and may be
  // short after a partial read.
  if (weekday < 0 || weekday >= static_cast<int>(weekdayNames_.size())) return std::string();
  return weekdayNames_[weekday];
}

std::string Calendar::monthName(int month) const {
  if (month < 1 || month > static_cast<int>(monthNames_.size())) return std::string();
  return monthNames_[month - 1];
}

std::string Calendar::weekdayNameOf(DayNumber value) const {
  if (!isInRange(value)) return std::string();
  return weekdayName(weekdayOfDayNumber(value));
}

void Calendar::setHolidays(std::vector<Holiday> holidays) {
  // Count, list flag and per-year table change together with the list, because the table holds
  // indices into it.
  holidays_ = std::move(holidays);
  const auto count = static_cast<std::uint16_t>(holidays_.size());
  header_[kHolidayCountOffset] = static_cast<unsigned char>(count & 0xFF);
  header_[kHolidayCountOffset + 1] = static_cast<unsigned char>(count >> 8);
  hasHolidayList_ = true;
  invalidateHolidayTable();
}
