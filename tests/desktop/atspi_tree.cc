// What a screen reader reads of the program, over a real AT-SPI bus: the
// frame with a list window of three appointments and a day overview is
// shown, and an independent AT-SPI client (atspi_dump.py, on pyatspi) dumps
// the tree. The list's lines are items named with their text, the day
// overview's booked cells name their appointment, and the menu items are
// named without the key shown after the tab.
//
// Runs inside private_session.sh (its own X display and session bus).
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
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
#include "settings/settings.h"
#include "store/appointment_store.h"
#include "views/ui/day_overview_window.h"
#include "views/ui/list_commands.h"
#include "views/ui/list_window.h"

namespace {

// The appointments and the day overview all use this day, and the expected texts spell it out as
// "3. 6. 2024", so a change here means changing those too.
const DayNumber kDay = Calendar::dayNumberOf(3, 6, 2024);  // a Monday

// Handling one event can post others, hence several rounds; none of them waits for events that
// have yet to arrive.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// `start` counts minutes from midnight, so 540 is 09:00; -1 makes an appointment without a time.
Appointment appointment(int start, int duration, std::int16_t area, const char* utf8Text) {
  Appointment a = Appointment::makeNew(kDay, 0);
  a.record.startTime = static_cast<std::int16_t>(start);
  a.record.duration = static_cast<std::int16_t>(duration);
  a.record.area = area;
  a.record.setText(fromQt(QString::fromUtf8(utf8Text)));
  return a;
}

// The dump's lines as (role, name) below the line that matches `role` and
// `name` first, down to the next line at the same depth or above.
struct Node {
  int depth;
  QString role;
  QString name;
};

// Each two leading spaces are one level and the first tab ends the role: "    list item\tInventur"
// becomes depth 2, role "list item", name "Inventur".
QList<Node> parseDump(const QString& dump) {
  QList<Node> nodes;
  for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
    int depth = 0;
    while (depth * 2 < line.size() && line.mid(depth * 2, 2) == "  ") ++depth;
    const QString rest = line.mid(depth * 2);
    // The second section runs to the end of the line, so a tab inside a name is kept and
    // menuItemsAreNamedWithoutTheirKey can find it.
    nodes.append({depth, rest.section('\t', 0, 0), rest.section('\t', 1)});
  }
  return nodes;
}

// Only the first match counts; without one, or when it has no children, the result is empty.
QList<Node> childrenOf(const QList<Node>& nodes, const QString& role, const QString& name) {
  QList<Node> found;
  for (int i = 0; i < nodes.size(); ++i) {
    if (nodes[i].role != role || nodes[i].name != name) continue;
    // The dump lists a node's descendants right below it. For a match at depth 3, lines at depth 4
    // are taken, deeper ones passed over, and the next line at depth 3 or less ends the walk.
    for (int j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
      if (nodes[j].depth == nodes[i].depth + 1) found.append(nodes[j]);
    break;
  }
  return found;
}

}  // namespace

class AtspiTreeTest : public QObject {
  Q_OBJECT

