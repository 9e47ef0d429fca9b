#include "resources/dialog_resource.h"

#include <cstring>
#include <iterator>

#include "resources/help_contexts.h"

namespace {

using K = ControlKind;

#define DIALOG(name, caption, help, controls) \
  { name, caption, help, controls, std::size(controls) }

const DialogControl kAbout[] = {
    {101, K::icon, "0Ueberico"},
    {102, K::staticText, "LumoRask für Windows"},
    {103, K::staticText, "Version 1.10"},
    {1, K::defaultButton, "O&k"},
};

// The navigation buttons are added at run time from the string table.
const DialogControl kDate[] = {
    {201, K::custom, "DLGKALGITTER"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "Abbrechen"},
};

const DialogControl kNameList[] = {
    {101, K::listBox, ""},
    {102, K::pushButton, "&Edit"},
    {1, K::defaultButton, "O&k"},
    {2, K::pushButton, "&Abbrechen"},
};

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

#define RULE_COMMON                                       \
  {111, K::staticText, ""},                                \
  {kNoControlId, K::staticText, "&1. Jahr:", 0, 101},      \
  {101, K::edit, "", 6},                                   \
  {kNoControlId, K::staticText, "&Letztes Jahr:", 0, 102}, \
  {102, K::edit, "", 6},                                   \
  {105, K::checkBox, "Akti&v"}

#define RULE_BUTTONS {1, K::defaultButton, "O&k"}, {2, K::pushButton, "&Abbrechen"}

const DialogControl kRuleAdvent[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "A&bstand (Tage):", 0, 104},
    {104, K::edit, "", 7},
    RULE_BUTTONS,
};

const DialogControl kRuleEaster[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "A&bstand (Tage):", 0, 104},
    {104, K::edit, "", 7},
    RULE_BUTTONS,
};

const DialogControl kRuleDate[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "&Datum (TT.MM)", 0, 104},
    {104, K::edit, "", 7},
    RULE_BUTTONS,
};

const DialogControl kRuleWeekday[] = {
    RULE_COMMON,
    {kNoControlId, K::staticText, "&Datum (TT.MM)", 0, 104},
    {104, K::edit, "", 7},
    {kNoControlId, K::staticText, "&Wochentag:", 0, 112},
    {112, K::dropDownList, ""},
    RULE_BUTTONS,
};

const DialogControl kRuleLeapDay[] = {
    RULE_COMMON,
    RULE_BUTTONS,
};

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

const DialogControl kPrintCancel[] = {
    {110, K::staticText, "Cancel Printing"},
    {2, K::defaultButton, "&Abbrechen"},
};

const DialogResource kDialogs[] = {
    DIALOG("UEBERDLG", "Über LumoRask", 0, kAbout),
    DIALOG("DATEDLG", "Datum", 0, kDate),
    DIALOG("WTDLG", "Wochentage", 0, kNameList),
    DIALOG("MONDLG", "Monate", 0, kNameList),
    DIALOG("WEDLG", "Wochenende", 0, kWeekend),
    DIALOG("FTDLG", "Feiertage editieren", kHelpHolidays, kHolidays),
    DIALOG("ABHG1", "Abhängigkeit", kHelpHolidays, kRuleKind),
    DIALOG("FTADV", "Feiertag abhängig vom 1. Advent", 0, kRuleAdvent),
    DIALOG("FTOSTERN", "Feiertag abhängig von Ostersonntag", 0, kRuleEaster),
    DIALOG("FTDATUM", "Feiertag an festem Datum", 0, kRuleDate),
    DIALOG("FTWTAG", "Feiertag an festem Wochentag ab Datum", 0, kRuleWeekday),
    DIALOG("FTSJ", "Anzeige in Schaltjahren am Schalttag", 0, kRuleLeapDay),
    DIALOG("CHARSETDLG", "Zeichensatz", kHelpCharacterSet, kCharacterSet),
    DIALOG("ARBEITSZEITDLG", "Arbeitszeiten", kHelpWorkingHours, kWorkingHours),
    DIALOG("INPUTDIALOG", "", 0, kInput),
    DIALOG("CLIPDAUER", "Dauer anpassen", 0, kClipDuration),
    DIALOG("DRUCKMEN", "Drucken . . .", kHelpPrintOptions, kPrintOptions),
    DIALOG("PRINTDLGBOX", "Drucke . . .", 0, kPrintCancel),
};

}  // namespace

const DialogResource* findDialogResource(const char* name) {
  for (const DialogResource& dialog : kDialogs)
    if (std::strcmp(dialog.name, name) == 0) return &dialog;
  return nullptr;
}

const DialogControl* findControl(const DialogResource& dialog, int id) {
  for (std::size_t i = 0; i < dialog.controlCount; ++i)
    if (dialog.controls[i].id == id) return &dialog.controls[i];
  return nullptr;
}

const DialogResource* allDialogResources(std::size_t* count) {
  *count = std::size(kDialogs);
  return kDialogs;
}
