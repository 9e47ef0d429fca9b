/*
 * Runs a list window: it fills the list for a query, keeps it in step with the store and carries
 * out the commands on the selected lines. Rows come from the store in fill and go to the model,
 * from which the list box draws; the measured widths set how far it scrolls sideways. Commands
 * write to the store, and its notifications then take lines out or put them in. Between
 * changesBegun and changesEnded the details and the width are only marked as due and are redone
 * once at the end. The constructor leaves the list empty, so load has to follow it.
 */
#include "views/ui/list_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "calendar/ui/calendar_windows.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/ui/child_messages.h"
#include "common/ui/frame_host.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_data.h"
#include "recurrence/recurrence_text.h"
#include "resources/command_ids.h"
#include "resources/help_contexts.h"
#include "store/appointment_store.h"
#include "views/indexed_rows.h"
#include "views/list_details.h"
#include "views/list_filter.h"
#include "views/list_line.h"
#include "views/list_rows_fill.h"
#include "views/list_selection.h"
#include "views/list_title.h"
#include "views/text_search.h"
#include "views/ui/list_details_area.h"
#include "views/ui/list_line_delegate.h"
#include "views/ui/list_line_measure.h"
#include "views/ui/list_line_view.h"
#include "views/ui/list_lines_model.h"
#include "views/ui/list_window_hooks.h"
#include "views/ui/planning_commands.h"
#include "views/ui/preview_dialog.h"

ListWindow::ListWindow(AppointmentList query, const std::string& title, QWidget* parent)
    : MdiChildWindow(kHelpListWindow, parent), query_(std::move(query)) {
  // The list kind and the days are still read from query_ after this; the appointments themselves
  // are read from the store when needed, and printList collects them in a copy.
  query_.clear();
  setObjectName("LRTERMWIN");
  setWindowTitle(toQt(title));
  details_ = new ListDetailsArea(this);
  listBox_ = new ListLineView(this);
  listBox_->setObjectName(QString::number(kListBoxId));
  listBox_->setProperty("controlId", kListBoxId);
  listBox_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  listBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  listBox_->setTabKeyNavigation(false);
  // The tab stops and the character widths are measured once, for the
  // list box's font; every line has the same height.
  const QFontMetrics metrics = listBox_->fontMetrics();
  // The delegate and the measure must share these stops, or the measured widths would not fit the
  // lines as drawn.
  const std::vector<int> stops = listTabStops(metrics, query_.listKind);
  delegate_ = new ListLineDelegate(listBox_);
  delegate_->setTabStops(stops);
  listBox_->setItemDelegate(delegate_);
  listBox_->setLineHeight(listLineHeight(metrics));
  measure_ = std::make_unique<ListLineMeasure>(metrics, stops, query_.listKind);
  model_ = new ListLinesModel(programStore(), query_.listKind, this);
  listBox_->setModel(model_);
  connect(model_, &ListLinesModel::staleLines, this, [this] { refillStale(); });
  measureTimer_ = new QTimer(this);
  measureTimer_->setSingleShot(true);
  // An interval of 0 fires on the next pass of the event loop, so input and painting get their
  // turn between two stretches of measuring.
  measureTimer_->setInterval(0);
  connect(measureTimer_, &QTimer::timeout, this, [this] { measureStretch(); });
  // The filter sees Return, Tab and Escape before the list box does.
  listBox_->installEventFilter(this);
  setFocusProxy(listBox_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(details_);
  layout->addWidget(listBox_, 1);

  // Fetched only after setModel, which gives the view a new selection model; connections made to
  // an earlier one would be lost.
  QItemSelectionModel* selection = listBox_->selectionModel();
  connect(selection, &QItemSelectionModel::currentRowChanged, this, [this] { updateDetails(); });
  connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { updateDetails(); });
  connect(listBox_, &QAbstractItemView::doubleClicked, this, [this] { editCurrent(); });
}

// Defined here, where ListLineMeasure is a complete type, as the unique_ptr that holds it needs in
// order to delete it.
ListWindow::~ListWindow() = default;

bool ListWindow::load() {
  const bool ok = fill();
  showFirstLine();
  return ok;
}

const ListRows& ListWindow::rows() const { return model_->rows(); }

QSize ListWindow::sizeHint() const {
  // Wide enough for the date columns and most texts, high enough for a good
  // part of a week; the scroll bars reach the rest.
  const QFontMetrics metrics(listBox_->font());
  // The last stop is where the text column begins; listTabStops always returns five stops, so
  // back() is valid.
  const int width = listTabStops(metrics, query_.listKind).back() +
                    55 * metrics.averageCharWidth() +
                    listBox_->verticalScrollBar()->sizeHint().width();
  return QSize(std::min(width, 700), details_->height() + 18 * (metrics.height() + 2) + 8);
}

