// The date that the yearly rule dialog starts from: the stored day and
// month of a yearly rule placed in a year that has them, or the calendar's
// current date.
#pragma once

#include "calendar/calendar.h"
#include "store/recurrence_rule.h"

// For a yearly rule, its day and month in the current date's year, or in
// the nearest later (else earlier) year that has that date, so that
// 29 February stays 29 February in any year. A rule of another kind, or a
// day and month that no year has, gives the current date.
DayNumber yearRuleDate(const RecurrenceRule& rule, const Calendar& calendar);
