/*
 * Lays out the step buttons in two columns, back on the left and forward on the right, and turns
 * each click into a change of the referenced calendar followed by a signal. The date moves before
 * the signal goes out, so a receiver already reads the new one. Typing a date signals only after
 * it has been parsed, and the start date click is merely passed on.
 */
#include "calendar/ui/navigation_buttons.h"

#include <algorithm>

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "calendar/date_text.h"
#include "common/ui/input_dialog.h"
#include "common/ui/resource_dialog.h"
#include "common/string_table.h"

namespace {

// Enter presses a navigation button as Space does, also outside dialogs.
class NavigationButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
      // animateClick shows the button pressed and fires clicked a moment later, so the step runs
      // after this handler has returned.
      animateClick();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

NavigationButtons::NavigationButtons(Calendar& calendar, bool withStartDate, QWidget* parent)
    : QWidget(parent), calendar_(calendar) {
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(2);
  // The calendar's own week length, read once here and copied into both week lambdas: with seven
  // weekdays they step by -7 and 7.
  const int week = calendar.weekdayCount();
  connect(add(kButtonDayBack, 27, 0, 0), &QPushButton::clicked, this,
          [this] { calendar_.stepCurrentDays(-1); emit stepped(); });
  connect(add(kButtonDayForward, 28, 0, 1), &QPushButton::clicked, this,
          [this] { calendar_.stepCurrentDays(1); emit stepped(); });
  connect(add(kButtonWeekBack, 29, 1, 0), &QPushButton::clicked, this,
          [this, week] { calendar_.stepCurrentDays(-week); emit stepped(); });
  connect(add(kButtonWeekForward, 30, 1, 1), &QPushButton::clicked, this,
          [this, week] { calendar_.stepCurrentDays(week); emit stepped(); });
  connect(add(kButtonMonthBack, 31, 2, 0), &QPushButton::clicked, this,
          [this] { calendar_.stepCurrentMonth(false); emit stepped(); });
  connect(add(kButtonMonthForward, 32, 2, 1), &QPushButton::clicked, this,
          [this] { calendar_.stepCurrentMonth(true); emit stepped(); });
  connect(add(kButtonYearBack, 33, 3, 0), &QPushButton::clicked, this,
          [this] { calendar_.stepCurrentYears(-1); emit stepped(); });
  connect(add(kButtonYearForward, 34, 3, 1), &QPushButton::clicked, this,
          [this] { calendar_.stepCurrentYears(1); emit stepped(); });
  // Without the start date button this one spans both columns.
  connect(add(kButtonChangeDate, 35, 4, 0, withStartDate ? 1 : 2), &QPushButton::clicked, this,
          &NavigationButtons::changeDate);
  if (withStartDate)
    connect(add(kButtonStartDate, 39, 4, 1), &QPushButton::clicked, this,
            &NavigationButtons::startDateClicked);
}

QPushButton* NavigationButtons::add(int id, int textNumber, int row, int column, int span) {
  auto* button = new NavigationButton(QString::fromUtf8(stringTextUtf8(textNumber)), this);
  button->setObjectName(controlName(id));
  button->setProperty("controlId", id);
  // Inside a dialog a focused push button would otherwise become the default button.
  button->setAutoDefault(false);
  grid_->addWidget(button, row, column, 1, span);
  return button;
}

// Finds the button by the object name that add() gave it; null for an id that was not added, such
// as kButtonStartDate when withStartDate was false.
QPushButton* NavigationButtons::button(int id) const {
  return findChild<QPushButton*>(controlName(id));
}

void NavigationButtons::changeDate() {
  std::string text = currentDateText(calendar_);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  // Cancel ends here without a signal.
  if (!inputText(window(), "Datum \xE4ndern", "Neues Datum:", &text, 11)) return;
  if (parseDateText(calendar_, text)) emit dateEntered();
}