// --- Lines and details --------------------------------------------------------

namespace {

// Records of LUMO.TER measured, and keys walked, per pass of the event loop
// (about 2 ms each).
constexpr int kMeasuredPerStretch = 32768;
constexpr int kMarkedPerStretch = 65536;

}  // namespace

// Replaces all rows. With `fromIndex` the index is tried first, and if it cannot serve the query
// the records are read and measured one by one. Without a store the list becomes empty and the
// result is false.
bool ListWindow::fill(bool fromIndex) {
  AppointmentStore* store = programStore();
  ListRows lines;
  bool ok = false;
  // A stretch still waiting belongs to the old rows.
  measureTimer_->stop();
  if (store) {
    ok = fromIndex && startIndexedRows(*store, query_, &lines);
    if (!ok) {
      ListLineMeasure* measure = measure_.get();
      ok = fillListRows(*store, query_,
                        [measure](const AppointmentRecord& r) { return measure->width(r); },
                        &lines);
    }
  }
  model_->replaceRows(std::move(lines));
  // Index rows come without measured widths, so the first stretch is done at once, before the
  // width is set.
  if (rows().indexed()) measureStretch();
  updateWidth();
  return ok;
}

// Does one portion of the work left over for index rows, the widths and the marks, and starts the
// timer again while either reports more to do. The scroll range can thus still grow after the list
// is shown.
void ListWindow::measureStretch() {
  IndexedRows* indexed = rows().indexed();
  if (!indexed) return;
  ListLineMeasure* measure = measure_.get();
  const bool widths = indexed->measureStretch(
      kMeasuredPerStretch, [measure](const AppointmentRecord& r) { return measure->width(r); });
  const bool marks = indexed->markStretch(kMarkedPerStretch);
  updateWidth();
  if (indexed->stale()) {
    // Not called directly, because fill itself runs this method and a refill would start inside
    // the one still going on.
    QTimer::singleShot(0, this, [this] { refillStale(); });
  } else if (widths || marks) {
    measureTimer_->start();
  }
}

bool ListWindow::measuring() const { return measureTimer_->isActive(); }

// May be requested both by the model's signal and by measureStretch. The checks are made again
// here, so a second request finds fresh rows and does nothing.
void ListWindow::refillStale() {
  const IndexedRows* indexed = rows().indexed();
  AppointmentStore* store = programStore();
  if (!indexed || !indexed->stale() || !store || !store->isOpen()) return;
  // Not in the middle of a change (its question open): after it.
  if (store->inChange()) {
    // Tried again every 100 ms until the store has finished its change.
    QTimer::singleShot(100, this, [this] { refillStale(); });
    return;
  }
  // Damage the index itself showed is the store's to repair (it says so);
  // the list is then read from LUMO.TER, which is right in any case.
  const bool damaged = indexed->damaged();
  if (damaged) store->reportIndexesShort();
  // Noted before fill, whose model reset loses the current line. It is restored by number: row 9
  // of a list that shrank to 7 lines becomes row 6.
  const int current = listBox_->currentRow();
  fill(!damaged);
  if (listBox_->count() > 0 && current >= 0)
    listBox_->setCurrentRow(std::min(current, listBox_->count() - 1),
                            QItemSelectionModel::ClearAndSelect);
  updateDetails();
}

void ListWindow::showFirstLine() {
  if (listBox_->count() > 0) listBox_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  // Needed for an empty list too, so that the details of the former line disappear.
  updateDetails();
}

bool ListWindow::currentAppointment(Appointment* appointment) const {
  // Without a current line the row is -1, which appointmentAt refuses.
  return model_->appointmentAt(listBox_->currentRow(), appointment);
}

std::vector<std::string> ListWindow::detailsLines() const {
  Appointment appointment;
  const Calendar* calendar = programCalendar();
  // Returning no lines empties the details area.
  if (!calendar || !currentAppointment(&appointment)) return {};
  return {detailsFirstLine(recurrenceText(appointment.record.recurrence, calendar)),
          detailsSecondLine(*calendar, appointment.record)};
}

void ListWindow::childMessage(int message, std::intptr_t /*parameter*/) {
  // The details are worked out with the calendar, so a change of holidays can alter them while the
  // line stays the same.
  if (message == kMsgHolidaysChanged) updateDetails();
}

