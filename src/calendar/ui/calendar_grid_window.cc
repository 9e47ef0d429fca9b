/*
 * Combines the month grid with the holiday list of the shown month and the navigation buttons. A
 * date picked in the grid is posted to the calendar windows, while refresh() brings the grid, and
 * through it the list, in line with the calendar. The grid fills the list; this window only
 * creates and places it.
 */
#include "calendar/ui/calendar_grid_window.h"

#include <QGridLayout>
#include <QListWidget>

#include "calendar/ui/calendar_fonts.h"
#include "calendar/ui/calendar_grid_control.h"
#include "calendar/ui/navigation_buttons.h"
#include "common/ui/child_messages.h"
#include "common/ui/resource_dialog.h"
#include "resources/help_contexts.h"

constexpr int kGridId = 210;
constexpr int kHolidayListId = 211;

CalendarGridWindow::CalendarGridWindow(Calendar& calendar)
    : CalendarWindow(calendar, kHelpCalendarGrid, 'K', kGridId) {
  setObjectName("K1KalenderGitter");
  grid_ = new CalendarGridControl(calendar, false, this);
  grid_->setObjectName(controlName(kGridId));
  grid_->setProperty("controlId", kGridId);
  holidays_ = new QListWidget(this);
  holidays_->setObjectName(controlName(kHolidayListId));
  holidays_->setProperty("controlId", kHolidayListId);
  holidays_->setSortingEnabled(false);
  holidays_->setFont(calendarFont());
  holidays_->setMinimumWidth(
      std::max(200, QFontMetrics(holidays_->font()).horizontalAdvance(" 6. 1.: Heilige Drei Könige") + 30));
  // Keeps the keyboard with the grid, whose keys move the date.
  holidays_->setFocusPolicy(Qt::NoFocus);
  // Has to come before the sync at the end, which fills the list.
  grid_->setHolidayList(holidays_);

  NavigationButtons* buttons = makeButtons(false);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setHorizontalSpacing(10);
  layout->addWidget(grid_, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(buttons, 1, 0, Qt::AlignTop);
  layout->addWidget(holidays_, 0, 1, 2, 1);
  // The empty third row takes the spare height, so the grid and buttons stay at the top.
  layout->setRowStretch(2, 1);
  connect(grid_, &CalendarGridControl::dateChangedByUser, this,
          [this] { postDateChanged(this->calendar()); });
  grid_->syncWithCalendar();
}

void CalendarGridWindow::childMessage(int message, std::intptr_t parameter) {
  if (message == kMsgHolidaysChanged) {
    if (reinterpret_cast<Calendar*>(parameter) != &calendar()) return;
    // Without this the sync would find the same month and keep the old holiday lines. The message
    // then goes on as a date change, so the base class handles both alike.
    grid_->forgetShownMonth();
    return CalendarWindow::childMessage(kMsgDateChanged, calendar().currentDate());
  }
  CalendarWindow::childMessage(message, parameter);
}

void CalendarGridWindow::refresh() { grid_->syncWithCalendar(); }
