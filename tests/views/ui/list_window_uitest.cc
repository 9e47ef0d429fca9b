// The list window on a small office: which lines each selection shows and
// in what order, its title, the details of the current line, period
// stepping, live updates from the store, deleting and moving, and the
// frame commands that open list windows (new list, text search), plan
// resubmissions and preview them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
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
#include "printing/ui/default_printer.h"
#include "printing/ui/print_list.h"
#include "settings/settings.h"
#include "recurrence/recurrence_kind.h"
#include "resources/command_ids.h"
#include "store/appointment_store.h"
#include "store/store_change_run.h"
#include "store/store_listener.h"
#include "clipboard/ui/clipboard_exchange.h"
#include "views/list_filter.h"
#include "views/list_line.h"
#include "views/preview_text.h"
#include "views/ui/list_commands.h"
#include "views/ui/list_details_area.h"
#include "views/ui/list_line_view.h"
#include "views/ui/list_lines_model.h"
#include "views/ui/list_window.h"
#include "views/ui/list_window_hooks.h"
#include "views/ui/text_search_command.h"

namespace {

// Runs the event loop three times because handling one event can post another: a queued click
// opens a dialog, closing it posts more. A single pass could leave the last of these undone when
// the checks start.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Arguments run day, month, year, as in the German dates on screen: day(4, 3, 2024) is 4 March.
DayNumber day(int d, int m, int y) { return Calendar::dayNumberOf(d, m, y); }

// Presses a button once the current step has returned, so that what it
// opens runs its own loop outside the script's timer.
void clickLater(QWidget* dialog, int id) {
  // Dialog controls carry their numeric id as object name, so 1 is looked up as "1". QVERIFY2
  // returns from this helper only; the failure is recorded, but the calling step goes on.
  auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
  QVERIFY2(button, qPrintable(QString("no button %1 in %2").arg(id).arg(dialog->objectName())));
  QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

// Answers the date dialog with `date`, reached from the calendar's current
// date by whole weeks and days.
ModalScript::Step answerDate(QString title) {
  // The title is captured by value because the step runs later, when the dialog opens. The step
  // just presses Return on the grid, so the answer is the date the dialog starts on. Callers
  // therefore set the calendar's current day first: changeDateMovesOutOfThePeriod sets 13 March
  // and finds the appointment moved to that day.
  return [title](QWidget* dialog) {
    QCOMPARE(dialog->objectName(), QString("DATEDLG"));
    QCOMPARE(dialog->windowTitle(), title);
    QWidget* grid = dialog->findChild<QWidget*>("DLGKALGITTER");
    QVERIFY(grid);
    QTest::keyClick(grid, Qt::Key_Return);
  };
}

// Reads the lines through the view, as they are displayed, and not from rows(), so a view that
// lags behind its model shows up in the comparisons.
QStringList boxLines(ListWindow* window) {
  QStringList lines;
  for (int i = 0; i < window->listBox()->count(); ++i)
    lines << window->listBox()->lineText(i);
  return lines;
}

// The list window as it was before its lines became a model: an
// AppointmentList of copies kept by the store's notifications as the window
// kept it (insert in list order, remove by record number), and the line
// each new appointment selects. The window must show its lines, in its
// order, and select the same line.
class ReferenceList : public StoreListener {
 public:
  // Takes over a list already filled from the store. Only changes made after the object is
  // registered as a listener reach it.
  explicit ReferenceList(AppointmentList filled) : list(std::move(filled)) {}
  // A record that the list doesn't hold gives row -1 and is ignored, since the store reports
  // removals for all departments, areas and dates.
  void appointmentRemoved(const Appointment& old) override {
    const int row = list.indexOfRecord(old.recordNumber);
    if (row >= 0) list.removeAt(row);
  }
  // Takes a possible older copy out before inserting, so a record number occurs once in the list
  // and the line lands where its new values sort. A record that no longer belongs to the list
  // returns early and isn't taken out here; that is left to appointmentRemoved.
  void appointmentAdded(const Appointment& now) override {
    if (!belongsToList(list, now.record)) return;
    const int old = list.indexOfRecord(now.recordNumber);
    if (old >= 0) list.removeAt(old);
    Appointment copy = now;
    copy.deleteMark = 0;
    list.insert(copy);
    selected = now.recordNumber;
  }
  // Begin and end are logged in order of arrival, so a test can tell one bundled run ("begin",
  // "end") from several.
  void changesBegun() override { events << "begin"; }
  void changesEnded() override { events << "end"; }

  // Formats with the same appointmentLine that the tests use elsewhere, so a difference from the
  // window means a wrong record or a wrong order and not another layout.
  QStringList lines() const {
    QStringList out;
    for (const Appointment& a : list.entries())
      out << toQt(appointmentLine(list.listKind, a.record));
    return out;
  }

  AppointmentList list;
  // Record number of the appointment added last; 0 means that none has been added yet, and the
  // selection is then not compared.
  std::int32_t selected = 0;
  QStringList events;
};

// Counts what the model of a list window tells its view.
struct ModelSignals {
  // The spies connect here and count from this moment. Build the object after the window is open,
  // or filling the list would be counted as well.
  explicit ModelSignals(QAbstractItemModel* model)
      : resets(model, &QAbstractItemModel::modelReset),
        inserted(model, &QAbstractItemModel::rowsInserted),
        removed(model, &QAbstractItemModel::rowsRemoved),
        layouts(model, &QAbstractItemModel::layoutChanged) {}
  void clear() {
    resets.clear();
    inserted.clear();
    removed.clear();
    layouts.clear();
  }
  QSignalSpy resets;
  QSignalSpy inserted;
  QSignalSpy removed;
  QSignalSpy layouts;
};

}  // namespace

// Each private slot is one test, run between its own init and cleanup, so tests share no store,
// frame or data. A test opens windows with open(), changes something through the store or a frame
// command, lets the events run with settle(), and compares the lines with what appointmentLine
// gives for the expected records. Dialogs are answered by a ModalScript set up before the command
// that opens them, and messages are collected by prompts_ instead of being shown.
class ListWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Builds everything bottom up: directory, calendar, prompts, master data, store, and the frame
  // last, because the frame's listener is registered with the store. The global pointers are set
  // as soon as each object exists.
  void init() {
    directory_ = std::make_unique<TempProgramDirectory>();
    calendar_ = loadCalendar(directory_->calendarFile());
    QVERIFY(calendar_);
    // A fixed Monday as current day keeps the results independent of the day on which the tests
    // run.
    calendar_->setCurrentDayNumber(day(4, 3, 2024));
    setProgramCalendar(calendar_.get());
    // Message boxes are answered with ok and recorded, so no test stops at one, and shown() tells
    // which texts came up.
    prompts_ = std::make_unique<ScriptedPrompts>(MessageResult::ok);
    scopedPrompts_ = std::make_unique<ScopedPrompts>(*prompts_);

    data_ = std::make_unique<MasterData>();
    // Ids equal positions here: department 0 is Vertrieb and 1 is Technik, area 0 is Raum 1 and 1
    // is Raum 2. The tests pass these numbers to open().
    data_->departments.add(department("Vertrieb", 0));
    data_->departments.add(department("Technik", 1));
    data_->areas.add(area("Raum 1", 0, 0, '*'));
    data_->areas.add(area("Raum 2", 1, 1, '#'));
    scopedData_ = std::make_unique<ScopedMasterData>(*data_);

    store_ = AppointmentStore::open(directory_->path());
    QVERIFY(store_);
    setProgramStore(store_.get());
    // The order of these calls matters, since the records are numbered 1 to 7 in it and the data
    // table of selectionsShowTheirLinesInListOrder uses the bare numbers. Times are minutes after
    // midnight, so 600 is 10:00 and 510 is 8:30; -1 means no time. r1_ is the one appointment with
    // a recurrence rule.
    r1_ = add(day(4, 3, 2024), 600, 60, 0, 0, "Kundenbesuch Meier", weeklyOnMonday(3));
    r2_ = add(day(4, 3, 2024), -1, 5, 1, 1, "Wartung");
    r3_ = add(day(4, 3, 2024), 510, 30, 1, 0, "Frühbesprechung");
    r4_ = add(day(6, 3, 2024), 840, 60, 0, 1, "Angebot Kunde");
    r5_ = add(day(12, 3, 2024), 540, 30, 1, 1, "Schulung");
    r6_ = add(day(20, 3, 2024), -1, 5, 0, 0, "Kunde anrufen");
    r7_ = add(day(5, 4, 2024), 600, 30, 0, 0, "Messe");

    // Saved before the frame exists and replaced after it, so cleanup can restore the earlier
    // hooks and nothing that setting up the frame may put there reaches a test.
    savedHooks_ = listWindowHooks();
    makeFrame({});
    // Each test decides which of the other windows' hooks exist.
    listWindowHooks() = ListWindowHooks();
    // The selection dialog starts from this program-wide choice and stores the last one in it.
    // Without the reset, one test's choice would be the next one's starting point.
    programListSelection() = ListSelection();
  }

