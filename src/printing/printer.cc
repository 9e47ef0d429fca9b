// The print job over a device.
#include "printing/printer.h"

#include "printing/print_error.h"

// Runs one document at a time over a device and keeps the state the device calls depend on.
// printing_ is true between a successful beginDocument() and the end or failure of the job;
// drawing and page changes do nothing outside that span. Failures are shown to the user at once
// and remembered in failed_ until the next beginDocument(). The cached metrics belong to the
// selected font and are read again whenever it may have changed.
Printer::Printer(PrintDevice& device) : device_(device) {
  metrics_ = device_.textMetrics();
}

// A job left open is dropped, not printed.
Printer::~Printer() {
  if (printing_) device_.abortDocument();
}

// Returns false in every case so that callers can end with it. The document is aborted before the
// message appears.
bool Printer::fail(PrintStatus status) {
  if (printing_) device_.abortDocument();
  printing_ = false;
  failed_ = true;
  showPrintError(status);
  return false;
}

bool Printer::beginDocument(const std::string& title) {
  title_ = title.substr(0, kPrintTitleLength);
  failed_ = false;
  // Height 0 means no particular font was chosen, so the device keeps its current one.
  if (fontRecord_.height != 0) selectFont(fontRecord_);
  metrics_ = device_.textMetrics();
  PrintStatus status = device_.startDocument(title_);
  if (status != PrintStatus::ok) {
    // A document that never started has nothing to abort.
    printing_ = false;
    // Only the start failures keep their own message; outOfDisk, for instance, is reported as
    // cannotStart.
    return fail(status == PrintStatus::cannotStart || status == PrintStatus::noCancelDialog ||
                        status == PrintStatus::noCancelProcedure
                    ? status
                    : PrintStatus::cannotStart);
  }
  printing_ = true;
  return true;
}

bool Printer::endDocument() {
  if (!printing_) return false;
  PrintStatus status = device_.endDocument();
  // Cleared before the status is looked at, so the destructor does not abort a document whose end
  // failed.
  printing_ = false;
  if (status != PrintStatus::ok) {
    failed_ = true;
    showPrintError(status);
    return false;
  }
  return true;
}

double Printer::pixelsPerMmX() const {
  int mm = device_.widthMm();
  return mm > 0 ? static_cast<double>(device_.horizontalResolution()) / mm : 0.0;
}

double Printer::pixelsPerMmY() const {
  int mm = device_.heightMm();
  return mm > 0 ? static_cast<double>(device_.verticalResolution()) / mm : 0.0;
}

// The last addressable unit, not the count: a resolution of 2000 gives 1999.
int Printer::pageWidth() const { return device_.horizontalResolution() - 1; }
int Printer::pageHeight() const { return device_.verticalResolution() - 1; }

int Printer::lineHeight() const { return metrics_.height + metrics_.externalLeading; }
int Printer::averageCharWidth() const { return metrics_.averageCharWidth; }
int Printer::textWidth(const std::string& text) const { return device_.textWidth(text); }

void Printer::drawText(int x, int y, const std::string& text) {
  if (!printing_) return;
  device_.drawText(x, y, text);
}

void Printer::selectFont(const PrinterFont& font) {
  fontRecord_ = font;
  device_.selectFont(font);
  metrics_ = device_.textMetrics();
}

bool Printer::newPage() {
  if (!printing_) return false;
  PrintStatus status = device_.newPage();
  if (status != PrintStatus::ok) return fail(status);
  // A new page starts with the device's default font, so the job's font is selected again before
  // anything is measured or drawn.
  device_.selectFont(fontRecord_);
  metrics_ = device_.textMetrics();
  return true;
}
