// The print job: one document on one device, with its font, its page size
// and its error messages.
//
// `Printer` is the logic of the job; what it draws on and how the document
// is started and ended is the `PrintDevice`. Every device failure is shown
// once with its message (print_error.h) and stops the output: after a
// failure `drawText` and `newPage` do nothing, so a long list does not go on
// printing into a dead job.
#pragma once

#include <string>

#include "printing/print_device.h"

constexpr std::size_t kPrintTitleLength = 100;

class Printer {
 public:
  // The device must outlive the printer. The font record starts as the
  // device's default font (height 0).
  explicit Printer(PrintDevice& device);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Starts the document under the first 100 characters of `title`; a
  // failure is shown and gives false.
  bool beginDocument(const std::string& title);
  // Ejects the last page and closes the document. False when the job had
  // already failed or the end failed (shown).
  bool endDocument();

  double pixelsPerMmX() const;
  double pixelsPerMmY() const;
  // The last addressable unit across and down.
  int pageWidth() const;
  int pageHeight() const;

  // Text height plus external leading of the selected font.
  int lineHeight() const;
  int averageCharWidth() const;
  int textWidth(const std::string& text) const;
  void drawText(int x, int y, const std::string& text);

  // Keeps the record as the job's font and selects it; a new page selects
  // it again, since a page starts with the device's defaults.
  void selectFont(const PrinterFont& font);
  const PrinterFont& fontRecord() const { return fontRecord_; }

  // Ejects the page; false (after the message) when the device failed.
  bool newPage();

  bool printing() const { return printing_; }
  bool failed() const { return failed_; }
  const std::string& title() const { return title_; }

 private:
  bool fail(PrintStatus status);

  PrintDevice& device_;
  PrinterFont fontRecord_;
  TextMetrics metrics_;
  std::string title_;
  bool printing_ = false;
  bool failed_ = false;
};
