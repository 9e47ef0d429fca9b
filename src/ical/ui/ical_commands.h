// iCalendar in the desktop program: the "&Datei" entries "iCalendar
// &importieren..." (160) and "iCalendar e&xportieren..." (161) with Qt's
// file dialogs, .ics files dropped on the frame, `lumorask FILE.ics`, and
// the text/calendar form of the clipboard.
//
// Import asks what the file lacks as a paste does (BERSEL, ABTSEL and
// whether the answer serves the further appointments); a clash opens the
// store's usual adjustment questions. The summary (stored, updated,
// refused, with the problems and their lines) is shown at the end.
// Export offers the active list window's appointments or all of them.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "store/appointment_record.h"

class MainFrame;
class QWidget;

// The file dialogs, replaceable for tests: the chosen path, or an empty
// string when the user cancelled.
struct IcalFileChooser {
  std::function<QString(QWidget* owner)> openFile;
  std::function<QString(QWidget* owner)> saveFile;
};
IcalFileChooser& icalFileChooser();

// Installs commands 160 and 161 and the drop of .ics files on the frame;
// an `arguments` list whose first entry names an .ics file imports it once
// the program has started.
void installIcalCommands(MainFrame& frame, const QStringList& arguments = QStringList());

// Reads the file and imports it as importIcalText does (a file that cannot
// be read is reported).
int importIcalFile(QWidget* owner, const QString& path);

// Imports iCalendar text into the program's store, asking through dialogs
// owned by `owner`, and shows the summary. Gives the number stored or
// updated.
int importIcalText(QWidget* owner, const std::string& text);
int importIcalFile(QWidget* owner, const QString& path);

// The text/calendar block of stored appointments; empty when their UIDs
// cannot be had (a damaged LUMO.UID), which drops only this form.
std::string icalBlockOf(const std::vector<Appointment>& appointments);
QString icalMimeType();
