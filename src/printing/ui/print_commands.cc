// Command 120 and the list window's print hook.
#include "printing/ui/print_commands.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/main_frame.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "printing/ui/default_printer.h"
#include "printing/ui/print_list.h"
#include "resources/command_ids.h"
#include "views/ui/list_window_hooks.h"

namespace {

std::string noPrinterText() {
  return utf8ToAnsi("Auf diesem System ist kein Drucker eingerichtet. Jeder Ausdruck wird "
                    "stattdessen als neue PDF-Datei in den Ordner " +
                    printFileDirectory() + " geschrieben.");
}

// Qt's own set-up of the default printer. What is chosen there (paper,
// orientation, margins, the printer's own options) stays with the run's
// printer object and so reaches every job of the run. Without a printer the
// user is told so, and where the printouts go instead.
void printerSetup(QWidget* owner) {
  std::shared_ptr<QPrinter> printer = defaultPrinterSetUp();
  if (!printer) {
    prompts().messageBox(noPrinterText(), utf8ToAnsi("Druckerinstallation"),
                         MessageIcon::information, MessageButtons::ok);
    return;
  }
  QPageSetupDialog dialog(printer.get(), owner);
  dialog.exec();
}

}  // namespace

void installPrintCommands(MainFrame& frame) {
  MainFrame* owner = &frame;
  frame.setCommandHandler(kCmdPrinterSetup, [owner] {
    QWidget* focus = QApplication::focusWidget();
    printerSetup(focus ? focus->window() : owner);
  });
  listWindowHooks().printList = [](QWidget* window, const AppointmentList& list,
                                   const std::string& title) {
    printAppointmentList(window, list, title);
  };
}
