// A print device for tests: every character is `charWidth` units wide, the
// metrics are fixed, and every call is recorded. Document calls can be made
// to fail at a chosen point.
#pragma once

#include <string>
#include <vector>

#include "printing/print_device.h"

class RecordingPrintDevice : public PrintDevice {
 public:
  struct Drawn {
    int page;  // counted from 0
    int x;
    int y;
    std::string text;
    bool italic;
  };

  int horizontalResolution() const override { return resolutionX; }
  int verticalResolution() const override { return resolutionY; }
  int widthMm() const override { return mmX; }
  int heightMm() const override { return mmY; }
  void selectFont(const PrinterFont& font) override;
  PrinterFont defaultFont() const override { return PrinterFont{}; }
  TextMetrics textMetrics() const override { return metrics; }
  int textWidth(const std::string& text) const override {
    return static_cast<int>(text.size()) * metrics.averageCharWidth;
  }
  void drawText(int x, int y, const std::string& text) override;
  PrintStatus startDocument(const std::string& title) override;
  PrintStatus newPage() override;
  PrintStatus endDocument() override;
  void abortDocument() override { ++aborts; }

  // The texts drawn on one page, in order.
  std::vector<std::string> textsOnPage(int page) const;

  int resolutionX = 2400;
  int resolutionY = 3400;
  int mmX = 203;
  int mmY = 288;
  TextMetrics metrics{40, 10, 20};
  PrintStatus startResult = PrintStatus::ok;
  // The n-th page eject (from 1) fails with `ejectFailure`; 0 = never.
  int failEjectAt = 0;
  PrintStatus ejectFailure = PrintStatus::generalError;

  std::string title;
  std::vector<Drawn> drawn;
  std::vector<PrinterFont> fontsSelected;
  PrinterFont currentFont;
  int page = 0;
  int ejects = 0;
  int aborts = 0;
  bool started = false;
  bool ended = false;
};
