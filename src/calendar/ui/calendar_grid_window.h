// The calendar grid window ("K1KalenderGitter", help context 52): the month
// grid (210) of the current date, the navigation buttons below it, and to
// the right the list box (211) of the month's holidays.
#pragma once

#include "calendar/ui/calendar_window.h"

class CalendarGridControl;
class QListWidget;

class CalendarGridWindow : public CalendarWindow {
  Q_OBJECT

 public:
  explicit CalendarGridWindow(Calendar& calendar);

  CalendarGridControl* grid() const { return grid_; }
  QListWidget* holidayList() const { return holidays_; }
  void childMessage(int message, std::intptr_t parameter) override;

 protected:
  void refresh() override;

 private:
  CalendarGridControl* grid_;
  QListWidget* holidays_;
};
