// The list window of all time on a store of some thousand appointments,
// whose lines are read from the index as the list box shows them: the same
// lines in the same order as the list filled at once, reached from either
// end, by page and by the scroll bar; keys, type-to-find, the details, the
// screen reader's names, printing, the widest line, and changes while the
// list is scrolled away from its beginning; an empty list and a short one.
#include <QAccessible>
#include <QMdiArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "app/frame_store_listener.h"
#include "app/main_frame.h"
#include "app/program_objects.h"
#include "app/ui/ui_test_support.h"
#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/scripted_prompts.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_data.h"
#include "resources/command_ids.h"
#include "store/appointment_keys.h"
#include "store/appointment_store.h"
#include "store/store_listener.h"
#include "views/indexed_rows.h"
#include "views/list_filter.h"
#include "views/list_line.h"
#include "views/list_selection.h"
#include "views/ui/list_commands.h"
#include "views/ui/list_details_area.h"
#include "views/ui/list_line_accessible.h"
#include "views/ui/list_line_delegate.h"
#include "views/ui/list_line_measure.h"
#include "views/ui/list_line_view.h"
#include "views/ui/list_lines_model.h"
#include "views/ui/list_window.h"
#include "views/ui/list_window_hooks.h"

namespace {

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

DayNumber day(int d, int m, int y) { return Calendar::dayNumberOf(d, m, y); }

// The list as the window kept it before its lines came from the index: a
// list of copies filled by the range query and kept by the store's
// notifications (insert in list order, remove by record number).
class ReferenceList : public StoreListener {
 public:
  explicit ReferenceList(AppointmentList filled) : list(std::move(filled)) {}
  void appointmentRemoved(const Appointment& old) override {
    const int row = list.indexOfRecord(old.recordNumber);
    if (row >= 0) list.removeAt(row);
  }
  void appointmentAdded(const Appointment& now) override {
    if (!belongsToList(list, now.record)) return;
    Appointment copy = now;
    copy.deleteMark = 0;
    list.insert(copy);
  }
  QString line(int row) const {
    return toQt(appointmentLine(list.listKind, list.at(row).record));
  }
  AppointmentList list;
};

}  // namespace

class WholeListTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    directory_ = std::make_unique<TempProgramDirectory>();
    calendar_ = loadCalendar(directory_->calendarFile());
    QVERIFY(calendar_);
    calendar_->setCurrentDayNumber(day(4, 3, 2024));
    setProgramCalendar(calendar_.get());
    prompts_ = std::make_unique<ScriptedPrompts>(MessageResult::ok);
    scopedPrompts_ = std::make_unique<ScopedPrompts>(*prompts_);
    data_ = std::make_unique<MasterData>();
    for (MasterId id = 0; id < 3; ++id) {
      Department d;
      d.name = "Abteilung " + std::to_string(id);
      d.id = id;
      data_->departments.add(d);
      Area a;
      a.name = "Raum " + std::to_string(id);
      a.id = id;
      a.departmentId = id;
      a.symbol = static_cast<std::uint8_t>("*#+"[id]);
      data_->areas.add(a);
    }
    scopedData_ = std::make_unique<ScopedMasterData>(*data_);
    store_ = AppointmentStore::open(directory_->path());
    QVERIFY(store_);
    setProgramStore(store_.get());
    frame_ = std::make_unique<MainFrame>();
    installListCommands(*frame_);
    listener_ = std::make_unique<FrameStoreListener>(frame_.get());
    store_->addListener(listener_.get());
    frame_->resize(900, 600);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    savedHooks_ = listWindowHooks();
    listWindowHooks() = ListWindowHooks();
  }

  void cleanup() {
    listWindowHooks() = savedHooks_;
    store_->removeListener(listener_.get());
    listener_.reset();
    frame_.reset();
    store_->closeStore(false);
    setProgramStore(nullptr);
    store_.reset();
    scopedData_.reset();
    data_.reset();
    setProgramCalendar(nullptr);
    calendar_.reset();
    scopedPrompts_.reset();
    prompts_.reset();
    directory_.reset();
  }

  void linesComeFromTheIndexInTheListsOrder() {
    fill(3000);
    ListWindow* window = openAll();
    QVERIFY(window);
    QVERIFY(window->rows().indexed());
    const ReferenceList reference(filled());
    QCOMPARE(window->rows().count(), reference.list.count());
    // From the end upwards first, then from the beginning.
    for (int row = window->rows().count() - 1; row >= 0; row -= 7)
      QCOMPARE(window->listBox()->lineText(row), reference.line(row));
    for (int row = 0; row < window->rows().count(); ++row)
      QCOMPARE(window->listBox()->lineText(row), reference.line(row));
  }

  void keysAndTheScrollBarReachEveryLine() {
    fill(3000);
    ListWindow* window = openAll();
    const ReferenceList reference(filled());
    ListLineView* box = window->listBox();
    box->setFocus();
    const int count = box->count();
    QCOMPARE(box->currentRow(), 0);
    QTest::keyClick(box, Qt::Key_End);
    QCOMPARE(box->currentRow(), count - 1);
    QVERIFY(box->isRowSelected(count - 1));
    QCOMPARE(box->lineText(box->currentRow()), reference.line(count - 1));
    QVERIFY(box->topRow() > 0);
    // The details are those of the last appointment.
    Appointment shown;
    QVERIFY(window->currentAppointment(&shown));
    QCOMPARE(shown.recordNumber, reference.list.at(count - 1).recordNumber);
    QCOMPARE(window->findChild<ListDetailsArea*>()->lines(), window->detailsLines());
    QTest::keyClick(box, Qt::Key_PageUp);
    const int page = box->currentRow();
    QVERIFY(page < count - 1);
    QCOMPARE(box->lineText(page), reference.line(page));
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->currentRow(), page - 1);
    QTest::keyClick(box, Qt::Key_Home);
    QCOMPARE(box->currentRow(), 0);
    // Dragging the scroll bar to the middle paints the lines there.
    box->verticalScrollBar()->setValue(count / 2);
    box->grab();
    const int top = box->topRow();
    QCOMPARE(top, count / 2);
    QCOMPARE(box->lineText(top), reference.line(top));
    QCOMPARE(box->indexAt(QPoint(5, box->lineHeight() / 2)).row(), top);
    // A click there, then Shift+End selects to the last line.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, box->lineHeight() / 2));
    QCOMPARE(box->currentRow(), top);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(box->selectionModel()->selectedRows().size(), count - top);
  }

  void typingFindsTheDayAndScreenReadersHearTheLines() {
    fill(3000);
    ListWindow* window = openAll();
    const ReferenceList reference(filled());
    ListLineView* box = window->listBox();
    box->setFocus();
    // The first line of the 12th of a month, after the current one.
    QTest::keyClicks(box, "12");
    int expected = -1;
    for (int row = 1; row < reference.list.count() && expected < 0; ++row)
      if (reference.line(row).startsWith("12.")) expected = row;
    QVERIFY(expected > 0);
    QCOMPARE(box->currentRow(), expected);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box);
    QVERIFY(list);
    const int last = reference.list.count() - 1;
    QAccessibleInterface* item = list->child(last);
    QVERIFY(item);
    QCOMPARE(item->text(QAccessible::Name), accessibleLineName(reference.line(last)));
    QCOMPARE(list->indexOfChild(item), last);
  }

  void printingAndTheWidestLineCoverEveryLine() {
    fill(3000);
    Appointment wide = makeAppointment(day(20, 3, 2024), -1, 1, std::string(79, 'W').c_str());
    QVERIFY(store_->addNew(&wide));
    ListWindow* window = openAll();
    const ReferenceList reference(filled());
    // The width pass runs between other work; then the widest is known.
    QTRY_VERIFY(!window->measuring());
    const QFontMetrics metrics = window->listBox()->fontMetrics();
    ListLineMeasure measure(metrics, listTabStops(metrics, kListAll), kListAll);
    int widest = 0;
    for (const Appointment& a : reference.list.entries())
      widest = std::max<int>(widest, measure.width(a.record));
    QCOMPARE(window->rows().widest(), widest);
    QCOMPARE(widest, int(measure.width(wide.record)));
    // Deleting the widest line narrows the list.
    Appointment gone = wide;
    gone.deleteMark = 1;
    QVERIFY(store_->storeAppointment(gone));
    QVERIFY(window->rows().widest() < widest);

    int printed = -1;
    std::vector<std::int32_t> order;
    listWindowHooks().printList = [&](QWidget*, const AppointmentList& list, const std::string&) {
      printed = list.count();
      for (const Appointment& a : list.entries()) order.push_back(a.recordNumber);
    };
    window->runCommand(kCmdPrint);
    QCOMPARE(printed, reference.list.count() - 1);
    std::vector<std::int32_t> expected;
    for (const Appointment& a : reference.list.entries())
      if (a.recordNumber != wide.recordNumber) expected.push_back(a.recordNumber);
    QVERIFY(order == expected);
  }

  void changesWhileScrolledMoveSingleLines() {
    fill(3000);
    ListWindow* window = openAll();
    ReferenceList reference(filled());
    store_->addListener(&reference);
    ListLineView* box = window->listBox();
    QSignalSpy resets(window->lines(), &QAbstractItemModel::modelReset);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    const auto same = [&](const char* step) {
      QVERIFY2(box->count() == reference.list.count(), step);
      for (int row = 0; row < box->count(); ++row)
        QVERIFY2(box->lineText(row) == reference.line(row), step);
    };
    // One after the last day, one on the first, one on a day in between
    // with a text that ties with lines already there.
    Appointment late = makeAppointment(day(30, 4, 2024), -1, 2, "Zuletzt");
    QVERIFY(store_->storeAppointment(late));
    QCOMPARE(box->currentRow(), box->count() - 1);
    Appointment early = makeAppointment(day(1, 3, 2024), -1, 0, "Zuerst");
    QVERIFY(store_->storeAppointment(early));
    QCOMPARE(box->currentRow(), reference.list.indexOfRecord(early.recordNumber));
    Appointment tie = makeAppointment(day(15, 3, 2024), -1, 1, "Besprechung");
    QVERIFY(store_->storeAppointment(tie));
    settle();
    same("added");
    // Changed while the list shows its end: the line moves.
    box->setCurrentRow(box->count() - 1, QItemSelectionModel::ClearAndSelect);
    tie.record.date = day(16, 3, 2024);
    QVERIFY(store_->storeAppointment(tie));
    settle();
    same("changed");
    QCOMPARE(box->currentRow(), reference.list.indexOfRecord(tie.recordNumber));
    // Deleting the last line selects the new last one.
    box->setCurrentRow(box->count() - 1, QItemSelectionModel::ClearAndSelect);
    const int before = box->count();
    const std::int32_t lastRecord = window->rows().recordAt(before - 1);
    frame_->dispatchCommand(kCmdDelete);
    settle();
    QCOMPARE(box->count(), before - 1);
    QCOMPARE(box->currentRow(), before - 2);
    QCOMPARE(window->rows().indexOfRecord(lastRecord), -1);
    same("deleted");
    QCOMPARE(resets.count(), 0);
    store_->removeListener(&reference);
  }

  // A key the index lost while the list was open: once a walk notices,
  // the store repairs its indexes (and says so) and the list is read anew
  // from LUMO.TER, every appointment in it.
  void aDamagedIndexIsRepairedAndTheListReadAgain() {
    fill(3000);
    ListWindow* window = openAll();
    const ReferenceList reference(filled());
    const Appointment& middle = reference.list.at(reference.list.count() / 2);
    QCOMPARE(store_->dateIndex().removeKey(middle.recordNumber, dateKeyOf(middle.record)), kIoOk);
    for (int row = 0; row < window->listBox()->count(); ++row) window->listBox()->lineText(row);
    QTRY_VERIFY(!window->rows().indexed());
    QCOMPARE(window->listBox()->count(), reference.list.count());
    for (int row = 0; row < window->listBox()->count(); row += 11)
      QCOMPARE(window->listBox()->lineText(row), reference.line(row));
    QVERIFY(!prompts_->shown().empty());
    QVERIFY(toQt(prompts_->shown().back().text).startsWith("Die Indexdateien passten nicht"));
  }

  // A window that does not hear the store still drops what it deleted.
  void aDeleteWithoutTheStoresWordLeavesNoLine() {
    fill(500);
    ListWindow* window = openAll();
    store_->removeListener(listener_.get());
    ListLineView* box = window->listBox();
    box->setCurrentRow(100, QItemSelectionModel::ClearAndSelect);
    const std::int32_t record = window->rows().recordAt(100);
    frame_->dispatchCommand(kCmdDelete);
    store_->addListener(listener_.get());
    QCOMPARE(box->count(), 499);
    QCOMPARE(window->rows().indexOfRecord(record), -1);
    AppointmentList now;
    QVERIFY(store_->listByDate(now, kAllFirstDay, kAllLastDay));
    for (int row = 0; row < box->count(); ++row)
      QCOMPARE(window->rows().recordAt(row), now.at(row).recordNumber);
    settle();
    QVERIFY(window->rows().indexed());
    QVERIFY(!window->rows().indexed()->stale());
  }

  // The store closed under an open list (the end of the program, a
  // question of the close open): the list shows nothing more and says
  // nothing about damage.
  void aClosedStoreLeavesTheListQuiet() {
    fill(500);
    ListWindow* window = openAll();
    QVERIFY(window->rows().indexed());
    QVERIFY(store_->closeStore(false));
    window->listBox()->verticalScrollBar()->setValue(250);
    window->listBox()->grab();
    QCOMPARE(window->listBox()->lineText(250), QString());
    QTest::qWait(20);
    QVERIFY(window->rows().indexed());
    QVERIFY(prompts_->shown().empty());
  }

  void emptyAndShortLists() {
    ListWindow* empty = openAll();
    QVERIFY(empty);
    QVERIFY(empty->rows().indexed());
    QCOMPARE(empty->listBox()->count(), 0);
    QCOMPARE(empty->listBox()->currentRow(), -1);
    QVERIFY(empty->detailsLines().empty());
    QTest::keyClick(empty->listBox(), Qt::Key_End);
    QCOMPARE(empty->listBox()->currentRow(), -1);
    // The first appointment appears and is the current line.
    Appointment first = makeAppointment(day(5, 3, 2024), 600, 0, "Erster");
    QVERIFY(store_->storeAppointment(first));
    QCOMPARE(empty->listBox()->count(), 1);
    QCOMPARE(empty->listBox()->currentRow(), 0);
    fill(2);
    ListWindow* few = openAll();
    const ReferenceList reference(filled());
    QCOMPARE(few->listBox()->count(), 3);
    for (int row = 2; row >= 0; --row) QCOMPARE(few->listBox()->lineText(row), reference.line(row));
    // One department's list over all time reads its own index.
    ListSelection selection;
    selection.kind = kListOneDepartment;
    selection.id = 0;
    selection.period = kPeriodAll;
    ListWindow* department = openListWindow(selection);
    settle();
    QVERIFY(department->rows().indexed());
    AppointmentList byDepartment;
    QVERIFY(store_->listByDepartment(byDepartment, 0, kAllFirstDay, kAllLastDay));
    QCOMPARE(department->listBox()->count(), byDepartment.count());
  }

 private:
  static Appointment makeAppointment(DayNumber date, int time, MasterId id, const char* text) {
    Appointment a = Appointment::makeNew(date, id);
    a.record.area = id;
    a.record.startTime = static_cast<std::int16_t>(time);
    a.record.duration = 5;
    a.record.setText(text);
    return a;
  }
  // `n` appointments over March and April 2024, many on the same day and
  // time with the same text.
  void fill(int n) {
    const char* texts[] = {"Besprechung", "Kunde Meier", "Angebot", "Besprechung", "Wartung"};
    for (int i = 0; i < n; ++i) {
      const int time = i % 4 == 0 ? -1 : 480 + 30 * (i % 3);
      Appointment a = makeAppointment(day(1, 3, 2024) + (i * 7) % 61, time,
                                      static_cast<MasterId>(i % 3), texts[(i / 3) % 5]);
      QVERIFY(store_->addNew(&a));
    }
  }
  AppointmentList filled() {
    AppointmentList list;
    list.listKind = kListAll;
    list.period = kPeriodAll;
    if (!store_->listByDate(list, kAllFirstDay, kAllLastDay)) return AppointmentList();
    return list;
  }
  ListWindow* openAll() {
    ListSelection selection;
    selection.kind = kListAll;
    selection.period = kPeriodAll;
    ListWindow* window = openListWindow(selection);
    settle();
    return window;
  }

  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<Calendar> calendar_;
  std::unique_ptr<ScriptedPrompts> prompts_;
  std::unique_ptr<ScopedPrompts> scopedPrompts_;
  std::unique_ptr<MasterData> data_;
  std::unique_ptr<ScopedMasterData> scopedData_;
  std::unique_ptr<AppointmentStore> store_;
  std::unique_ptr<FrameStoreListener> listener_;
  std::unique_ptr<MainFrame> frame_;
  ListWindowHooks savedHooks_;
};

QTEST_MAIN(WholeListTest)
#include "whole_list_uitest.moc"
