// What makes the desktop program at home on a Linux desktop: its name and
// desktop-file identity (task bars and Wayland compositors find the entry
// and its icon by it) and Qt's own texts in the user's language.
#pragma once

#include <QLocale>
#include <QString>

// "de.lumorask.LumoRask": the name of the desktop entry and of the icon.
constexpr const char* kDesktopId = "de.lumorask.LumoRask";

// Application and organisation name and the desktop file name.
void setDesktopIdentity();

// Loads Qt's translations (standard buttons, font, print and file dialogs)
// for the system's locale from `directory` (default: Qt's translations
// folder), falling back to German, the language of the program itself.
// Gives the locale name that was loaded, "" when none could be. A second
// call replaces what the first installed.
QString installQtTranslations(const QString& directory = QString(),
                              const QLocale& system = QLocale::system());

// Numbers and units of Qt's dialogs (the printer set-up's margins, for one)
// follow the user's locale; under the C locale, which names no language,
// they follow German, the program's own language: "3,53 mm", not "3.53".
// Gives the locale made the default.
QLocale setProgramLocale(const QLocale& system = QLocale::system());
