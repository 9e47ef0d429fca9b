/*
 * Looks up the program's fixed German texts by number. The texts stand in one constant table in
 * UTF-8, and both public functions search it through the same binary search. One returns the text
 * converted to Windows-1252, the form in which showTextMessage hands it to a message box; the
 * other returns the table's own UTF-8 text. A number without an entry gives an empty text from
 * either, so a caller cannot tell a missing number from a blank one. Nothing here changes at run
 * time, and no set-up call is needed.
 */
#include "common/string_table.h"

#include <algorithm>
#include <iterator>

#include "common/codepage.h"

namespace {

// One row of the table. The number is what callers use to name the text, so changing it means
// changing every place that asks for it; the wording can change without that, except where a text
// serves as a key.
struct Entry {
  int number;
  const char* text;  // UTF-8
};

// Kept sorted by number. Each subsystem's texts stand in a block of their own.
const Entry kStrings[] = {
    // I/O error texts of the retry question.
    {1, "Datei nicht gefunden"},
    {2, "Pfad nicht gefunden"},
    {3, "Zuviele Dateien geöffnet"},
    {4, "Dateizugriff verweigert"},
    {5, "Dateihandle zerstört"},
    {6, "Kann nur auf dem gleichen Laufwerk umbenennen"},
    {7, "Fehler beim Lesen"},
    {8, "Fehler beim Schreiben"},
    {9, "Diskette ist schreibgeschützt"},
    {10, "Ungültige Laufwerksangabe"},
    {11, "Laufwerk nicht bereit"},
    {12, "Prüfsummenfehler (Datenfehler)"},
    {13, "Diskettenfehler"},
    {14, "Kopf-Positionierungsfehler"},
    {15, "Schreibfehler"},
    {16, "Hardwarefehler"},
    {17, "Unbekannter Fehler"},
    {19, "Nicht genügend Platz zum Anlegen einer .BAK - Datei!"},
    // Navigation buttons of the calendar windows.
    {27, "<- T&ag"},
    {28, "Ta&g ->"},
    {29, "<- &Woche"},
    {30, "W&oche ->"},
    {31, "<- &Monat"},
    {32, "Mo&nat ->"},
    {33, "<- &Jahr"},
    {34, "Jah&r ->"},
    {35, "Dat&um ändern"},
    {39, "&Startdatum"},
    {40, "Achtung!"},
    // Master data.
    {42, "Name:"},
    {49, "Abteilung ändern"},
    {50, "Kein Name angegeben!"},
    {51, "Abteilung bereits vorhanden!"},
    {52, "Es dürfen nicht alle Abteilungen gelöscht werden!"},
    {54, "Bereich bereits vorhanden!"},
    {55, "Es dürfen nicht alle Bereiche gelöscht werden!"},
    {57, "Ungültige Zeitangabe (5-min.-Raster)!"},
    {65, "Diese Abteilung soll doch gelöscht werden!"},
    {66, "Dieser Bereich soll doch gelöscht werden!"},
    // List window and clipboard.
    {67, "Wiedervorlage"},
    {68, "Dauer"},
    {69, "Kalendarium für gewählten Zeitraum ungültig!"},
    {70, "Gesamt"},
    {71, "Minuten"},
    {72, "Keine Termine gefunden!"},
    {73, "Zeit"},
    // Resubmission dialogs.
    {74, "Anzahl Wiedervorlagen: ungültiger Wert (0 - 999)!"},
    {75, "Abstand: Ungültiger Wert (1 - 999)!"},
    {76, "Tag: ungültige Eingabe (-31..-1; 1..31)!"},
    {77, "Wochennummer: ungültige Eingabe (-5..-1; 1..5)!"},
    {78, "Datum eingeben:"},
    {79, "Abstand vom Feiertag ungültig (-99..99)!"},
    {80, "Keine Wiedervorlage angegeben!"},
    {81, "Keine wiedervorzulegenden Termine markiert!"},
    {82, "Bereich, falls erforderlich, für weitere Termine benutzen?"},
    {83, "Abteilung, falls erforderlich, für weitere Termine benutzen?"},
    {84, "Datum, falls erforderlich, für weitere Termine benutzen?"},
    // Fields of the working-hours dialog.
    {85, "Arbeitsbeginn (Werktag): ungültige Angabe!"},
    {86, "Arbeitsende (Werktag): ungültige Angabe!"},
    {87, "Arbeitsbeginn (Samstag): ungültige Angabe!"},
    {88, "Arbeitsende (Samstag): ungültige Angabe!"},
    {89, "Arbeitsbeginn (Sonntag): ungültige Angabe!"},
    {90, "Arbeitsende (Sonntag): ungültige Angabe!"},
    // Keys of the settings file.
    {91, "WerktagStart"},
    {92, "WerktagEnde"},
    {93, "SamstagStart"},
    {94, "SamstagEnde"},
    {95, "SonntagStart"},
    {96, "SonntagEnde"},
    {97, "DruckRandLinks"},
    {98, "DruckRandOben"},
    {99, "DruckRandUnten"},
    {100, "DruckAbteilung"},
    {101, "DruckBereich"},
    // Margins of the print options.
    {102, "Rand links: ungültige Angabe!"},
    {103, "Rand oben: ungültige Angabe!"},
    {104, "Rand unten: ungültige Angabe!"},
    {105, "DruckRandRechts"},
    {106, "Rand rechts: ungültige Angabe!"},
    {107, "Height"},
    {108, "Width"},
    {109, "Escapement"},
    {110, "Orientation"},
    {111, "Weight"},
    {112, "Italic"},
    {113, "Underline"},
    {114, "StrikeOut"},
    {115, "CharSet"},
    {116, "OutPrecision"},
    {117, "ClipPrecision"},
    {118, "Quality"},
    {119, "PitchAndFamily"},
    {120, "FaceName"},
    {121, "Zeichensatz"},
    {8501, "Ungültige Termindaten in der Zwischenablage!"},
    {8502, "Die Zwischenablage enthält keine lesbaren Termine!"},
    // The print job without a printer: the file the document went to follows.
    {8510, "Kein Drucker eingerichtet. Die Liste wurde in diese PDF-Datei geschrieben:"},
    {8511, "Drucken"},
    // Print job failures: text and caption of each kind.
    {65000, "Die Anwendung hat den Druckvorgang abgebrochen"},
    {65001, "Abbruch durch Anwendung"},
    {65002, "Unbekannter Drucker-Fehler"},
    {65003, "Gesamtfehler"},
    {65004, "Nicht genug freier Disketten-Speicherplatz für den Spooler"},
    {65005, "Nicht genügend Disketten-Speicher"},
    {65006, "Nciht genügend Speicher für Spooling"},
    {65007, "Nicht genügend Speicherplatz"},
    {65008, "Spooling durch Anwender abgebrochen"},
    {65009, "Abbruch durch Anwender"},
    {65010, "Ich kann den Drucker nicht aktivieren"},
    {65011, "Drucker-Fehler"},
    {65012, "Ich kann den Abbruch-Dialog nicht erstellen"},
    {65013, "Drucker-Fehler"},
    {65014, "Ich kann die Fehler-Prozedur nicht installieren"},
    {65015, "Fehler"},
};

// Returns the row for a number, or nullptr when there is none. The numbers have gaps, so a miss is
// an ordinary case that both callers handle.
const Entry* find(int number) {
  const Entry* end = std::end(kStrings);
  // Halves the range at each step and so depends on the ascending order of the rows: a row
  // inserted out of order may not be found, and may hide its neighbours. Of two rows with the same
  // number only the first would be returned.
  const Entry* it = std::lower_bound(std::begin(kStrings), end, number,
                                     [](const Entry& e, int n) { return e.number < n; });
  // The search stops at the first number not below the one wanted, so equality has to be checked:
  // 18 stops at row 19 and gives nullptr. A number above the last row, such as 65016, stops at the
  // end, which must not be read; hence the order of the two tests.
  return (it != end && it->number == number) ? it : nullptr;
}

}  // namespace

// Converts afresh on every call and returns a string of the caller's own. In "Zuviele Dateien
// geöffnet" the "ö" takes two bytes in the table and one, 0xF6, in the result, so lengths differ
// between the two forms.
std::string stringText(int number) {
  const Entry* entry = find(number);
  return entry ? utf8ToAnsi(entry->text) : std::string();
}

// Returns a pointer to constant text that lasts for the whole run, so it can be kept and must not
// be freed.
const char* stringTextUtf8(int number) {
  const Entry* entry = find(number);
  // The fallback is an empty text and not nullptr, so callers can use the result without a test.
  return entry ? entry->text : "";
}
