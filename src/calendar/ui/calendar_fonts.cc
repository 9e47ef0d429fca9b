/*
 * Gives the system's fixed-pitch font the application font's point size, unless that is set in
 * pixels.
 */
#include "calendar/ui/calendar_fonts.h"

#include <QApplication>
#include <QFontDatabase>

QFont calendarFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFont base = QApplication::font();
  if (base.pointSizeF() > 0) font.setPointSizeF(base.pointSizeF());
  return font;
}
