// Printing a list window (command 119): the print options "DRUCKMEN", then
// the job on the system's default printer, or, when the system has none, a
// PDF file in the program directory of which the user is told.
#pragma once

#include <string>

class AppointmentList;
class QPrinter;
class QWidget;

// The whole command for the list window `owner` titled `windowTitle`
// (Windows-1252), on the program's calendar, master data and settings.
// True when the document was printed to its end.
bool printAppointmentList(QWidget* owner, const AppointmentList& list,
                          const std::string& windowTitle);

// The job alone (no options dialog) on `printer`, with the program's
// settings; what the command runs after "&Drucken".
bool printAppointmentListOn(QWidget* owner, QPrinter& printer, const AppointmentList& list,
                            const std::string& windowTitle);
