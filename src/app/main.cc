// lumorask: the desktop program.
#include <QApplication>

#include <cstdio>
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
          "Aufruf: lumorask [LUMO.TER] [Qt-Optionen]\n"
          "\n"
          "Der Terminplaner LumoRask.\n"
          "\n"
          "  LUMO.TER     ein erstes Argument, das LUMO.TER nennt, \xC3\xB6" "ffnet beim Start\n"
          "               ein Listenfenster\n"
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

}  // namespace

int main(int argc, char** argv) {
  if (answeredInformationOption(argc, argv)) return 0;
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