void ListWindow::updateDetails() {
  if (inRun()) {
    // One mark serves both details and width, because changesEnded redoes both. A long run of
    // changes then costs one update and not one for each appointment.
    detailsPending_ = true;
    return;
  }
  details_->setLines(detailsLines());
}

void ListWindow::updateWidth() {
  if (inRun()) {
    detailsPending_ = true;
    return;
  }
  const int widest = rows().widest();
  // The delegate's size hint and the view's scroll range have to agree on the widest line.
  delegate_->setWidth(widest);
  listBox_->setContentWidth(widest);
}

// Gives the selected appointments in list order, as stored now; lines that cannot be read are left
// out. If nothing remains, the current line stands in, so commands also work without a selection.
std::vector<Appointment> ListWindow::selectedAppointments() const {
  std::vector<int> selectedRows;
  for (const QItemSelectionRange& range : listBox_->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) selectedRows.push_back(row);
  // The ranges come in the order they were selected and may overlap: rows 5 to 7 and then 2 to 6
  // become 2 to 7, each once.
  std::sort(selectedRows.begin(), selectedRows.end());
  selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
  std::vector<Appointment> selected;
  selected.reserve(selectedRows.size());
  for (int row : selectedRows) {
    Appointment appointment;
    if (model_->appointmentAt(row, &appointment)) selected.push_back(appointment);
  }
  if (selected.empty()) {
    Appointment current;
    if (currentAppointment(&current)) selected.push_back(current);
  }
  return selected;
}

void ListWindow::updateTitle() {
  const Calendar* calendar = programCalendar();
  // A list filtered by text keeps the title it was given when it was opened.
  if (!calendar || query_.hasTextFilter) return;
  // The number of the department or area that the title names, 0 for a list of everybody.
  const int id = query_.listKind == kListOneDepartment ? query_.departmentFrom
                 : query_.listKind == kListOneArea     ? query_.areaFrom
                                                       : 0;
  setWindowTitle(toQt(listTitle(*calendar, masterData().departments, masterData().areas,
                                query_.listKind, id, query_.period, query_.firstDay)));
}

// --- Store notifications --------------------------------------------------------

void ListWindow::appointmentAdded(const Appointment& now) {
  // After a step to an invalid period the list is empty on purpose, and new appointments must not
  // fill it again.
  if (!periodValid_ || !belongsToList(query_, now.record)) return;
  // A record already listed is replaced rather than shown twice. (Lines
  // read from the index: the store told of the old version first, and the
  // index holds the new one already.)
  if (!rows().indexed()) {
    const int old = rows().indexOfRecord(now.recordNumber);
    if (old >= 0) model_->removeLine(old);
  }
  const int row = model_->insertAppointment(now, measure_->width(now.record));
  if (row < 0) return;
  // The new line becomes the current one and the only one selected, which also moves the view to
  // it.
  listBox_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  updateWidth();
  updateDetails();
}

void ListWindow::appointmentRemoved(const Appointment& old) {
  const int row = model_->findLine(old);
  // Not listed, or already taken out. deleteSelected relies on this when it calls here after the
  // store's own notification.
  if (row < 0) return;
  // Only index rows need the width handed in; rows held in memory carry their own, so measuring is
  // spared and the 0 goes unused.
  model_->removeLine(row, old, rows().indexed() ? measure_->width(old.record) : std::uint16_t{0});
  updateWidth();
  updateDetails();
}

// Runs may nest: two calls here need two of changesEnded before details and width are brought up
// to date.
void ListWindow::changesBegun() { ++runDepth_; }

void ListWindow::changesEnded() {
  // An end without a beginning is ignored, so the depth cannot fall below 0.
  if (runDepth_ == 0) return;
  if (--runDepth_ > 0 || !detailsPending_) return;
  // Cleared before the updates, which set it only while a run is open.
  detailsPending_ = false;
  updateWidth();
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
    case kCmdNextPeriod: return query_.period != kPeriodAll;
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
  Appointment copy;
  if (!currentAppointment(&copy)) return prompts().beep();
  const auto& edit = listWindowHooks().editAppointment;
  if (!edit) return prompts().beep();
  // The editor gets an appointment just read from the store, not a reference into the list.
  edit(this, copy);
}

