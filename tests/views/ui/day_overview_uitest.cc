// The day overview window in the frame: the grid of a day within the
// default working hours, cells following the store's notifications at once,
// the cursor keys and clicks, opening a cell, stepping the day, the view
// commands it enables, and command 131.
#include <QAccessible>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QtTest>

#include "app/frame_store_listener.h"
#include "app/main_frame.h"
#include "app/ui/ui_test_support.h"
#include "calendar/calendar_definition.h"
#include "calendar/date_text.h"
#include "common/scripted_prompts.h"
#include "common/ui/help_mode.h"
#include "common/ui/help_system.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_data.h"
#include "resources/command_ids.h"
#include "resources/help_contexts.h"
#include "settings/settings.h"
#include "store/appointment_store.h"
#include "views/ui/day_overview_commands.h"
#include "views/ui/day_overview_grid.h"
#include "views/ui/day_overview_window.h"

namespace {

// Monday, 3 June 2024, and the days around it.
const DayNumber kMonday = Calendar::dayNumberOf(3, 6, 2024);
const DayNumber kSaturday = Calendar::dayNumberOf(8, 6, 2024);

constexpr std::int16_t kRoomA = 7;  // first row, symbol 'A'
constexpr std::int16_t kRoomB = 2;  // second row, symbol 'B'

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

MasterData threeAreas() {
  MasterData data;
  Department office;
  office.name = "Büro";
  office.id = 0;
  data.departments.add(office);
  const struct {
    const char* name;
    std::int16_t id;
    std::int16_t duration;
    char symbol;
  } areas[] = {{"Besprechungsraum Nord", kRoomA, 30, 'A'},
               {"Labor", kRoomB, 45, 'B'},
               {"Werkstatt", 3, 60, 'W'}};
  for (const auto& each : areas) {
    Area area;
    area.name = fromQt(QString::fromUtf8(each.name));
    area.id = each.id;
    area.departmentId = 0;
    area.normalDuration = each.duration;
    area.symbol = static_cast<std::uint8_t>(each.symbol);
    data.areas.add(area);
  }
  return data;
}

Appointment appointment(DayNumber day, int start, int duration, std::int16_t area,
                        const char* text) {
  Appointment a = Appointment::makeNew(day, 0);
  a.record.startTime = static_cast<std::int16_t>(start);
  a.record.duration = static_cast<std::int16_t>(duration);
  a.record.area = area;
  a.record.setText(text);
  return a;
}

// The cells of one row as text: '.' never occupied, ' ' freed, else the
// symbol.
QString rowText(const DayCells& cells, int row, int fromMinute, int toMinute) {
  QString text;
  for (int minute = fromMinute; minute <= toMinute; minute += 5) {
    const std::uint8_t c = cells.at(row, minute / 5);
    text += c == 0 ? QChar('.') : QChar(c);
  }
  return text;
}

// Whether anything dark is drawn inside the cell, away from its lines.
bool inked(DayOverviewGrid* grid, int viewColumn, int viewRow) {
  const QImage image = grid->viewport()->grab().toImage();
  const QRect cell = grid->cellRect(viewColumn, viewRow).adjusted(2, 1, -1, -1);
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (image.pixelColor(x, y).lightness() < 128) return true;
  return false;
}

}  // namespace

class DayOverviewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    directory_ = std::make_unique<TempProgramDirectory>();
    calendar_ = loadCalendar(directory_->calendarFile());
    QVERIFY(calendar_);
    data_ = threeAreas();
    scopedData_ = std::make_unique<ScopedMasterData>(data_);
    scopedPrompts_ = std::make_unique<ScopedPrompts>(prompts_);
    store_ = AppointmentStore::open(directory_->path());
    QVERIFY(store_);
    store_->setSchedule(calendar_.get(), &settings_.workingHours);
    frame_ = std::make_unique<MainFrame>();
    listener_ = std::make_unique<FrameStoreListener>(frame_.get());
    store_->addListener(listener_.get());
    frame_->resize(1100, 600);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    edited_.clear();
    storeEdits_ = false;
  }

  void cleanup() {
    frame_.reset();
    store_->removeListener(listener_.get());
    store_->closeStore(false);
    store_.reset();
    listener_.reset();
    scopedPrompts_.reset();
    scopedData_.reset();
    calendar_.reset();
    directory_.reset();
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void workdayGridWithinTheDefaultHours() {
    QVERIFY(put(appointment(kMonday, 540, 30, kRoomB, "x")));
    DayOverviewWindow* window = open(kMonday);
    QCOMPARE(window->windowTitle(), toQt(dateText(kMonday)));
    QCOMPARE(window->windowTitle(), QString(" 3. 6. 2024"));
    QCOMPARE(window->objectName(), QString("LRUeberWin"));
    QCOMPARE(window->helpContext(), kHelpDayOverview);
    QVERIFY(window->isView());
    QCOMPARE(window->hours().start, std::int16_t(480));
    QCOMPARE(window->hours().end, std::int16_t(1080));
    DayOverviewGrid* grid = window->grid();
    QCOMPARE(grid->extent().columns, 120);
    QCOMPARE(grid->extent().rows, 3);
    QCOMPARE(grid->cells().rowCount(), 3);
    // The stored appointment is marked on load, in its area's row only.
    QCOMPARE(rowText(grid->cells(), 1, 530, 580), QString("..BBBBBB..."));
    QCOMPARE(rowText(grid->cells(), 0, 530, 580), QString("..........."));
    // Cells: 8:00 is column 0, so 9:00 is column 12.
    QVERIFY(inked(grid, 12, 1));
    QVERIFY(!inked(grid, 11, 1));
    QVERIFY(!inked(grid, 12, 0));
    // The grid sits right of the names and below the time band.
    QCOMPARE(grid->geometry().topLeft(),
             QPoint(window->labelWidth(), window->rowHeight() + 1));
    // Assistive technology sees a table of the cells, each with its area,
    // its time and whether it is booked.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    constexpr int columns = 121;  // 8:00 to 18:00
    QVERIFY(table->childCount() >= 3 * columns);
    const QString booked = table->child(columns + 12)->text(QAccessible::Name);
    QVERIFY2(booked.startsWith("Labor, ") && booked.contains("9:00 bis ") &&
                 booked.endsWith(", belegt: x (09:00 bis 09:30)"), qPrintable(booked));
    const QString free = table->child(12)->text(QAccessible::Name);
    QVERIFY2(free.startsWith("Besprechungsraum Nord, ") && free.endsWith(", frei"),
             qPrintable(free));
    QCOMPARE(table->child(columns + 12)->role(), QAccessible::Cell);
    QCOMPARE(table->indexOfChild(table->child(columns + 12)), columns + 12);
    // At the last scroll position the cursor's furthest cell is 18:00.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->position().firstColumn + grid->position().cursorColumn, 120);
  }

  void saturdayAndWholeDayHours() {
    // The shipped calendar has Saturday free: the Sunday pair, which is
    // equal (0, 0) by default and so gives the whole day.
    DayOverviewWindow* window = open(kSaturday);
    const bool free = calendar_->isFreeDayNumber(kSaturday);
    QCOMPARE(window->hours().start, std::int16_t(free ? 0 : 480));
    QCOMPARE(window->hours().end, std::int16_t(free ? 1435 : 720));
    QCOMPARE(window->grid()->extent().columns, free ? 287 : 48);
  }

  void storeChangesShowAtOnce() {
    DayOverviewWindow* window = open(kMonday);
    DayOverviewWindow* other = open(kMonday + 1);
    const DayCells& cells = window->grid()->cells();
    Appointment a = appointment(kMonday, 600, 15, kRoomA, "neu");
    QVERIFY(store_->storeAppointment(a));
    // No event processing in between: the notification marked the cells.
    QCOMPARE(rowText(cells, 0, 595, 620), QString(".AAA.."));
    QCOMPARE(rowText(other->grid()->cells(), 0, 595, 620), QString("......"));
    settle();
    QVERIFY(inked(window->grid(), 24, 0));

    // Moved to 10:30 in another area: the old cells free, the new marked.
    a.record.startTime = 630;
    a.record.area = kRoomB;
    QVERIFY(store_->storeAppointment(a));
    QCOMPARE(rowText(cells, 0, 595, 620), QString(".   .."));
    QCOMPARE(rowText(cells, 1, 625, 650), QString(".BBB.."));

    // Deleted: its cells are cleared.
    a.deleteMark = 1;
    QVERIFY(store_->storeAppointment(a));
    QCOMPARE(rowText(cells, 1, 625, 650), QString(".   .."));
    settle();
    QVERIFY(!inked(window->grid(), 30, 1));

    // Untimed appointments take no cell; one past midnight shows to 23:55.
    QVERIFY(put(appointment(kMonday, -1, 0, kRoomA, "u")));
    QVERIFY(put(appointment(kMonday, 1420, 60, 3, "spät")));
    QCOMPARE(rowText(cells, 2, 1410, 1435), QString("..WWWW"));
  }

  void cursorKeys() {
    DayOverviewWindow* window = open(kMonday);
    DayOverviewGrid* grid = window->grid();
    QTRY_VERIFY(grid->hasFocus());
    const GridExtent extent = grid->extent();
    QVERIFY(extent.pageColumns > 4);

    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->position(), (GridPosition{0, 0, 2, 1}));
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->position(), (GridPosition{0, 0, 1, 1}));
    QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
    // A page to the right, but not beyond the scroller's range.
    const int scrolled = std::min(extent.pageColumns, lastFirstColumn(extent));
    QCOMPARE(grid->position(), (GridPosition{scrolled, 0, 1, 1}));
    QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(grid->position(), (GridPosition{scrolled, 0, 0, 0}));
    QTest::keyClick(grid, Qt::Key_Left);  // at the left edge: scrolls
    QCOMPARE(grid->position(), (GridPosition{scrolled - 1, 0, 0, 0}));
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid->position(), (GridPosition{0, 0, 0, 0}));
    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(grid->position(), (GridPosition{0, 0, extent.pageColumns, extent.pageRows}));
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->position().firstColumn, 120 - extent.pageColumns);

    // The cursor's cell, in the selection colour, follows the cursor while
    // the grid has the focus.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Right);
    settle();
    const QImage image = grid->viewport()->grab().toImage();
    const QRect caret = grid->caretRect();
    QCOMPARE(caret.left(), window->cellWidth());
    QCOMPARE(caret.size(), QSize(window->cellWidth(), window->rowHeight()));
    QCOMPARE(image.pixelColor(caret.center() + QPoint(0, 1)),
             grid->palette().color(QPalette::Highlight));

    // A click puts the cursor on the cell under the pointer.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->cellRect(3, 1).center());
    QCOMPARE(grid->position(), (GridPosition{0, 0, 3, 1}));
  }

  void enterOpensTheCellUnderTheCursor() {
    Appointment stored = appointment(kMonday, 615, 30, kRoomB, "Termin");
    QVERIFY(store_->storeAppointment(stored));
    DayOverviewWindow* window = open(kMonday);
    DayOverviewGrid* grid = window->grid();

    // An empty cell of the first area at 10:15: a new appointment.
    grid->setPosition(GridPosition{0, 0, 27, 0});
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(edited_.size(), std::size_t(1));
    QCOMPARE(edited_[0].recordNumber, 0);
    QCOMPARE(edited_[0].record.area, kRoomA);
    QCOMPARE(edited_[0].record.startTime, std::int16_t(615));
    QCOMPARE(edited_[0].record.duration, std::int16_t(30));
    QCOMPARE(edited_[0].record.date, kMonday);

    // A cell the stored appointment runs through opens it.
    grid->setPosition(GridPosition{0, 0, 28, 1});
    QTest::keyClick(grid, Qt::Key_Enter);
    QCOMPARE(edited_.size(), std::size_t(2));
    QCOMPARE(edited_[1].recordNumber, stored.recordNumber);

    // A double click does the same.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(27, 1).center());
    QCOMPARE(edited_.size(), std::size_t(3));
    QCOMPARE(edited_[2].recordNumber, stored.recordNumber);

    // Below the last area: a beep.
    const int beeps = prompts_.beeps();
    grid->setPosition(GridPosition{0, 0, 0, 3});
    QCOMPARE(grid->position().cursorRow, 3);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(prompts_.beeps(), beeps + 1);
    QCOMPARE(edited_.size(), std::size_t(3));

    // What the editor stores reaches the grid through the store.
    storeEdits_ = true;
    grid->setPosition(GridPosition{0, 0, 24, 2});  // 10:00, Werkstatt, 60 min
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(rowText(grid->cells(), 2, 595, 665), QString(".WWWWWWWWWWWW.."));
  }

  void steppingTheDay() {
    DayOverviewWindow* window = open(kMonday);
    DayOverviewGrid* grid = window->grid();
    QVERIFY(put(appointment(kMonday + 1, 480, 10, kRoomA, "d")));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(window->day(), kMonday + 1);
    QCOMPARE(window->windowTitle(), QString(" 4. 6. 2024"));
    QCOMPARE(rowText(grid->cells(), 0, 480, 490), QString("AA."));
    QVERIFY(grid->hasFocus());  // Tab did not move the focus
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(window->day(), kMonday);
    QCOMPARE(rowText(grid->cells(), 0, 480, 490), QString("..."));

    // The menu commands, enabled while the grid has the focus.
    QTRY_VERIFY(frame_->action(kCmdNextDay)->isEnabled());
    QVERIFY(frame_->action(kCmdPreviousDay)->isEnabled());
    QVERIFY(frame_->action(kCmdEditAppointment)->isEnabled());
    QVERIFY(!frame_->action(kCmdPrint)->isEnabled());
    frame_->action(kCmdNextDay)->trigger();
    QCOMPARE(window->day(), kMonday + 1);
    frame_->action(kCmdPreviousDay)->trigger();
    frame_->action(kCmdPreviousDay)->trigger();
    QCOMPARE(window->day(), kMonday - 1);
    grid->clearFocus();
    QVERIFY(!frame_->action(kCmdNextDay)->isEnabled());
    grid->setFocus();
    QVERIFY(frame_->action(kCmdNextDay)->isEnabled());

    // The end of the calendar's range beeps and stays.
    DayOverviewWindow* last = open(kLastDayNumber);
    const int beeps = prompts_.beeps();
    QTest::keyClick(last->grid(), Qt::Key_Tab);
    QCOMPARE(last->day(), kLastDayNumber);
    QCOMPARE(prompts_.beeps(), beeps + 1);
    QCOMPARE(last->windowTitle(), QString("31.12. 2399"));
  }

  void helpModeClickOpensTheTopic() {
    DayOverviewWindow* window = open(kMonday);
    DayOverviewGrid* grid = window->grid();
    setHelpMode(true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(4, 2).center());
    QVERIFY(!helpMode());
    QCOMPARE(helpSystem().shownTopic(), std::string("uebersicht"));
    QCOMPARE(grid->position(), (GridPosition{0, 0, 0, 0}));
    helpSystem().quit();
  }

  void newOverviewCommand() {
    installDayOverviewCommands(*frame_, *store_, *calendar_, settings_.workingHours);
    QVERIFY(frame_->action(kCmdNewOverview)->isEnabled());
    calendar_->setCurrentDayNumber(kMonday);
    {
      ModalScript script;
      script.then([](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("DATEDLG"));
        QCOMPARE(dialog->windowTitle(), QString("Datum:"));
        QWidget* dialogGrid = dialog->findChild<QWidget*>("DLGKALGITTER");
        QTest::keyClick(dialogGrid, Qt::Key_Right);
        QTest::keyClick(dialogGrid, Qt::Key_Return);
      });
      frame_->dispatchCommand(kCmdNewOverview);
      QVERIFY(script.finished());
    }
    QCOMPARE(frame_->childWindows().size(), std::size_t(1));
    auto* window = qobject_cast<DayOverviewWindow*>(frame_->childWindows().front());
    QVERIFY(window);
    QCOMPARE(window->day(), kMonday + 1);
    {
      ModalScript script;
      script.then([](QWidget* dialog) {
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
      });
      frame_->dispatchCommand(kCmdNewOverview);
      QVERIFY(script.finished());
    }
    QCOMPARE(frame_->childWindows().size(), std::size_t(1));
    // CloseViews closes overviews.
    frame_->closeViews();
    QCOMPARE(frame_->childWindows().size(), std::size_t(0));
  }

 private:
  bool put(Appointment a) { return store_->storeAppointment(a); }

  DayOverviewWindow* open(DayNumber day) {
    auto* window = new DayOverviewWindow(
        day, *store_, *calendar_, settings_.workingHours,
        [this](QWidget*, Appointment& a) {
          edited_.push_back(a);
          return storeEdits_ && store_->storeAppointment(a);
        });
    frame_->addChildWindow(window);
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    sub->resize(900, 400);
    frame_->mdiArea()->setActiveSubWindow(sub);
    window->grid()->setFocus();
    settle();
    return window;
  }

  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<Calendar> calendar_;
  MasterData data_;
  std::unique_ptr<ScopedMasterData> scopedData_;
  ScriptedPrompts prompts_;
  std::unique_ptr<ScopedPrompts> scopedPrompts_;
  Settings settings_;
  std::unique_ptr<AppointmentStore> store_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<FrameStoreListener> listener_;
  std::vector<Appointment> edited_;
  bool storeEdits_ = false;
};

QTEST_MAIN(DayOverviewTest)
#include "day_overview_uitest.moc"
