// Small calendars for the calendar tests: German names, Saturday and Sunday
// as the weekend, and the holidays a test asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"

inline Holiday makeHoliday(const std::string& name, char letter, int parameter,
                           bool dayOff = true, int firstYear = 0, int lastYear = 0,
                           int weekday = 0) {
  Holiday holiday;
  holiday.name = name;
  holiday.rule.letter = letter;
  holiday.rule.parameter = static_cast<std::int16_t>(parameter);
  holiday.rule.dayOff = dayOff ? 1 : 0;
  holiday.rule.firstYear = static_cast<std::int16_t>(firstYear);
  holiday.rule.lastYear = static_cast<std::int16_t>(lastYear);
  holiday.rule.weekday = static_cast<std::uint8_t>(weekday);
  return holiday;
}

inline void giveGermanNames(Calendar& calendar) {
  calendar.setWeekdayNames(
      {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"});
  calendar.setMonthNames({"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli",
                          "August", "September", "Oktober", "November", "Dezember"});
}

// A kind 'G' (or, with `substitute`, kind 'E') calendar with the given
// holidays.
inline std::unique_ptr<Calendar> testCalendar(std::vector<Holiday> holidays = {},
                                              bool substitute = false) {
  std::unique_ptr<Calendar> calendar;
  if (substitute) {
    calendar = std::make_unique<SubstituteDayCalendar>();
  } else {
    calendar = std::make_unique<Calendar>();
  }
  giveGermanNames(*calendar);
  calendar->setHolidays(std::move(holidays));
  return calendar;
}
