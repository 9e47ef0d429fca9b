#include "views/ui/list_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "calendar/ui/calendar_windows.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/ui/frame_host.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_data.h"
#include "recurrence/recurrence_text.h"
#include "resources/command_ids.h"
#include "resources/help_contexts.h"
#include "store/appointment_store.h"
#include "views/list_details.h"
#include "views/list_filter.h"
#include "views/list_line.h"
#include "views/list_selection.h"
#include "views/list_title.h"
#include "views/text_search.h"
#include "views/ui/list_details_area.h"
#include "views/ui/list_line_delegate.h"
#include "views/ui/list_window_hooks.h"
#include "views/ui/planning_commands.h"
#include "views/ui/preview_dialog.h"

namespace {

QString lineOf(int listKind, const Appointment& appointment) {
  return toQt(appointmentLine(listKind, appointment.record));
}

}  // namespace

ListWindow::ListWindow(AppointmentList list, const std::string& title, QWidget* parent)
    : MdiChildWindow(kHelpListWindow, parent), list_(std::move(list)) {
  setObjectName("LRTERMWIN");
  setWindowTitle(toQt(title));
  details_ = new ListDetailsArea(this);
  listBox_ = new QListWidget(this);
  listBox_->setObjectName(QString::number(kListBoxId));
  listBox_->setProperty("controlId", kListBoxId);
  listBox_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  listBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  listBox_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  listBox_->setUniformItemSizes(false);
  listBox_->setSortingEnabled(false);
  listBox_->setTabKeyNavigation(false);
  delegate_ = new ListLineDelegate(listBox_);
  delegate_->setTabStops(listTabStops(listBox_->fontMetrics(), list_.listKind));
  listBox_->setItemDelegate(delegate_);
  listBox_->installEventFilter(this);
  setFocusProxy(listBox_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(details_);
  layout->addWidget(listBox_, 1);

  connect(listBox_, &QListWidget::currentRowChanged, this, [this] { updateDetails(); });
  connect(listBox_, &QListWidget::itemSelectionChanged, this, [this] { updateDetails(); });
  connect(listBox_, &QListWidget::itemDoubleClicked, this, [this] { editCurrent(); });
  fillListBox();
}

ListWindow::~ListWindow() = default;

QSize ListWindow::sizeHint() const {
  // Wide enough for the date columns and most texts, high enough for a good
  // part of a week; the scroll bars reach the rest.
  const QFontMetrics metrics(listBox_->font());
  const int width = listTabStops(metrics, list_.listKind).back() +
                    55 * metrics.averageCharWidth() +
                    listBox_->verticalScrollBar()->sizeHint().width();
  return QSize(std::min(width, 700), details_->height() + 18 * (metrics.height() + 2) + 8);
}

// --- Lines and details --------------------------------------------------------

void ListWindow::fillListBox() {
  listBox_->clear();
  for (const Appointment& appointment : list_.entries())
    listBox_->addItem(lineOf(list_.listKind, appointment));
  if (listBox_->count() > 0) listBox_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  updateDetails();
}

const Appointment* ListWindow::currentAppointment() const {
  const int row = listBox_->currentRow();
  if (row < 0 || row >= list_.count()) return nullptr;
  return &list_.at(row);
}

std::vector<std::string> ListWindow::detailsLines() const {
  const Appointment* appointment = currentAppointment();
  const Calendar* calendar = programCalendar();
  if (!appointment || !calendar) return {};
  return {detailsFirstLine(recurrenceText(appointment->record.recurrence, calendar)),
          detailsSecondLine(*calendar, appointment->record)};
}

void ListWindow::updateDetails() { details_->setLines(detailsLines()); }

std::vector<Appointment> ListWindow::selectedAppointments() const {
  std::vector<Appointment> selected;
  for (int row = 0; row < listBox_->count() && row < list_.count(); ++row)
    if (listBox_->item(row)->isSelected()) selected.push_back(list_.at(row));
  if (selected.empty())
    if (const Appointment* current = currentAppointment()) selected.push_back(*current);
  return selected;
}

std::vector<std::int32_t> ListWindow::selectedRecords() {
  std::vector<std::int32_t> records;
  for (const Appointment& appointment : selectedAppointments())
    records.push_back(appointment.recordNumber);
  if (records.empty()) prompts().beep();
  return records;
}

void ListWindow::updateTitle() {
  const Calendar* calendar = programCalendar();
  if (!calendar || list_.hasTextFilter) return;
  const int id = list_.listKind == kListOneDepartment ? list_.departmentFrom
                 : list_.listKind == kListOneArea     ? list_.areaFrom
                                                      : 0;
  setWindowTitle(toQt(listTitle(*calendar, masterData().departments, masterData().areas,
                                list_.listKind, id, list_.period, list_.firstDay)));
}

// --- Store notifications --------------------------------------------------------

void ListWindow::appointmentAdded(const Appointment& now) {
  if (!periodValid_ || !belongsToList(list_, now.record)) return;
  // A record already listed is replaced rather than shown twice.
  const int old = list_.indexOfRecord(now.recordNumber);
  if (old >= 0) {
    list_.removeAt(old);
    delete listBox_->takeItem(old);
  }
  Appointment copy = now;
  copy.deleteMark = 0;
  if (!list_.insert(copy)) return;
  const int row = list_.indexOfRecord(now.recordNumber);
  if (row < 0) return;
  listBox_->insertItem(row, lineOf(list_.listKind, copy));
  listBox_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  updateDetails();
}

void ListWindow::appointmentRemoved(const Appointment& old) {
  const int row = list_.indexOfRecord(old.recordNumber);
  if (row < 0) return;
  list_.removeAt(row);
  delete listBox_->takeItem(row);
  updateDetails();
}

// --- Commands -------------------------------------------------------------------

bool ListWindow::handlesCommand(int command) const {
  const ListWindowHooks& hooks = listWindowHooks();
  switch (command) {
    case kCmdEditAppointment: return static_cast<bool>(hooks.editAppointment);
    case kCmdCut:
    case kCmdCopy: return static_cast<bool>(hooks.copyAppointments);
    case kCmdPrint: return static_cast<bool>(hooks.printList);
    case kCmdChangeDate:
    case kCmdDelete:
    case kCmdPreview:
    case kCmdPlanList: return true;
    case kCmdPreviousPeriod:
    case kCmdNextPeriod: return list_.period != kPeriodAll;
    default: return false;
  }
}

void ListWindow::runCommand(int command) {
  switch (command) {
    case kCmdEditAppointment: editCurrent(); break;
    case kCmdDelete: deleteSelected(); break;
    case kCmdCut: cutSelected(); break;
    case kCmdCopy: copySelected(); break;
    case kCmdChangeDate: changeDate(); break;
    case kCmdPreview: previewCurrent(); break;
    case kCmdPlanList: transferSelected(); break;
    case kCmdPreviousPeriod: stepPeriod(false); break;
    case kCmdNextPeriod: stepPeriod(true); break;
    case kCmdPrint: printList(); break;
    default: break;
  }
}

void ListWindow::editCurrent() {
  const Appointment* current = currentAppointment();
  if (!current) return prompts().beep();
  const auto& edit = listWindowHooks().editAppointment;
  if (!edit) return prompts().beep();
  Appointment copy = *current;
  edit(this, copy);
}

void ListWindow::deleteSelected() {
  AppointmentStore* store = programStore();
  if (!store) return;
  const int formerRow = listBox_->currentRow();
  for (std::int32_t record : selectedRecords()) {
    const int row = list_.indexOfRecord(record);
    if (row < 0) continue;  // already gone through another notification
    Appointment copy = list_.at(row);
    copy.deleteMark = 1;
    if (!store->storeAppointment(copy)) break;
    // The store's notification normally removed it; a window that does not
    // hear the store must still not show a deleted appointment.
    appointmentRemoved(copy);
  }
  if (listBox_->count() > 0)
    listBox_->setCurrentRow(std::clamp(formerRow, 0, listBox_->count() - 1),
                            QItemSelectionModel::ClearAndSelect);
  updateDetails();
}

void ListWindow::copySelected() {
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  if (const auto& copy = listWindowHooks().copyAppointments) copy(selected, list_.listKind);
}

void ListWindow::cutSelected() {
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  const auto& copy = listWindowHooks().copyAppointments;
  // Nothing is deleted that did not reach the clipboard.
  if (!copy || !copy(selected, list_.listKind)) return;
  deleteSelected();
}

void ListWindow::changeDate() {
  AppointmentStore* store = programStore();
  Calendar* calendar = programCalendar();
  if (!store || !calendar) return;
  const std::vector<std::int32_t> records = selectedRecords();
  if (records.empty()) return;
  const DayNumber date = pickDate(this, *calendar, "Datum eingeben:");
  if (date == 0) return;
  for (std::int32_t record : records) {
    const int row = list_.indexOfRecord(record);
    if (row < 0) continue;
    Appointment copy = list_.at(row);
    copy.deleteMark = 0;
    copy.record.date = date;
    if (!store->storeAppointment(copy)) break;
  }
}

void ListWindow::previewCurrent() {
  const Appointment* current = currentAppointment();
  if (!current) return prompts().beep();
  showPreview(this, *current);
}

void ListWindow::transferSelected() {
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  planSelection(this, selected);
}

void ListWindow::printList() {
  if (const auto& print = listWindowHooks().printList)
    print(this, list_, fromQt(windowTitle()));
}

// --- Periods ----------------------------------------------------------------------

bool ListWindow::reload() {
  AppointmentStore* store = programStore();
  if (!store) return false;
  if (list_.hasTextFilter) {
    // A search result is reloaded by its pattern, never as the whole file.
    const std::string filter = list_.textFilter;
    const bool ignoreCase = list_.ignoreCase;
    const bool ok = listByText(*store, list_, SearchPattern{filter}, ignoreCase);
    list_.listKind = kListAll;
    return ok;
  }
  switch (list_.listKind) {
    case kListOneDepartment:
      return store->listByDepartment(list_, list_.departmentFrom, list_.firstDay, list_.lastDay);
    case kListOneArea:
      return store->listByArea(list_, list_.areaFrom, list_.firstDay, list_.lastDay);
    default: return store->listByDate(list_, list_.firstDay, list_.lastDay);
  }
}

void ListWindow::stepPeriod(bool forward) {
  const Calendar* calendar = programCalendar();
  if (!calendar) return;
  list_.clear();
  DayRange range;
  if (!steppedPeriodRange(*calendar, list_.period, DayRange{list_.firstDay, list_.lastDay},
                          forward, Calendar::todayDayNumber(), &range)) {
    listBox_->clear();
    updateDetails();
    periodValid_ = false;
    showInvalidPeriod();
    return;
  }
  periodValid_ = true;
  list_.firstDay = range.first;
  list_.lastDay = range.last;
  const int kind = list_.listKind;
  if (!reload()) list_.clear();
  list_.listKind = kind;
  updateTitle();
  fillListBox();
}

// --- Keys -------------------------------------------------------------------------

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listBox_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: editCurrent(); return true;
      case Qt::Key_Tab:
        stepPeriod(!(key->modifiers() & Qt::ShiftModifier));
        return true;
      case Qt::Key_Backtab: stepPeriod(false); return true;
      case Qt::Key_Escape:
        // Help mode takes Escape at the frame; otherwise it does nothing here.
        if (FrameHost* host = frameHost()) host->clientKey(Qt::Key_Escape, key->modifiers());
        return true;
      default: break;
    }
  }
  return MdiChildWindow::eventFilter(watched, event);
}
