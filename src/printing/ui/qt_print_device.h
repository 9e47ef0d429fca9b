// The print device of the desktop program: a QPrinter drawn on with a
// QPainter, with the cancel dialog "PRINTDLGBOX" shown while a document is
// open.
//
// While the document is open the owner's frame is disabled so that no
// second job starts, and the event loop is run between lines so that
// the cancel dialog stays responsive. "&Abbrechen" there makes the next page
// eject or the document end report the job as cancelled by the program.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPointer>
#include <memory>

#include "printing/print_device.h"

class QDialog;
class QPrinter;
class QWidget;

class QtPrintDevice : public PrintDevice {
 public:
  // `printer` must outlive the device; `owner` may be null.
  QtPrintDevice(QPrinter& printer, QWidget* owner);
  ~QtPrintDevice() override;

  int horizontalResolution() const override;
  int verticalResolution() const override;
  int widthMm() const override;
  int heightMm() const override;

  void selectFont(const PrinterFont& font) override;
  PrinterFont defaultFont() const override { return PrinterFont(); }
  TextMetrics textMetrics() const override;
  int textWidth(const std::string& text) const override;
  void drawText(int x, int y, const std::string& text) override;

  PrintStatus startDocument(const std::string& title) override;
  PrintStatus newPage() override;
  PrintStatus endDocument() override;
  void abortDocument() override;

  // The printer's resolution, by which font records are sized.
  int dpi() const;
  bool aborted() const { return aborted_; }

 private:
  // Lets the cancel dialog take its input.
  void processEvents();
  // Closes the cancel dialog and enables the frame again.
  void finish();

  QPrinter& printer_;
  QWidget* owner_;
  QPainter painter_;
  QFont font_;
  std::unique_ptr<QDialog> cancelDialog_;
  QPointer<QWidget> disabled_;
  bool aborted_ = false;
};