void ListWindow::deleteSelected() {
  AppointmentStore* store = programStore();
  if (!store) return;
  const int formerRow = listBox_->currentRow();
  // Collected before the loop, because rows move up with each deletion; inside the loop each line
  // is looked up afresh.
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  for (const Appointment& each : selected) {
    // Already gone through another notification?
    const int row = model_->findLine(each);
    if (row < 0) continue;
    // The count before storing tells afterwards whether the store's notification has already
    // removed an index line.
    const int before = listBox_->count();
    Appointment copy = each;
    copy.deleteMark = 1;
    // If one appointment cannot be stored, the rest stay undeleted and listed.
    if (!store->storeAppointment(copy)) break;
    // The store's notification normally removed it; a window that does not
    // hear the store must still not show a deleted appointment. (Lines read
    // from the index no longer find it there: the row found before goes.)
    if (!rows().indexed()) {
      appointmentRemoved(copy);
    } else if (listBox_->count() == before) {
      model_->removeLine(row, each, measure_->width(each.record));
      updateWidth();
    }
  }
  // The line that moved into the former place becomes current: deleting row 9 as the last of 10
  // leaves row 8 current.
  if (listBox_->count() > 0)
    listBox_->setCurrentRow(std::clamp(formerRow, 0, listBox_->count() - 1),
                            QItemSelectionModel::ClearAndSelect);
  updateDetails();
}

void ListWindow::copySelected() {
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  if (const auto& copy = listWindowHooks().copyAppointments) copy(selected, query_.listKind);
}

void ListWindow::cutSelected() {
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  const auto& copy = listWindowHooks().copyAppointments;
  // Nothing is deleted that did not reach the clipboard.
  if (!copy || !copy(selected, query_.listKind)) return;
  // Collects the selection again itself; copying has not changed it.
  deleteSelected();
}

// Moves the selected appointments to one new day. The lines are not touched here: the store's
// notifications take them out and list them again if they still belong.
void ListWindow::changeDate() {
  AppointmentStore* store = programStore();
  Calendar* calendar = programCalendar();
  if (!store || !calendar) return;
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  const DayNumber date = pickDate(this, *calendar, "Datum eingeben:");
  // A date of 0 means that no day was chosen.
  if (date == 0) return;
  for (const Appointment& each : selected) {
    const int row = model_->findLine(each);
    Appointment copy;
    // Read again, because the appointment may have changed while the date was being asked for; one
    // that is gone or unreadable is skipped.
    if (row < 0 || !model_->appointmentAt(row, &copy)) continue;
    copy.deleteMark = 0;
    copy.record.date = date;
    // A failure ends the run; appointments already moved keep their new date.
    if (!store->storeAppointment(copy)) break;
  }
}

void ListWindow::previewCurrent() {
  Appointment current;
  if (!currentAppointment(&current)) return prompts().beep();
  showPreview(this, current);
}

void ListWindow::transferSelected() {
  const std::vector<Appointment> selected = selectedAppointments();
  if (selected.empty()) return prompts().beep();
  planSelection(this, selected);
}

void ListWindow::printList() {
  const auto& print = listWindowHooks().printList;
  if (!print) return;
  // The printout wants every appointment: read them in list order.
  AppointmentList list = query_;
  for (int row = 0; row < rows().count(); ++row) {
    Appointment appointment;
    // A line that cannot be read is left out, but if the list cannot take an appointment nothing
    // is printed, rather than a printout with lines missing.
    if (model_->appointmentAt(row, &appointment) && !list.insert(appointment)) return;
  }
  print(this, list, fromQt(windowTitle()));
}

// --- Periods ----------------------------------------------------------------------

void ListWindow::stepPeriod(bool forward) {
  const Calendar* calendar = programCalendar();
  if (!calendar) return;
  DayRange range;
  if (!steppedPeriodRange(*calendar, query_.period, DayRange{query_.firstDay, query_.lastDay},
                          forward, Calendar::todayDayNumber(), &range)) {
    // The list is emptied while query_ keeps its former days, so the next step starts again from
    // the last valid period.
    model_->replaceRows(ListRows());
    updateWidth();
    updateDetails();
    // Makes appointmentAdded ignore new appointments until a step succeeds.
    periodValid_ = false;
    showInvalidPeriod();
    return;
  }
  periodValid_ = true;
  query_.firstDay = range.first;
  query_.lastDay = range.last;
  fill();
  // Must follow the new days in query_, from which the title is made.
  updateTitle();
  showFirstLine();
}

// --- Keys -------------------------------------------------------------------------

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the key from the list box, whose own handling would otherwise follow.
  if (watched == listBox_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: editCurrent(); return true;
      case Qt::Key_Tab:
        // Tab steps forward and Shift+Tab back; Qt usually delivers the latter as Backtab, handled
        // below, but a Tab with Shift held is covered as well.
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
