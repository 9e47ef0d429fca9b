// lumorask: the desktop program.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_icon.h"
#include "app/application.h"
#include "app/desktop_setup.h"
#include "common/ui/qt_prompts.h"

#ifndef LUMO_VERSION
#define LUMO_VERSION "unbekannt"
#endif

namespace {

// --help and --version are answered before Qt starts, so that they need
// neither a display nor the data directory nor the single-instance lock.
// Returns true when one of them was given and answered.
bool answeredInformationOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("lumorask %s\n", LUMO_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Aufruf: lumorask [LUMO.TER | DATEI.ics] [--liste] [Qt-Optionen]\n"
          "\n"
          "Der Terminplaner LumoRask.\n"
          "\n"
          "  LUMO.TER     ein erstes Argument, das LUMO.TER nennt, \xC3\xB6" "ffnet beim Start\n"
          "               ein Listenfenster\n"
          "  DATEI.ics    eine iCalendar-Datei (etwa eine Einladung): ihre Termine\n"
          "               werden beim Start eingelesen\n"
          "  --liste      \xC3\xB6" "ffnet beim Start die Liste aller Termine\n"
          "  --help       diese Hilfe\n"
          "  --version    die Version\n"
          "  Qt-Optionen  etwa -platform NAME, -style NAME, -reverse\n"
          "\n"
          "Die Dateien liegen im Verzeichnis der Umgebungsvariablen LUMORASK_DIR, sonst\n"
          "im Programmverzeichnis (wenn es beschreibbar ist und G_KAL.GK3 enth\xC3\xA4lt),\n"
          "sonst in $XDG_DATA_HOME/LumoRask (~/.local/share/LumoRask).\n"
          "Dazu geh\xC3\xB6rt das Befehlszeilenprogramm lumo (\"lumo --help\").\n");
      return true;
    }
  }
  return false;
}

// Qt ends the process with an abort when it finds no display; a user
// started from a text console learns instead what the program needs.
// Only the usual case is judged: a platform named on the command line or in
// QT_QPA_PLATFORM is left to Qt.
bool graphicalSessionMissing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return false;
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return !set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (answeredInformationOption(argc, argv)) return 0;
  if (graphicalSessionMissing(argc, argv)) {
    std::fprintf(stderr,
                 "lumorask: Der Terminplaner braucht eine grafische Sitzung (X11 oder "
                 "Wayland),\nhier ist keine (weder DISPLAY noch WAYLAND_DISPLAY gesetzt).\n"
                 "Ohne Fenster arbeitet das Befehlszeilenprogramm lumo mit denselben Dateien "
                 "(\"lumo --help\").\n");
    return 1;
  }
  QApplication qtApplication(argc, argv);
  setDesktopIdentity();
  QApplication::setApplicationVersion(LUMO_VERSION);
  installQtTranslations();
  setProgramLocale();
  QApplication::setWindowIcon(programIcon());
  QtPrompts qtPrompts;
  ScopedPrompts installed(qtPrompts);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  Application application(arguments);
  return application.run();
}
