// "Feiertage einer Region": the dialog ("REGIONDLG") that gives the loaded
// calendar the holidays of a German state, Austria or an Austrian state,
// Switzerland or a canton. A search field narrows the list; after OK a
// question says what will change (which holidays come and go, which of
// the user's own stay at the end). Yes replaces the holiday list in
// memory (saved as every change of the definition is: "Speichern" or the
// question at the end), tells the calendar windows, and remembers the
// region in LumoRask.INI.
#pragma once

#include <string>

#include "calendar/calendar.h"

class QWidget;

void chooseHolidayRegion(QWidget* owner, Calendar& calendar);

// The remembered region as the about box shows it ("Bayern (DE-BY)"),
// Windows-1252; "" when none is remembered.
std::string chosenRegionText();
