// Small calendars and rules for the recurrence, planning and preview tests.
//
// `germanTestCalendar` is a kind 'G' calendar with Saturday and Sunday as
// its weekend, German weekday names and a handful of holidays, enough to
// see a free day move or drop an occurrence.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "recurrence/recurrence_kind.h"
#include "store/recurrence_rule.h"

namespace recurrence_test {

inline DayNumber day(int d, int m, int y) { return Calendar::dayNumberOf(d, m, y); }

inline HolidayRule holidayRule(char letter, int parameter, bool dayOff, int weekday = 0) {
  HolidayRule rule;
  rule.dayOff = dayOff ? 1 : 0;
  rule.letter = letter;
  rule.parameter = static_cast<std::int16_t>(parameter);
  rule.weekday = static_cast<std::uint8_t>(weekday);
  return rule;
}

inline std::unique_ptr<Calendar> germanTestCalendar() {
  auto calendar = std::make_unique<Calendar>();
  calendar->setWeekdayNames({"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag",
                             "Samstag", "Sonntag"});
  calendar->setHolidays({
      {holidayRule('D', 1, true), "Neujahr"},
      {holidayRule('O', 0, true), "Ostersonntag"},
      {holidayRule('O', 1, true), "Ostermontag"},
      {holidayRule('D', 358, false), "Heiligabend"},
      {holidayRule('D', 359, true), "1. Weihnachtstag"},
      {holidayRule('D', 360, true), "2. Weihnachtstag"},
  });
  return calendar;
}

// A calendar on which every day is free, to show that no loop runs away.
inline std::unique_ptr<Calendar> allFreeCalendar() {
  auto calendar = std::make_unique<Calendar>();
  std::vector<Holiday> holidays;
  for (int n = 1; n <= 365; ++n) holidays.push_back({holidayRule('D', n, true), "frei"});
  holidays.push_back({holidayRule('S', 0, true), "Schalttag"});
  calendar->setHolidays(std::move(holidays));
  return calendar;
}

inline RecurrenceRule rule(RecurrenceKind kind, int p1, int p2 = 0, int p3 = 0,
                           int mode = kModeExact, int count = kCountUnlimited) {
  RecurrenceRule r;
  r.kind = static_cast<std::uint8_t>(kind);
  r.setParam(1, static_cast<std::int16_t>(p1));
  r.setParam(2, static_cast<std::int16_t>(p2));
  r.setParam(3, static_cast<std::int16_t>(p3));
  r.holidayMode = static_cast<std::int16_t>(mode);
  r.count = static_cast<std::int16_t>(count);
  return r;
}

inline RecurrenceRule holidayRelativeRule(const HolidayRule& holiday, int offset,
                                          int mode = kModeExact, int count = kCountUnlimited) {
  RecurrenceRule r;
  r.kind = static_cast<std::uint8_t>(RecurrenceKind::HolidayRelative);
  setHolidayRule(r, holiday, static_cast<std::int16_t>(offset));
  r.holidayMode = static_cast<std::int16_t>(mode);
  r.count = static_cast<std::int16_t>(count);
  return r;
}

}  // namespace recurrence_test