 private slots:
  // A failed QVERIFY leaves this method at once, yet cleanupTestCase still runs, so it can meet a
  // half-built fixture.
  void initTestCase() {
    directory_ = std::make_unique<TempProgramDirectory>();
    calendar_ = loadCalendar(directory_->calendarFile());
    QVERIFY(calendar_);
    setProgramCalendar(calendar_.get());
    scopedPrompts_ = std::make_unique<ScopedPrompts>(prompts_);
    Department office;
    office.name = fromQt(QString::fromUtf8("Büro"));
    office.id = 0;
    data_.departments.add(office);
    Area room;
    room.name = "Besprechungsraum";
    // The appointments below refer to their area by this id.
    room.id = 4;
    room.departmentId = 0;
    room.normalDuration = 30;
    // Appears in each list line between the time and the department, as in "09:00 B Büro".
    room.symbol = 'B';
    data_.areas.add(room);
    scopedData_ = std::make_unique<ScopedMasterData>(data_);
    store_ = AppointmentStore::open(directory_->path());
    QVERIFY(store_);
    store_->setSchedule(calendar_.get(), &settings_.workingHours);
    setProgramStore(store_.get());
    // The first two cover 09:00 to 10:00 (540 + 60 = 600) and 11:00 to 11:30, which leaves 10:30
    // free for the day overview test; the third has no time.
    for (Appointment a : {appointment(540, 60, 4, "Kundengespräch Müller"),
                          appointment(660, 30, 4, "Angebot besprechen"),
                          appointment(-1, 5, 4, "Wartung Beamer")})
      QVERIFY(store_->storeAppointment(a));

    frame_ = std::make_unique<MainFrame>();
    listener_ = std::make_unique<FrameStoreListener>(frame_.get());
    // Registered after the first three are stored; itemsFollowTheStoresChanges relies on it for
    // the later changes.
    store_->addListener(listener_.get());
    frame_->resize(1100, 700);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    ListSelection whole;
    whole.kind = 2;
    whole.period = 3;
    list_ = openListWindow(whole);
    QVERIFY(list_);
    overview_ = new DayOverviewWindow(kDay, *store_, *calendar_, settings_.workingHours,
                                      [](QWidget*, Appointment&) { return false; });
    frame_->addChildWindow(overview_);
    frame_->mdiArea()->tileSubWindows();
    settle();
    // Taken once and shared by the tests that change nothing; a test that alters the store must
    // take its own dump.
    dump_ = parseDump(dumpTree());
    QVERIFY2(!dump_.isEmpty(), "the AT-SPI dump is empty");
  }

  // The frame goes while the store and calendar given to its overview window still exist. The
  // listener outlives its removal from the store, and the program-wide pointers are cleared before
  // their objects are destroyed.
  void cleanupTestCase() {
    frame_.reset();
    // Null when initTestCase failed before the store was opened.
    if (store_) {
      store_->removeListener(listener_.get());
      store_->closeStore(false);
    }
    setProgramStore(nullptr);
    store_.reset();
    listener_.reset();
    scopedData_.reset();
    scopedPrompts_.reset();
    setProgramCalendar(nullptr);
    calendar_.reset();
    directory_.reset();
  }

  void listWindowNamesItsThreeLines() {
    // The list is named as its window.
    QStringList items;
    for (const Node& node : childrenOf(dump_, "list", list_->windowTitle()))
      if (node.role == "list item") items << node.name;
    // A wrong count ends the test here, before the indexing below could run past the list.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], QString::fromUtf8("3. 6. 2024 09:00 B Büro Kundengespräch Müller"));
    QCOMPARE(items[1], QString::fromUtf8("3. 6. 2024 11:00 B Büro Angebot besprechen"));
    // Without a start time the line shows none, and it comes after the timed lines of its day.
    QCOMPARE(items[2], QString::fromUtf8("3. 6. 2024 B Büro Wartung Beamer"));
    // The details above the list are read too.
    bool details = false;
    // The whole dump is searched, as the details are not among the list's items.
    for (const Node& node : dump_)
      details = details || node.name.startsWith("Wiedervorlage: Keine Wiedervorlage, Dauer:");
    QVERIFY(details);
  }

  void dayOverviewCellsNameTheirAppointment() {
    const QList<Node> cells = childrenOf(dump_, "table", QString::fromUtf8("Tagesübersicht"));
    QVERIFY2(cells.size() >= 121, qPrintable(QString::number(cells.size())));
    // Returns the first cell whose name begins with `start`, or an empty string, which then fails
    // the comparison and shows that no cell matched.
    auto cellNamed = [&](const QString& start) {
      for (const Node& node : cells)
        if (node.role == "table cell" && node.name.startsWith(start)) return node.name;
      return QString();
    };
    // A cell in the middle of an appointment gives the whole span, not just its own five minutes.
    QCOMPARE(cellNamed("Besprechungsraum, 09:30 bis 09:35"),
             QString::fromUtf8("Besprechungsraum, 09:30 bis 09:35, belegt: "
                               "Kundengespräch Müller (09:00 bis 10:00)"));
    QCOMPARE(cellNamed("Besprechungsraum, 11:00 bis 11:05"),
             QString::fromUtf8("Besprechungsraum, 11:00 bis 11:05, belegt: "
                               "Angebot besprechen (11:00 bis 11:30)"));
    QCOMPARE(cellNamed("Besprechungsraum, 10:30 bis 10:35"),
             QString("Besprechungsraum, 10:30 bis 10:35, frei"));
  }

