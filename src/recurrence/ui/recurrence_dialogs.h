// The resubmission dialogs of the edit-appointment dialog: "WDVSEL", which
// asks for the kind of rule, and the eight rule dialogs that edit it.
//
// Each entry point works on the caller's rule in place and writes it only
// when the user ends with "O&k" (all entries valid) or with
// "K&eine Wiedervorlage" (the rule becomes 17 zero bytes); "&Abbrechen"
// leaves it untouched. The program's calendar (programCalendar()) supplies
// weekday and holiday names, its kind letter and its current date.
#pragma once

#include <QString>

#include "store/recurrence_rule.h"

class QWidget;

// The one-line description of `rule` on the program's calendar, as the
// edit-appointment dialog shows it after a rule dialog has ended.
QString recurrenceDescription(const RecurrenceRule& rule);

// "WDVSEL" and then the rule dialog of the chosen kind. True when the rule
// was written (by a rule dialog or by "Keine Wiedervorlage"); the caller
// then shows its new description.
bool editRecurrenceRule(QWidget* parent, RecurrenceRule& rule);

// The eight rule dialogs on their own (what "WDVSEL" opens), each true
// when it wrote the rule.
bool editDailyRule(QWidget* parent, RecurrenceRule& rule);            // "WDVTAG", kinds 1, 2
bool editMonthDateRule(QWidget* parent, RecurrenceRule& rule);        // "WDVMONATDATUM", kinds 3, 4
bool editMonthWeekRule(QWidget* parent, RecurrenceRule& rule);        // "WDVMONATWOCHE", kind 5
bool editMonthWeekdayRule(QWidget* parent, RecurrenceRule& rule);     // "WDVMONATWT", kind 6
bool editYearRule(QWidget* parent, RecurrenceRule& rule);             // "WDVJAHR", kind 7
bool editWeekRule(QWidget* parent, RecurrenceRule& rule);             // "WDVWOCHE", kind 8
bool editDayOnWeekdayRule(QWidget* parent, RecurrenceRule& rule);     // "WDVBEIDES", kind 9
bool editHolidayRule(QWidget* parent, RecurrenceRule& rule);          // "WDVFT", kind 10
