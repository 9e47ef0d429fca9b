// Pictures of the program in a theme, for looking at how the custom-painted
// windows follow it: starts the program on LUMORASK_DIR, opens a calendar
// grid, a list window and a day overview (accepting their dialogs as they
// come), arranges them side by side and writes the frame to a PNG file;
// with HELP.png, then the help window's contents page too.
// Usage: theme_screenshots light|dark OUTPUT.png [HELP.png]
// Run with QT_QPA_PLATFORM=offscreen; QT_SCALE_FACTOR scales as usual.
#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/app_icon.h"
#include "app/application.h"
#include "app/desktop_setup.h"
#include "app/main_frame.h"
#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "common/ui/qt_prompts.h"
#include "resources/command_ids.h"

namespace {

// The dark palette KDE and GNOME ship in spirit: dark bases, light text.
QPalette darkPalette() {
  QPalette p;
  const QColor window(53, 53, 53), base(42, 42, 42), text(230, 230, 230);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 ||
      (std::strcmp(argv[1], "light") != 0 && std::strcmp(argv[1], "dark") != 0)) {
    std::fprintf(stderr, "Aufruf: theme_screenshots light|dark AUSGABE.png [HILFE.png]\n");
    return 1;
  }
  QApplication qtApplication(argc, argv);
  setDesktopIdentity();
  installQtTranslations();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(std::strcmp(argv[1], "dark") == 0
                               ? darkPalette()
                               : QApplication::style()->standardPalette());
  QtPrompts qtPrompts;
  ScopedPrompts installed(qtPrompts);
  Application application({});
  if (int code = application.start()) return code;
  // A working day a few days on, which the demo office has booked.
  if (Calendar* calendar = programCalendar()) {
    DayNumber day = calendar->currentDate() + 3;
    while (calendar->isFreeDayNumber(day)) ++day;
    calendar->setCurrentDayNumber(day);
  }
  MainFrame* frame = application.frame();
  frame->resize(1200, 720);

  // Every dialog on the way is accepted as it stands.
  QTimer accept;
  accept.setInterval(50);
  QObject::connect(&accept, &QTimer::timeout, [] {
    if (QWidget* dialog = QApplication::activeModalWidget())
      if (auto* ok = dialog->findChild<QAbstractButton*>("1")) ok->click();
  });
  accept.start();
  const QString output = QString::fromLocal8Bit(argv[2]);
  const QString helpOutput = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
  int failed = 0;
  QTimer::singleShot(100, [frame] { frame->dispatchCommand(kCmdCalendarGrid); });
  QTimer::singleShot(300, [frame] { frame->dispatchCommand(kCmdNewList); });
  QTimer::singleShot(700, [frame] { frame->dispatchCommand(kCmdNewOverview); });
  QTimer::singleShot(1100, [frame] { frame->mdiArea()->tileSubWindows(); });
  QTimer::singleShot(1500, [frame, output, helpOutput, &failed] {
    if (!frame->grab().save(output)) failed = 1;
    if (helpOutput.isEmpty()) {
      QApplication::quit();
      return;
    }
    frame->dispatchCommand(kCmdHelpIndex);
    QTimer::singleShot(400, [helpOutput, &failed] {
      QWidget* help = nullptr;
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "helpWindow" && window->isVisible()) help = window;
      if (!help || !help->grab().save(helpOutput)) failed = 1;
      QApplication::quit();
    });
  });
  QApplication::exec();
  accept.stop();
  application.shutdown();
  return failed;
}
