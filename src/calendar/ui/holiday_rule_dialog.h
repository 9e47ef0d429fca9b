// The dialogs of a holiday's rule: "ABHG1" chooses the kind of rule, then
// one of "FTADV", "FTOSTERN", "FTDATUM", "FTWTAG", "FTSJ" takes the rule's
// years, day-off flag and its distance, date or weekday.
#pragma once

#include "calendar/calendar.h"

class QWidget;

// Asks for the kind of rule and then the rule of `holiday`; Cancel in
// either dialog leaves it unchanged. True when the rule was replaced.
bool editHolidayRule(QWidget* owner, Calendar& calendar, Holiday& holiday);

// Reads a signed decimal number that fits 16 bits; blanks around it are
// allowed, anything else is not.
bool readSigned16(const std::string& text, std::int16_t* value);
