#include "app/desktop_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setDesktopIdentity() {
  QApplication::setApplicationName("LumoRask");
  QApplication::setOrganizationName("LumoRask");
  QApplication::setOrganizationDomain("lumorask.de");
  QGuiApplication::setDesktopFileName(kDesktopId);
}

QLocale setProgramLocale(const QLocale& system) {
  const QLocale chosen =
      system.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany) : system;
  QLocale::setDefault(chosen);
  return chosen;
}

QString installQtTranslations(const QString& directory, const QLocale& system) {
  const QString folder =
      directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
  // Once per program: the translator lives as long as the application.
  static QTranslator* translator = nullptr;
  // A second call drops the earlier translator first, so that two are never installed together.
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  translator = new QTranslator(QCoreApplication::instance());
  // "qt" is the catalogue that pulls in qtbase and the other modules.
  const QLocale german(QLocale::German, QLocale::Germany);
  for (const QLocale& locale : {system, german}) {
    // The C locale names no language: with it the loop goes on to German, and a successful load
    // returns "de_DE".
    if (locale.language() == QLocale::C) continue;
    if (translator->load(locale, "qt", "_", folder) ||
        translator->load(locale, "qtbase", "_", folder)) {
      QCoreApplication::installTranslator(translator);
      return locale.name();
    }
  }
  // Resetting the pointer keeps the next call from deleting it twice.
  delete translator;
  translator = nullptr;
  return QString();
}
