/*
 * Keeps the whole menu bar as one constant array in display order and hands it out as a pointer
 * with a count. Nesting is expressed by position alone, so a reader walks the entries from first
 * to last and tracks the open popups as it goes. The table holds labels and command numbers but
 * binds no keys: the shortcut after a tab is only text.
 */
#include "resources/menu_resource.h"

#include <cstring>
#include <iterator>

#include "resources/command_ids.h"

namespace {

// Short aliases for the table rows; the unnamed namespace keeps them from clashing with names in
// other source files.
constexpr MenuEntryKind P = MenuEntryKind::popup;
constexpr MenuEntryKind C = MenuEntryKind::command;
constexpr MenuEntryKind S = MenuEntryKind::separator;
constexpr MenuEntryKind E = MenuEntryKind::end;

// Each P needs its own E. The two ends after "&Vorschau" close first "&Planung", then "&Termine",
// so "&Anzeige" opens at the top level again. Entries after an inner end belong to the outer
// popup, as "&Speichern" does to "&Kalender". Counted from 0, "&Fenster" is top-level popup 4,
// which kWindowMenuIndex must match, so adding or removing a top-level popup before it changes
// that constant too.
const MenuEntry kEntries[] = {
    {P, 0, "&Datei"},
    {C, kCmdEditDepartments, "&Abteilung..."},
    {C, kCmdEditAreas, "B&ereich..."},
    {C, kCmdWorkingHours, "Arbeits&tag einrichten..."},
    {S, 0, ""},
    {C, kCmdCharacterSet, "&Zeichensatz..."},
    {C, kCmdReminders, "E&rinnerungen..."},
    {C, kCmdPack, "&Packen"},
    {S, 0, ""},
    {C, kCmdImportIcal, "iCalendar &importieren..."},
    {C, kCmdExportIcal, "iCalendar e&xportieren..."},
    {C, kCmdSync, "&Synchronisieren"},
    {C, kCmdSyncSetup, "Sy&nchronisation einrichten..."},
    {S, 0, ""},
    {C, kCmdExit, "&Beenden"},
    {E, 0, ""},

    {P, 0, "&Termine"},
    {C, kCmdNewAppointment, "&Neu...\tF2"},
    {C, kCmdEditAppointment, "&Bearbeiten...\tEINGABETASTE"},
    {C, kCmdChangeDate, "&Datum ändern..."},
    {S, 0, ""},
    {C, kCmdCut, "&Ausschneiden\tUMSCHALT+ENTF"},
    {C, kCmdCopy, "&Kopieren\tSTRG+EINFG"},
    {C, kCmdPaste, "&Einfügen\tUMSCHALT+EINFG"},
    {C, kCmdDelete, "&Löschen\tSTRG+ENTF"},
    {S, 0, ""},
    {C, kCmdSearchText, "&Suchen..."},
    {C, kCmdFreeSlot, "&Freien Termin suchen..."},
    {S, 0, ""},
    {P, 0, "&Planung"},
    {C, kCmdPlanFile, "&Datei..."},
    {C, kCmdPlanList, "&Liste..."},
    {S, 0, ""},
    {C, kCmdPreview, "&Vorschau"},
    {E, 0, ""},
    {E, 0, ""},

    {P, 0, "&Anzeige"},
    {P, 0, "&Liste"},
    {C, kCmdNewList, "&Neu...\tF3"},
    {C, kCmdPreviousPeriod, "&Vorhergehender Zeitraum\tUMSCHALT+TAB"},
    {C, kCmdNextPeriod, "&Folgender Zeitraum\tTAB"},
    {S, 0, ""},
    {C, kCmdPrint, "&Drucken..."},
    {C, kCmdPrinterSetup, "Drucker&installation..."},
    {E, 0, ""},
    {P, 0, "&Übersicht"},
    {C, kCmdNewOverview, "&Neu...\tF4"},
    {C, kCmdPreviousDay, "&Vorhergehender Tag\tUMSCHALT+TAB"},
    {C, kCmdNextDay, "&Folgender Tag\tTAB"},
    {E, 0, ""},
    {E, 0, ""},

    {P, 0, "&Kalender"},
    {C, kCmdCalendarGrid, "&Anzeigen\tF9"},
    {C, kCmdCalendarInfo, "&Info-Fenster\tSTRG+F9"},
    {C, kCmdCalendarCalculator, "&Berechnungen\tUMSCHALT+F9"},
    {S, 0, ""},
    {P, 0, "Ände&rn"},
    {C, kCmdEditWeekdays, "&Wochentage..."},
    {C, kCmdEditMonths, "&Monate..."},
    {C, kCmdEditWeekend, "Wochen&ende..."},
    {C, kCmdEditHolidays, "&Feiertage..."},
    {C, kCmdHolidayRegion, "Feiertage einer &Region..."},
    {E, 0, ""},
    {C, kCmdSaveCalendar, "&Speichern\tUMSCHALT+F2"},
    {E, 0, ""},

    {P, 0, "&Fenster"},
    {C, kCmdTile, "&Nebeneinander\tUMSCHALT+F5"},
    {C, kCmdCascade, "&Überlappend\tUMSCHALT+F4"},
    {C, kCmdArrangeIcons, "&Symbole anordnen"},
    {C, kCmdCloseAll, "&Alle schließen"},
    {E, 0, ""},

    {P, 0, "&Hilfe"},
    {C, kCmdHelpIndex, "Inde&x\tF1"},
    {C, kCmdHelpOnHelp, "&Hilfe zur Hilfe"},
    {S, 0, ""},
    {C, kCmdHelpDepartments, "&Abteilungen und Bereiche"},
    {C, kCmdHelpCalendar, "&Kalender"},
    {C, kCmdHelpCalendarEdit, "Kalender &ändern"},
    {C, kCmdHelpAppointments, "&Termine"},
    {C, kCmdHelpResubmission, "&Wiedervorlage"},
    {C, kCmdHelpPlanning, "&Planung"},
    {S, 0, ""},
    {C, kCmdAbout, "&Info über LumoRask"},
    {E, 0, ""},
};

}  // namespace

// The last entry only closes "&Hilfe" and marks no end of the table, so callers must stop at
// `*count`.
const MenuEntry* lumoMenu(std::size_t* count) {
  *count = std::size(kEntries);
  return kEntries;
}
