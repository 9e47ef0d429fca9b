// The date dialog "DATEDLG" behind pickDate: a month grid with the
// navigation buttons, "O&k" and "Abbrechen". It moves the calendar's
// current date while it is open and puts it back when it closes.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "calendar/ui/calendar_grid_control.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/calendar_windows.h"
#include "calendar/ui/navigation_buttons.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"

namespace {

constexpr int kDialogGridId = 201;

}  // namespace

DayNumber pickDate(QWidget* parent, Calendar& calendar, const std::string& title) {
  const DayNumber before = calendar.currentDate();
  DayNumber chosen = 0;
  {
    ResourceDialog dialog("DATEDLG", parent);
    dialog.setWindowTitle(toQt(title));
    // Window managers cut a long caption short ("Dat… ben"); the question
    // is said inside the dialog too.
    auto* question = new QLabel(toQt(title), &dialog);
    question->setObjectName("dateQuestion");
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setAlignment(Qt::AlignCenter);
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    auto* grid = new CalendarGridControl(calendar, true, &dialog);
    // The grid shares the number 201 with the "Ta&g ->" button, so its
    // object name is its window class; the id stays in "controlId".
    grid->setObjectName("DLGKALGITTER");
    grid->setProperty("controlId", kDialogGridId);
    auto* buttons = new NavigationButtons(calendar, false, &dialog);
    QWidget* ok = dialog.make(1);
    QWidget* cancel = dialog.make(2);
    buttons->grid()->addWidget(ok, 5, 0, 1, 2);
    buttons->grid()->addWidget(cancel, 6, 0, 1, 2);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(4, 4, 4, 4);
    if (!title.empty()) layout->addWidget(question);
    else question->hide();
    layout->addWidget(grid, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QObject::connect(grid, &CalendarGridControl::dateChangedByUser, &dialog,
                     [&calendar] { postDateChanged(calendar); });
    QObject::connect(grid, &CalendarGridControl::accepted, &dialog, &QDialog::accept);
    QObject::connect(grid, &CalendarGridControl::cancelled, &dialog, &QDialog::reject);
    QObject::connect(buttons, &NavigationButtons::stepped, grid,
                     &CalendarGridControl::syncWithCalendar);
    QObject::connect(buttons, &NavigationButtons::dateEntered, &dialog, [&calendar, grid] {
      grid->syncWithCalendar();
      postDateChanged(calendar);
    });
    grid->setFocus();
    if (dialog.exec() == QDialog::Accepted) chosen = calendar.currentDate();
  }
  if (calendar.currentDate() != before) {
    calendar.setCurrentDayNumber(before);
    postDateChanged(calendar);
  }
  return chosen;
}
