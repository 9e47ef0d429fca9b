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

// A logical font as the print options keep it: five signed 16-bit values,
// eight bytes and a face name of up to 31 characters. A height of 0 means
// "the device's own default font".
struct PrintFont {
  std::int16_t height = 0;
  std::int16_t width = 0;
  std::int16_t escapement = 0;
  std::int16_t orientation = 0;
  std::int16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;  // Windows-1252

  bool operator==(const PrintFont& other) const;
  bool operator!=(const PrintFont& other) const { return !(*this == other); }
};

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;

  // Addressable units across and down the printable area, and the area's
  // size in millimetres.
  virtual int horizontalResolution() const = 0;
  virtual int verticalResolution() const = 0;
  virtual int widthMm() const = 0;
  virtual int heightMm() const = 0;

  // Makes and selects a font; a font of height 0 selects the default font.
  virtual void selectFont(const PrintFont& font) = 0;
  virtual PrintFont defaultFont() const = 0;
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