  // Tears down in the reverse order of init. The frame goes first because dropFrame still needs
  // the store to unregister the listener.
  void cleanup() {
    dropFrame();
    listWindowHooks() = savedHooks_;
    store_->closeStore(false);
    // The global pointer is cleared before the store dies, so nothing can reach a destroyed store
    // through it. The calendar below follows the same order.
    setProgramStore(nullptr);
    store_.reset();
    // The scoped object was built on a reference to data_, so it has to go first; the same holds
    // for scopedPrompts_ and prompts_.
    scopedData_.reset();
    data_.reset();
    setProgramCalendar(nullptr);
    calendar_.reset();
    scopedPrompts_.reset();
    prompts_.reset();
    directory_.reset();
    // A dialog or window that a test left open fails that test here instead of disturbing the next
    // one.
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  // After printing (here into a PDF, the system having no printer) the
  // printed window is the active one again and its list box has the keys.
  void printingGivesTheKeyboardBackToTheList() {
    // With a real printer the job would go there instead of into a PDF, so the test has nothing to
    // check on such a system.
    if (hasDefaultPrinter()) QSKIP("this system has a default printer");
    QTemporaryDir config;
    QTemporaryDir documents;
    // Qt on Linux takes the documents folder from user-dirs.dirs in XDG_CONFIG_HOME. Pointing both
    // at temporary directories keeps written documents out of the user's own folder.
    QFile dirs(config.path() + "/user-dirs.dirs");
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.path().toUtf8() + "\"\n");
    dirs.close();
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that follow.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Settings settings;
    // The settings object is local to this test, so the program's pointer to it has to be cleared
    // again before the function ends.
    setProgramSettings(&settings);
    listWindowHooks().printList = [](QWidget* owner, const AppointmentList& list,
                                     const std::string& title) {
      printAppointmentList(owner, list, title);
    };
    // Two windows are opened so that the check means something: the later one would be active by
    // itself, and printing has to return to the one that printed, not to the newest.
    ListWindow* week = open(kListAll, 0, kPeriodWeek, day(4, 3, 2024));
    ListWindow* all = open(kListAll, 0, kPeriodAll, day(4, 3, 2024));
    QVERIFY(week && all);
    mdiActivate(week);
    week->listBox()->setFocus();
    {
      ModalScript script;
      // The click is queued because it may open further dialogs, which then run after this step
      // has returned.
      script.then([](QWidget* dialog) { clickLater(dialog, 108); });
      week->runCommand(kCmdPrint);
      // Waited for inside the block, since the script has to outlive the dialog it answers.
      QTRY_VERIFY(script.finished());
    }
    // Focus comes back through events some time after the dialog has closed, hence the repeated
    // check instead of a single one.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(week->listBox()));
    QCOMPARE(frame_->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(week));
    setProgramSettings(nullptr);
    // qgetenv gives an empty value both for an unset variable and for one set to nothing; both end
    // up unset here.
    if (savedConfig.isEmpty())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", savedConfig);
  }

  // A control code as an area's symbol shows as the DOS edition's picture
  // of it (1 is ☺), in all lists and not in area lists, which have no
  // symbol column; the tab stops stay where they were.
  void areaSymbolShowsAsItsGlyph() {
    // The symbols are changed before the windows open, so the lines are built with the control
    // codes from the start.
    data_->areas.at(0).symbol = 1;
    data_->areas.at(1).symbol = 9;  // a tab, which must not shift the columns
    ListWindow* window = open(kListAll, 0, kPeriodAll, day(4, 3, 2024));
    QVERIFY(window);
    const QStringList lines = boxLines(window);
    // The tab in front and the blank behind pin the glyph to the start of the symbol column, so
    // the same character in a text wouldn't count.
    QVERIFY2(lines.filter(QString::fromUtf8("\t☺ ")).size() >= 1, qPrintable(lines.join('\n')));
    QVERIFY2(lines.filter(QString::fromUtf8("\t○ ")).size() >= 1, qPrintable(lines.join('\n')));
    // Six columns need five tabs: day, month, year, time, symbol with department, and text. A
    // symbol 9 that went through unchanged would make six.
    for (const QString& line : lines) QCOMPARE(line.count('\t'), 5);
    // Area 0 has the symbol ☺ (U+263A), so its own list is the place where the glyph would show if
    // area lists had a symbol column.
    ListWindow* area = open(kListOneArea, 0, kPeriodAll, day(4, 3, 2024));
    for (const QString& line : boxLines(area)) QVERIFY(!line.contains(QChar(0x263A)));
  }

