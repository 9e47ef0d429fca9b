#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap sheet(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal unit = size / 32.0;
  QRectF page(3 * unit, 5 * unit, 26 * unit, 24 * unit);
  painter.setPen(QPen(QColor(40, 40, 40), unit));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(page, 2 * unit, 2 * unit);
  painter.setBrush(QColor(178, 34, 34));
  painter.drawRect(QRectF(3 * unit, 5 * unit, 26 * unit, 7 * unit));
  painter.setPen(QPen(QColor(60, 60, 60), unit * 1.2));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      painter.drawPoint(QPointF((7 + 6 * i) * unit, (16 + 4.5 * j) * unit));
  painter.setPen(QPen(QColor(40, 40, 40), 2 * unit));
  painter.drawLine(QPointF(10 * unit, 3 * unit), QPointF(10 * unit, 8 * unit));
  painter.drawLine(QPointF(22 * unit, 3 * unit), QPointF(22 * unit, 8 * unit));
  return pixmap;
}

}  // namespace

QIcon programIcon() {
  static QIcon icon = [] {
    QIcon made;
    for (int size : {16, 32, 48, 64}) made.addPixmap(sheet(size));
    return made;
  }();
  return icon;
}
