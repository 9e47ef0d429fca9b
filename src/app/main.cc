// lumorask: the desktop program.
#include <QApplication>

#include "app/app_icon.h"
#include "app/application.h"
#include "app/desktop_setup.h"
#include "common/ui/qt_prompts.h"

int main(int argc, char** argv) {
  QApplication qtApplication(argc, argv);
  setDesktopIdentity();
  installQtTranslations();
  QApplication::setWindowIcon(programIcon());
  QtPrompts qtPrompts;
  ScopedPrompts installed(qtPrompts);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  Application application(arguments);
  return application.run();
}
