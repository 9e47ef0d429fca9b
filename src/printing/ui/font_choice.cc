// The print font through QFontDialog.
#include "printing/ui/font_choice.h"

#include <QFontDialog>

#include "printing/printer.h"
#include "printing/ui/printer_font_qt.h"

// Lets the user pick the print font and hands it, as one record in printer units, to both the job
// and the settings, so that the two stay in step.
bool chooseFont(QWidget* owner, Printer& printer, int printerDpi, Settings& settings) {
  QFont initial;
  // Height 0 means that no font was chosen; the dialog then starts at Qt's default font.
  if (printer.fontRecord().height != 0) {
    initial = qFontFromRecord(printer.fontRecord(), printerDpi);
    // The dialog works in points; the record holds printer units.
    initial.setPointSizeF(std::abs(printer.fontRecord().height) * 72.0 /
                          (printerDpi > 0 ? printerDpi : 72));
  }
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, initial, owner, QString(),
                                      QFontDialog::DontUseNativeDialog);
  if (!ok) return false;
  PrinterFont record = recordFromQFont(chosen, printerDpi);
  printer.selectFont(record);
  settings.printerFont = record;
  return true;
}
