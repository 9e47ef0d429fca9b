// The one stepping operation of resubmission rules: from a start day and a
// rule, the day of the next occurrence.
//
// A series is had by calling it again with each result as the new start, as
// the planning run (scheduling/planning_run.h) and the preview
// (views/preview_text.h) do; an iCalendar series is expanded by libical
// instead (ical/ical_event.h).
// The result is always a day of the calendar's range after the start, or 0
// when there is none: the start lies outside the range, a step of month or
// year leaves it, the kind is not 1..10, or the rule's values are outside
// what the rule dialogs allow (an interval below 1, a day, week or
// working-day number of 0, a weekday outside 0..6, a month outside 1..12).
// Every loop is bounded by the range, so a damaged rule or a calendar on
// which every day is free ends with 0 instead of running on.
#pragma once

#include "calendar/calendar.h"
#include "store/recurrence_rule.h"

// `calendar` answers the free-day test; with none, no day is free. The rule
// is only read.
DayNumber nextOccurrence(DayNumber start, const RecurrenceRule& rule, const Calendar* calendar);
