// Loading the calendar definition file (G_KAL.GK3, layout in
// calendar_file_format.h) into a Calendar. Saving is
// Calendar::saveDefinition (calendar.h).
//
// The loader reports every problem to the user through prompts() and never
// trusts the file: a short, damaged or foreign file is refused with a
// message or read as far as it is intact. Texts are converted from code
// page 850 to Windows-1252.
#pragma once

#include <memory>
#include <string>

#include "calendar/calendar.h"

// Finds the file (findCalendarFile) and checks its header. Returns the kind
// letter ('G' or 'E'), or 0 when the file cannot be used; `name` is replaced
// by the full name found, or by "" when there is none. An open or read
// error asks the retry question (its answer is not used to retry); a wrong
// signature, kind letter or header field shows
// "Ungültige Kalender-Definitionsdatei (<name>)!".
char checkDefinitionFile(std::string& name);

// Loads the definition `name` (e.g. "G_KAL.GK3"). Gives no calendar when the
// file is not found ("Datei <name> nicht gefunden!" with the name as given)
// or fails the check. Otherwise a Calendar of the file's kind, with
// isLoaded() false when the file could not be read to its end; what was
// read stays in use.
std::unique_ptr<Calendar> loadCalendar(const std::string& name);

// The file's bytes for the calendar's definition: the header as held, then
// the names converted to code page 850 (each cut to 255 bytes), then the
// rules.
std::string definitionFileBytes(const Calendar& calendar);

// Reads a definition from `fileName` (a full name) into `calendar`, which
// keeps its defaults where the file was not read. Sets loaded when the
// whole file was read. Used by loadCalendar once the check has passed.
void readDefinitionInto(Calendar& calendar, const std::string& fileName);
