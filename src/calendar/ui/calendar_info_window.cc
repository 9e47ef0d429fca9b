#include "calendar/ui/calendar_info_window.h"

#include <QVBoxLayout>

#include "calendar/calendar_info.h"
#include "calendar/ui/navigation_buttons.h"
#include "calendar/ui/text_lines_control.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "resources/help_contexts.h"

constexpr int kInfoTextId = 212;

CalendarInfoWindow::CalendarInfoWindow(Calendar& calendar)
    : CalendarWindow(calendar, kHelpCalendarInfo, 'I', kInfoTextId) {
  setObjectName("K1KalInfoWin");
  text_ = new TextLinesControl(this);
  text_->setObjectName(controlName(kInfoTextId));
  text_->setProperty("controlId", kInfoTextId);
  const QFontMetrics metrics(text_->font());
  // The width of the longest line the window can show, as measured by the
  // sample text, and room for six lines.
  // The sample text of the window's layout, and the longest lines the
  // fixed-pitch font gives: two moons in one month, the counts line.
  int width = 0;
  for (const char* sample : {"88. Wmmmm  mmmm mmmmmmmmmm  M: 88 MM: 88",
                             " VM: 88.88. 8888, 88:88, 88.88. 8888, 88:88",
                             " 888. Tag d.J.,  88. Wt.d.M.,  888. Wt.d.J.",
                             "Donnerstag, 88.88. 8888 (Christi Himmelfahrt)"})
    width = std::max(width, metrics.horizontalAdvance(sample));
  width += 8;
  text_->setPreferredSize(QSize(width, 6 * text_->lineStep() + 4));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(text_);
  layout->addWidget(makeButtons(false));
  layout->addStretch();
  refresh();
}

void CalendarInfoWindow::refresh() {
  std::vector<TextLinesControl::Line> lines;
  int y = 2;
  for (const std::string& line : calendarInfoLines(calendar())) {
    lines.push_back({2, y, line});
    y += text_->lineStep();
  }
  text_->setLines(std::move(lines));
}
