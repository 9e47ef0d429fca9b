#include "views/ui/list_details_area.h"

#include <QPainter>

#include "common/ui/qt_text.h"

ListDetailsArea::ListDetailsArea(QWidget* parent) : QWidget(parent) {
  // Two lines of the window's font and one pixel, as the header always was.
  const QFontMetrics metrics(font());
  setFixedHeight(2 * metrics.lineSpacing() + 1 + 2);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ListDetailsArea::setLines(std::vector<std::string> lines) {
  if (lines == lines_) return;
  lines_ = std::move(lines);
  // Painted text is invisible to screen readers; they read it as the
  // strip's name.
  QStringList spoken;
  for (const std::string& line : lines_) spoken << toQt(line).simplified();
  setAccessibleName(spoken.join(", "));
  update();
}

void ListDetailsArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  int y = 1;
  for (const std::string& line : lines_) {
    painter.drawText(1, y + metrics.ascent(), toQt(line));
    y += metrics.height();
  }
}
