// iCalendar in the desktop program: the two Datei commands with their file
// choice, the question what to export, the paste questions of an import, the
// clipboard's text/calendar form both ways, a dropped .ics file and an .ics
// file named at start.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "app/main_frame.h"
#include "clipboard/ui/clipboard_commands.h"
#include "clipboard/ui/clipboard_exchange.h"
#include "common/scripted_prompts.h"
#include "ical/ui/ical_commands.h"
#include "ical/ui/ical_handover.h"
#include "resources/command_ids.h"
#include "store/appointment_list.h"
#include "support/ui/appointment_world.h"
#include "views/list_selection.h"
#include "views/ui/list_window.h"

namespace {

constexpr DayNumber kMonday = AppointmentWorld::kMonday;  // 2 January 2023

// The events are put in as they are, so each has to end with its own CRLF or END:VCALENDAR would
// run into its last line.
std::string calendarWith(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + events +
         "END:VCALENDAR\r\n";
}

// The uid also goes into the summary, so a test can recognise the stored appointment by it: "d" is
// stored as "Termin d". extra has to be whole lines ending in CRLF. A start such as
// 20230103T090000 has neither Z nor TZID, which makes it a local time.
std::string veventText(const char* uid, const char* start, const char* extra = "") {
  return std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20230101T000000Z\r\nDTSTART:" +
         start + "\r\nDURATION:PT30M\r\nSUMMARY:Termin " + uid + "\r\n" + extra +
         "END:VEVENT\r\n";
}

std::string writeFile(const TempProgramDirectory& dir, const char* name, const std::string& text) {
  const std::string path = dir.path() + name;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // complete when the path is returned. Binary mode keeps the CRLFs as written.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts the events of an exported file by their opening lines; the search resumes one character
// after each hit, so none is counted twice.
int eventsIn(const std::string& text) {
  int n = 0;
  for (std::size_t at = text.find("BEGIN:VEVENT"); at != std::string::npos;
       at = text.find("BEGIN:VEVENT", at + 1)) {
    ++n;
  }
  return n;
}

// Reads the whole date range by way of listByDate, so the entries come in date order and not in
// the order of import. The tests that index the result rely on this.
std::vector<Appointment> storedAppointments(AppointmentStore& store) {
  AppointmentList list;
  store.listByDate(list, kAllFirstDay, kAllLastDay);
  return list.entries();
}

// Answers an open dialog: selects the row holding the text, then clicks the control named "1". The
// loop doesn't stop at a hit, so of several matching rows the last is taken. A failed QVERIFY
// returns from this helper only, not from the test that queued it.
void chooseListRow(QWidget* dialog, const QString& containing) {
  auto* list = dialog->findChild<QListWidget*>("102");
  QVERIFY(list);
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->text().contains(containing)) list->setCurrentRow(row);
  }
  clickControl(dialog, "1");
}

}  // namespace

class IcalCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // icalFileChooser() gives access to one shared object whose functions the tests replace; the
  // originals are kept here for cleanup to put back.
  void initTestCase() { defaults_ = icalFileChooser(); }
  // Fixes the zone before each test, so that the results don't depend on the machine's own
  // setting.
  void init() { qputenv("TZ", "Europe/Berlin"); }
  void cleanup() {
    icalFileChooser() = defaults_;
    QApplication::clipboard()->clear();
    // A dialog or frame that a test left open is reported here, with that test, and doesn't
    // disturb the next one.
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void theDateiMenuHoldsBothCommands() {
    AppointmentWorld world;
    MainFrame frame;
    installIcalCommands(frame);
    QVERIFY(frame.action(kCmdImportIcal));
    QCOMPARE(frame.action(kCmdImportIcal)->text(), QString("iCalendar &importieren..."));
    QCOMPARE(frame.action(kCmdExportIcal)->text(), QString("iCalendar e&xportieren..."));
    QVERIFY(frame.action(kCmdImportIcal)->isEnabled());
    QVERIFY(frame.action(kCmdExportIcal)->isEnabled());
  }

  // Events without a category ask for the area once; "Ja" serves the rest.
  void importAsksForTheAreaAsAPasteDoes() {
    AppointmentWorld world;
    TempProgramDirectory dir(false);
    const std::string path = writeFile(
        dir, "in.ics",
        calendarWith(veventText("a", "20230103T090000") + veventText("b", "20230103T100000")));
    // The path is captured by value because the function stays in the shared chooser until
    // cleanup, when the test's locals are gone.
    icalFileChooser().openFile = [path](QWidget*) { return QString::fromStdString(path); };
    ScriptedPrompts prompts(MessageResult::yes);
    ScopedPrompts installed(prompts);
    ModalScript script;
    // The answer has to be queued before the command is dispatched, since the dialog opens and is
    // answered within dispatchCommand.
    script.then([](QWidget* dialog) { chooseListRow(dialog, "Labor"); });
    MainFrame frame;
    installIcalCommands(frame);
    frame.dispatchCommand(kCmdImportIcal);
    // Two events but one answered dialog: the area chosen for the first is used for the second as
    // well.
    QCOMPARE(script.answered(), 1);
    const std::vector<Appointment> stored = storedAppointments(world.store());
    QCOMPARE(stored.size(), std::size_t(2));
    for (const Appointment& a : stored) {
      QCOMPARE(a.record.area, std::int16_t(7));
      QCOMPARE(a.record.department, std::int16_t(4));  // the area's department
    }
    QVERIFY(!prompts.shown().empty());
    QVERIFY2(prompts.shown().back().text.find("Gespeichert: 2, aktualisiert: 0, abgelehnt: 0") !=
                 std::string::npos,
             prompts.shown().back().text.c_str());
  }

  void exportOffersTheListWindowOrAll() {
    AppointmentWorld world;
    world.stored(kMonday, 540, 30, 3, "Montag");
    world.stored(kMonday + 1, 540, 30, 3, "Dienstag");
    world.stored(kMonday + 2, 540, 30, 7, "Mittwoch");
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    TempProgramDirectory dir(false);
    const std::string path = dir.path() + "out.ics";
    icalFileChooser().saveFile = [path](QWidget*) { return QString::fromStdString(path); };
    MainFrame frame;
    installIcalCommands(frame);
    AppointmentList list;
    // Of the three appointments only "Mittwoch" is in area 7, so the list window holds one entry
    // and the store three.
    QVERIFY(world.store().listByArea(list, 7, kAllFirstDay, kAllLastDay));
    auto* window = new ListWindow(list, "Labor");
    QVERIFY(window->load());
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.addChildWindow(window);
    // The window becomes active through the event loop, so the test waits for it before it asks
    // for an export of the list.
    QTRY_VERIFY(frame.findChild<QMdiArea*>()->activeSubWindow());

    // Both rounds write to the same path. The second has to find 3 events, not 1 + 3 = 4, which
    // shows that an export replaces the file's old content.
    for (const auto& [button, count] :
         {std::pair<const char*, int>{"icalExportList", 1}, {"icalExportAll", 3}}) {
      ModalScript script;
      // The button's name is copied into a QString of its own because a lambda can't capture a
      // structured binding in C++17.
      const QString name = button;
      script.then([name](QWidget* box) { clickControl(box, name); });
      frame.dispatchCommand(kCmdExportIcal);
      QCOMPARE(script.answered(), 1);
      QCOMPARE(eventsIn(fileText(path)), count);
    }
    QVERIFY(fileText(path).find("SUMMARY:Mittwoch\r\n") != std::string::npos);
    frame.close();
  }

  void copyAddsTextCalendarAndPasteTakesAForeignOne() {
    AppointmentWorld world;
    const Appointment a = world.stored(kMonday, 540, 30, 3, "Kopiert");
    QVERIFY(copyAppointments({a}, kListAll));
    const QByteArray ical = QApplication::clipboard()->mimeData()->data("text/calendar");
    QVERIFY2(ical.contains("SUMMARY:Kopiert\r\n"), ical.constData());
    QVERIFY(ical.contains("UID:"));

    auto* data = new QMimeData;
    data->setData("text/calendar",
                  QByteArray::fromStdString(calendarWith(
                      veventText("fremd", "20230104T110000", "CATEGORIES:Labor\r\n"))));
    // The clipboard takes ownership of data and drops the program's own copy, so the paste below
    // can only take the foreign event.
    QApplication::clipboard()->setMimeData(data);
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    MainFrame frame;
    installClipboardCommands(frame);
    // The state of the paste command is refreshed from the clipboard here; a calendar alone has to
    // be enough to enable it.
    frame.updateCommandStates();
    QVERIFY(frame.action(kCmdPaste)->isEnabled());
    frame.dispatchCommand(kCmdPaste);
    const std::vector<Appointment> stored = storedAppointments(world.store());
    QCOMPARE(stored.size(), std::size_t(2));
    // The foreign event is on 4 January, after the copied appointment of 2 January, and so comes
    // last. Its category "Labor" gives area 7 without a dialog, and its start of 11:00 is 11 * 60
    // = 660 minutes.
    QCOMPARE(stored.back().record.textString(), std::string("Termin fremd"));
    QCOMPARE(stored.back().record.area, std::int16_t(7));
    QCOMPARE(stored.back().record.startTime, std::int16_t(660));
  }

  void aDroppedFileAndAFileNamedAtStartAreImported() {
    AppointmentWorld world;
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    TempProgramDirectory dir(false);
    const std::string dropped = writeFile(
        dir, "drop.ics", calendarWith(veventText("d", "20230105T090000", "CATEGORIES:Raum 1\r\n")));
    // The capitals in ".ICS" are deliberate: the ending has to be recognised in either case.
    const std::string named = writeFile(
        dir, "start.ICS", calendarWith(veventText("s", "20230106T090000", "CATEGORIES:Raum 1\r\n")));
    {
      MainFrame frame;
      installIcalCommands(frame, QStringList{QString::fromStdString(named)});
      QVERIFY(frame.acceptDrops());
      // Waits with the event loop running until the file named at start is stored. Only then is
      // the drop sent, so that the counts 1 and 2 belong to one file each.
      QTRY_COMPARE(storedAppointments(world.store()).size(), std::size_t(1));

      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&frame, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&frame, &drop);
      QVERIFY(drop.isAccepted());
      QTRY_COMPARE(storedAppointments(world.store()).size(), std::size_t(2));

      // A file of another kind is not taken.
      QMimeData other;
      other.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.path() + "notiz.txt"))});
      QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton,
                              Qt::NoModifier);
      // The flag is cleared by hand, so an accepted event after sendEvent could only come from a
      // handler that took it.
      refused.setAccepted(false);
      QApplication::sendEvent(&frame, &refused);
      QVERIFY(!refused.isAccepted());
    }
    const std::vector<Appointment> stored = storedAppointments(world.store());
    // The dropped event is on 5 January and the one named at start on 6 January, so "d" comes
    // first although it was imported second.
    QCOMPARE(stored[0].record.textString(), std::string("Termin d"));
    QCOMPARE(stored[1].record.textString(), std::string("Termin s"));
  }

  // `lumorask FILE.ics` while the program runs: the second start hands the
  // file to the running program, which imports it; with nobody listening
  // the hand-over fails and the start is refused as before.
  void aSecondStartHandsItsFileToTheRunningProgram() {
    AppointmentWorld world;
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    TempProgramDirectory dir(false);
    const std::string file = writeFile(
        dir, "mail.ics", calendarWith(veventText("m", "20230109T090000", "CATEGORIES:Raum 1\r\n")));
    const QString path = QString::fromStdString(file);
    QVERIFY(!handIcsToRunningProgram(dir.path(), path));
    {
      MainFrame frame;
      installIcalCommands(frame);
      listenForHandedIcsFiles(frame, dir.path());
      // The program is listening by now, so this refusal is due to the file handed over and not to
      // a missing listener.
      QVERIFY(!handIcsToRunningProgram(dir.path(), QString::fromStdString(dir.path() + "x.txt")));
      QVERIFY(handIcsToRunningProgram(dir.path(), path));
      QTRY_COMPARE(storedAppointments(world.store()).size(), std::size_t(1));
      QCOMPARE(storedAppointments(world.store())[0].record.textString(), std::string("Termin m"));
    }
    // The frame went out of scope with the block above and took the listener with it, so the same
    // call that succeeded there fails again.
    QVERIFY(!handIcsToRunningProgram(dir.path(), path));
  }

 private:
  IcalFileChooser defaults_;
};

// QTEST_MAIN supplies main with a QApplication. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(IcalCommandsTest)
#include "ical_commands_uitest.moc"
