// The recording print device.
#include "support/recording_print_device.h"

// Stays in effect for each drawText until another selection or a new page.
void RecordingPrintDevice::selectFont(const PrinterFont& font) {
  currentFont = font;
  fontsSelected.push_back(font);
}

void RecordingPrintDevice::drawText(int x, int y, const std::string& text) {
  drawn.push_back(Drawn{page, x, y, text, currentFont.italic != 0});
}

PrintStatus RecordingPrintDevice::startDocument(const std::string& documentTitle) {
  // Noted before the result is looked at, so a refused start still records its title.
  title = documentTitle;
  if (startResult != PrintStatus::ok) return startResult;
  started = true;
  return PrintStatus::ok;
}

PrintStatus RecordingPrintDevice::newPage() {
  // Page changes and the document's end share this count, which starts at 1 for the first: after
  // one newPage, failEjectAt 2 makes endDocument fail.
  ++ejects;
  if (failEjectAt != 0 && ejects == failEjectAt) return ejectFailure;
  ++page;
  currentFont = PrinterFont{};
  return PrintStatus::ok;
}

PrintStatus RecordingPrintDevice::endDocument() {
  ++ejects;
  if (failEjectAt != 0 && ejects == failEjectAt) return ejectFailure;
  ended = true;
  return PrintStatus::ok;
}

std::vector<std::string> RecordingPrintDevice::textsOnPage(int onPage) const {
  std::vector<std::string> texts;
  for (const Drawn& d : drawn)
    if (d.page == onPage) texts.push_back(d.text);
  return texts;
}
