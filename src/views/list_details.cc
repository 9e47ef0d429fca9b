// The details lines of the list window.
#include "views/list_details.h"

#include <cstdio>

#include "common/string_table.h"

std::string detailsFirstLine(const std::string& ruleDescription) {
  return stringText(67) + ": " + ruleDescription;
}

std::string detailsSecondLine(const Calendar& calendar, const AppointmentRecord& record) {
  std::string line;
  if (record.startTime != -1) {
    char duration[16];
    // Padded to four places, so a duration of 60 becomes "  60" and stands three blanks behind the
    // colon.
    std::snprintf(duration, sizeof duration, "%4d", record.duration);
    line = stringText(68) + ": " + duration + " " + stringText(71) + "      ";
  }
  // Without a start time `line` is still empty here, so the weekday begins the line; with the date
  // out of range too, the result is empty.
  if (Calendar::isInRange(record.date)) {
    line += calendar.weekdayNameOf(record.date);
    std::string holiday = calendar.holidayNameOf(record.date);
    if (!holiday.empty()) line += " (" + holiday.substr(0, kDetailsHolidayLength) + ")";
  }
  return line;
}
