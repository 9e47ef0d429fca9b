// The day overview window ("LRUeberWin", help context 50): one day as an
// occupancy grid, one row per area and one column per five minutes of the
// day's working hours. The window paints the time labels across the top
// and the area names down the left; the grid inside it paints the cells.
//
// It steps from day to day (commands 132/133, Tab, Shift+Tab), opens the
// appointment under the cursor or a new one for that cell (command 106,
// Enter, double click) through the edit hook, and follows every change the
// store announces for its day. It never changes an appointment itself.
#pragma once

#include <functional>
#include <vector>

#include "calendar/calendar.h"
#include "common/ui/mdi_child.h"
#include "views/day_overview_layout.h"

class AppointmentStore;
class DayOverviewGrid;
struct WorkingHours;

// Shows an appointment for editing and stores it on confirmation; true
// when it was stored (editAppointment of store/ui).
using AppointmentEditor = std::function<bool(QWidget* parent, Appointment& appointment)>;

class DayOverviewWindow : public MdiChildWindow {
  Q_OBJECT

 public:
  // The window reads the calendar, the working hours and the program's
  // area list (masterData()) whenever it loads a day; all three outlive it.
  DayOverviewWindow(DayNumber day, AppointmentStore& store, const Calendar& calendar,
                    const WorkingHours& hours, AppointmentEditor editor,
                    QWidget* parent = nullptr);

  DayNumber day() const { return day_; }
  const OverviewHours& hours() const { return hours_; }
  DayOverviewGrid* grid() const { return grid_; }
  int cellWidth() const { return cellWidth_; }
  int rowHeight() const { return rowHeight_; }
  int labelWidth() const { return labelWidth_; }

  // The day `delta` days away, when the calendar's range has it; otherwise
  // a beep.
  void stepDay(int delta);
  // Opens the cell under the cursor; a beep for a cell right of the working
  // hours or below the last area.
  void openCursorCell();

  bool isView() const override { return true; }
  bool handlesCommand(int command) const override;
  void runCommand(int command) override;
  void appointmentRemoved(const Appointment& appointment) override;
  void appointmentAdded(const Appointment& appointment) override;
  // New holidays may make the day free or a working day: its hours follow.
  void childMessage(int message, std::intptr_t parameter) override;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void loadDay(DayNumber day);
  void placeGrid();
  // The appointment a screen reader names for the cell of area row `row` at
  // `minute`: the one starting there, else the latest running through it.
  QString describeCell(int row, int minute) const;

  AppointmentStore& store_;
  const Calendar& calendar_;
  const WorkingHours& workingHours_;
  AppointmentEditor editor_;
  DayNumber day_ = 0;
  OverviewHours hours_;
  int rowHeight_;
  int cellWidth_;
  int labelWidth_;
  DayOverviewGrid* grid_;
  // The day's timed appointments as the grid shows them.
  std::vector<Appointment> shown_;
};
