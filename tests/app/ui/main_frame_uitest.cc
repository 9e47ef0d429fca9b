// The main frame: menu and accelerators give their commands, help mode
// opens topics instead of acting, Paste follows the clipboard, the first
// argument can open a list window, and the can-close sequence.
#include <QAction>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

#include "app/main_frame.h"
#include "app/program_objects.h"
#include "calendar/calendar_definition.h"
#include "common/scripted_prompts.h"
#include "common/ui/help_mode.h"
#include "common/ui/help_system.h"
#include "common/ui/help_window.h"
#include "common/ui/mdi_child.h"
#include "resources/command_ids.h"
#include "resources/menu_resource.h"
#include "ui_test_support.h"

namespace {

// A child that carries out every view command, so that they are enabled.
class ViewStandIn : public MdiChildWindow {
 public:
  // A small fixed size keeps the child inside the frame's client area, where mouse clicks are
  // aimed at it.
  ViewStandIn() : MdiChildWindow(507) { resize(200, 100); }
  bool isView() const override { return true; }
  // Only view commands are claimed, so every other command still depends on a handler set on the
  // frame itself.
  bool handlesCommand(int command) const override { return isViewCommand(command); }
  // Recording instead of acting lets a test check both that a command reached the child and that
  // none did.
  void runCommand(int command) override { ran.push_back(command); }
  std::vector<int> ran;
};

}  // namespace

