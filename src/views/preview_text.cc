// Building the lines of the planning preview.
#include "views/preview_text.h"

#include "calendar/date_text.h"
#include "recurrence/next_occurrence.h"

namespace {

// Turns a recurrence rule into the preview's text in three stages. previewDays steps from
// occurrence to occurrence, previewLines has previewLine word each day, and previewText joins and
// cuts the result. Day 0 marks a missing occurrence all the way through, and a null calendar
// leaves the bare date.
constexpr std::size_t kMaxHolidayNameLength = 20;

}  // namespace

std::string previewLine(DayNumber occurrence, const Calendar* calendar) {
  if (occurrence == 0 || !Calendar::isInRange(occurrence)) return "Fehler!";
  std::string line = dateText(occurrence);
  if (calendar == nullptr) return line;
  const Date date = Calendar::dateOf(occurrence);
  const HolidayIndices holidays =
      calendar->holidaysOfDay(Calendar::dayOfYear(date.day, date.month, date.year), date.year);
  const int first = holidays[0];
  // Shown-only holidays count too: the preview names whatever falls on the day.
  if (first >= 0 && first < static_cast<int>(calendar->holidays().size()))
    line += " (" + calendar->holidays()[first].name.substr(0, kMaxHolidayNameLength) + ")";
  if (!calendar->weekdayNames().empty())
    line = calendar->weekdayNameOf(occurrence).substr(0, 2) + "., " + line;
  return line;
}

std::vector<DayNumber> previewDays(DayNumber date, const RecurrenceRule& rule,
                                   const Calendar* calendar, int count) {
  std::vector<DayNumber> days;
  DayNumber day = date;
  for (int i = 0; i < count; ++i) {
    // Once 0 comes up the call is skipped, so 0 is never used as a starting date and the vector
    // still gets `count` entries.
    if (day != 0) day = nextOccurrence(day, rule, calendar);
    days.push_back(day);
  }
  return days;
}

std::vector<std::string> previewLines(DayNumber date, const RecurrenceRule& rule,
                                      const Calendar* calendar, int count) {
  std::vector<std::string> lines;
  for (DayNumber day : previewDays(date, rule, calendar, count))
    lines.push_back(previewLine(day, calendar));
  return lines;
}

std::string previewText(DayNumber date, const RecurrenceRule& rule, const Calendar* calendar) {
  std::string text;
  for (const std::string& line : previewLines(date, rule, calendar)) text += line + '\r';
  // The cut counts characters, not lines: a longer text may end inside a line, without its
  // carriage return.
  if (text.size() > kMaxPreviewTextLength) text.resize(kMaxPreviewTextLength);
  return text;
}
