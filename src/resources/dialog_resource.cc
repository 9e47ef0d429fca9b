/*
 * Holds the program's dialogs as constant data: one control array per dialog, and a table that
 * ties each array to a name, a caption and a help context. A caller looks a dialog up by name with
 * findDialogResource and then a control by number with findControl, or walks the whole table
 * through allDialogResources. Control numbers count only within their dialog, so 101 means
 * something else in each; 1 is the OK button, 2 the cancelling one and 500 the help button
 * wherever they occur. In an edit the fourth value is the most characters it takes; in a label the
 * fifth is the number of the control it belongs to. The data is never changed here, and the
 * pointers handed out stay valid for the whole run.
 */
#include "resources/dialog_resource.h"

#include <cstring>
#include <iterator>

#include "resources/help_contexts.h"

namespace {

using K = ControlKind;

// Takes the control count from the array itself, so a row added to a dialog needs no second edit:
// kAbout, with five rows, gets 5. `controls` must be a real array, since std::size does not
// compile for a pointer.
#define DIALOG(name, caption, help, controls) \
  { name, caption, help, controls, std::size(controls) }

// Has no button 2, so findControl gives nullptr for it here; code that handles dialogs in general
// must allow for that.
const DialogControl kAbout[] = {
    {101, K::icon, "0Ueberico"},
    {102, K::staticText, "LumoRask für Windows"},
    {103, K::staticText, "Version 1.10"},
    {104, K::staticText, ""},  // the holidays' region, when one was chosen
    {1, K::defaultButton, "O&k"},
};

// The navigation buttons are added at run time from the string table.
const DialogControl kDate[] = {
    {201, K::custom, "DLGKALGITTER"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "Abbrechen"},
};

// Serves two entries of kDialogs, WTDLG and MONDLG, which differ only in name and caption. A
// change here shows in both the weekday and the month dialog.
const DialogControl kNameList[] = {
    {101, K::listBox, ""},
    {102, K::pushButton, "&Edit"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
};

// The numbers go in pairs, list and then check box: 101 and 102 for Saturday, 103 and 104 for
// Sunday. The two "Aktiv" boxes look alike to the user but answer to different keys, t and i.
const DialogControl kWeekend[] = {
    {kNoControlId, K::staticText, "Samstag:", 0, 101},
    {101, K::dropDownList, ""},
    {102, K::checkBox, "Ak&tiv"},
    {kNoControlId, K::staticText, "Sonntag:", 0, 103},
    {103, K::dropDownList, ""},
    {104, K::checkBox, "Akt&iv"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
};

// H is the key of "Hilfe", so "Hinzufügen" answers to i; a new button needs a letter that none of
// the others uses.
const DialogControl kHolidays[] = {
    {101, K::listBox, ""},
    {102, K::pushButton, "&Edit"},
    {103, K::pushButton, "H&inzufügen"},
    {104, K::pushButton, "&Löschen"},
    {105, K::pushButton, "La&ge"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
    {500, K::pushButton, "&Hilfe"},
};

// The label belongs to the search edit 101, not to the list, so its key S leads to typing. The
// edit stops at 40 characters.
const DialogControl kHolidayRegion[] = {
    {kNoControlId, K::staticText, "&Suchen:", 0, 101},
    {101, K::edit, "", 40},
    {102, K::listBox, ""},
    {103, K::staticText, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
    {500, K::pushButton, "&Hilfe"},
};

// Each radio button has a rule dialog of its own, in the same order in kDialogs: 101 goes with
// FTADV, 102 with FTOSTERN, 103 with FTDATUM, 104 with FTWTAG and 105 with FTSJ. A new kind needs
// a button here as well as an array and a table entry.
const DialogControl kRuleKind[] = {
    {kNoControlId, K::groupBox, "Feiertag abhängig von"},
    {101, K::radioButton, "Ad&vent"},
    {102, K::radioButton, "&Ostern"},
    {103, K::radioButton, "&Datum"},
    {104, K::radioButton, "&Wochentag"},
    {105, K::radioButton, "&Schaltjahr"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
    {500, K::pushButton, "&Hilfe"},
};

// The six rows that the five rule dialogs have in common: the years between which the rule holds,
// the active box and a text. They take the numbers 101, 102, 105 and 111, so a rule's own controls
// must use others, as 104 and 112 do. The last row ends without a comma, because the place of use
// writes it.
#define RULE_COMMON                                       \
  {111, K::staticText, ""},                                \
  {kNoControlId, K::staticText, "&1. Jahr:", 0, 101},      \
  {101, K::edit, "", 6},                                   \
  {kNoControlId, K::staticText, "&Letztes Jahr:", 0, 102}, \
  {102, K::edit, "", 6},                                   \
  {105, K::checkBox, "Akti&v"}

// No help button, in keeping with the help context 0 that all five rule dialogs have in kDialogs.
#define RULE_BUTTONS {1, K::defaultButton, "O&k"}, {2, K::pushButton, "&Abbrechen"}

// With the six common rows, the label, the edit and two buttons, the array has ten rows. Control
// 104 holds a number of days here, but a date in kRuleDate and kRuleWeekday, so its text cannot be
// read without knowing the dialog.
const DialogControl kRuleAdvent[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "A&bstand (Tage):", 0, 104},
    {104, K::edit, "", 7},
    RULE_BUTTONS,
};

// Row for row the same as kRuleAdvent; only the caption in kDialogs tells from which day the
// distance counts. Ascension Day, for one, lies 39 days from Easter Sunday.
const DialogControl kRuleEaster[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "A&bstand (Tage):", 0, 104},
    {104, K::edit, "", 7},
    RULE_BUTTONS,
};

// Day and month only, such as 24.12, since the years come from the common edits 101 and 102.
const DialogControl kRuleDate[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "&Datum (TT.MM)", 0, 104},
    {104, K::edit, "", 7},
    RULE_BUTTONS,
};

// Needs two values, the date in 104 and the weekday in 112: the caption speaks of a fixed weekday
// from a date on. The date is thus a starting point and not the holiday itself, unlike in
// kRuleDate.
const DialogControl kRuleWeekday[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "&Datum (TT.MM)", 0, 104},
    {104, K::edit, "", 7},
    {kNoControlId, K::staticText, "&Wochentag:", 0, 112},
    {112, K::dropDownList, ""},
    RULE_BUTTONS,
};

// The leap day needs no value of its own, so there is no control 104; code shared by the rule
// dialogs gets nullptr when it asks for it here.
const DialogControl kRuleLeapDay[] = {
    RULE_COMMON,
    RULE_BUTTONS,
};

// Neighbouring string literals join into one text, so the blank at the end of each piece is what
// keeps the words apart. Only the two radio buttons and the three push buttons have numbers; the
// explanations cannot be told apart by number.
const DialogControl kCharacterSet[] = {
    {kNoControlId, K::staticText, "Windows und DOS verwenden unterschiedliche Zeichensätze."},
    {kNoControlId, K::staticText,
     "Um Kompatibilität mit der DOS-Version von LumoRask herzustellen, werden Ihre Termine im "
     "ASCII-Zeichensatz gespeichert, weshalb Ihnen nicht der volle ANSI-Zeichensatz zur "
     "Verfügung steht."},
    {kNoControlId, K::staticText,
     "Wenn Sie nicht mit LumoRask für DOS arbeiten, können Sie den ANSI-Zeichensatz verwenden."},
    {kNoControlId, K::groupBox, "Zeichensatz"},
    {101, K::radioButton, "A&SCII"},
    {102, K::radioButton, "A&NSI"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// Odd numbers are beginnings and even ones ends: 101 and 102 for workdays, 103 and 104 for
// Saturday, 105 and 106 for Sundays and holidays. Each row's label leads to its beginning; the end
// edit has no label of its own. Five characters are enough for a time such as 08:30.
const DialogControl kWorkingHours[] = {
    {kNoControlId, K::staticText, "Beginn"},
    {kNoControlId, K::staticText, "Ende"},
    {kNoControlId, K::staticText, "&Werktag:", 0, 101},
    {101, K::edit, "", 5},
    {102, K::edit, "", 5},
    {kNoControlId, K::staticText, "&Samstag:", 0, 103},
    {103, K::edit, "", 5},
    {104, K::edit, "", 5},
    {kNoControlId, K::staticText, "S&onn- und Feiertag:", 0, 105},
    {105, K::edit, "", 5},
    {106, K::edit, "", 5},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
    {500, K::pushButton, "&Hilfe"},
};

// The one-line input dialog of the window library, declared like the others
// so that its controls have ids too.
const DialogControl kInput[] = {
    {kNoControlId, K::staticText, "", 0, 101},
    {101, K::edit, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
};

// Master data: the warning, the list dialog and the editing, selection and
// deletion dialogs of departments and areas.
const DialogControl kMasterWarning[] = {
    {101, K::staticText, "Achtung! "},
    {102, K::staticText,
     "Bitte führen Sie unbedingt zunächst eine Datensicherung durch, denn Änderungen können "
     "nicht wieder rückgängig gemacht werden!"},
    {kNoControlId, K::icon, "exclamation"},
    {1, K::pushButton, "O&k"},
    {2, K::defaultButton, "&Abbrechen"},
};

// The label has a number, 101, so unlike the labels with kNoControlId it can be found by
// findControl. There is no cancelling button, only OK.
const DialogControl kMasterList[] = {
    {101, K::staticText, "&Abteilung:", 0, 102},
    {102, K::listBox, ""},
    {103, K::pushButton, "&Neu"},
    {104, K::pushButton, "&Editieren"},
    {105, K::pushButton, "&Löschen"},
    {1, K::defaultButton, "O&k"},
    {500, K::pushButton, "&Hilfe"},
};

// The duration takes four characters: 1440 is a valid normal duration.
const DialogControl kAreaEdit[] = {
    {kNoControlId, K::staticText, "&Name:", 0, 101},
    {101, K::edit, "", 255},
    {kNoControlId, K::staticText, "Normale &Dauer:", 0, 102},
    {102, K::edit, "", 4},
    {kNoControlId, K::staticText, "min."},
    {kNoControlId, K::staticText, "&Abteilung zuordnen:", 0, 103},
    {103, K::dropDownList, ""},
    {kNoControlId, K::staticText, "&Symbol:", 0, 104},
    {104, K::dropDownList, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// Uses the same numbers as kSelectArea, so both can be served alike: the label is 101, the list
// 102 and a further text 103. "Abbruch" has no key here because "Abteilung" already takes A.
const DialogControl kSelectDepartment[] = {
    {101, K::staticText, "&Abteilung:", 0, 102},
    {102, K::listBox, ""},
    {103, K::staticText, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "Abbruch"},
};

// The label's key is B here, which leaves A free for "Abbruch".
const DialogControl kSelectArea[] = {
    {101, K::staticText, "&Bereich:", 0, 102},
    {102, K::listBox, ""},
    {103, K::staticText, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
};

// The radio buttons decide what becomes of the areas that belong to the department: 102 deletes
// them, 103 moves them to another department.
const DialogControl kDeleteDepartment[] = {
    {101, K::staticText, ""},
    {102, K::radioButton, "&Betroffene Bereiche löschen"},
    {103, K::radioButton, "&Deren Abteilung ändern"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// The same question one level down, with the same numbers: here it is the appointments of an area
// that are deleted (102) or given another area (103).
const DialogControl kDeleteArea[] = {
    {101, K::staticText, ""},
    {102, K::radioButton, "&Betroffene Termine löschen"},
    {103, K::radioButton, "&Deren Bereich ändern"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// The clipboard's duration question and the print options and cancel
// dialogs.
const DialogControl kClipDuration[] = {
    {101, K::staticText, ""},
    {kNoControlId, K::staticText, "Achtung: Die Dauer muß in ein 5-Minuten-Raster passen!"},
    {102, K::radioButton, "A&ufrunden"},
    {103, K::radioButton, "A&brunden"},
    {104, K::checkBox, "Alle Termine &einzeln bestätigen"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
};

// Enter prints, because "Drucken" (108) is the default button and OK is an ordinary one. The
// numbers do not follow the order on screen: the right margin is 110, while left, top and bottom
// are 101 to 103. Each margin takes three digits, so up to 999 mm can be typed.
const DialogControl kPrintOptions[] = {
    {kNoControlId, K::groupBox, "Ränder"},
    {kNoControlId, K::staticText, "&links:", 0, 101},
    {101, K::edit, "", 3},
    {kNoControlId, K::staticText, "&rechts:", 0, 110},
    {110, K::edit, "", 3},
    {kNoControlId, K::staticText, "&oben:", 0, 102},
    {102, K::edit, "", 3},
    {kNoControlId, K::staticText, "&unten:", 0, 103},
    {103, K::edit, "", 3},
    {kNoControlId, K::staticText, "mm"},
    {104, K::checkBox, "&Abteilung drucken"},
    {kNoControlId, K::groupBox, "&Bereiche"},
    {105, K::radioButton, "Keine Bereiche drucken"},
    {106, K::radioButton, "Bereiche drucken"},
    {107, K::radioButton, "Bereiche als Symbol"},
    {108, K::defaultButton, "&Drucken"},
    {1, K::pushButton, "O&k"},
    {109, K::pushButton, "&Schrift"},
    {2, K::pushButton, "Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// Cancelling is the only choice, so button 2 is the default one and there is no button 1.
const DialogControl kPrintCancel[] = {
    {110, K::staticText, "Cancel Printing"},
    {2, K::defaultButton, "&Abbrechen"},
};

// Resubmission: the choice of kind and one dialog per kind. The four
// holiday radios, the count edit and "unbegrenzt" have other ids in each.
const DialogControl kRecurrenceKind[] = {
    {101, K::radioButton, "&Täglich"},
    {102, K::radioButton, "&Monatlich-Datum"},
    {103, K::radioButton, "M&onatlich-Woche"},
    {104, K::radioButton, "Mo&natlich-Wochentag"},
    {105, K::radioButton, "&Jährlich"},
    {106, K::radioButton, "&Wöchentlich"},
    {107, K::radioButton, "&Datum+Wochentag"},
    {108, K::radioButton, "&Feiertag"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
    {3, K::pushButton, "Keine Wiedervorlage"},
};

// The four choices for a date that falls on a holiday: show it, move it to the workday before or
// after, or skip it. The caller passes all four numbers because they differ between dialogs and do
// not run on: with 104, 105, 106, 109 the count and its check box lie in between as 107 and 108.
#define WDV_HOLIDAY(group, exact, before, after, skip) \
  {kNoControlId, K::groupBox, group}, {exact, K::radioButton, "Anzeigen"},   \
      {before, K::radioButton, "Werktag davor"},                               \
      {after, K::radioButton, "Werktag danach"}, {skip, K::radioButton, "&Überspringen"}

// `count` goes into both the label and the edit, so the label cannot end up leading to another
// control. With 107 and 108 this gives a label for 107, the edit 107 of at most three characters
// and the check box 108.
#define WDV_COUNT(count, unlimited, unlimitedText)                    \
  {kNoControlId, K::staticText, "An&zahl:", 0, count}, {count, K::edit, "", 3}, \
      {unlimited, K::checkBox, unlimitedText}

// Button 3, which gives up the resubmission, has the same number as in kRecurrenceKind, so the
// choice of kind and the dialogs after it can treat it alike.
#define WDV_BUTTONS                                                 \
  {1, K::defaultButton, "O&k"}, {2, K::pushButton, "&Abbrechen"}, \
      {3, K::pushButton, "K&eine Wiedervorlage"}

// Read as a sentence: with 3 in edit 101 and "Tage" chosen it says every 3 days, with "Werktage"
// every 3 workdays. The holiday rows are written out instead of using WDV_HOLIDAY, because each
// choice has a key of its own here; their numbers are those of the month dialogs by week and
// weekday.
const DialogControl kRecurrenceDays[] = {
    {kNoControlId, K::staticText, "A&lle", 0, 101},
    {101, K::edit, "", 3},
    {102, K::radioButton, "&Tage"},
    {103, K::radioButton, "&Werktage"},
    {kNoControlId, K::groupBox, "Wenn &Feiertag"},
    {104, K::radioButton, "A&nzeigen"},
    {105, K::radioButton, "Werktag &davor"},
    {106, K::radioButton, "Werktag dana&ch"},
    {109, K::radioButton, "&Überspringen"},
    WDV_COUNT(107, 108, "&unbegrenzt"),
    WDV_BUTTONS,
};

// The choice between day and workday takes 103 and 104, which puts the holiday choices, the count
// and "unbegrenzt" one higher than in kRecurrenceDays: the count is 108 here and 107 there. Code
// that reads these dialogs needs the numbers of each one.
const DialogControl kRecurrenceMonthDate[] = {
    {kNoControlId, K::staticText, "A&lle", 0, 101},
    {101, K::edit, "", 3},
    {kNoControlId, K::staticText, "Monate a&m", 0, 102},
    {102, K::edit, "", 3},
    {kNoControlId, K::staticText, "."},
    {103, K::radioButton, "&Tag"},
    {104, K::radioButton, "&Werktag"},
    {kNoControlId, K::groupBox, "Wenn &Feiertag"},
    {105, K::radioButton, "A&nzeigen"},
    {106, K::radioButton, "Werktag da&vor"},
    {107, K::radioButton, "Werktag &danach"},
    {110, K::radioButton, "&Überspringen"},
    WDV_COUNT(108, 109, "&unbegrenzt"),
    WDV_BUTTONS,
};

// Three values make the rule: the interval in months (101), the week (102) and the weekday (103),
// as in every 2 months, week 3, Monday.
const DialogControl kRecurrenceMonthWeek[] = {
    {kNoControlId, K::staticText, "A&lle", 0, 101},
    {101, K::edit, "", 3},
    {kNoControlId, K::staticText, "Monate, W&oche", 0, 102},
    {102, K::edit, "", 2},
    {kNoControlId, K::staticText, "&Wochentag:", 0, 103},
    {103, K::dropDownList, ""},
    WDV_HOLIDAY("Wenn &Feiertag", 104, 105, 106, 109),
    WDV_COUNT(107, 108, "&unbegrenzt"),
    WDV_BUTTONS,
};

// Has the same numbers as kRecurrenceMonthWeek, but edit 102 means something else: 2 with Monday
// is the second Monday here, and Monday of week 2 there. Which rule is meant follows from the
// dialog and not from its controls.
const DialogControl kRecurrenceMonthWeekday[] = {
    {kNoControlId, K::staticText, "A&lle", 0, 101},
    {101, K::edit, "", 3},
    {kNoControlId, K::staticText, "Monate a&m", 0, 102},
    {102, K::edit, "", 2},
    {kNoControlId, K::staticText, "."},
    {kNoControlId, K::staticText, "&Wochentag:", 0, 103},
    {103, K::dropDownList, ""},
    WDV_HOLIDAY("Wenn &Feiertag", 104, 105, 106, 109),
    WDV_COUNT(107, 108, "&unbegrenzt"),
    WDV_BUTTONS,
};

// The date is not typed: text 110 shows it and button 109 changes it. With no second edit or list,
// the holiday choices start at 102 already, and skipping is 111.
const DialogControl kRecurrenceYear[] = {
    {kNoControlId, K::staticText, "A&lle", 0, 101},
    {101, K::edit, "", 3},
    {kNoControlId, K::staticText, "Jahre am"},
    {110, K::staticText, ""},
    {109, K::pushButton, "&Datum ändern"},
    WDV_HOLIDAY("Wenn &Feiertag:", 102, 103, 104, 111),
    WDV_COUNT(105, 106, "&Unbegrenzt"),
    WDV_BUTTONS,
};

// Edit 101 is the interval in weeks and list 102 the weekday. The holiday and count numbers are
// the same as in the two dialogs that follow.
const DialogControl kRecurrenceWeek[] = {
    {kNoControlId, K::staticText, "A&lle", 0, 101},
    {101, K::edit, "", 3},
    {kNoControlId, K::staticText, "Wochen a&m", 0, 102},
    {102, K::dropDownList, ""},
    WDV_HOLIDAY("Wenn &Feiertag:", 103, 104, 105, 108),
    WDV_COUNT(106, 107, "&Unbegrenzt"),
    WDV_BUTTONS,
};

// Edit 101 is a day of the month and not an interval, hence two characters: 13 with Friday reads
// as "whenever the 13th falls on a Friday".
const DialogControl kRecurrenceDayOnWeekday[] = {
    {kNoControlId, K::staticText, "Wenn &der", 0, 101},
    {101, K::edit, "", 2},
    {kNoControlId, K::staticText, ". auf de&n", 0, 102},
    {102, K::dropDownList, ""},
    {kNoControlId, K::staticText, "fällt"},
    WDV_HOLIDAY("Wenn &Feiertag:", 103, 104, 105, 108),
    WDV_COUNT(106, 107, "&Unbegrenzt"),
    WDV_BUTTONS,
};

// Edit 101 is the distance in days from the holiday chosen in list 102. Its label stands after it,
// to read as "39 Tage nach", and still finds it, because labels name their control by number and
// not by position.
const DialogControl kRecurrenceHoliday[] = {
    {101, K::edit, "", 3},
    {kNoControlId, K::staticText, "&Tage", 0, 101},
    {kNoControlId, K::staticText, "nac&h", 0, 102},
    {102, K::dropDownList, ""},
    WDV_HOLIDAY("Wenn &Feiertag:", 103, 104, 105, 108),
    WDV_COUNT(106, 107, "&Unbegrenzt"),
    WDV_BUTTONS,
};

// The edit-appointment dialog. The text edit takes no more than the record
// holds, so what the user sees is what is stored.
const DialogControl kEditAppointment[] = {
    {kNoControlId, K::staticText, "&Text:", 0, 101},
    {101, K::edit, "", 100},
    {111, K::pushButton, "&Datum:"},
    {102, K::staticText, ""},
    {kNoControlId, K::staticText, "&Zeit:", 0, 103},
    {103, K::edit, "", 5},
    {kNoControlId, K::staticText, "h"},
    {kNoControlId, K::staticText, "Da&uer:", 0, 104},
    {104, K::edit, "", 4},
    {kNoControlId, K::staticText, "min."},
    {105, K::pushButton, "&Bereich"},
    {107, K::staticText, ""},
    {106, K::pushButton, "&Abteilung"},
    {108, K::staticText, ""},
    {109, K::pushButton, "&Wiedervorlage:"},
    {110, K::staticText, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// The clash question, the slot list and the start times of one slot.
const DialogControl kClash[] = {
    {101, K::staticText, ""},
    {103, K::staticText, ""},
    {1, K::defaultButton, "&Freien Termin suchen"},
    {3, K::pushButton, "&Dauer anpassen"},
    {2, K::pushButton, "&Abbrechen"},
};

// The list is 102, as in kTimeChoice, although 101 is not used here.
const DialogControl kSlotChoice[] = {
    {kNoControlId, K::staticText, "&Freie Zeiträume:", 0, 102},
    {102, K::listBox, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
};

// The label leads to the list 102 and passes over the text 101 that stands between them.
const DialogControl kTimeChoice[] = {
    {kNoControlId, K::staticText, "&Zeiten am", 0, 102},
    {101, K::staticText, ""},
    {102, K::listBox, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
};

// The duration edit takes five characters and all five are read, so that
// 14400 is refused rather than taken as 1440.
const DialogControl kAppointmentWish[] = {
    {101, K::pushButton, "&Datum:"},
    {102, K::staticText, ""},
    {kNoControlId, K::staticText, "Da&uer:", 0, 103},
    {103, K::edit, "", 5},
    {kNoControlId, K::staticText, "min"},
    {104, K::pushButton, "&Bereich:"},
    {105, K::staticText, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// The choice of a new list window; the two frames have no caption.
const DialogControl kListSelection[] = {
    {kNoControlId, K::groupBox, ""},
    {101, K::radioButton, "&Gesamt"},
    {102, K::radioButton, "&Abteilung"},
    {103, K::radioButton, "&Bereich"},
    {108, K::dropDownList, ""},
    {kNoControlId, K::groupBox, ""},
    {104, K::radioButton, "&Tag"},
    {105, K::radioButton, "&Woche"},
    {106, K::radioButton, "&Monat"},
    {107, K::radioButton, "G&esamt"},
    {109, K::pushButton, "&Datum"},
    {110, K::staticText, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "Abb&rechen"},
    {500, K::pushButton, "&Hilfe"},
};

// The edit takes 255 characters, more than the 100 that the text edit of kEditAppointment allows.
const DialogControl kSearchText[] = {
    {kNoControlId, K::staticText, "&Zu suchender Text:", 0, 101},
    {101, K::edit, "", 255},
    {102, K::checkBox, "&Groß- und Kleinschreibung unterscheiden"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
    {500, K::pushButton, "&Hilfe"},
};

// Only to be read and closed: there is no button 2.
const DialogControl kPreview[] = {
    {101, K::staticText, ""},
    {1, K::defaultButton, "O&k"},
};

// The reminder settings; the lists take several choices.
const DialogControl kReminders[] = {
    {101, K::checkBox, "&Erinnerungen anzeigen"},
    {kNoControlId, K::staticText, "&Minuten vor einem Termin mit Uhrzeit:", 0, 102},
    {102, K::edit, "", 5},
    {kNoControlId, K::staticText, "&Uhrzeit für Termine ohne Uhrzeit:", 0, 103},
    {103, K::edit, "", 5},
    {kNoControlId, K::groupBox, "Bereiche"},
    {104, K::checkBox, "A&lle Bereiche"},
    {105, K::listBox, ""},
    {kNoControlId, K::groupBox, "Abteilungen"},
    {106, K::checkBox, "Alle Ab&teilungen"},
    {107, K::listBox, ""},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbruch"},
    {500, K::pushButton, "&Hilfe"},
};

// Names must be unique, since the search stops at the first match. A help constant and a button
// 500 go together: each dialog with that button has one, and the others have 0. Whoever adds or
// removes the button must change the entry too.
const DialogResource kDialogs[] = {
    DIALOG("UEBERDLG", "Über LumoRask", 0, kAbout),
    DIALOG("DATEDLG", "Datum", 0, kDate),
    DIALOG("WTDLG", "Wochentage", 0, kNameList),
    DIALOG("MONDLG", "Monate", 0, kNameList),
    DIALOG("WEDLG", "Wochenende", 0, kWeekend),
    DIALOG("FTDLG", "Feiertage editieren", kHelpHolidays, kHolidays),
    DIALOG("REGIONDLG", "Feiertage einer Region", kHelpHolidayRegion, kHolidayRegion),
    DIALOG("ABHG1", "Abhängigkeit", kHelpHolidays, kRuleKind),
    DIALOG("FTADV", "Feiertag abhängig vom 1. Advent", 0, kRuleAdvent),
    DIALOG("FTOSTERN", "Feiertag abhängig von Ostersonntag", 0, kRuleEaster),
    DIALOG("FTDATUM", "Feiertag an festem Datum", 0, kRuleDate),
    DIALOG("FTWTAG", "Feiertag an festem Wochentag ab Datum", 0, kRuleWeekday),
    DIALOG("FTSJ", "Anzeige in Schaltjahren am Schalttag", 0, kRuleLeapDay),
    DIALOG("CHARSETDLG", "Zeichensatz", kHelpCharacterSet, kCharacterSet),
    DIALOG("ARBEITSZEITDLG", "Arbeitszeiten", kHelpWorkingHours, kWorkingHours),
    DIALOG("INPUTDIALOG", "", 0, kInput),
    DIALOG("LISTSELDLG", "Liste anzeigen", kHelpListSelection, kListSelection),
    DIALOG("SEEKTXTDLG", "Text suchen", kHelpTextSearch, kSearchText),
    DIALOG("VORSCHAUDLG", "Vorschau", 0, kPreview),
    DIALOG("EDITTERM", "Termin ändern", kHelpEditAppointment, kEditAppointment),
    DIALOG("TERMANPASSEN", "Fehler!", 0, kClash),
    DIALOG("TERMSEL", "Termin auswählen", 0, kSlotChoice),
    DIALOG("ZEITSEL", "Zeit auswählen", 0, kTimeChoice),
    DIALOG("WUNSCHDLG", "Terminwunsch:", kHelpAppointmentWish, kAppointmentWish),
    DIALOG("EDITWARNUNG", "Stammdaten ändern", 0, kMasterWarning),
    DIALOG("ABTLISTEDIT", "Abteilung editieren", kHelpDepartmentList, kMasterList),
    DIALOG("BEREICHEDIT", "Bereich editieren", kHelpAreaEdit, kAreaEdit),
    DIALOG("ABTSEL", "Abteilung auswählen", 0, kSelectDepartment),
    DIALOG("BERSEL", "Bereich auswählen", 0, kSelectArea),
    DIALOG("LOESCHABT", "Abteilung löschen", kHelpDeleteMasterData, kDeleteDepartment),
    DIALOG("LOESCHBEREICH", "Bereich löschen", kHelpDeleteMasterData, kDeleteArea),
    DIALOG("CLIPDAUER", "Dauer anpassen", 0, kClipDuration),
    DIALOG("DRUCKMEN", "Drucken . . .", kHelpPrintOptions, kPrintOptions),
    DIALOG("PRINTDLGBOX", "Drucke . . .", 0, kPrintCancel),
    DIALOG("WDVSEL", "Art der Wiedervorlage:", 0, kRecurrenceKind),
    DIALOG("WDVTAG", "Wiedervorlage", 0, kRecurrenceDays),
    DIALOG("WDVMONATDATUM", "Wiedervorlage", 0, kRecurrenceMonthDate),
    DIALOG("WDVMONATWOCHE", "Wiedervorlage", 0, kRecurrenceMonthWeek),
    DIALOG("WDVMONATWT", "Wiedervorlage", 0, kRecurrenceMonthWeekday),
    DIALOG("WDVJAHR", "Wiedervorlage", 0, kRecurrenceYear),
    DIALOG("WDVWOCHE", "Wiedervorlage", 0, kRecurrenceWeek),
    DIALOG("WDVBEIDES", "Wiedervorlage", 0, kRecurrenceDayOnWeekday),
    DIALOG("WDVFT", "Wiedervorlage", 0, kRecurrenceHoliday),
    DIALOG("ERINNERUNGDLG", "Erinnerungen", kHelpReminders, kReminders),
};

}  // namespace

// Compares exactly, including upper and lower case: "DATEDLG" finds the date dialog, "DateDlg"
// nothing. `name` must not be null, as strcmp reads it. The result points into the table and is
// not the caller's to free.
const DialogResource* findDialogResource(const char* name) {
  // By reference, because the address of the element is returned; that of a copy would be dangling
  // after the loop.
  for (const DialogResource& dialog : kDialogs)
    if (std::strcmp(dialog.name, name) == 0) return &dialog;
  // An unknown name is no error here; the caller has to check.
  return nullptr;
}

// Gives the first row with that number: in kAbout, 102 is found at index 1, while 2 gives nullptr.
// Asking for kNoControlId is pointless, since many rows share it and only the first would come
// back.
const DialogControl* findControl(const DialogResource& dialog, int id) {
  // The count stored by DIALOG is the only bound, for the array has no closing row.
  for (std::size_t i = 0; i < dialog.controlCount; ++i)
    if (dialog.controls[i].id == id) return &dialog.controls[i];
  return nullptr;
}

// `count` is written without a test, so it must not be null. The entries run from the returned
// pointer up to, but not including, that many further on, in the order of the table.
const DialogResource* allDialogResources(std::size_t* count) {
  *count = std::size(kDialogs);
  return kDialogs;
}