// Each test builds its own MainFrame, but help mode, the help system, the clipboard and the
// program directory belong to the whole process. init() and cleanup() therefore reset the help
// state around every test and data row, and a test that needs the clipboard sets it itself.
class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Made once, before the first test: its constructor sets the program directory and the help file
  // name that the topic checks rely on.
  void initTestCase() { directory_ = std::make_unique<TempProgramDirectory>(); }
  void cleanupTestCase() { directory_.reset(); }

  // Starts from a closed help system, so that shownTopic() can only report what the current test
  // opened.
  void init() {
    helpSystem().quit();
    setHelpMode(false);
  }
  void cleanup() {
    helpSystem().quit();
    setHelpMode(false);
    // Compared last, after the help window is gone and the test's local frame has been destroyed;
    // whatever is still visible was left behind by the test, and its object and class name appear
    // in the failure.
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void everyMenuEntryGivesItsCommand() {
    MainFrame frame;
    // A disabled QAction ignores trigger(), so every command must be enabled before the loop.
    enableEverything(frame);
    QSignalSpy spy(&frame, &MainFrame::commandDispatched);
    std::size_t count = 0;
    const MenuEntry* entries = lumoMenu(&count);
    int commands = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (entries[i].kind != MenuEntryKind::command) continue;
      QAction* action = frame.action(entries[i].command);
      QVERIFY(action);
      QCOMPARE(action->text(), QString::fromUtf8(entries[i].text));
      if (entries[i].command == kCmdExit) continue;  // would close the frame
      // Drops earlier dispatches, so that the count of 1 below belongs to this action alone.
      spy.clear();
      action->trigger();
      QVERIFY2(spy.count() == 1, qPrintable(QString::number(entries[i].command)));
      QCOMPARE(spy.takeFirst().at(0).toInt(), entries[i].command);
      ++commands;
    }
    // Exit is skipped before the counter, so a new command entry in the menu table raises this
    // number by one.
    QCOMPARE(commands, 52);
    // The menu bar holds the six menus in their order.
    QStringList titles;
    for (QAction* top : frame.menuBar()->actions()) titles << top->text();
    QCOMPARE(titles, QStringList({"&Datei", "&Termine", "&Anzeige", "&Kalender", "&Fenster",
                                  "&Hilfe"}));
    QCOMPARE(frame.windowMenu()->title(), QString("&Fenster"));
  }

  // Keys and modifiers travel as plain ints, which Qt Test can store without registering a type;
  // the test casts them back. The same key appears with different modifiers, as F9 does three
  // times, so a row also shows that the modifier is respected.
  void acceleratorsGiveTheirCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command");
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("F2") << int(Qt::Key_F2) << none << kCmdNewAppointment;
    QTest::newRow("Shift+Del") << int(Qt::Key_Delete) << shift << kCmdCut;
    QTest::newRow("Ctrl+Ins") << int(Qt::Key_Insert) << ctrl << kCmdCopy;
    QTest::newRow("Shift+Ins") << int(Qt::Key_Insert) << shift << kCmdPaste;
    QTest::newRow("Ctrl+Del") << int(Qt::Key_Delete) << ctrl << kCmdDelete;
    QTest::newRow("F3") << int(Qt::Key_F3) << none << kCmdNewList;
    QTest::newRow("F4") << int(Qt::Key_F4) << none << kCmdNewOverview;
    QTest::newRow("F9") << int(Qt::Key_F9) << none << kCmdCalendarGrid;
    QTest::newRow("Ctrl+F9") << int(Qt::Key_F9) << ctrl << kCmdCalendarInfo;
    QTest::newRow("Shift+F9") << int(Qt::Key_F9) << shift << kCmdCalendarCalculator;
    QTest::newRow("Shift+F2") << int(Qt::Key_F2) << shift << kCmdSaveCalendar;
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << shift << kCmdTile;
    QTest::newRow("Shift+F4") << int(Qt::Key_F4) << shift << kCmdCascade;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << kCmdHelpIndex;
  }

  void acceleratorsGiveTheirCommands() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);
    MainFrame frame;
    // Shortcuts of disabled actions do not fire, so without this step the spy would stay empty.
    enableEverything(frame);
    frame.show();
    // Qt matches window shortcuts only in the active window, hence the wait before the key.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QSignalSpy spy(&frame, &MainFrame::commandDispatched);
    QTest::keyClick(&frame, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), command);
  }

  void helpModeThenPackOpensTopic104AndDoesNotPack() {
    MainFrame frame;
    int packed = 0;
    // The handler does two jobs: it enables the command, since one without a handler is grey, and
    // it counts how often the command really acts.
    frame.setCommandHandler(kCmdPack, [&packed] { ++packed; });
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(helpMode());
    // The same trigger is used twice. In help mode it is turned into a topic and uses up the mode,
    // so packed stays 0; the second one reaches the handler and makes it 1.
    frame.action(kCmdPack)->trigger();
    QCOMPARE(packed, 0);
    QVERIFY(!helpMode());
    QCOMPARE(helpSystem().shownTopic(), std::string("packen"));
    // Out of help mode the command acts again.
    frame.action(kCmdPack)->trigger();
    QCOMPARE(packed, 1);
  }

  void escapeClosesTheHelpWindow() {
    MainFrame frame;
    frame.dispatchCommand(kCmdHelpIndex);
    QWidget* help = helpSystem().window();
    QVERIFY(help && help->isVisible());
    // The key is sent only once the help window is on screen, as a window that is not yet exposed
    // may not take it.
    QVERIFY(QTest::qWaitForWindowExposed(help));
    help->activateWindow();
    QTest::keyClick(help, Qt::Key_Escape);
    // Retried, because the window may close only after further events have been handled.
    QTRY_VERIFY(!help->isVisible());
  }

  void helpModeCommandsWithoutTopicOpenHelpOnHelp() {
    MainFrame frame;
    // The mode is set directly here, as the frame is never shown and could not receive Shift+F1.
    setHelpMode(true);
    frame.dispatchCommand(kCmdAbout);
    QCOMPARE(helpSystem().shownTopic(), std::string("hilfe"));
    QVERIFY(!helpMode());
  }

  void f1OnHighlightedSearchOpensTopic110() {
    MainFrame frame;
    int searched = 0;
    frame.setCommandHandler(kCmdSearchText, [&searched] { ++searched; });
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // The action's parent is the menu that holds it, which saves searching the menu bar.
    QMenu* menu = qobject_cast<QMenu*>(frame.action(kCmdSearchText)->parent());
    QVERIFY(menu);
    // popup() returns at once, whereas exec() would block the test until the menu closed.
    menu->popup(frame.mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Highlights the entry without triggering it; F1 then asks for help on the highlighted entry
    // although help mode was never switched on.
    menu->setActiveAction(frame.action(kCmdSearchText));
    QTest::keyClick(menu, Qt::Key_F1);
    QTRY_COMPARE(helpSystem().shownTopic(), std::string("suchen"));
    QCOMPARE(searched, 0);
    QVERIFY(!helpMode());
    QTRY_VERIFY(!menu->isVisible());
  }

  void escapeEndsHelpModeAndClickOnClientOpensIndex() {
    MainFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    setHelpMode(true);
    // Both inputs go to the viewport, the widget that covers the empty client area: Escape just
    // leaves the mode, while a left click there also opens the index.
    QTest::keyClick(frame.mdiArea()->viewport(), Qt::Key_Escape);
    QVERIFY(!helpMode());
    QCOMPARE(helpSystem().shownTopic(), std::string());
    setHelpMode(true);
    QTest::mouseClick(frame.mdiArea()->viewport(), Qt::LeftButton);
    QVERIFY(!helpMode());
    QCOMPARE(helpSystem().shownTopic(), std::string("index"));
  }

  void helpClickIntoChildOpensItsTopic() {
    MainFrame frame;
    auto* child = new ViewStandIn;
    frame.addChildWindow(child);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    setHelpMode(true);
    // In help mode the click is taken as a question about the child: its topic opens and the child
    // is given no command.
    QTest::mouseClick(child, Qt::LeftButton);
    QCOMPARE(helpSystem().shownTopic(), std::string("listen"));
    QVERIFY(child->ran.empty());
  }

  // A window-list entry of "&Fenster" goes through the command dispatch:
  // it activates its window, and in help mode it only beeps and ends the
  // mode.
  void windowListEntriesAreCommands() {
    ScriptedPrompts prompts;
    // Declared after prompts, so it is destroyed first and the script is still alive when it is
    // uninstalled.
    ScopedPrompts installed(prompts);
    MainFrame frame;
    auto* first = new ViewStandIn;
    auto* second = new ViewStandIn;
    frame.addChildWindow(first);
    frame.addChildWindow(second);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Makes the first window active, so that choosing the second entry would be a visible change.
    // subWindowList() is in creation order by default.
    frame.mdiArea()->setActiveSubWindow(frame.mdiArea()->subWindowList().first());
    auto entry = [&](const QString& prefix) -> QAction* {
      // The menu is never opened here, so the signal that precedes opening is sent by hand to
      // bring the window entries up to date. Entries are looked up anew for each use rather than
      // kept.
      emit frame.windowMenu()->aboutToShow();
      for (QAction* action : frame.windowMenu()->actions())
        if (action->text().startsWith(prefix)) return action;
      return nullptr;
    };
    QSignalSpy spy(&frame, &MainFrame::commandDispatched);

    setHelpMode(true);
    QAction* secondEntry = entry("&2 ");
    QVERIFY(secondEntry);
    secondEntry->trigger();
    QVERIFY(!helpMode());
    QCOMPARE(prompts.beeps(), 1);
    QCOMPARE(helpSystem().shownTopic(), std::string());
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(first));
    // The dispatch is announced even though help mode swallowed the action. The second window has
    // index 1, hence kCmdFirstWindowEntry + 1.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), kCmdFirstWindowEntry + 1);

    // Out of help mode the same entry activates its window, and the beep count stays at 1.
    entry("&2 ")->trigger();
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(second));
    QCOMPARE(prompts.beeps(), 1);
  }

  void keywordCommandsOpenTheirTopics_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("topic");
    QTest::newRow("140") << kCmdHelpDepartments << "abteilungen";
    QTest::newRow("141") << kCmdHelpCalendar << "kalender";
    QTest::newRow("142") << kCmdHelpCalendarEdit << "kalenderaendern";
    QTest::newRow("143") << kCmdHelpAppointments << "termine";
    QTest::newRow("144") << kCmdHelpResubmission << "wiedervorlage";
    QTest::newRow("145") << kCmdHelpPlanning << "planung";
    QTest::newRow("139") << kCmdHelpOnHelp << "hilfe";
    QTest::newRow("146") << kCmdHelpIndex << "index";
  }

  void keywordCommandsOpenTheirTopics() {
    QFETCH(int, command);
    QFETCH(QString, topic);
    MainFrame frame;
    // Dispatched directly, without a visible frame or an enabled action, so only the mapping from
    // command to topic is tested.
    frame.dispatchCommand(command);
    QCOMPARE(QString::fromStdString(helpSystem().shownTopic()), topic);
  }

  void pasteFollowsTheClipboard() {
    MainFrame frame;
    // With a handler in place, the clipboard alone decides whether Paste is enabled.
    frame.setCommandHandler(kCmdPaste, [] {});
    QApplication::clipboard()->clear();
    // Called by hand after each clipboard change, so the test need not wait for a notification.
    frame.updateCommandStates();
    QVERIFY(!frame.action(kCmdPaste)->isEnabled());
    QApplication::clipboard()->setText("Besprechung");
    frame.updateCommandStates();
    QVERIFY(frame.action(kCmdPaste)->isEnabled());
    QApplication::clipboard()->clear();
  }

  void commandsWithoutHandlerAreGrey() {
    MainFrame frame;
    for (int command : {kCmdPack, kCmdNewAppointment, kCmdNewList, kCmdEditAppointment,
                        kCmdPreviousDay, kCmdPaste})
      QVERIFY2(!frame.action(command)->isEnabled(), qPrintable(QString::number(command)));
    // These work without a handler or a view, as the frame carries them out itself.
    for (int command : {kCmdCalendarGrid, kCmdHelpIndex, kCmdAbout, kCmdExit, kCmdTile})
      QVERIFY2(frame.action(command)->isEnabled(), qPrintable(QString::number(command)));
    // A view enables its commands while it is the active child.
    auto* child = new ViewStandIn;
    frame.addChildWindow(child);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Activation of the child can arrive with later events, so the state is polled.
    QTRY_VERIFY(frame.action(kCmdEditAppointment)->isEnabled());
    frame.dispatchCommand(kCmdNextDay);
    QCOMPARE(child->ran, std::vector<int>{kCmdNextDay});
    // With the view gone its commands must be grey at once, so this check does not retry.
    frame.closeViews();
    QVERIFY(!frame.action(kCmdEditAppointment)->isEnabled());
  }

  // The rows show that case is ignored, that a path or a longer name containing the file name is
  // enough, and that only the first argument counts.
  void firstArgumentNamingTheAppointmentFileOpensAList_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("lists");
    QTest::newRow("path") << QStringList{"c:\\daten\\lumo.ter"} << 1;
    QTest::newRow("substring") << QStringList{"LUMO.TERMINE"} << 1;
    QTest::newRow("none") << QStringList{} << 0;
    QTest::newRow("second argument") << QStringList{"x", "LUMO.TER"} << 0;
  }

  void firstArgumentNamingTheAppointmentFileOpensAList() {
    QFETCH(QStringList, arguments);
    QFETCH(int, lists);
    MainFrame frame(arguments);
    int opened = 0;
    // Set after the constructor has seen the arguments; the command is still caught because it
    // waits for the event loop. In the rows expecting 0, the wait gives a wrong command time to
    // show up.
    frame.setCommandHandler(kCmdNewList, [&opened] { ++opened; });
    QTest::qWait(20);
    QCOMPARE(opened, lists);
  }

  // A retry question during start-up runs the message loop before the
  // start-up has finished; the list window still opens afterwards.
  void listCommandQueuedDuringStartUpWaitsForItsEnd() {
    MainFrame frame(QStringList{"LUMO.TER"});
    // Must come before the event loop first runs, or the queued command would be carried out at
    // once.
    frame.setStarted(false);
    int opened = 0;
    frame.setCommandHandler(kCmdNewList, [&opened] { ++opened; });
    QTest::qWait(20);
    QCOMPARE(opened, 0);
    frame.setStarted(true);
    QTRY_COMPARE(opened, 1);
    // A further wait shows that the held-back command runs once and is not repeated.
    QTest::qWait(20);
    QCOMPARE(opened, 1);
  }

  void cancelAtTheCalendarQuestionKeepsTheProgramRunning() {
    TempProgramDirectory directory;
    ScriptedPrompts scripted;
    ScopedPrompts installed(scripted);
    std::unique_ptr<Calendar> calendar = loadCalendar(directory.calendarFile());
    QVERIFY(calendar);
    setProgramCalendar(calendar.get());
    // An unmodified calendar would give close() nothing to ask about.
    calendar->setModified(true);
    {
      // The inner block destroys the frame while the program calendar is still set.
      MainFrame frame;
      int storeAsked = 0;
      frame.setStoreCloseCheck([&storeAsked] { ++storeAsked; return true; });
      frame.show();
      // The answer is queued first, because close() asks its question before it returns.
      scripted.answer(MessageResult::cancel);
      QVERIFY(!frame.close());
      QVERIFY(frame.isVisible());
      // The calendar is asked about before the store, so cancelling there ends the sequence with
      // the store check uncalled.
      QCOMPARE(storeAsked, 0);
      QCOMPARE(scripted.shown().size(), std::size_t(1));
      QVERIFY(scripted.shown()[0].text.find("speichern?") != std::string::npos);
      QVERIFY(calendar->isModified());
      // No at the question: nothing is written, the store is asked next.
      scripted.answer(MessageResult::no);
      QVERIFY(frame.close());
      QCOMPARE(storeAsked, 1);
      QVERIFY(!calendar->isModified());
    }
    // The calendar is owned by this test, so the program's pointer to it is cleared before it is
    // destroyed.
    setProgramCalendar(nullptr);
  }

  void storeRefusalKeepsTheProgramRunning() {
    MainFrame frame;
    frame.setStoreCloseCheck([] { return false; });
    frame.show();
    QVERIFY(!frame.close());
    QVERIFY(frame.isVisible());
    // An empty check counts as consent, so the frame can close.
    frame.setStoreCloseCheck({});
    QVERIFY(frame.close());
  }

 private:
  std::unique_ptr<TempProgramDirectory> directory_;

  // Enables commands by each of their routes: handlers for those of the frame, a ViewStandIn for
  // view commands, clipboard text for Paste and a switch of its own for arranging icons. The frame
  // is shown and active before the states are updated, because a view counts only as the active
  // child.
  static void enableEverything(MainFrame& frame) {
    std::size_t count = 0;
    const MenuEntry* entries = lumoMenu(&count);
    for (std::size_t i = 0; i < count; ++i)
      if (entries[i].kind == MenuEntryKind::command && !isViewCommand(entries[i].command))
        frame.setCommandHandler(entries[i].command, [] {});
    frame.setArrangeIconsEnabled(true);
    QApplication::clipboard()->setText("x");
    frame.addChildWindow(new ViewStandIn);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.updateCommandStates();
  }
};

QTEST_MAIN(MainFrameTest)
#include "main_frame_uitest.moc"