  // A line stored or removed while the screen reader is connected: the
  // items follow the list, each still named with its own line.
  void itemsFollowTheStoresChanges() {
    // 480 is 08:00, ahead of every stored line, so each existing item moves down one place and a
    // name left at its old position would show.
    Appointment early = appointment(480, 30, 4, "Frühstück");
    QVERIFY(store_->storeAppointment(early));
    settle();
    QStringList items;
    for (const Node& node : childrenOf(parseDump(dumpTree()), "list", list_->windowTitle()))
      if (node.role == "list item") items << node.name;
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], QString::fromUtf8("3. 6. 2024 08:00 B Büro Frühstück"));
    QCOMPARE(items[1], QString::fromUtf8("3. 6. 2024 09:00 B Büro Kundengespräch Müller"));
    // Storing the same appointment again with the mark set takes its line out of the list, which
    // is back to three lines afterwards.
    early.deleteMark = 1;
    QVERIFY(store_->storeAppointment(early));
    settle();
    items.clear();
    for (const Node& node : childrenOf(parseDump(dumpTree()), "list", list_->windowTitle()))
      if (node.role == "list item") items << node.name;
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], QString::fromUtf8("3. 6. 2024 09:00 B Büro Kundengespräch Müller"));
  }

  void menuItemsAreNamedWithoutTheirKey() {
    QStringList items;
    for (const Node& node : dump_)
      if (node.role == "menu item") items << node.name;
    // Also guards the checks below, which would pass on an empty list.
    QVERIFY2(items.contains("Neu..."), qPrintable(items.join(" | ")));
    for (const QString& item : items) QVERIFY2(!item.contains('\t'), qPrintable(item));
    // Catches a key joined to the name by something other than a tab.
    QVERIFY2(!items.filter("F2").size(), qPrintable(items.filter("F2").join(" | ")));
  }

 private:
  // Runs the dump while this program's loop keeps answering the bus.
  QString dumpTree() {
    QProcess dump;
    // No application name is set here, so Qt supplies the executable's name.
    dump.start(qEnvironmentVariable("LUMO_PYTHON", "/usr/bin/python3"), {LUMO_SOURCE_DIR "tests/desktop/atspi_dump.py",
                           QCoreApplication::applicationName()});
    // The empty text parses to no nodes, which initTestCase reports as an empty dump.
    if (!dump.waitForStarted(5000)) return QString();
    // Blocking in waitForFinished instead would leave the client's queries unanswered, each
    // process waiting for the other.
    QEventLoop loop;
    QObject::connect(&dump, &QProcess::finished, &loop, &QEventLoop::quit);
    // After a minute the wait ends and whatever was written so far is returned.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The process may already have ended before the connection was made; its signal would then be
    // missed and the loop would run until the timeout.
    if (dump.state() != QProcess::NotRunning) loop.exec();
    const QString out = QString::fromUtf8(dump.readAllStandardOutput());
    const QString err = QString::fromUtf8(dump.readAllStandardError());
    if (!err.isEmpty()) qWarning("%s", qPrintable(err));
    // Each dump overwrites the file, so it ends up holding the last one taken.
    if (qEnvironmentVariableIsSet("LUMO_ATSPI_DUMP")) {
      QFile file(qEnvironmentVariable("LUMO_ATSPI_DUMP"));
      if (file.open(QIODevice::WriteOnly)) file.write(out.toUtf8());
    }
    return out;
  }

  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<Calendar> calendar_;
  // Declared before scopedPrompts_, which refers to it and so must be destroyed first.
  ScriptedPrompts prompts_{MessageResult::ok};
  std::unique_ptr<ScopedPrompts> scopedPrompts_;
  MasterData data_;
  std::unique_ptr<ScopedMasterData> scopedData_;
  Settings settings_;
  std::unique_ptr<AppointmentStore> store_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<FrameStoreListener> listener_;
  ListWindow* list_ = nullptr;
  DayOverviewWindow* overview_ = nullptr;
  QList<Node> dump_;
};

QTEST_MAIN(AtspiTreeTest)
#include "atspi_tree.moc"
