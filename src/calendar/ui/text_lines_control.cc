/*
 * Stores positioned lines and paints them over a plain background, with a dotted frame while the
 * control has the focus.
 */
#include "calendar/ui/text_lines_control.h"

#include <QPainter>

#include "calendar/ui/calendar_fonts.h"
#include "common/ui/qt_text.h"

TextLinesControl::TextLinesControl(QWidget* parent) : QWidget(parent) {
  setFont(calendarFont());
  setFocusPolicy(Qt::StrongFocus);
}

void TextLinesControl::setLines(std::vector<Line> lines) {
  lines_ = std::move(lines);
  update();
}

int TextLinesControl::lineStep() const { return QFontMetrics(font()).height() + 2; }

void TextLinesControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  // drawText expects the baseline, whereas a line's y is its top edge: with y 2 and an ascent of
  // 12, the text sits on 14.
  const int ascent = QFontMetrics(font()).ascent();
  for (const Line& line : lines_) painter.drawText(line.x, line.y + ascent, toQt(line.text));
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom, so it is drawn
    // in by one to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}
