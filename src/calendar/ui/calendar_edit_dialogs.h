// The editing dialogs of the calendar definition: weekday names ("WTDLG"),
// month names ("MONDLG"), the weekend ("WEDLG") and the holidays ("FTDLG"
// with the rule dialogs). Each works on a copy; only OK with an actual
// change replaces the calendar's data, sets its modified flag and tells
// the calendar windows.
#pragma once

#include "calendar/calendar.h"

class QWidget;

void editWeekdayNames(QWidget* owner, Calendar& calendar);
void editMonthNames(QWidget* owner, Calendar& calendar);
void editWeekend(QWidget* owner, Calendar& calendar);
void editHolidays(QWidget* owner, Calendar& calendar);
