// QPrinter and QPainter behind the print device interface.
#include "printing/ui/qt_print_device.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "common/ui/symbol_glyph.h"
#include "printing/ui/printer_font_qt.h"

namespace {

// The modeless dialog "PRINTDLGBOX": the document title and "&Abbrechen".
std::unique_ptr<QDialog> makeCancelDialog(QWidget* parent, const std::string& title,
                                          bool* aborted) {
  auto dialog = std::make_unique<ResourceDialog>("PRINTDLGBOX", parent);
  auto* titleLabel = static_cast<QLabel*>(dialog->make(110));
  titleLabel->setText(toQt(title));
  titleLabel->setTextFormat(Qt::PlainText);
  titleLabel->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(titleLabel);
  auto* cancel = dialog->make(2);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  // The lambda writes through the raw pointer, so the flag must outlive the dialog. Closing the
  // dialog or pressing Escape emits rejected as well and so also counts as cancelling.
  QObject::connect(dialog.get(), &QDialog::rejected, [aborted] { *aborted = true; });
  dialog->setModal(false);
  return dialog;
}

// Printed text with control codes (an area's symbol 1 is one) as the
// pictures the windows show for them; Windows-1252 has no letter for them.
QString printedText(const std::string& text) {
  QString out;
  out.reserve(static_cast<int>(text.size()));
  // Start of the pending run of plain characters. For "A", code 1, "B" the loop stops at i = 1,
  // appends "A" and the picture, and sets this to 2; the "B" is appended after the loop.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because Windows-1252 letters above 127 could be negative as char and would then
    // pass for control codes.
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte >= 32 && byte != 127) continue;
    out += toQt(text.substr(plain, i - plain));
    out += symbolGlyph(byte);
    plain = i + 1;
  }
  out += toQt(text.substr(plain));
  return out;
}

}  // namespace

QtPrintDevice::QtPrintDevice(QPrinter& printer, QWidget* owner)
    : printer_(printer), owner_(owner) {
  // An empty record has height 0 and gives the default face, so text can be measured before the
  // first selectFont.
  font_ = qFontFromRecord(PrinterFont(), dpi());
}

QtPrintDevice::~QtPrintDevice() {
  // A painter still active means the document was never ended, so the job is dropped instead of
  // being completed half drawn.
  if (painter_.isActive()) abortDocument();
  finish();
}

int QtPrintDevice::dpi() const { return printer_.resolution(); }
int QtPrintDevice::horizontalResolution() const { return printer_.width(); }
int QtPrintDevice::verticalResolution() const { return printer_.height(); }
int QtPrintDevice::widthMm() const { return printer_.widthMM(); }
int QtPrintDevice::heightMm() const { return printer_.heightMM(); }

void QtPrintDevice::selectFont(const PrinterFont& font) {
  font_ = qFontFromRecord(font, dpi());
  if (painter_.isActive()) painter_.setFont(font_);
}

TextMetrics QtPrintDevice::textMetrics() const {
  // Measured against the printer, so the results are in its device units, not the screen's.
  QFontMetrics metrics(font_, &printer_);
  TextMetrics result;
  result.height = metrics.height();
  result.externalLeading = std::max(0, metrics.leading());
  result.averageCharWidth = metrics.averageCharWidth();
  return result;
}

int QtPrintDevice::textWidth(const std::string& text) const {
  // Measures the same converted text that drawText paints, so the pictures count with their real
  // width.
  return QFontMetrics(font_, &printer_).horizontalAdvance(printedText(text));
}

void QtPrintDevice::drawText(int x, int y, const std::string& text) {
  if (!painter_.isActive()) return;
  processEvents();
  if (aborted_) return;
  QFontMetrics metrics(font_, &printer_);
  // The caller's y is the top of the line, but QPainter places text by its baseline: y = 100 with
  // an ascent of 40 draws at 140.
  painter_.drawText(x, y + metrics.ascent(), printedText(text));
}

PrintStatus QtPrintDevice::startDocument(const std::string& title) {
  aborted_ = false;
  // The whole frame is disabled (menu and accelerators too), so the cancel
  // dialog must not be its child: a disabled parent disables its dialogs.
  cancelDialog_ = makeCancelDialog(nullptr, title, &aborted_);
  cancelDialog_->show();
  QWidget* frame = owner_ ? owner_->window() : nullptr;
  // Only a frame that was enabled is remembered, so finish() never enables one that was already
  // disabled.
  if (frame && frame->isEnabled()) {
    disabled_ = frame;
    frame->setEnabled(false);
  }
  printer_.setDocName(toQt(title));
  if (!painter_.begin(&printer_)) {
    finish();
    return PrintStatus::cannotStart;
  }
  painter_.setFont(font_);
  return PrintStatus::ok;
}

PrintStatus QtPrintDevice::newPage() {
  if (!painter_.isActive()) return PrintStatus::generalError;
  processEvents();
  // The painter stays active here; the job is closed by endDocument, abortDocument or the
  // destructor.
  if (aborted_) return PrintStatus::cancelledByProgram;
  if (!printer_.newPage()) return PrintStatus::generalError;
  painter_.setFont(font_);
  return PrintStatus::ok;
}

PrintStatus QtPrintDevice::endDocument() {
  if (!painter_.isActive()) return PrintStatus::generalError;
  processEvents();
  if (aborted_) {
    abortDocument();
    return PrintStatus::cancelledByProgram;
  }
  bool ended = painter_.end();
  finish();
  return ended ? PrintStatus::ok : PrintStatus::generalError;
}

void QtPrintDevice::abortDocument() {
  if (painter_.isActive()) {
    // Must precede end(), which would otherwise complete the job normally.
    printer_.abort();
    painter_.end();
  }
  finish();
}

void QtPrintDevice::processEvents() {
  if (cancelDialog_) QApplication::processEvents();
}

void QtPrintDevice::finish() {
  cancelDialog_.reset();
  // The guarded pointer is null if the frame was destroyed while events ran. Clearing it
  // afterwards makes repeated calls harmless.
  if (disabled_) disabled_->setEnabled(true);
  disabled_ = nullptr;
}
