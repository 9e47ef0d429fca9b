/*
 * Shows the span between a program-wide start date and the calendar's current date. The button
 * stores the new start date and then posts a message; childMessage answers that message with
 * refresh(), which reads the shared date again and ignores the posted parameter. The date must
 * therefore be stored before the message goes out.
 */
#include "calendar/ui/calendar_calculator_window.h"

#include <QVBoxLayout>

#include "calendar/date_calculator.h"
#include "calendar/ui/navigation_buttons.h"
#include "calendar/ui/text_lines_control.h"
#include "common/ui/child_messages.h"
#include "common/ui/resource_dialog.h"
#include "resources/help_contexts.h"

constexpr int kCalculatorTextId = 213;

namespace {
DayNumber startDate = 0;
}

DayNumber calculatorStartDate() { return startDate; }
// Stores the value without telling open windows; they pick it up at their next refresh.
void setCalculatorStartDate(DayNumber value) { startDate = value; }

CalendarCalculatorWindow::CalendarCalculatorWindow(Calendar& calendar)
    : CalendarWindow(calendar, kHelpCalendarCalculator, 'B', kCalculatorTextId) {
  setObjectName("K1CalcKal");
  if (startDate == 0) startDate = calendar.currentDate();
  text_ = new TextLinesControl(this);
  text_->setObjectName(controlName(kCalculatorTextId));
  text_->setProperty("controlId", kCalculatorTextId);
  // The sample stands for two dates side by side with a negative year; the height allows for six
  // lines.
  const QFontMetrics metrics(text_->font());
  text_->setPreferredSize(
      QSize(metrics.horizontalAdvance("MMM 88. 88. -8888 MMM 88. 88. -8888") + 4,
            6 * text_->lineStep() + 1));

  NavigationButtons* buttons = makeButtons(true);
  connect(buttons, &NavigationButtons::startDateClicked, this, [this] {
    startDate = this->calendar().currentDate();
    postToChildren(kMsgStartDateChanged, startDate);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  layout->addStretch();
  refresh();
}

void CalendarCalculatorWindow::childMessage(int message, std::intptr_t parameter) {
  if (message == kMsgStartDateChanged) {
    if (!isMinimized()) refresh();
    return;
  }
  CalendarWindow::childMessage(message, parameter);
}

void CalendarCalculatorWindow::refresh() {
  std::vector<TextLinesControl::Line> lines;
  const std::vector<std::string> texts = calculatorLines(calendar(), startDate);
  if (texts.size() == 1) {
    lines.push_back({2, 20, texts.front()});
  } else {
    int y = 2;
    for (const std::string& text : texts) {
      // An empty text still advances y and so leaves a gap: with a line step of 15, the texts A,
      // empty, B put A at 2 and B at 32.
      if (!text.empty()) lines.push_back({20, y, text});
      y += text_->lineStep();
    }
  }
  text_->setLines(std::move(lines));
}
