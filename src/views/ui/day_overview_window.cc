// The day overview window: loading a day, the labels, the commands and the
// store's notifications.
#include "views/ui/day_overview_window.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "calendar/date_text.h"
#include "common/prompts.h"
#include "common/ui/child_messages.h"
#include "common/time_text.h"
#include "common/ui/frame_host.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_data.h"
#include "resources/command_ids.h"
#include "resources/help_contexts.h"
#include "common/string_table.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"
#include "views/day_overview_lookup.h"
#include "views/ui/day_overview_grid.h"

namespace {

constexpr int kTimeString = 73;
// Area names are cut to this many characters, and the label column is measured as the same number
// of capital Ms, so the two change together.
constexpr int kAreaNameLength = 14;
// What a new window shows at first: eight hours and up to ten areas.
constexpr int kInitialHours = 8;
constexpr int kInitialRows = 10;

}  // namespace

DayOverviewWindow::DayOverviewWindow(DayNumber day, AppointmentStore& store,
                                     const Calendar& calendar, const WorkingHours& hours,
                                     AppointmentEditor editor, QWidget* parent)
    : MdiChildWindow(kHelpDayOverview, parent),
      store_(store),
      calendar_(calendar),
      workingHours_(hours),
      editor_(std::move(editor)) {
  setObjectName("LRUeberWin");
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  const QFontMetrics metrics(font());
  rowHeight_ = std::max(metrics.height(), 1);
  cellWidth_ = std::max(metrics.horizontalAdvance(QStringLiteral("M")), 1);
  // With an M eight pixels wide this is 14 * 8 + 1 = 113, and the grid's left edge lies at that x.
  labelWidth_ = metrics.horizontalAdvance(QString(kAreaNameLength, QChar('M'))) + 1;

  grid_ = new DayOverviewGrid(cellWidth_, rowHeight_, this);
  setFocusProxy(grid_);
  grid_->setCellDescriber([this](int row, int minute) { return describeCell(row, minute); });
  connect(grid_, &DayOverviewGrid::openRequested, this, &DayOverviewWindow::openCursorCell);
  connect(grid_, &DayOverviewGrid::dayStepRequested, this,
          [this](bool forward) { stepDay(forward ? 1 : -1); });
  connect(grid_, &DayOverviewGrid::scrolled, this, [this] { update(); });
  // handlesCommand() answers by the grid's focus, so the frame has to ask again each time the
  // focus comes or goes.
  connect(grid_, &DayOverviewGrid::focusChanged, this, [] {
    if (FrameHost* host = frameHost()) host->updateCommands();
  });
  // Loading comes last because it fills the cells of the grid and sets its range, so grid_ must
  // exist by then.
  loadDay(day);
}

// Replaces everything the window holds for a day: title, hours, cells and shown_. The cells get
// their rows before anything is marked, and shown_ takes just the appointments that mark()
// accepted, so the spoken text matches what the grid displays.
void DayOverviewWindow::loadDay(DayNumber day) {
  day_ = day;
  setWindowTitle(toQt(dateText(day)));
  hours_ = overviewHoursOf(calendar_, workingHours_, day);

  const AreaList& areas = masterData().areas;
  DayCells& cells = grid_->cells();
  cells.reset(areas.count());
  AppointmentList list;
  shown_.clear();
  // A query that failed has said why; the grid then stays empty.
  if (store_.listByDate(list, day, day))
    for (const Appointment& appointment : list.entries())
      if (cells.mark(areas, appointment)) shown_.push_back(appointment);
  // The hours can differ from day to day, so the range is set anew on each load. The labels depend
  // on hours_ too, hence the repaint of the window itself even if the grid did not scroll.
  grid_->setRange(hours_, areas.count());
  update();
}

// Loads the same day again rather than only its hours, so cells and shown_ are read afresh as
// well.
void DayOverviewWindow::childMessage(int message, std::intptr_t /*parameter*/) {
  if (message == kMsgHolidaysChanged) loadDay(day_);
}

void DayOverviewWindow::stepDay(int delta) {
  const DayNumber next = day_ + delta;
  // Checked before loadDay(), so at either end of the calendar the window keeps its day and
  // contents.
  if (!Calendar::isInRange(next)) {
    prompts().beep();
    return;
  }
  loadDay(next);
}

// Turns the cursor's position into an area and a minute, looks in the store for an appointment
// there, and hands the editor either that one or a fresh one for the cell. The editor's result is
// not used: the grid changes through appointmentRemoved() and appointmentAdded().
void DayOverviewWindow::openCursorCell() {
  const AreaList& areas = masterData().areas;
  // The area list may have changed since the day was loaded.
  const int rows = std::min(areas.count(), grid_->cells().rowCount());
  CursorCell cell;
  if (!cellUnderCursor(grid_->position(), hours_, rows, &cell)) {
    prompts().beep();
    return;
  }
  const Area& area = areas.at(cell.row);
  Appointment appointment;
  // A failed lookup must not be treated as an empty cell, or a new appointment would be offered
  // for a time that may be booked.
  switch (appointmentAtCell(store_, area.id, day_, cell.minute, &appointment)) {
    case CellLookup::failed: return;
    case CellLookup::found: break;
    case CellLookup::none: appointment = newAppointmentForCell(area, day_, cell.minute); break;
  }
  if (editor_) editor_(this, appointment);
}

