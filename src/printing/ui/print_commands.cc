// Command 120 and the list window's print hook.
#include "printing/ui/print_commands.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/main_frame.h"
#include "printing/ui/print_list.h"
#include "resources/command_ids.h"
#include "views/ui/list_window_hooks.h"

namespace {

// Qt's own set-up of the default printer; nothing of what is chosen there
// is kept, as the printer's driver keeps it itself. Without a printer
// nothing happens.
void printerSetup(QWidget* owner) {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return;
  QPrinter printer(info, QPrinter::HighResolution);
  QPageSetupDialog dialog(&printer, owner);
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
