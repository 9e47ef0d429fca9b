// The calendar: every date of the program is a DayNumber (the Julian Day
// Number, Gregorian calendar throughout, 1 January 1582 to 31 December 2399)
// and every date computation goes through a `Calendar`.
//
// A `Calendar` holds the loaded calendar definition (weekday and month
// names, weekend, holidays; see calendar_definition.h for loading and
// saving), a per-year table of the holidays of each day, and the current
// date that the calendar windows move about. The arithmetic needs no
// definition; those operations are static. Kind 'E' (SubstituteDayCalendar)
// overrides only the free-day test.
//
// Values out of range never crash: stepping past the range ends reports
// false and changes nothing, names of unknown indices are empty, holiday
// questions about days outside a year give no holiday.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calendar/calendar_file_format.h"
#include "calendar/holiday_rule.h"

using DayNumber = std::int32_t;

constexpr int kFirstYear = 1582;
constexpr int kLastYear = 2399;
constexpr DayNumber kFirstDayNumber = 2298874;  // 1 January 1582
constexpr DayNumber kLastDayNumber = 2597641;   // 31 December 2399
constexpr int kWeekdayCount = 7;
constexpr int kMonthCount = 12;
constexpr int kGridRows = 6;
constexpr int kSunday = 6;  // weekdays count from 0 = Monday

constexpr char kKindPlain = 'G';
constexpr char kKindSubstitute = 'E';

// The holiday table holds entries for days 1..386 of a year, each with up to
// four indices into the holiday list; -1 marks an empty slot.
constexpr int kHolidayTableDays = 386;
constexpr int kHolidaysPerDay = 4;
using HolidayIndices = std::array<std::int16_t, kHolidaysPerDay>;

struct Date {
  int day = 0;
  int month = 0;
  int year = 0;
  bool operator==(const Date& o) const { return day == o.day && month == o.month && year == o.year; }
  bool operator!=(const Date& o) const { return !(*this == o); }
};

using HeaderBytes = std::array<unsigned char, kHeaderSize>;

class Calendar {
 public:
  // A calendar of kind 'G' with no names and no holidays, Saturday and
  // Sunday as its (active) weekend, and today as its current date.
  Calendar();
  // Offers to save a modified definition (saveDefinition(true)).
  virtual ~Calendar();
  Calendar(const Calendar&) = delete;
  Calendar& operator=(const Calendar&) = delete;

  // --- Arithmetic ------------------------------------------------------
  // Days beyond a month's length count on into the next month (31 April is
  // 1 May, day 0 the last day of the month before).
  static DayNumber dayNumberOf(int day, int month, int year);
  static Date dateOf(DayNumber value);
  static void dateOf(DayNumber value, int& day, int& month, int& year);

  static constexpr int firstYear() { return kFirstYear; }
  static constexpr int lastYear() { return kLastYear; }
  static constexpr DayNumber firstDayNumber() { return kFirstDayNumber; }
  static constexpr DayNumber lastDayNumber() { return kLastDayNumber; }
  static bool isValidYear(int year) { return year >= kFirstYear && year <= kLastYear; }
  static bool isInRange(DayNumber value) {
    return value >= kFirstDayNumber && value <= kLastDayNumber;
  }
  // year += n when the result is a valid year; otherwise false, unchanged.
  static bool addYears(int n, int& year);
  static int daysInMonth(int month, int year);
  static bool isLeapYear(int year);
  static int daysInYear(int year) { return isLeapYear(year) ? 366 : 365; }
  // 0 = Monday ... 6 = Sunday.
  static int weekdayOf(int day, int month, int year);
  static int weekdayOfDayNumber(DayNumber value);
  static int goldenNumber(int year);
  static int dayOfYear(int day, int month, int year);
  // The inverse of dayOfYear for 1..daysInYear; other values of `n` are
  // carried by the same formulas into the neighbouring years' months.
  static void dateOfDayOfYear(int n, int year, int& day, int& month);
  // ISO 8601 week number.
  static int weekOfYear(int day, int month, int year);
  // (value * 100) div 36525 + 1.
  static int julianYear(DayNumber value);
  // (julianYear - 4713 + 3) mod 15, in 0..14.
  static int yearModulo15(int julianYear);
  // Day of the year of Easter Sunday / of the first Sunday of Advent.
  static int easterSunday(int year);
  static int firstAdvent(int year);
  // The day of the year on which `rule` falls in `year`, 0 for none. 'A' and
  // 'O' rules are not checked against the year: the result may be negative
  // or beyond the year's last day.
  static int holidayDayOfYear(const HolidayRule& rule, int year);
  // Today's system date as a day number.
  static DayNumber todayDayNumber();

  // --- Validity and stepping (use the definition's month count) ----------
  bool isValidDay(int day, int month, int year) const;
  bool isValidMonth(int month, int year) const;
  bool isValidDate(int day, int month, int year) const;
  // Each returns false and leaves the values unchanged at the range ends.
  bool nextDay(int& day, int& month, int& year) const;
  bool previousDay(int& day, int& month, int& year) const;
  bool nextMonth(int& month, int& year) const;
  bool previousMonth(int& month, int& year) const;

