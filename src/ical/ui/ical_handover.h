// `lumorask FILE.ics` while the program already runs: the file is handed
// to the running program, which imports it, instead of the second start
// being refused.
//
// The running program listens on a local socket named after its program
// directory (one per data directory, as the single-instance lock is). A
// second start that finds the lock taken connects there and writes the
// file's absolute path as one line of UTF-8; the running program brings
// its window to the front and imports the file as if it were dropped on it.
// Only .ics and .ical files are handed over; whatever else the socket
// receives is ignored.
#pragma once

#include <QString>
#include <string>

class MainFrame;

// The socket's name for the program directory `directory`.
QString icsHandoverName(const std::string& directory);

// In the second start: true when `path` (an .ics file) went to the program
// that runs for `directory`; false when there is none listening or `path`
// is no .ics file (the caller then refuses the start as before).
bool handIcsToRunningProgram(const std::string& directory, const QString& path);

// In the running program: listens for handed files until `frame` goes.
void listenForHandedIcsFiles(MainFrame& frame, const std::string& directory);