bool DayOverviewWindow::handlesCommand(int command) const {
  const bool ours = command == kCmdEditAppointment || command == kCmdPreviousDay ||
                    command == kCmdNextDay;
  // Without the grid's focus there is no active cell cursor to act on, so the commands are
  // declined.
  return ours && grid_->hasFocus();
}

void DayOverviewWindow::runCommand(int command) {
  switch (command) {
    case kCmdEditAppointment: openCursorCell(); break;
    case kCmdPreviousDay: stepDay(-1); break;
    case kCmdNextDay: stepDay(1); break;
    default: break;
  }
}

// The entry leaves shown_ whether or not a cell changes, since describeCell() would otherwise go
// on reading it out. Entries are matched by record number, not by their contents.
void DayOverviewWindow::appointmentRemoved(const Appointment& appointment) {
  if (appointment.record.date != day_) return;
  shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                              [&](const Appointment& each) {
                                return each.recordNumber == appointment.recordNumber;
                              }),
               shown_.end());
  // Bookings affect neither the hours nor the area names, so repainting the viewport is enough.
  if (grid_->cells().clear(masterData().areas, appointment)) grid_->viewport()->update();
}

// As in loadDay(), the appointment enters shown_ only if mark() accepted it.
void DayOverviewWindow::appointmentAdded(const Appointment& appointment) {
  if (appointment.record.date != day_) return;
  if (grid_->cells().mark(masterData().areas, appointment)) {
    shown_.push_back(appointment);
    grid_->viewport()->update();
  }
}

// Searches shown_ rather than the store, so no query runs while a screen reader walks the cells.
// Both ends of the covered range count: with five-minute cells, minute 545 is cell 109, and an
// appointment matches if first <= 109 <= last.
QString DayOverviewWindow::describeCell(int row, int minute) const {
  const AreaList& areas = masterData().areas;
  if (row < 0 || row >= areas.count()) return QString();
  const MasterId area = areas.at(row).id;
  const int cell = minute / kMinutesPerCell;
  const Appointment* best = nullptr;
  for (const Appointment& each : shown_) {
    const AppointmentRecord& r = each.record;
    int first = 0, last = 0;
    if (r.area != area || !coveredCells(r.startTime, r.duration, &first, &last)) continue;
    if (cell < first || cell > last) continue;
    // The later start wins: of two covering the cell from 540 and 550, the one from 550 is named.
    // With equal starts the earlier entry in shown_ stays.
    if (!best || r.startTime > best->record.startTime) best = &each;
  }
  if (!best) return QString();
  const AppointmentRecord& r = best->record;
  // An appointment running past midnight is cut at the day's end: 1430 plus 30 minutes gives 1460,
  // which becomes 1440 and is written out as 24:00 below.
  const int end = std::min(r.startTime + r.duration, 24 * 60);
  return toQt(r.textString()) + " (" + toQt(formatTimeOfDay(r.startTime)) + " bis " +
         (end >= 24 * 60 ? QStringLiteral("24:00")
                         : toQt(formatTimeOfDay(static_cast<std::int16_t>(end)))) +
         ")";
}

QSize DayOverviewWindow::sizeHint() const {
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // At least one row is reserved even without areas, and at most ten; further rows are reached by
  // scrolling.
  const int rows = std::clamp(grid_->cells().rowCount(), 1, kInitialRows);
  return QSize(labelWidth_ + kInitialHours * kCellsPerHour * cellWidth_ + bar + 1,
               rowHeight_ + 1 + rows * rowHeight_ + bar + 1);
}

void DayOverviewWindow::resizeEvent(QResizeEvent* event) {
  MdiChildWindow::resizeEvent(event);
  placeGrid();
}

void DayOverviewWindow::placeGrid() {
  // The grid starts below the line of hour labels and its one-pixel gap. A window smaller than the
  // labels gives the grid size zero instead of a negative one.
  grid_->setGeometry(labelWidth_, rowHeight_ + 1, std::max(width() - labelWidth_, 0),
                     std::max(height() - rowHeight_ - 1, 0));
}

void DayOverviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().windowText().color());
  const QFontMetrics metrics(font());
  const int baseline = metrics.ascent();

  painter.drawText(0, baseline, toQt(stringText(kTimeString) + ":"));

  // Area names from the first visible row, while a whole line still fits.
  const AreaList& areas = masterData().areas;
  // Names and hours start from the grid's scroll position, which is why the scrolled signal
  // triggers a repaint here.
  const GridPosition& position = grid_->position();
  // With rows of 16 pixels and a height of 100, names start at y 17, 33, 49, 65 and 81; the next
  // at 97 would end at 113 and is left out.
  for (int row = position.firstRow, y = rowHeight_ + 1;
       row < areas.count() && y + rowHeight_ <= height(); ++row, y += rowHeight_) {
    const std::string name = areas.at(row).name.substr(0, kAreaNameLength);
    painter.drawText(0, y + baseline, toQt(name));
  }

  // The full hours, centred on their column boundaries.
  for (const HourLabel& label :
       hourLabels(position.firstColumn, hours_, labelWidth_, cellWidth_, width())) {
    const QString text = toQt(formatTimeOfDay(label.minute));
    painter.drawText(label.x - metrics.horizontalAdvance(text) / 2, baseline, text);
  }
}
