// "Feiertage einer Region": the dialog ("REGIONDLG") that gives the loaded
// calendar the holidays of a German state, Austria or an Austrian state,
// Switzerland or a canton. A search field narrows the list; after OK a
// question says what will change (which holidays come and go, which of
// the user's own stay at the end). Yes replaces the holiday list, tells
// the calendar windows, saves the definition file and, once it is saved,
// remembers the region in LumoRask.INI, so that the two always agree.
#pragma once

#include <string>

#include "calendar/calendar.h"

class QWidget;

void chooseHolidayRegion(QWidget* owner, Calendar& calendar);

// The remembered region as the about box shows it ("Bayern (DE-BY)"),
// Windows-1252; "" when none is remembered.
std::string chosenRegionText();
