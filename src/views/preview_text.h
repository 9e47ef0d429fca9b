// The planning preview: where a resubmission rule leads from an
// appointment's date, as the lines of the preview dialog show it.
//
// Each line is the date text of one occurrence, preceded by the short
// weekday name ("Fr., ") when the calendar has names and followed by the
// day's first holiday (" (Heiligabend)"); a missing occurrence reads
// "Fehler!". The count of the rule plays no part: the preview shows where
// the series would go, not how much of it is left.
//
// Series are expanded in two more places: the planning run
// (scheduling/planning_run.h, with the same nextOccurrence steps, which
// stores the occurrences) and the iCalendar import of an RRULE
// (ical/ical_event.h, through libical).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "store/recurrence_rule.h"

constexpr int kPreviewOccurrences = 10;
// What the preview's text control takes.
constexpr std::size_t kMaxPreviewTextLength = 500;
// String table numbers of the preview's messages.
constexpr int kNoRecurrenceText = 80;  // "Keine Wiedervorlage angegeben!"

// The text of one occurrence, or "Fehler!" for day 0. Windows-1252.
std::string previewLine(DayNumber occurrence, const Calendar* calendar);

// The next `count` occurrences after `date`, each stepped from the one
// before; 0 for a missing one and for every one after it.
std::vector<DayNumber> previewDays(DayNumber date, const RecurrenceRule& rule,
                                   const Calendar* calendar, int count = kPreviewOccurrences);

// The lines of the next `count` occurrences after `date`. Once an
// occurrence is missing, every later line is "Fehler!" too.
std::vector<std::string> previewLines(DayNumber date, const RecurrenceRule& rule,
                                      const Calendar* calendar, int count = kPreviewOccurrences);

// The dialog's text: the ten lines, each ended by a carriage return (13,
// no line feed), at most kMaxPreviewTextLength characters.
std::string previewText(DayNumber date, const RecurrenceRule& rule, const Calendar* calendar);
