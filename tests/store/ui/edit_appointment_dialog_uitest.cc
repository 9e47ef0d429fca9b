// The edit-appointment dialog: the presets of F2, the checks of "O&k" with
// the dialog staying open, what is written back, the area and department
// choices, cancelling, and storing with the store's notification.
// First: the scripted questions name a member "slots", which Qt's keyword
// macro would swallow.
#include "store/scripted_store_questions.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>
#include <cstring>

#include "app/main_frame.h"
#include "calendar/date_text.h"
#include "common/character_set.h"
#include "common/scripted_prompts.h"
#include "common/storable_text.h"
#include "recurrence/recurrence_text.h"
#include "resources/command_ids.h"
#include "store/ui/appointment_commands.h"
#include "store/ui/edit_appointment_dialog.h"
#include "support/ui/appointment_world.h"

namespace {

// A timed appointment of area 3 on the world's Monday.
Appointment sample() {
  // Times are minutes after midnight: 480 is 8:00, so with 45 minutes the sample runs to 8:45.
  Appointment a = Appointment::makeNew(AppointmentWorld::kMonday, 0);
  a.record.area = 3;
  a.record.startTime = 480;
  a.record.duration = 45;
  a.record.setText("Besprechung");
  // The sample carries a recurrence so that noResubmissionClearsTheRuleAndShowsItsText has a rule
  // to clear and the cancel case has one to show in label 110.
  a.record.recurrence.kind = 8;
  a.record.recurrence.count = -1;
  a.record.recurrence.setParam(1, 1);
  return a;
}

// Compares the serialised records byte by byte, so a change to a record field that write() puts
// out shows up without being listed here. The record number is compared separately because it lies
// outside the record; other members outside it, such as deleteMark, are not compared.
bool sameRecord(const Appointment& a, const Appointment& b) {
  std::uint8_t x[AppointmentRecord::kSize];
  std::uint8_t y[AppointmentRecord::kSize];
  a.record.write(x);
  b.record.write(y);
  return std::memcmp(x, y, sizeof x) == 0 && a.recordNumber == b.recordNumber;
}

}  // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. The dialog call blocks while it is open, so a test first queues its steps in a
// ModalScript, then makes the call, then checks the results. Controls go by number: 101 text, 102
// date, 103 start time, 104 duration, 105 and 106 the area and department buttons with their
// labels 107 and 108, 109 recurrence with its text in 110, 111 the date button, "1" OK and "2"
// Cancel.
class EditAppointmentDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this after each test function and data row, so a dialog left open fails the case
  // that left it and does not disturb the next one.
  void cleanup() { QCOMPARE(visibleTopLevels(), QStringList()); }

  void f2OpensThePresetsAndOkStoresWithNotification() {
    AppointmentWorld world;
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    MainFrame frame;
    installAppointmentCommands(frame, world.store());
    frame.show();
    // Qt delivers shortcuts to the active window, so F2 must wait until the frame has become
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QStringList presets;
    QStringList problems;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // Findings are only collected here and compared after the dialog has closed. A failing
      // QCOMPARE inside the lambda would return from the lambda alone, skip the click on OK and
      // leave the dialog open.
      problems = controlProblems(dialog);
      presets << dialog->objectName() << dialog->windowTitle()
              << controlOf<QLineEdit>(dialog, 101)->text() << labelText(dialog, 102)
              << controlOf<QLineEdit>(dialog, 103)->text()
              << controlOf<QLineEdit>(dialog, 104)->text() << labelText(dialog, 107)
              << labelText(dialog, 108);
      setEditText(dialog, 101, QString::fromUtf8("Übergabe"));
      setEditText(dialog, 103, "9:30");
      clickControl(dialog, "1");
    });
    // The dialog opens and closes within this key press, which is why the script must already be
    // queued and is expected to be finished on the next line.
    QTest::keyClick(&frame, Qt::Key_F2);
    QVERIFY(script.finished());
    QCOMPARE(problems, QStringList());
    QCOMPARE(presets, QStringList({"EDITTERM", QString::fromUtf8("Termin ändern"), "",
                                   toQt(dateText(AppointmentWorld::kMonday)), "", "45",
                                   "Raum 1", "Verwaltung"}));
    // The listener hears of the new appointment once, and what it received is the stored state,
    // with a record number already assigned.
    QCOMPARE(world.listener.added.size(), std::size_t(1));
    const Appointment& added = world.listener.added[0];
    QVERIFY(added.recordNumber > 0);
    QCOMPARE(added.record.textString(), fromQt(QString::fromUtf8("Übergabe")));
    QCOMPARE(added.record.date, AppointmentWorld::kMonday);
    // The typed 9:30 becomes 9 * 60 + 30 = 570.
    QCOMPARE(added.record.startTime, std::int16_t(570));
    QCOMPARE(added.record.duration, std::int16_t(45));
    QCOMPARE(added.record.area, std::int16_t(3));
    QCOMPARE(added.record.department, std::int16_t(0));
    QVERIFY(scripted.shown().empty());
  }

  void invalidEntriesShowTheMessageAndKeepTheDialog_data() {
    QTest::addColumn<int>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("message");
    const int monday = AppointmentWorld::kMonday;
    // 8:07 is minute 487, which is not a multiple of 5.
    QTest::newRow("time off the grid") << monday << "8:07" << "30"
                                       << QString::fromUtf8("Ungültige Zeitangabe (5-min.-Raster)!");
    QTest::newRow("hour 24") << monday << "24:00" << "30"
                             << QString::fromUtf8("Ungültige Zeitangabe (5-min.-Raster)!");
    // From 8:00 (480) only 1440 - 480 = 960 minutes remain until midnight; 965 would end at 1445.
    // The upper limit in the message is this remainder.
    QTest::newRow("past midnight") << monday << "8:00" << "965"
                                   << QString::fromUtf8("Dauer ungültig (5 - 960 in 5-min-Schritten)!");
    QTest::newRow("duration 0") << monday << "8:00" << "0"
                                << QString::fromUtf8("Dauer ungültig (5 - 960 in 5-min-Schritten)!");
    QTest::newRow("duration 7") << monday << "8:00" << "7"
                                << QString::fromUtf8("Dauer ungültig (5 - 960 in 5-min-Schritten)!");
    // The limit in the message follows the start time: 23:30 is minute 1410, which leaves 30
    // minutes.
    QTest::newRow("duration no number") << monday << "23:30" << "3x"
                                        << QString::fromUtf8("Dauer ungültig (5 - 30 in 5-min-Schritten)!");
    // The empty time is allowed, so the date is the one entry at fault and its message is the one
    // expected.
    QTest::newRow("date outside the range") << 12 << "" << "5" << QString::fromUtf8("Datum ungültig!");
  }

  void invalidEntriesShowTheMessageAndKeepTheDialog() {
    QFETCH(int, date);
    QFETCH(QString, time);
    QFETCH(QString, duration);
    QFETCH(QString, message);
    AppointmentWorld world;
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    Appointment a = sample();
    a.record.date = date;
    // Copied after the row's date is set, so the final comparison is with exactly what the dialog
    // was given.
    const Appointment before = a;
    bool keptOpen = false;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      setEditText(dialog, 101, "geaendert");
      setEditText(dialog, 103, time);
      setEditText(dialog, 104, duration);
      clickControl(dialog, "1");
      // Read straight after the click on OK, while the refused dialog should still be up with the
      // typed entries untouched.
      keptOpen = dialog->isVisible() && controlOf<QLineEdit>(dialog, 103)->text() == time &&
                 controlOf<QLineEdit>(dialog, 104)->text() == duration &&
                 controlOf<QLineEdit>(dialog, 101)->text() == "geaendert";
      // Cancel ends the modal call; without it editAppointmentValues would not return. It is also
      // why the call is expected to yield false.
      clickControl(dialog, "2");
    });
    QVERIFY(!editAppointmentValues(nullptr, a));
    QVERIFY(keptOpen);
    QCOMPARE(scripted.shown().size(), std::size_t(1));
    QCOMPARE(toQt(scripted.shown()[0].text), message);
    QCOMPARE(scripted.shown()[0].caption, std::string("Achtung!"));
    QVERIFY(sameRecord(a, before));
  }

  // A character the character set cannot hold is refused with lumo add's
  // message (naming the character and the set), never stored as "?".
  void unstorableCharactersAreRefusedWithTheirName_data() {
    QTest::addColumn<bool>("ansi");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::newRow("euro under ASCII") << false << QString::fromUtf8("Rechnung 100 €") << "€";
    QTest::newRow("en dash under ASCII") << false << QString::fromUtf8("A – B") << "–";
    QTest::newRow("L with stroke under ANSI") << true << QString::fromUtf8("Łódź") << "Ł";
    QTest::newRow("emoji under ANSI") << true << QString::fromUtf8("Feier 🎉") << "🎉";
  }

  void unstorableCharactersAreRefusedWithTheirName() {
    QFETCH(bool, ansi);
    QFETCH(QString, text);
    QFETCH(QString, character);
    AppointmentWorld world;
    // Must stay in force until the end of the test: the dialog checks the text against this set,
    // and the expected message below is built from storedCharacterSet().
    ScopedCharacterSet set(ansi ? CharacterSet::ansi : CharacterSet::ascii);
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    Appointment a = sample();
    const Appointment before = a;
    bool keptOpen = false;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      setEditText(dialog, 101, text);
      clickControl(dialog, "1");
      keptOpen = dialog->isVisible() && controlOf<QLineEdit>(dialog, 101)->text() == text;
      clickControl(dialog, "2");
    });
    QVERIFY(!editAppointmentValues(nullptr, a));
    QVERIFY(keptOpen);
    QCOMPARE(scripted.shown().size(), std::size_t(1));
    // textFault works on UTF-8, while the prompts receive ANSI text, so the expected message is
    // converted before the comparison.
    const std::string expected = utf8ToAnsi(textFault(text.toStdString(), storedCharacterSet()));
    QCOMPARE(scripted.shown()[0].text, expected);
    QVERIFY(toQt(scripted.shown()[0].text).contains(ansi ? "ANSI" : "ASCII"));
    // The message is itself ANSI text and cannot hold these two characters, so they cannot be
    // looked for in it. The euro sign and the dash do exist in ANSI and must appear.
    if (character != QString::fromUtf8("🎉") && character != QString::fromUtf8("Ł"))
      QVERIFY(toQt(scripted.shown()[0].text).contains(character));
    QVERIFY(sameRecord(a, before));
  }

  void okWritesTheValuesBack_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<int>("startTime");
    QTest::addColumn<int>("storedDuration");
    // 480 + 960 = 1440 ends exactly at midnight, the longest duration still accepted from 8:00.
    QTest::newRow("to midnight exactly") << "8:00" << "960" << 480 << 960;
    // Minute 0 is a real start time and must not be mistaken for "no time", which is stored as -1.
    QTest::newRow("at midnight") << "0:00" << "30" << 0 << 30;
    // Without a start time the duration is not checked: "abc" passes without a message and is
    // stored as 0.
    QTest::newRow("no time, no number") << "" << "abc" << -1 << 0;
    QTest::newRow("dot as separator") << "8.05" << "5" << 485 << 5;
  }

  void okWritesTheValuesBack() {
    QFETCH(QString, time);
    QFETCH(QString, duration);
    QFETCH(int, startTime);
    QFETCH(int, storedDuration);
    AppointmentWorld world;
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    Appointment a = sample();
    ModalScript script;
    script.then([&](QWidget* dialog) {
      setEditText(dialog, 103, time);
      setEditText(dialog, 104, duration);
      clickControl(dialog, "1");
    });
    QVERIFY(editAppointmentValues(nullptr, a));
    QVERIFY(scripted.shown().empty());
    // The record fields are 16 bits wide and the columns are int; QCOMPARE needs both sides to
    // have the same type.
    QCOMPARE(int(a.record.startTime), startTime);
    QCOMPARE(int(a.record.duration), storedDuration);
    QCOMPARE(a.record.textString(), std::string("Besprechung"));
  }

  void aLongTextIsCutToTheRecordsHundredCharacters() {
    AppointmentWorld world;
    Appointment a = sample();
    ModalScript script;
    script.then([&](QWidget* dialog) {
      setEditText(dialog, 101, QString(120, 'x'));
      clickControl(dialog, "1");
    });
    QVERIFY(editAppointmentValues(nullptr, a));
    // Of the 120 characters typed the first 100 remain, and OK still succeeds.
    QCOMPARE(a.record.textString(), std::string(100, 'x'));
  }

  void areaThenDepartmentChoice() {
    AppointmentWorld world;
    Appointment a = sample();
    QStringList seen;
    ModalScript script;
    // The button opens a second modal dialog. The click is deferred so that this step can end
    // first and the next step can run on the selection dialog.
    script
        .then([&](QWidget* dialog) { clickLater(dialog, 105); })
        .then([&](QWidget* selection) {
          seen << selection->objectName() << listLines(selection).join("|");
          chooseRow(selection, 1);  // "Labor"
        })
        .then([&](QWidget* dialog) {
          seen << controlOf<QLineEdit>(dialog, 104)->text() << labelText(dialog, 107)
               << labelText(dialog, 108);
          clickLater(dialog, 106);
        })
        .then([&](QWidget* selection) {
          seen << selection->objectName();
          chooseRow(selection, 0);  // "Verwaltung"
        })
        .then([&](QWidget* dialog) {
          seen << controlOf<QLineEdit>(dialog, 104)->text() << labelText(dialog, 107)
               << labelText(dialog, 108);
          clickControl(dialog, "1");
        });
    QVERIFY(editAppointmentValues(nullptr, a));
    QVERIFY(script.finished());
    // Choosing "Labor" also brings its duration, 90 in place of 45, and the department
    // "Forschung". Choosing a department afterwards changes that label alone; area and duration
    // stay.
    QCOMPARE(seen, QStringList({"BERSEL", "Raum 1|Labor", "90", "Labor", "Forschung", "ABTSEL",
                                "90", "Labor", "Verwaltung"}));
    // The record holds the area's number, 7, not its row in the list, which was 1.
    QCOMPARE(a.record.area, std::int16_t(7));
    QCOMPARE(a.record.department, std::int16_t(0));
    QCOMPARE(a.record.duration, std::int16_t(90));
  }

  // The area choice is accepted and the text is changed, so the dialog has real changes to drop
  // when it is cancelled at the end.
  void cancelledChoicesAndCancelChangeNothing() {
    AppointmentWorld world;
    Appointment a = sample();
    const Appointment before = a;
    QString ruleShown;
    QString dateShown;
    ModalScript script;
    script
        .then([&](QWidget* dialog) {
          ruleShown = labelText(dialog, 110);
          clickLater(dialog, 105);
        })
        .then([&](QWidget* selection) { chooseRow(selection, 1); })
        .then([&](QWidget* dialog) { clickLater(dialog, 111); })
        .then([&](QWidget* dateDialog) {
          // Cancel in the date dialog keeps the date.
          clickControl(dateDialog, "2");
        })
        .then([&](QWidget* dialog) {
          // Read after the date dialog was cancelled, so it shows whether that cancel left the
          // date alone.
          dateShown = labelText(dialog, 102);
          setEditText(dialog, 101, "anders");
          clickControl(dialog, "2");
        });
    QVERIFY(!editAppointmentValues(nullptr, a));
    QVERIFY(script.finished());
    QCOMPARE(ruleShown, toQt(recurrenceText(before.record.recurrence, &world.calendar())));
    QCOMPARE(dateShown, toQt(dateText(AppointmentWorld::kMonday)));
    QVERIFY(sameRecord(a, before));
  }

  void noResubmissionClearsTheRuleAndShowsItsText() {
    AppointmentWorld world;
    Appointment a = sample();
    QStringList seen;
    ModalScript script;
    script.then([&](QWidget* dialog) { clickLater(dialog, 109); })
        .then([&](QWidget* kind) {
          seen << kind->objectName();
          clickControl(kind, "3");
        })
        .then([&](QWidget* dialog) {
          seen << labelText(dialog, 110);
          clickControl(dialog, "1");
        });
    QVERIFY(editAppointmentValues(nullptr, a));
    QVERIFY(script.finished());
    // The label must show the same text as a default-constructed rule, so the form and the record
    // agree that there is no recurrence.
    QCOMPARE(seen, QStringList({"WDVSEL", toQt(recurrenceText(RecurrenceRule(), &world.calendar()))}));
    QVERIFY(a.record.recurrence.isEmpty());
  }

  void tabWalksTheControlsInTheOrderOfTheForm() {
    AppointmentWorld world;
    Appointment a = sample();
    QStringList walked;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // Each round notes the focused control before pressing Tab, so the first entry is the
      // control that has the focus when the dialog opens.
      for (int i = 0; i < 10; ++i) {
        QWidget* focus = dialog->focusWidget();
        walked << (focus ? focus->objectName() : QString("<none>"));
        QTest::keyClick(focus ? focus : dialog, Qt::Key_Tab);
      }
      clickControl(dialog, "2");
    });
    QVERIFY(!editAppointmentValues(nullptr, a));
    QCOMPARE(walked, QStringList({"101", "111", "103", "104", "105", "106", "109", "1", "2",
                                  "500"}));
  }

  void aRefusedStoreLeavesTheAppointmentAsItWas() {
    AppointmentWorld world;
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    ScriptedStoreQuestions questions;  // gives up at the clash
    world.store().setQuestions(&questions);
    world.stored(AppointmentWorld::kMonday, 480, 60);
    // Storing the 8:00 to 9:00 appointment may itself have reached the listener; clearing the list
    // leaves only what the edit adds.
    world.listener.added.clear();
    Appointment a = sample();
    a.record.startTime = 600;
    const Appointment before = a;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // 8:30 is minute 510, inside the stored 480 to 540, so storing clashes. The sample's own
      // start of 600 would lie clear of it.
      setEditText(dialog, 103, "8:30");
      clickControl(dialog, "1");
    });
    QVERIFY(!editAppointment(nullptr, a));
    QCOMPARE(questions.clashes.size(), std::size_t(1));
    // The clash reports the typed 510 while the caller's appointment keeps 600: the entries reach
    // it only once storing has succeeded.
    QCOMPARE(questions.clashes[0].appointment.record.startTime, std::int16_t(510));
    QVERIFY(world.listener.added.empty());
    QVERIFY(sameRecord(a, before));
  }
};

// Creates the QApplication that the widgets need and runs the slots. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(EditAppointmentDialogTest)
#include "edit_appointment_dialog_uitest.moc"
