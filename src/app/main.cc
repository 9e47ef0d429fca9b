// lumorask: the desktop program.
#include <QApplication>

#include "app/application.h"
#include "common/ui/qt_prompts.h"

int main(int argc, char** argv) {
  QApplication qtApplication(argc, argv);
  QApplication::setApplicationName("Lumo");
  QtPrompts qtPrompts;
  ScopedPrompts installed(qtPrompts);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  Application application(arguments);
  return application.run();
}
