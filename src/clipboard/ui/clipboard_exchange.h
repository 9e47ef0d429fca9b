// The clipboard of the desktop program: copying appointments out in the
// three forms at once (clipboard/clipboard_format.h) and pasting the richest
// form present back into the program's store, asking the paste questions as
// dialogs.
//
// The two private forms travel under the MIME names "LUMORASK" and
// "RASKTK2" (on Windows under the names Qt maps to those native clipboard
// formats), the text form as plain text.
#pragma once

#include <QString>
#include <string>
#include <vector>

struct Appointment;
class QWidget;

QString lumoraskMimeType();
QString rasktk2MimeType();

// Puts the appointments on the clipboard in all three forms, replacing what
// it held. `lines` are the list lines shown for them, one per appointment in
// the same order. Nothing is put for an empty selection (false).
bool copyAppointmentsToClipboard(const std::vector<Appointment>& appointments,
                                 const std::vector<std::string>& lines);

// The same with the lines the list window of `listKind` (0 one department,
// 1 one area, 2 all) shows, made from the program's master data.
bool copyAppointments(const std::vector<Appointment>& appointments, int listKind);

// Command 136: stores every appointment of the clipboard's richest form
// through programStore(), `owner` owning the questions. A clipboard without
// any of the forms beeps; one whose block holds no readable appointment
// says so and changes nothing. Gives the number of appointments stored.
int pasteAppointments(QWidget* owner);
