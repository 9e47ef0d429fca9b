#include "views/ui/list_line_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

#include "store/appointment_list.h"

namespace {

// Tab stops in quarters of a character width, as the list box of the first
// edition counted them: 3, 6, 11 and 17 characters for the date and time
// columns, and the text column behind symbol and department (kind 2), the
// department alone (kind 1) or the symbol alone (kind 0).
constexpr int kDateStops[] = {12, 24, 44, 68};
constexpr int kTextStopAll = 136;
constexpr int kTextStopArea = 132;
constexpr int kTextStopDepartment = 76;

}  // namespace

std::vector<int> listTabStops(const QFontMetrics& metrics, int listKind) {
  // Digits decide the date columns, and in proportional fonts they are often
  // wider than the average character.
  const int unit = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance('0'));
  std::vector<int> stops;
  for (int quarters : kDateStops) stops.push_back(quarters * unit / 4);
  const int last = listKind == kListAll    ? kTextStopAll
                   : listKind == kListOneArea ? kTextStopArea
                                              : kTextStopDepartment;
  stops.push_back(last * unit / 4);
  return stops;
}

int listLineHeight(const QFontMetrics& metrics) { return metrics.height() + 2; }

void ListLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString text = opt.text;
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
  textOption.setWrapMode(QTextOption::NoWrap);
  QList<qreal> tabs;
  for (int stop : stops_) tabs << stop;
  textOption.setTabArray(tabs);
  painter->save();
  const bool selected = opt.state & QStyle::State_Selected;
  painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(opt.font);
  painter->drawText(QRectF(opt.rect.adjusted(kListTextMargin, 0, 0, 0)), text, textOption);
  painter->restore();
}

QSize ListLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex&) const {
  return QSize(width_, listLineHeight(QFontMetrics(option.font)));
}
