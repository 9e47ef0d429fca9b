// Puts text on the pages of a print job line by line: wraps what does not fit
// before the right edge and starts a new page before a line that would reach
// below the bottom edge.
//
// A line counts as begun when the first text is drawn on it, so empty lines
// at the foot of a page cost no page of their own and the document never
// ends with an empty page. A page always takes at least one line and a line
// at least one character, so that margins leaving no room cannot make the
// job loop.
#pragma once

#include <string>

#include "printing/page_geometry.h"
#include "printing/printer.h"

class PageWriter {
 public:
  PageWriter(Printer& printer, const PageGeometry& geometry);

  // Where the lines after the current one start (the current one keeps its
  // position). Defaults to the left edge.
  void setLineStart(int x) { lineStart_ = x; }

  // Draws `text` from the current position; what does not fit before the
  // right edge is broken at the last character that fits and continued on
  // the next line.
  void write(const std::string& text);
  // Ends the current line; the next one starts at the line start.
  void newLine();

  int x() const { return x_; }
  int y() const { return y_; }
  // False once the job failed; further output is dropped.
  bool ok() const { return !printer_.failed(); }

 private:
  // Makes sure the current line may be drawn on (new page if needed).
  bool beginLine();

  Printer& printer_;
  PageGeometry geometry_;
  int lineStart_;
  int x_;
  int y_;
  bool lineBegun_ = false;
  bool lineHasText_ = false;
  bool pageHasLine_ = false;
};
