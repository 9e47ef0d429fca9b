// Opening the three calendar windows (month grid, information, calculator)
// as MDI children of the frame, and the date dialog DATEDLG through which
// other windows let the user pick a date.
#pragma once

#include <string>

#include "calendar/calendar.h"

class QWidget;

// Each opens one more window on `calendar` in the frame (frame_host.h).
void openCalendarGrid(Calendar& calendar);
void openCalendarInfo(Calendar& calendar);
void openCalendarCalculator(Calendar& calendar);

// The modal date dialog "DATEDLG" titled `title` (Windows-1252). Gives the
// date chosen with OK, or 0 for Cancel. The calendar's current date is the
// same afterwards as before; open calendar windows are told so if the
// dialog had moved it.
DayNumber pickDate(QWidget* parent, Calendar& calendar, const std::string& title);