  void selectionsShowTheirLinesInListOrder_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("date");
    // The expected records in list order. Within a day the earlier time comes first and lines
    // without a time come last: on 4 March that is 3 (8:30), 1 (10:00), 2 (no time).
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<QString>("title");
    // Record numbers are those of init(): 1 Kundenbesuch, 2 Wartung,
    // 3 Frühbesprechung, 4 Angebot, 5 Schulung, 6 Kunde anrufen, 7 Messe.
    QTest::newRow("week, all") << kListAll << 0 << int(kPeriodWeek) << day(6, 3, 2024)
                               << QList<int>{3, 1, 2, 4} << "10. Woche - Gesamt";
    // 10 March 2024 is a Sunday and still belongs to the week that began on Monday the 4th, so any
    // day of a week selects the same list.
    QTest::newRow("week on its Sunday, one department")
        << kListOneDepartment << 0 << int(kPeriodWeek) << day(10, 3, 2024)
        << QList<int>{1, 4} << "10. Woche - Vertrieb";
    // The date lies early in the month, yet the appointment of the 12th is listed: a month
    // selection covers the whole month and not just the days up to the date.
    QTest::newRow("month, one department")
        << kListOneDepartment << 1 << int(kPeriodMonth) << day(4, 3, 2024)
        << QList<int>{3, 2, 5} << "März - Technik";
    QTest::newRow("day, one area") << kListOneArea << 0 << int(kPeriodDay) << day(4, 3, 2024)
                                   << QList<int>{3, 1} << "Tag ( 4. 3. 2024) - Raum 1";
    // The date is 0 because this period runs over everything and needs none.
    QTest::newRow("all, all") << kListAll << 0 << int(kPeriodAll) << 0
                              << QList<int>{3, 1, 2, 4, 5, 6, 7} << "Gesamt - Gesamt";
    // A day without appointments still opens a window with a title and no lines, unlike a text
    // search without a hit.
    QTest::newRow("empty day") << kListAll << 0 << int(kPeriodDay) << day(5, 3, 2024)
                               << QList<int>{} << "Tag ( 5. 3. 2024) - Gesamt";
  }

  // The expected lines come from appointmentLine itself, so this test is about which records
  // appear and in what order. The columns are checked against literal text in
  // aLineShowsItsColumns.
  void selectionsShowTheirLinesInListOrder() {
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, period);
    QFETCH(int, date);
    QFETCH(QList<int>, records);
    QFETCH(QString, title);
    ListWindow* window = open(kind, id, period, date);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), title);
    QStringList expected;
    for (int record : records) expected << toQt(appointmentLine(kind, read(record).record));
    QCOMPARE(boxLines(window), expected);
    QCOMPARE(window->listBox()->objectName(), QString("101"));
    QCOMPARE(window->objectName(), QString("LRTERMWIN"));
    QCOMPARE(window->helpContext(), 507);
  }

  void aLineShowsItsColumns() {
    ListWindow* all = open(kListAll, 0, kPeriodDay, day(4, 3, 2024));
    // Index 1, since Frühbesprechung at 8:30 comes first on that day.
    QCOMPARE(boxLines(all).at(1), QString(" 4.\t 3.\t 2024\t10:00\t* Vertrieb\tKundenbesuch Meier"));
    // A start time of -1 leaves the time column empty but keeps its tab, so the later columns stay
    // in place.
    QCOMPARE(boxLines(all).at(2), QString(" 4.\t 3.\t 2024\t\t# Technik\tWartung"));
    // A department list leaves out the department, an area list the symbol.
    ListWindow* department = open(kListOneDepartment, 0, kPeriodDay, day(4, 3, 2024));
    // Index 0 this time, because Frühbesprechung belongs to Technik and is missing from the
    // Vertrieb list. The symbol and its blank remain; just the name is left out.
    QCOMPARE(boxLines(department).at(0), QString(" 4.\t 3.\t 2024\t10:00\t* \tKundenbesuch Meier"));
    ListWindow* area = open(kListOneArea, 0, kPeriodDay, day(4, 3, 2024));
    QCOMPARE(boxLines(area).at(1), QString(" 4.\t 3.\t 2024\t10:00\tVertrieb\tKundenbesuch Meier"));
  }

  // Covers the three shapes of the details: with a duration, without one, and no lines at all for
  // an empty list.
  void detailsFollowTheCurrentLine() {
    ListWindow* window = open(kListAll, 0, kPeriodDay, day(4, 3, 2024));
    auto* details = window->findChild<ListDetailsArea*>();
    QVERIFY(details);
    window->listBox()->setCurrentRow(1);  // Kundenbesuch, 10:00, 60 minutes, a weekly rule
    QCOMPARE(details->lines().size(), std::size_t(2));
    // rfind with position 0 can match at the start only, so this asks whether the line begins with
    // the label. The next check makes sure that something follows it.
    QVERIFY(details->lines()[0].rfind("Wiedervorlage: ", 0) == 0);
    QVERIFY(details->lines()[0].size() > std::string("Wiedervorlage: ").size());
    QCOMPARE(toQt(details->lines()[1]), QString("Dauer:   60 Minuten      Montag"));
    window->listBox()->setCurrentRow(2);  // Wartung: no time, so no duration
    // Without a duration the weekday moves to the start of the line; the line itself stays the
    // second one.
    QCOMPARE(toQt(details->lines()[1]), QString("Montag"));

    ListWindow* empty = open(kListAll, 0, kPeriodDay, day(5, 3, 2024));
    QVERIFY(empty->findChild<ListDetailsArea*>()->lines().empty());
  }

  // Starts in week 10 and goes to 11, 12, back to 11 and back to 10, switching between frame
  // commands and keys to show that both count from the same period.
  void periodsStepForwardAndBack() {
    ListWindow* window = open(kListAll, 0, kPeriodWeek, day(6, 3, 2024));
    QVERIFY(frame_->action(kCmdNextPeriod)->isEnabled());
    frame_->dispatchCommand(kCmdNextPeriod);
    QCOMPARE(window->windowTitle(), QString("11. Woche - Gesamt"));
    QCOMPARE(boxLines(window), QStringList{line(kListAll, r5_)});
    // Tab and Shift+Tab in the list box are the same commands.
    QTest::keyClick(window->listBox(), Qt::Key_Tab);
    QCOMPARE(window->windowTitle(), QString("12. Woche - Gesamt"));
    QCOMPARE(boxLines(window), QStringList{line(kListAll, r6_)});
    QTest::keyClick(window->listBox(), Qt::Key_Tab, Qt::ShiftModifier);
    frame_->dispatchCommand(kCmdPreviousPeriod);
    QCOMPARE(window->windowTitle(), QString("10. Woche - Gesamt"));
    // Back in the first week all four lines are there again, so stepping refills the list from the
    // store and loses nothing.
    QCOMPARE(window->rows().count(), 4);

    ListWindow* month = open(kListOneDepartment, 1, kPeriodMonth, day(4, 3, 2024));
    frame_->dispatchCommand(kCmdPreviousPeriod);
    QCOMPARE(month->windowTitle(), QString("Februar - Technik"));
    // The step takes the length of the new month and doesn't carry over the 31 days of March.
    QCOMPARE(month->query().lastDay, day(29, 2, 2024));  // a leap year
    QVERIFY(boxLines(month).isEmpty());

    // "All" has no neighbours: the commands are grey, Tab reloads.
    ListWindow* all = open(kListAll, 0, kPeriodAll, 0);
    QVERIFY(!frame_->action(kCmdNextPeriod)->isEnabled());
    QVERIFY(!frame_->action(kCmdPreviousPeriod)->isEnabled());
    // Reloading must neither lose nor double lines: the seven appointments of init are still
    // seven.
    QTest::keyClick(all->listBox(), Qt::Key_Tab);
    QCOMPARE(all->rows().count(), 7);
  }

  void aPeriodBeyondTheCalendarLeavesTheListEmpty() {
    ListWindow* window = open(kListAll, 0, kPeriodDay, day(31, 12, 2399));
    frame_->dispatchCommand(kCmdNextPeriod);  // the day after is outside: today instead
    // This is the real date of today, not the current day that init set in the calendar. The
    // change of period happens without a message.
    QCOMPARE(window->query().firstDay, Calendar::todayDayNumber());
    QVERIFY(prompts_->shown().empty());

    // The week of 1 January 1582 begins before it: no window at all.
    QVERIFY(!open(kListAll, 0, kPeriodWeek, day(1, 1, 1582)));
    QCOMPARE(prompts_->shown().size(), std::size_t(1));
    QCOMPARE(toQt(prompts_->shown()[0].text),
             QString("Kalendarium für gewählten Zeitraum ungültig!"));
    QCOMPARE(toQt(prompts_->shown()[0].caption), QString("Achtung!"));

    // Stepping into it empties the list, and nothing added fills it again.
    ListWindow* week = open(kListAll, 0, kPeriodWeek, day(4, 1, 1582));
    QVERIFY(week);
    Appointment early = makeAppointment(day(5, 1, 1582), -1, 5, 0, 0, "Alt");
    QVERIFY(store_->storeAppointment(early));
    QCOMPARE(week->rows().count(), 1);
    mdiActivate(week);
    // Unlike opening, stepping keeps the window: the message comes a second time and the lines go.
    frame_->dispatchCommand(kCmdPreviousPeriod);
    QCOMPARE(prompts_->shown().size(), std::size_t(2));
    QCOMPARE(week->rows().count(), 0);
    QCOMPARE(week->listBox()->count(), 0);
    // Stores the same record again. It lay in the week shown before, but the list now covers no
    // period, so it must not take the line back in.
    QVERIFY(store_->storeAppointment(early));
    QCOMPARE(week->rows().count(), 0);
    // The next step counts from the week shown before.
    frame_->dispatchCommand(kCmdNextPeriod);
    // Counted from the 4th, the last valid week, the next one begins on the 11th. Had the failed
    // step moved the starting point, this would be the 4th again.
    QCOMPARE(week->query().firstDay, day(11, 1, 1582));
    QCOMPARE(week->windowTitle(), QString("2. Woche - Gesamt"));
  }

  // Four windows differ in kind and period, so each change has lists that must take it and lists
  // that must ignore it.
  void storeChangesReachEveryListThatCoversThem() {
    ListWindow* weekAll = open(kListAll, 0, kPeriodWeek, day(4, 3, 2024));
    ListWindow* weekTechnik = open(kListOneDepartment, 1, kPeriodWeek, day(4, 3, 2024));
    ListWindow* monthRoom1 = open(kListOneArea, 0, kPeriodMonth, day(4, 3, 2024));
    ListWindow* dayRoom2 = open(kListOneArea, 1, kPeriodDay, day(7, 3, 2024));

    Appointment added = makeAppointment(day(7, 3, 2024), 660, 30, 0, 0, "Neu");
    // Storing a new appointment writes its record number back into `added`. The later calls with
    // the same object are therefore changes to that record and not further appointments.
    QVERIFY(store_->storeAppointment(added));
    const QString addedLine = toQt(appointmentLine(kListAll, added.record));
    QCOMPARE(boxLines(weekAll).at(4), addedLine);
    // A new line becomes the current and selected one, here at the end of the week as the only one
    // on the 7th.
    QCOMPARE(weekAll->listBox()->currentRow(), 4);
    QVERIFY(weekAll->listBox()->isRowSelected(4));
    // Right week, wrong department: the new appointment belongs to Vertrieb. In the last window
    // the day fits and the area doesn't.
    QCOMPARE(weekTechnik->rows().indexOfRecord(added.recordNumber), -1);
    QVERIFY(monthRoom1->rows().indexOfRecord(added.recordNumber) >= 0);
    QCOMPARE(dayRoom2->rows().count(), 0);

    // A change moves the line to its new place.
    added.record.date = day(4, 3, 2024);
    // 420 is 7:00, ahead of the 8:30 line, so the record moves from the last row to row 0 in the
    // week and to the front of the Raum 1 month too.
    added.record.startTime = 420;
    QVERIFY(store_->storeAppointment(added));
    QCOMPARE(weekAll->rows().indexOfRecord(added.recordNumber), 0);
    QCOMPARE(boxLines(weekAll).at(0), toQt(appointmentLine(kListAll, added.record)));
    // Still five lines: the old one was taken out, or the record would stand in the list twice.
    QCOMPARE(weekAll->rows().count(), 5);
    QCOMPARE(monthRoom1->rows().indexOfRecord(added.recordNumber), 0);

    // Deleted elsewhere, it disappears here.
    added.deleteMark = 1;
    QVERIFY(store_->storeAppointment(added));
    QCOMPARE(weekAll->rows().indexOfRecord(added.recordNumber), -1);
    QCOMPARE(weekAll->listBox()->count(), 4);
    QCOMPARE(monthRoom1->listBox()->count(), monthRoom1->rows().count());
  }

  void singleChangesMoveSingleLines() {
    ListWindow* window = open(kListAll, 0, kPeriodAll, 0);
    // Created after the window is filled, so the counters start at zero for the changes below.
    ModelSignals spy(window->lines());
    Appointment added = makeAppointment(day(6, 3, 2024), 900, 30, 1, 1, "Neu");
    QVERIFY(store_->storeAppointment(added));
    settle();
    QCOMPARE(spy.inserted.count(), 1);
    // The arguments of rowsInserted are parent, first row and last row; index 1 is the row at
    // which the line went in.
    QCOMPARE(spy.inserted.at(0).at(1).toInt(), window->rows().indexOfRecord(added.recordNumber));
    QCOMPARE(spy.removed.count(), 0);

    added.record.setText("Neu und anders");
    QVERIFY(store_->storeAppointment(added));
    added.deleteMark = 1;
    QVERIFY(store_->storeAppointment(added));
    settle();
    // A change takes the old line out and puts the new one in; a delete
    // takes one line out. Nothing ever starts the lines afresh.
    QCOMPARE(spy.inserted.count(), 2);
    QCOMPARE(spy.removed.count(), 2);
    QCOMPARE(spy.resets.count(), 0);
    QCOMPARE(spy.layouts.count(), 0);
    QCOMPARE(window->rows().count(), 7);
  }

  // Runs the same changes against the window and a ReferenceList fed by the same store, and
  // compares both after each stage. The stages are filling, adding, changing, deleting, planning
  // and pasting.
  void linesFollowTheStoreAsTheCopiesDid() {
    // Equal date, time and text in several departments and areas: the
    // order among them is the index's when the list is filled, and a later
    // one goes behind them.
    for (int i = 0; i < 4; ++i) {
      add(day(6, 3, 2024), 840, 30, static_cast<MasterId>(i % 2), static_cast<MasterId>(1 - i / 2),
          "Angebot Kunde");
      add(day(6, 3, 2024), -1, 5, static_cast<MasterId>(i / 2), static_cast<MasterId>(i % 2),
          "Gleich");
    }
    struct Case {
      int kind, id, period;
      DayNumber date;
    };
    const Case cases[] = {{kListAll, 0, kPeriodAll, 0},
                          {kListOneDepartment, 0, kPeriodAll, 0},
                          {kListOneArea, 1, kPeriodAll, 0},
                          {kListAll, 0, kPeriodMonth, day(4, 3, 2024)}};
    // The store isn't reset between passes; what one pass adds is there for the next. That does no
    // harm, since the window and the reference are both filled afresh each time.
    for (const Case& c : cases) {
      ListWindow* window = open(c.kind, c.id, c.period, c.date);
      AppointmentList filled;
      filled.period = c.period;
      if (c.kind == kListOneDepartment) {
        // The range is taken from the window's own query, so both lists cover exactly the same
        // days.
        QVERIFY(store_->listByDepartment(filled, static_cast<std::int16_t>(c.id),
                                         window->query().firstDay, window->query().lastDay));
      } else if (c.kind == kListOneArea) {
        QVERIFY(store_->listByArea(filled, static_cast<std::int16_t>(c.id),
                                   window->query().firstDay, window->query().lastDay));
      } else {
        QVERIFY(store_->listByDate(filled, window->query().firstDay, window->query().lastDay));
      }
      ReferenceList reference(std::move(filled));
      // Registered after filling, so the reference sees just the changes that follow, as the
      // window does.
      store_->addListener(&reference);
      // Compares one stage; the step name tells in the failure message which one. A failing macro
      // returns from this lambda alone, so the later stages still run.
      const auto same = [&](const char* step) {
        QVERIFY2(boxLines(window) == reference.lines(), step);
        // The selection is compared only while the record added last is still in the list. After
        // its deletion the reference has no line to offer.
        if (reference.selected != 0 && reference.list.indexOfRecord(reference.selected) >= 0) {
          QVERIFY2(window->listBox()->currentRow() ==
                       reference.list.indexOfRecord(reference.selected), step);
          QVERIFY2(window->listBox()->isRowSelected(window->listBox()->currentRow()), step);
          Appointment shown;
          QVERIFY(window->currentAppointment(&shown));
          // The details on screen have to equal the ones computed now, which fails if a delayed
          // update hasn't arrived.
          QVERIFY2(window->findChild<ListDetailsArea*>()->lines() == window->detailsLines(), step);
        }
      };
      same("filled");

      // The two additions differ in department and area, so the narrower lists must take `untimed`
      // and refuse `tie`.
      Appointment tie = makeAppointment(day(6, 3, 2024), -1, 5, 1, 0, "Gleich");
      QVERIFY(store_->storeAppointment(tie));
      Appointment untimed = makeAppointment(day(6, 3, 2024), -1, 5, 0, 1, "Gleich");
      QVERIFY(store_->storeAppointment(untimed));
      settle();
      same("added");
      // Date and area stay, only the text changes, so the line has to find its place again among
      // lines of the same day.
      tie.record.setText("Angebot Kunde");
      QVERIFY(store_->storeAppointment(tie));
      settle();
      same("changed");
      untimed.deleteMark = 1;
      QVERIFY(store_->storeAppointment(untimed));
      settle();
      same("deleted");

      // Drops what the single changes logged, so that only the planning run is compared.
      reference.events.clear();
      // The end date that the dialog will be answered with.
      calendar_->setCurrentDayNumber(day(1, 4, 2024));
      ModalScript script;
      script.then(answerDate("Planen bis wann?"));
      frame_->dispatchCommand(kCmdPlanFile);
      settle();
      QVERIFY(script.finished());
      same("planned");
      // The run reached the listeners as one, its changes in between (only
      // the first pass finds anything to plan).
      const QStringList run = &c == &cases[0] ? QStringList{"begin", "end"} : QStringList{};
      // Comparing addresses tells the first pass from the others, as the loop variable is a
      // reference into the array. The first pass uses up the weekly rule, so later passes plan
      // nothing and no run begins.
      QCOMPARE(reference.events, run);

      std::vector<Appointment> copied;
      for (std::int32_t record : {r2_, r6_}) copied.push_back(read(record));  // untimed: no clash
      QVERIFY(copyAppointmentsToClipboard(copied, {"a", "b"}));
      // Both copied appointments come back, and pasting counts as one run too: one more begin and
      // end, not one pair per appointment.
      QCOMPARE(pasteAppointments(frame_.get()), 2);
      settle();
      same("pasted");
      QCOMPARE(reference.events, run + QStringList({"begin", "end"}));
      // The reference lives for one pass only, so the store must forget it before it is destroyed.
      store_->removeListener(&reference);
      // Leaves no window open, so the commands of the next pass go to that pass's own window.
      frame_->mdiArea()->closeAllSubWindows();
      settle();
    }
  }

  void aRunOfChangesWaitsWithTheDetails() {
    ListWindow* window = open(kListAll, 0, kPeriodAll, 0);
    ModelSignals spy(window->lines());
    auto* details = window->findChild<ListDetailsArea*>();
    const std::vector<std::string> before = details->lines();
    std::int32_t last = 0;
    {
      // The run lasts until the end of this block, where the destructor closes it; the block
      // exists for that purpose.
      StoreChangeRun run(*store_);
      for (int i = 0; i < 3; ++i) {
        Appointment a = makeAppointment(day(8, 3, 2024), -1, 5, 0, 0, "Im Lauf");
        QVERIFY(store_->storeAppointment(a));
        last = a.recordNumber;
      }
      // The lines follow each change at once; the details wait.
      QCOMPARE(spy.inserted.count(), 3);
      QCOMPARE(details->lines(), before);
    }
    QCOMPARE(spy.resets.count(), 0);
    // Checked without settle(): the end of the run brings the details up to date directly, not by
    // a later event.
    QVERIFY(details->lines() != before);
    QCOMPARE(details->lines(), window->detailsLines());
    // The last appointment added is the current and only selected line.
    QCOMPARE(window->listBox()->currentRow(), window->rows().indexOfRecord(last));
    // Three lines were added and each became the selected one in its turn, so each addition has to
    // clear the selection before it.
    QCOMPARE(window->listBox()->selectionModel()->selectedRows().size(), 1);
  }

  void typingGoesToTheLineThatBeginsSo() {
    ListWindow* window = open(kListAll, 0, kPeriodAll, 0);
    // The two keys work together as a beginning, "12". Days below ten start with a blank in their
    // line, so only the line of 12 March fits.
    QTest::keyClicks(window->listBox(), "12");
    QCOMPARE(window->listBox()->currentRow(), window->rows().indexOfRecord(r5_));  // 12. 3.
    QVERIFY(window->listBox()->isRowSelected(window->listBox()->currentRow()));
    // No line begins so: the current line stays.
    QTest::keyClicks(window->listBox(), "x");
    QCOMPARE(window->listBox()->currentRow(), window->rows().indexOfRecord(r5_));
  }

  void deleteRemovesTheSelectedAppointments() {
    ListWindow* window = open(kListAll, 0, kPeriodWeek, day(4, 3, 2024));
    ListLineView* box = window->listBox();
    // The first row is selected alone, then the third is added to the selection. The rows are
    // Frühbesprechung, Kundenbesuch, Wartung, Angebot, so Kundenbesuch lies untouched between the
    // two deleted ones.
    box->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    box->setRowSelected(2, true);
    frame_->dispatchCommand(kCmdDelete);
    QCOMPARE(boxLines(window), (QStringList{line(kListAll, r1_), line(kListAll, r4_)}));
    QCOMPARE(box->currentRow(), 0);
    // Asked of the store, because a line missing from the window alone wouldn't prove that the
    // record is gone.
    QVERIFY(!exists(r3_));
    QVERIFY(!exists(r2_));
    QVERIFY(prompts_->shown().empty());  // no confirmation question

    // Deleting the last line selects the new last line.
    box->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    frame_->dispatchCommand(kCmdDelete);
    QCOMPARE(box->currentRow(), 0);
    QVERIFY(box->isRowSelected(0));
    frame_->dispatchCommand(kCmdDelete);
    QCOMPARE(box->count(), 0);
    QCOMPARE(box->currentRow(), -1);
    // Counted relative to the value before, so that earlier beeps don't matter. Deleting in an
    // empty list beeps once and does nothing else.
    const int beeps = prompts_->beeps();
    frame_->dispatchCommand(kCmdDelete);
    QCOMPARE(prompts_->beeps(), beeps + 1);
  }

  // The same change has to take the line out of one window and move it within another.
  void changeDateMovesOutOfThePeriod() {
    ListWindow* week = open(kListAll, 0, kPeriodWeek, day(4, 3, 2024));
    ListWindow* month = open(kListAll, 0, kPeriodMonth, day(4, 3, 2024));
    mdiActivate(week);
    week->listBox()->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);  // Angebot, 6.3.
    // The new date for the dialog, which answerDate accepts with Return.
    calendar_->setCurrentDayNumber(day(13, 3, 2024));
    ModalScript script;
    script.then(answerDate("Datum eingeben:"));
    frame_->dispatchCommand(kCmdChangeDate);
    settle();
    QVERIFY(script.finished());
    QCOMPARE(read(r4_).record.date, day(13, 3, 2024));
    // Only the date changes; the start at 14:00 stays.
    QCOMPARE(read(r4_).record.startTime, std::int16_t(840));
    QCOMPARE(week->rows().indexOfRecord(r4_), -1);
    // The month then reads Frühbesprechung, Kundenbesuch, Wartung, Schulung (12th), Angebot
    // (13th), so the moved line has index 4.
    QCOMPARE(month->rows().indexOfRecord(r4_), 4);  // after Schulung on the 12th
  }

  void borrowedCommandsGoThroughTheHooks() {
    ListWindow* window = open(kListAll, 0, kPeriodWeek, day(4, 3, 2024));
    // Without the other windows' hooks their commands are grey.
    for (int command : {kCmdEditAppointment, kCmdCut, kCmdCopy, kCmdPrint})
      QVERIFY2(!frame_->action(command)->isEnabled(), qPrintable(QString::number(command)));
    // Deleting works through the store alone and needs no hook, so it is available from the start.
    QVERIFY(frame_->action(kCmdDelete)->isEnabled());

    std::vector<std::int32_t> edited;
    // Stands in for the edit dialog: it notes the record, moves it to 7:00 and stores it. The
    // lambdas hold references to locals of this test, which is why cleanup has to put the saved
    // hooks back.
    listWindowHooks().editAppointment = [&](QWidget*, Appointment& a) {
      edited.push_back(a.recordNumber);
      a.record.startTime = 420;
      return store_->storeAppointment(a);
    };
    bool clipboardTakes = false;
    std::vector<std::int32_t> copied;
    // Notes the records even when it then reports failure, so `copied` counts attempts and not
    // successes.
    listWindowHooks().copyAppointments = [&](const std::vector<Appointment>& all, int kind) {
      for (const Appointment& a : all) copied.push_back(a.recordNumber);
      return kind == kListAll && clipboardTakes;
    };
    std::string printedTitle;
    int printedLines = 0;
    listWindowHooks().printList = [&](QWidget*, const AppointmentList& list,
                                      const std::string& title) {
      printedTitle = title;
      printedLines = list.count();
    };
    // The hooks were filled in behind the frame's back; it has to be told before the commands turn
    // from grey to enabled.
    frame_->updateCommandStates();
    for (int command : {kCmdEditAppointment, kCmdCut, kCmdCopy, kCmdPrint})
      QVERIFY2(frame_->action(command)->isEnabled(), qPrintable(QString::number(command)));

    // Enter edits the current line; the store's notification moves it.
    ListLineView* box = window->listBox();
    box->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);  // Kundenbesuch, 10:00
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(edited, std::vector<std::int32_t>{r1_});
    // From 10:00 to 7:00 the line passes the 8:30 one and becomes row 0, and the current row goes
    // with it.
    QCOMPARE(window->rows().indexOfRecord(r1_), 0);
    QCOMPARE(box->currentRow(), 0);

    // A cut whose copy failed deletes nothing.
    box->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);  // Angebot
    frame_->dispatchCommand(kCmdCut);
    QCOMPARE(copied, std::vector<std::int32_t>{r4_});
    QVERIFY(exists(r4_));
    // From now on the copy reports success, so the second cut may delete.
    clipboardTakes = true;
    frame_->dispatchCommand(kCmdCut);
    QVERIFY(!exists(r4_));
    QCOMPARE(window->rows().count(), 3);
    frame_->dispatchCommand(kCmdCopy);
    // Two attempts to cut Angebot and one copy of the line that became current after it: three
    // entries.
    QCOMPARE(copied.size(), std::size_t(3));

    frame_->dispatchCommand(kCmdPrint);
    QCOMPARE(toQt(printedTitle), QString("10. Woche - Gesamt"));
    QCOMPARE(printedLines, 3);
  }

  void newListOpensFromTheSelectionDialog() {
    // Presets the date that the dialog shows, so the expected text is fixed.
    programListSelection().date = day(4, 3, 2024);
    ModalScript script;
    script.then([](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QString("LISTSELDLG"));
      QCOMPARE(dialog->windowTitle(), QString("Liste anzeigen"));
      // The start: all, period all, today's date as text.
      QVERIFY(dialog->findChild<QRadioButton*>("101")->isChecked());
      QVERIFY(dialog->findChild<QRadioButton*>("107")->isChecked());
      QCOMPARE(dialog->findChild<QLabel*>("110")->text(), QString(" 4. 3. 2024"));
      auto* names = dialog->findChild<QComboBox*>("108");
      QCOMPARE(names->count(), 0);
      // click() is used instead of setChecked() because it acts like a user's press and also emits
      // clicked. The names appear with the department choice; for "all" the box was empty.
      dialog->findChild<QRadioButton*>("102")->click();
      QCOMPARE(names->count(), 2);
      QCOMPARE(names->itemText(0), QString("Vertrieb"));
      names->setCurrentIndex(1);
      dialog->findChild<QRadioButton*>("106")->click();
      // Button 1 confirms a dialog and button 2 cancels it.
      clickLater(dialog, 1);
    });
    frame_->dispatchCommand(kCmdNewList);
    settle();
    QVERIFY(script.finished());
    auto* window = qobject_cast<ListWindow*>(frame_->childWindows().back());
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("März - Technik"));
    // Technik has three appointments in March: Frühbesprechung, Wartung and Schulung.
    QCOMPARE(window->rows().count(), 3);

    // It reopens with that choice; the areas list selects the first area.
    ModalScript again;
    again.then([](QWidget* dialog) {
      QVERIFY(dialog->findChild<QRadioButton*>("102")->isChecked());
      QVERIFY(dialog->findChild<QRadioButton*>("106")->isChecked());
      auto* names = dialog->findChild<QComboBox*>("108");
      QCOMPARE(names->currentText(), QString("Technik"));
      dialog->findChild<QRadioButton*>("103")->click();
      QCOMPARE(names->currentText(), QString("Raum 1"));
      clickLater(dialog, 2);
    });
    // Taken before the dialog so that cancelling can be shown to open no window.
    const std::size_t before = frame_->childWindows().size();
    frame_->dispatchCommand(kCmdNewList);
    settle();
    QVERIFY(again.finished());
    QCOMPARE(frame_->childWindows().size(), before);
    // The areas were chosen in the dialog but it was cancelled, so the stored choice is still one
    // department.
    QCOMPARE(int(programListSelection().kind), kListOneDepartment);
  }

  void anAppointmentFileArgumentOpensAListAtStart() {
    // Set up before the frame, since the dialog comes up as part of its start.
    ModalScript script;
    script.then([](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QString("LISTSELDLG"));
      clickLater(dialog, 1);
    });
    // Replaces the frame that init made without arguments. The window lists the seven appointments
    // of the store already open.
    makeFrame({"/home/buero/daten/lumo.ter"});
    QTRY_VERIFY(script.finished());
    QTRY_COMPARE(frame_->childWindows().size(), std::size_t(1));
    auto* window = qobject_cast<ListWindow*>(frame_->childWindows().front());
    QVERIFY(window);
    QCOMPARE(window->rows().count(), 7);
  }

  void searchListsTheHitsAndFollowsTheStore() {
    ModalScript script;
    script.then([](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QString("SEEKTXTDLG"));
      QCOMPARE(dialog->windowTitle(), QString("Text suchen"));
      // Unchecked means that upper and lower case are alike, which is why "kunde" finds
      // Kundenbesuch, Angebot Kunde and Kunde anrufen, and the title shows the text in capitals.
      QVERIFY(!dialog->findChild<QCheckBox*>("102")->isChecked());
      dialog->findChild<QLineEdit*>("101")->setText("kunde");
      clickLater(dialog, 1);
    });
    frame_->dispatchCommand(kCmdSearchText);
    settle();
    QVERIFY(script.finished());
    QCOMPARE(frame_->childWindows().size(), std::size_t(1));
    auto* window = qobject_cast<ListWindow*>(frame_->childWindows().front());
    QCOMPARE(window->windowTitle(), QString("Gesamt - \"KUNDE\""));
    QCOMPARE(boxLines(window),
             (QStringList{line(kListAll, r1_), line(kListAll, r4_), line(kListAll, r6_)}));
    // A search runs over all dates, so it has no next period, as with the period "all".
    QVERIFY(!frame_->action(kCmdNextPeriod)->isEnabled());

    // Added appointments are filtered by the pattern, also after Tab.
    Appointment hit = makeAppointment(day(1, 1, 2030), -1, 5, 1, 1, "Neuer KUNDE");
    Appointment miss = makeAppointment(day(1, 1, 2030), -1, 5, 1, 1, "Urlaub");
    QVERIFY(store_->storeAppointment(hit));
    QVERIFY(store_->storeAppointment(miss));
    QCOMPARE(window->rows().count(), 4);
    // Tab reads the list from the store again. Were the pattern lost on the way, all nine
    // appointments would appear.
    QTest::keyClick(window->listBox(), Qt::Key_Tab);
    QCOMPARE(window->rows().count(), 4);
    QCOMPARE(window->windowTitle(), QString("Gesamt - \"KUNDE\""));
  }

  void searchWithoutAHitOpensNothing() {
    ModalScript script;
    script.then([](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("101")->setText("kunde");
      dialog->findChild<QCheckBox*>("102")->setChecked(true);  // case counts: "kunde" is nowhere
      clickLater(dialog, 1);
    });
    frame_->dispatchCommand(kCmdSearchText);
    settle();
    QVERIFY(script.finished());
    // Without a hit there is only the message, and no empty window as there is for a day without
    // appointments.
    QVERIFY(frame_->childWindows().empty());
    QCOMPARE(prompts_->shown().size(), std::size_t(1));
    QCOMPARE(toQt(prompts_->shown()[0].text), QString("Keine Termine gefunden!"));
    QCOMPARE(toQt(prompts_->shown()[0].caption), QString("Achtung!"));
  }

  void searchTitles_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("title");
    QTest::newRow("short, case ignored") << "meier" << true << "Gesamt - \"MEIER\"";
    // The umlauts must be capitalised too, which a conversion of the letters a to z alone would
    // miss.
    QTest::newRow("umlauts, case ignored")
        << QString::fromUtf8("bürogeräte") << true << QString::fromUtf8("Gesamt - \"BÜROGERÄTE\"");
    // Twenty characters still fit whole. The 25 of the next row are cut to the first 17 plus three
    // dots, which again makes 20.
    QTest::newRow("twenty") << "abcdefghijklmnopqrst" << false
                            << "Gesamt - \"abcdefghijklmnopqrst\"";
    QTest::newRow("twenty-five") << "abcdefghijklmnopqrstuvwxy" << false
                                 << "Gesamt - \"abcdefghijklmnopq...\"";
  }

  void searchTitles() {
    QFETCH(QString, typed);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, title);
    // Calls the title function directly, without dialog or window. ignoreCase is the opposite of
    // the dialog's checkbox, which is ticked when case counts.
    QCOMPARE(toQt(searchTitle(fromQt(typed), ignoreCase)), title);
  }

  void planningStoresDatedCopies() {
    ListWindow* month = open(kListAll, 0, kPeriodMonth, day(4, 3, 2024));
    // Planning runs up to this day, late enough for all three repeats of the weekly rule.
    calendar_->setCurrentDayNumber(day(1, 4, 2024));
    ModalScript script;
    script.then(answerDate("Planen bis wann?"));
    frame_->dispatchCommand(kCmdPlanFile);
    settle();
    QVERIFY(script.finished());
    // The rule of the original had a count of 3; each copy used up one, so nothing is left for a
    // second run.
    QCOMPARE(read(r1_).record.recurrence.count, std::int16_t(0));
    QList<DayNumber> copies;
    for (int row = 0; row < month->rows().count(); ++row) {
      const Appointment a = read(month->rows().recordAt(row));
      // The copies have the same text as the original, so the record number tells them apart.
      if (a.record.textString() == "Kundenbesuch Meier" && a.recordNumber != r1_)
        copies << a.record.date;
    }
    QCOMPARE(copies, (QList<DayNumber>{day(11, 3, 2024), day(18, 3, 2024), day(25, 3, 2024)}));
    QVERIFY(prompts_->shown().empty());

    // The same run again finds nothing left to plan.
    ModalScript again;
    again.then(answerDate("Planen bis wann?"));
    frame_->dispatchCommand(kCmdPlanFile);
    settle();
    // Six appointments of init lie in March, Messe being in April, and three copies were added:
    // nine, before and after the second run.
    QCOMPARE(month->rows().count(), 9);
    QCOMPARE(prompts_->shown().size(), std::size_t(1));
    QCOMPARE(toQt(prompts_->shown()[0].text),
             QString("Keine wiedervorzulegenden Termine markiert!"));
  }

  void transferPlansTheSelectedLines() {
    ListWindow* window = open(kListAll, 0, kPeriodMonth, day(4, 3, 2024));
    // The command works on the selected lines, so the row has to be selected and not just current.
    // Row 1 is Kundenbesuch, the one with a rule.
    window->listBox()->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    calendar_->setCurrentDayNumber(day(18, 3, 2024));
    ModalScript script;
    script.then(answerDate("Übertragen bis wann?"));
    frame_->dispatchCommand(kCmdPlanList);
    settle();
    QVERIFY(script.finished());
    // The end date itself is included: of the repeats on the 11th, 18th and 25th, two fall up to
    // the 18th, and 6 + 2 = 8.
    QCOMPARE(window->rows().count(), 8);  // two copies, on the 11th and the 18th
    // A line without a rule has nothing to transfer.
    window->listBox()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    ModalScript again;
    again.then(answerDate("Übertragen bis wann?"));
    frame_->dispatchCommand(kCmdPlanList);
    settle();
    // Looks at the latest message only.
    QCOMPARE(toQt(prompts_->shown().back().text),
             QString("Keine wiedervorzulegenden Termine markiert!"));
  }

  void previewShowsTenOccurrences() {
    ListWindow* window = open(kListAll, 0, kPeriodDay, day(4, 3, 2024));
    window->listBox()->setCurrentRow(1);
    QStringList expected;
    for (const std::string& each :
         previewLines(day(4, 3, 2024), read(r1_).record.recurrence, calendar_.get()))
      expected << toQt(each);
    // Ten dates although the rule has a count of just 3: the preview isn't limited by the repeats
    // left. It starts a week after the appointment and leaves out its own day.
    QCOMPARE(expected.size(), 10);
    QCOMPARE(expected.first(), QString("Mo., 11. 3. 2024"));
    ModalScript script;
    script.then([expected](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QString("VORSCHAUDLG"));
      QCOMPARE(dialog->windowTitle(), QString("Vorschau"));
      // The dialog shows all dates in one label, one per line, so the text is split to compare
      // them one by one.
      QCOMPARE(dialog->findChild<QLabel*>("101")->text().split('\n'), expected);
      clickLater(dialog, 1);
    });
    frame_->dispatchCommand(kCmdPreview);
    settle();
    QVERIFY(script.finished());

    // Without a rule there is nothing to preview.
    window->listBox()->setCurrentRow(0);
    frame_->dispatchCommand(kCmdPreview);
    QCOMPARE(toQt(prompts_->shown().back().text), QString("Keine Wiedervorlage angegeben!"));
  }

 private:
  static Department department(const char* name, MasterId id) {
    Department d;
    d.name = name;
    d.id = id;
    return d;
  }
  static Area area(const char* name, MasterId id, MasterId departmentId, char symbol) {
    Area a;
    a.name = name;
    a.id = id;
    a.departmentId = departmentId;
    a.symbol = static_cast<std::uint8_t>(symbol);
    return a;
  }
  // `count` is the number of repeats still to be planned. Planning lowers it, and at 0 the
  // appointment has nothing more to plan.
  static RecurrenceRule weeklyOnMonday(int count) {
    RecurrenceRule rule;
    rule.kind = static_cast<std::uint8_t>(RecurrenceKind::Week);
    rule.setParam(1, 1);
    rule.setParam(2, 0);
    rule.count = static_cast<std::int16_t>(count);
    return rule;
  }
  // Builds an appointment without touching the store, so tests can set more fields before storing
  // it. `time` is in minutes after midnight with -1 for none, `duration` is in minutes.
  static Appointment makeAppointment(DayNumber date, int time, int duration, MasterId dept,
                                     MasterId area, const char* text,
                                     RecurrenceRule rule = RecurrenceRule()) {
    Appointment a = Appointment::makeNew(date, dept);
    a.record.area = area;
    a.record.startTime = static_cast<std::int16_t>(time);
    a.record.duration = static_cast<std::int16_t>(duration);
    // The literals are UTF-8 and pass through QString into the program's own text form, so that
    // umlauts arrive intact.
    a.record.setText(fromQt(QString::fromUtf8(text)));
    a.record.recurrence = rule;
    return a;
  }
  // Returns the record number given by the store, or 0 if storing failed; no appointment here has
  // the number 0.
  std::int32_t add(DayNumber date, int time, int duration, MasterId dept, MasterId area,
                   const char* text, RecurrenceRule rule = RecurrenceRule()) {
    Appointment a = makeAppointment(date, time, duration, dept, area, text, rule);
    if (!store_->addNew(&a)) return 0;
    return a.recordNumber;
  }
  // The record number is the key and the store fills in the rest. Use this for records that are
  // there; whether one was deleted is a question for exists().
  Appointment read(std::int32_t record) {
    Appointment a;
    a.recordNumber = record;
    store_->readAppointment(&a);
    return a;
  }
  // Goes through all records, because a deleted one can't be told by reading it. The callback
  // returns true each time to go on to the next record.
  bool exists(std::int32_t record) {
    bool found = false;
    store_->forEachRecord([&](const Appointment& a) {
      if (a.recordNumber == record) found = true;
      return true;
    });
    return found;
  }
  QString line(int kind, std::int32_t record) {
    return toQt(appointmentLine(kind, read(record).record));
  }
  // Opens a window the way the commands do and lets its activation finish, so a command dispatched
  // next goes to it. The result is null if the period lies outside the calendar. The window
  // belongs to the frame; tests don't delete it.
  ListWindow* open(int kind, int id, int period, DayNumber date) {
    ListSelection selection;
    selection.kind = static_cast<std::uint8_t>(kind);
    selection.id = static_cast<std::int16_t>(id);
    selection.period = static_cast<std::uint8_t>(period);
    selection.date = date;
    ListWindow* window = openListWindow(selection);
    settle();
    return window;
  }
  // The MDI area activates its own frame around a window, not the window itself, so the matching
  // QMdiSubWindow has to be found first.
  void mdiActivate(ListWindow* window) {
    for (QMdiSubWindow* sub : frame_->mdiArea()->subWindowList())
      if (sub->widget() == window) frame_->mdiArea()->setActiveSubWindow(sub);
    settle();
  }
  // Can be called again within a test, as it drops the old frame first. The commands are installed
  // before the frame is shown, and the listener links it to the store, without which the lists
  // wouldn't follow changes.
  void makeFrame(const QStringList& arguments) {
    dropFrame();
    frame_ = std::make_unique<MainFrame>(arguments);
    installListCommands(*frame_);
    listener_ = std::make_unique<FrameStoreListener>(frame_.get());
    store_->addListener(listener_.get());
    frame_->show();
    // Focus and activation need a window that is really on screen, so the tests wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
  }
  // The store has to forget the listener before it is deleted, and the listener holds a pointer to
  // the frame, so the frame goes last. Without a frame, as on the first call from init, this does
  // nothing.
  void dropFrame() {
    if (listener_) store_->removeListener(listener_.get());
    listener_.reset();
    frame_.reset();
  }

  // Released by hand in cleanup rather than by the destructor, since one object serves all tests
  // and the global pointers have to be cleared in between.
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
  // Record numbers of the seven appointments of init, set anew for each test.
  std::int32_t r1_ = 0, r2_ = 0, r3_ = 0, r4_ = 0, r5_ = 0, r6_ = 0, r7_ = 0;
};

// Supplies main() with a QApplication and runs the slots. The class is defined in this source
// file, so the generated meta-object code has to be included after it.
QTEST_MAIN(ListWindowTest)
#include "list_window_uitest.moc"
