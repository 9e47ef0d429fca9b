/*
 * Looks up message texts by number in a constant sorted table and returns them either converted to
 * the ANSI code page or as the stored UTF-8. Both forms go through the same search and give an
 * empty text for an unknown number.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

#include "common/codepage.h"

namespace {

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
    {40, "Achtung!"},
};

// The binary search yields the first entry not below `number`, so the equality test is needed for
// gaps: 18 lands on 19 and gives null, while 41 runs to the end.
const Entry* find(int number) {
  const Entry* end = std::end(kStrings);
  const Entry* it = std::lower_bound(std::begin(kStrings), end, number,
                                     [](const Entry& e, int n) { return e.number < n; });
  return (it != end && it->number == number) ? it : nullptr;
}

}  // namespace

std::string stringText(int number) {
  const Entry* entry = find(number);
  return entry ? utf8ToAnsi(entry->text) : std::string();
}

// The pointer refers to a string literal, so it stays valid and must not be freed.
const char* stringTextUtf8(int number) {
  const Entry* entry = find(number);
  return entry ? entry->text : "";
}
