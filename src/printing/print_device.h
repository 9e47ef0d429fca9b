// The few operations a print job needs from the platform's printer: its
// resolution and physical size, fonts and their metrics, text output and
// the document calls. The Qt printer implements it in printing/ui; the tests
// use a device that records what was drawn.
//
// Everything that decides positions, page breaks and messages sits on top of
// this interface, so that it can be checked against any device.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"  // PrinterFont, the logical font record

// What a document call of the device reports. The failure values are the
// print error kinds, each with its own message (print_error.h).
enum class PrintStatus : int {
  cancelledByProgram = 0,  // the cancel dialog stopped the job
  generalError = 1,
  outOfDisk = 2,           // no room to spool
  outOfMemory = 3,         // no memory to spool
  cancelledByUser = 4,     // stopped in the system's print queue
  cannotStart = 5,         // the document could not be started
  noCancelDialog = 6,
  noCancelProcedure = 7,
  ok = 100,
};

struct TextMetrics {
  int height = 0;
  int externalLeading = 0;
  int averageCharWidth = 0;
};

// Whether two font records are the same in every field.
bool sameFont(const PrinterFont& a, const PrinterFont& b);

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;

  // Addressable units across and down the printable area, and the area's
  // size in millimetres.
  virtual int horizontalResolution() const = 0;
  virtual int verticalResolution() const = 0;
  virtual int widthMm() const = 0;
  virtual int heightMm() const = 0;

  // Makes and selects a font. Height 0 stands for the device's default face
  // and size; the other fields (italic, weight, ...) still apply.
  virtual void selectFont(const PrinterFont& font) = 0;
  virtual PrinterFont defaultFont() const = 0;
  virtual TextMetrics textMetrics() const = 0;
  virtual int textWidth(const std::string& text) const = 0;
  // Top-left corner of the text at (x, y), in the selected font.
  virtual void drawText(int x, int y, const std::string& text) = 0;

  virtual PrintStatus startDocument(const std::string& title) = 0;
  // Ejects the current page; the next page starts with the default font.
  virtual PrintStatus newPage() = 0;
  // Ejects the last page and closes the document.
  virtual PrintStatus endDocument() = 0;
  // Drops a document after a failure.
  virtual void abortDocument() = 0;
};