  // --- Current date ------------------------------------------------------
  DayNumber currentDate() const { return currentDate_; }
  void setCurrentDayNumber(DayNumber value) { currentDate_ = value; }
  void getCurrentDate(int& day, int& month, int& year) const;
  void setCurrentDate(int day, int month, int year);
  void setToday();
  // Each does nothing when the step would leave the range.
  void stepCurrentDays(int n);
  void stepCurrentMonth(bool forward);  // the day is cut to the new month's length
  void stepCurrentYears(int n);         // 29 February into a common year gives 1 March

  // --- Free days and holidays -------------------------------------------
  // `n` must be the day of the year of (day, month, year).
  virtual bool isFreeDay(int n, int day, int month, int year) const;
  bool isFreeDayNumber(DayNumber value) const;
  // The holiday indices recorded for day `n` of `year`; four -1 for a day
  // outside 1..386 or a calendar without holidays.
  HolidayIndices holidaysOfDay(int n, int year) const;
  // The name of the first day-off holiday of a free day; "" otherwise.
  std::string holidayNameOf(DayNumber value) const;
  // The position of the day among the working days of its month; 0 when
  // the day itself is free.
  int workingDayOfMonth(int day, int month, int year) const;
  // The number of working days from 1 January up to and including the day:
  // a free day gets the number of the last working day before it, 0 when
  // none precedes it in the year.
  int workingDayOfYear(int day, int month, int year) const;
  // Makes the next holiday question rebuild the per-year table; needed after
  // every change of the holiday list.
  void invalidateHolidayTable() { tableYear_ = 0; }

  // --- Definition -------------------------------------------------------
  bool isLoaded() const { return loaded_; }
  void setLoaded(bool loaded) { loaded_ = loaded; }
  bool isModified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }
  // The full name of the definition file this calendar was loaded from.
  const std::string& fileName() const { return fileName_; }
  void setFileName(const std::string& name) { fileName_ = name; }

  // The 75 header bytes, kept as stored.
  const HeaderBytes& header() const { return header_; }
  void setHeader(const HeaderBytes& header) { header_ = header; }
  char kind() const { return static_cast<char>(header_[kKindOffset]); }
  int weekdayCount() const { return header_[kWeekdayCountOffset]; }
  int monthCount() const { return header_[kMonthCountOffset]; }
  int holidayCountField() const;
  // `which` is 0 or 1 (the dialog's "Saturday" and "Sunday" slots).
  int weekendDay(int which) const;
  bool isWeekendActive(int which) const;
  void setWeekend(int which, int weekday, bool active);
  int gridRows() const { return kGridRows; }

  // Names are Windows-1252. Out-of-range indices give "".
  std::string weekdayName(int weekday) const;  // 0 = Monday
  std::string monthName(int month) const;      // 1 = January
  std::string weekdayNameOf(DayNumber value) const;  // "" outside the range
  const std::vector<std::string>& weekdayNames() const { return weekdayNames_; }
  const std::vector<std::string>& monthNames() const { return monthNames_; }
  void setWeekdayNames(std::vector<std::string> names) { weekdayNames_ = std::move(names); }
  void setMonthNames(std::vector<std::string> names) { monthNames_ = std::move(names); }

  const std::vector<Holiday>& holidays() const { return holidays_; }
  // Replaces the holiday list, sets the header's holidayCount to match and
  // drops the per-year table.
  void setHolidays(std::vector<Holiday> holidays);
  // Whether the definition file was read as far as the holiday list; a
  // calendar without one has no holiday on any day.
  bool hasHolidayList() const { return hasHolidayList_; }
  void setHasHolidayList(bool has) { hasHolidayList_ = has; }

  // Writes the definition back to fileName() (calendar_definition_writer.cc).
  // With `ask`, first asks "Änderungen in Datei %s speichern?": No clears the
  // modified flag and gives true without writing, Cancel gives false.
  // Before the first save of a run the old file becomes the ".GK~" backup;
  // the new file is written under a temporary name and renamed into place,
  // so a failed save leaves the old file. False when writing failed
  // (modified stays set). A calendar that was read only in part is never
  // written: saving says so and gives false (with `ask`: clears the
  // modified flag and gives true, so that the program can end).
  bool saveDefinition(bool ask);

 protected:
  // The plain free-day test (weekend or a day-off holiday).
  bool isPlainFreeDay(int n, int day, int month, int year) const;
  void setKind(char kind) { header_[kKindOffset] = static_cast<unsigned char>(kind); }

 private:
  void rebuildHolidayTable(int year) const;

  bool modified_ = false;
  HeaderBytes header_{};
  std::string fileName_;
  DayNumber currentDate_ = 0;
  std::vector<std::string> weekdayNames_;
  std::vector<std::string> monthNames_;
  std::vector<Holiday> holidays_;
  bool hasHolidayList_ = false;
  mutable std::array<HolidayIndices, kHolidayTableDays + 1> table_{};
  mutable int tableYear_ = 0;
  bool loaded_ = true;
  bool backupMade_ = false;
};

// Kind 'E': a working day that follows a run of free days in which an
// active weekend day carries a day-off holiday is free too.
class SubstituteDayCalendar : public Calendar {
 public:
  SubstituteDayCalendar();
  bool isFreeDay(int n, int day, int month, int year) const override;
};
