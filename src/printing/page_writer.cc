// Line placement, wrapping and page breaks.
#include "printing/page_writer.h"

PageWriter::PageWriter(Printer& printer, const PageGeometry& geometry)
    : printer_(printer),
      geometry_(geometry),
      lineStart_(geometry.left),
      x_(geometry.left),
      y_(geometry.top) {}

bool PageWriter::beginLine() {
  if (lineBegun_) return ok();
  if (!ok()) return false;
  if (pageHasLine_ && y_ + printer_.lineHeight() > geometry_.bottom) {
    if (!printer_.newPage()) return false;
    y_ = geometry_.top;
    pageHasLine_ = false;
  }
  lineBegun_ = true;
  pageHasLine_ = true;
  return true;
}

void PageWriter::newLine() {
  y_ += printer_.lineHeight();
  x_ = lineStart_;
  lineBegun_ = false;
  lineHasText_ = false;
}

void PageWriter::write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    if (!beginLine()) return;
    int room = geometry_.right - x_;
    std::size_t rest = text.size() - done;
    // The longest prefix that fits; widths grow with length, so a binary
    // search needs few measurements even for long texts.
    std::size_t low = 0, high = rest;
    while (low < high) {
      std::size_t mid = (low + high + 1) / 2;
      if (printer_.textWidth(text.substr(done, mid)) <= room)
        low = mid;
      else
        high = mid - 1;
    }
    std::size_t take = low;
    if (take == 0) {
      if (lineHasText_) {
        // Something stands on this line already: try again on a fresh one.
        newLine();
        continue;
      }
      take = 1;  // nothing fits even on an empty line: one character per line
    }
    std::string piece = text.substr(done, take);
    printer_.drawText(x_, y_, piece);
    lineHasText_ = true;
    x_ += printer_.textWidth(piece);
    done += take;
    if (done < text.size()) newLine();
  }
}
