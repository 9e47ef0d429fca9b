// The clash dialogs on the program's store (TERMANPASSEN, TERMSEL, ZEITSEL)
// and the free-appointment wish of command 111.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "app/main_frame.h"
#include "calendar/date_text.h"
#include "common/scripted_prompts.h"
#include "common/time_text.h"
#include "resources/command_ids.h"
#include "scheduling/free_slots.h"
#include "scheduling/ui/clash_dialogs.h"
#include "store/ui/appointment_commands.h"
#include "store/ui/edit_appointment_dialog.h"
#include "support/ui/appointment_world.h"

namespace {

// A new appointment of area 3 on the world's Monday.
Appointment wished(int start, int duration) {
  Appointment a = Appointment::makeNew(AppointmentWorld::kMonday, 0);
  a.record.area = 3;
  // Minutes since midnight; command 111's test passes kNoTime here for a wish whose start is still
  // open.
  a.record.startTime = static_cast<std::int16_t>(start);
  a.record.duration = static_cast<std::int16_t>(duration);
  a.record.setText("neu");
  return a;
}

// The lines the slot list should show for `a`, as the search finds them.
QStringList expectedSlotLines(AppointmentWorld& world, const Appointment& a) {
  static const WorkingHours hours;
  std::vector<FreeSlot> found;
  // The expectation comes from the same search the dialog is meant to use, so comparing against it
  // checks what the list shows. The literal line endings in the tests pin the times themselves.
  collectFreeSlots(world.store(), world.calendar(), hours, a, &found);
  QStringList lines;
  for (const FreeSlot& slot : found) lines << toQt(freeSlotLine(world.calendar(), slot));
  return lines;
}

// Opens EDITTERM for `a` and confirms it as it is.
ModalScript::Step confirmAsIs() {
  // Controls are addressed by their object name, which is the control number as text.
  return [](QWidget* dialog) { clickControl(dialog, "1"); };
}

}  // namespace

// The tests queue their dialog steps first and then make the one call that opens the dialogs. That
// call returns after the whole exchange, so the results are checked behind it.
class ClashDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after every test function, so a dialog left open fails the test that left it
  // instead of disturbing the next one.
  void cleanup() { QCOMPARE(visibleTopLevels(), QStringList()); }

  // Monday is taken from 10:00 to 11:00 and the wish starts at 10:30, inside that time. No
  // duration above zero fits there, so button 3 must be missing, and leaving with button 2 stores
  // nothing.
  void anOccupiedStartOffersNoShortening() {
    AppointmentWorld world;
    // Makes the store put its clash questions through the real dialogs, which the script then
    // operates.
    world.store().setQuestions(&dialogStoreQuestions());
    world.stored(AppointmentWorld::kMonday, 600, 60);
    // Forgets the notification for the appointment that prepares the day, so the checks at the end
    // see just what the edit adds.
    world.listener.added.clear();
    Appointment a = wished(630, 30);
    QStringList seen;
    // Starts as true so that the final check fails if the clash step never looked for the button.
    bool hasShorten = true;
    ModalScript script;
    script.then(confirmAsIs()).then([&](QWidget* clash) {
      seen << clash->objectName() << clash->windowTitle() << labelText(clash, 101)
           << labelText(clash, 103);
      hasShorten = controlOf<QPushButton>(clash, 3) != nullptr;
      clickControl(clash, "2");
    });
    QVERIFY(!editAppointment(nullptr, a));
    QVERIFY(script.finished());
    QCOMPARE(seen, QStringList({"TERMANPASSEN", "Fehler!",
                                QString::fromUtf8("Gewünschter Termin ist belegt!"),
                                // The area's symbol 1 as its glyph, not an empty box.
                                QString::fromUtf8(" 2. 1. 2023, 10:30 - 11:00: ☺ neu")}));
    QVERIFY(!hasShorten);
    QVERIFY(world.listener.added.empty());
  }

  // The wish runs from 9:30 to 10:30 and meets the appointment at 10:00: 600 - 570 leaves 30
  // minutes, which the message names and button 3 stores.
  void shorteningStoresTheLongestDurationThatFits() {
    AppointmentWorld world;
    world.store().setQuestions(&dialogStoreQuestions());
    world.stored(AppointmentWorld::kMonday, 600, 60);
    world.listener.added.clear();
    Appointment a = wished(570, 60);
    QString message;
    ModalScript script;
    script.then(confirmAsIs()).then([&](QWidget* clash) {
      message = labelText(clash, 101);
      clickControl(clash, "3");
    });
    QVERIFY(editAppointment(nullptr, a));
    QCOMPARE(message, QString::fromUtf8("Gewünschte Dauer nicht möglich (max. 30 min.)!"));
    // The shortened duration is written back into the caller's appointment, not just into the
    // stored record.
    QCOMPARE(a.record.duration, std::int16_t(30));
    QCOMPARE(world.listener.added.size(), std::size_t(1));
    QCOMPARE(world.listener.added[0].record.duration, std::int16_t(30));
    QCOMPARE(world.listener.added[0].record.startTime, std::int16_t(570));
  }

  // Goes the long way round: clash, slot list, start time. With 10:00 to 11:00 taken and 60
  // minutes wanted, the day from 8:00 to 18:00 leaves two slots.
  void aFreeSlotAndAStartTimeWithinIt() {
    AppointmentWorld world;
    world.store().setQuestions(&dialogStoreQuestions());
    world.stored(AppointmentWorld::kMonday, 600, 60);
    world.listener.added.clear();
    Appointment a = wished(600, 60);
    const QStringList expected = expectedSlotLines(world, a);
    QStringList slotLines;
    QStringList times;
    QString day;
    ModalScript script;
    script.then(confirmAsIs())
        .then([&](QWidget* clash) { clickControl(clash, "1"); })
        .then([&](QWidget* slotList) {
          slotLines = listLines(slotList);
          // Rows count from zero, so this takes the second slot, the one after the occupied hour.
          chooseRow(slotList, 1);
        })
        .then([&](QWidget* timesDialog) {
          day = labelText(timesDialog, 101);
          times = listLines(timesDialog);
          // The third start time of the slot: 660 + 2 * 5 = 670, which is 11:10.
          chooseRow(timesDialog, 2);
        });
    QVERIFY(editAppointment(nullptr, a));
    QVERIFY(script.finished());
    QCOMPARE(slotLines, expected);
    // Guards the access to the second line below.
    QVERIFY(slotLines.size() >= 2);
    QVERIFY2(slotLines[0].startsWith("Mo.\t") && slotLines[0].endsWith("08:00 - 09:00"),
             qPrintable(slotLines[0]));
    // A line names the first and last possible start, not the end of the free time: 17:00 plus the
    // 60 minutes wanted reaches the end of the day at 18:00.
    QVERIFY2(slotLines[1].endsWith("11:00 - 17:00"), qPrintable(slotLines[1]));
    QCOMPARE(day, toQt(dateText(AppointmentWorld::kMonday)));
    // Starts every 5 minutes with both ends counted: 360 / 5 + 1 = 73.
    QCOMPARE(times.size(), 73);
    QCOMPARE(times.first(), QString("11:00"));
    QCOMPARE(times.last(), QString("17:00"));
    QCOMPARE(a.record.startTime, std::int16_t(670));
    QCOMPARE(world.listener.added.size(), std::size_t(1));
    QCOMPARE(world.listener.added[0].record.startTime, std::int16_t(670));
    QCOMPARE(world.listener.added[0].record.date, AppointmentWorld::kMonday);
  }

  // With 9:00 to 10:00 taken, the gap from 8:00 is exactly the 60 minutes wanted. It has one
  // possible start, so its line shows a single time and the choice of the row settles the matter
  // without a times dialog.
  void aSlotWithoutSlackNeedsNoTimeChoice() {
    AppointmentWorld world;
    world.store().setQuestions(&dialogStoreQuestions());
    world.stored(AppointmentWorld::kMonday, 540, 60);
    Appointment a = wished(540, 60);
    QString firstLine;
    ModalScript script;
    script.then(confirmAsIs())
        .then([&](QWidget* clash) { clickControl(clash, "1"); })
        .then([&](QWidget* slotList) {
          // value(0) gives an empty string for an empty list, so a missing line shows up as a
          // failed check below instead of an access out of range.
          firstLine = listLines(slotList).value(0);
          chooseRow(slotList, 0);
        });
    QVERIFY(editAppointment(nullptr, a));
    QVERIFY(script.finished());
    QVERIFY2(firstLine.endsWith("\t08:00"), qPrintable(firstLine));
    QCOMPARE(a.record.startTime, std::int16_t(480));
  }

  void cancelInTheSlotListStoresNothing() {
    AppointmentWorld world;
    world.store().setQuestions(&dialogStoreQuestions());
    world.stored(AppointmentWorld::kMonday, 600, 60);
    world.listener.added.clear();
    Appointment a = wished(600, 60);
    ModalScript script;
    script.then(confirmAsIs())
        .then([&](QWidget* clash) { clickControl(clash, "1"); })
        .then([&](QWidget* slotList) { clickControl(slotList, "2"); });
    QVERIFY(!editAppointment(nullptr, a));
    QVERIFY(script.finished());
    QVERIFY(world.listener.added.empty());
  }

  // Follows the command from the wish through area, slot and time to EDITTERM, and compares what
  // each dialog shows with what is finally stored.
  void command111ListsTheFreeSlotsOfTheWeekAndStoresTheChoice() {
    AppointmentWorld world;
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    MainFrame frame;
    installAppointmentCommands(frame, world.store());
    // Installing the commands also connects the store to the dialog questions, which is why this
    // test makes no setQuestions call.
    QCOMPARE(world.store().questions(), &dialogStoreQuestions());
    world.stored(AppointmentWorld::kMonday, 600, 60, 7);
    world.listener.added.clear();
    // Must describe the same wish that the steps enter below: area 7, 60 minutes, no start time.
    Appointment expectedWish = wished(kNoTime, 60);
    expectedWish.record.area = 7;
    const QStringList expected = expectedSlotLines(world, expectedWish);

    // The steps collect and the checks come afterwards, because QCOMPARE returns from the function
    // it stands in, which inside a step would be the lambda and not the test.
    QStringList presets;
    QStringList problems;
    QStringList afterArea;
    QStringList messages;
    QStringList slotLines;
    QStringList edit;
    ModalScript script;
    script
        .then([&](QWidget* wish) {
          problems << controlProblems(wish);
          presets << wish->objectName() << wish->windowTitle() << labelText(wish, 102)
                  << controlOf<QLineEdit>(wish, 103)->text() << labelText(wish, 105);
          // One value for each way to be wrong: off the 5-minute grid, above 1440, below 5, and
          // not a number.
          for (const char* bad : {"7", "14400", "0", "abc"}) {
            setEditText(wish, 103, bad);
            clickControl(wish, "1");
            // A message counts if the wish is still open and exactly one more prompt has been
            // shown than was collected so far. A value accepted in silence therefore leaves fewer
            // than four messages.
            if (wish->isVisible() && scripted.shown().size() == std::size_t(messages.size() + 1))
              messages << toQt(scripted.shown().back().text);
          }
          // The area choice gets the next step, and the wish, still open behind it, the one after
          // that.
          clickLater(wish, 104);
        })
        .then([&](QWidget* areas) { chooseRow(areas, 1); })
        .then([&](QWidget* wish) {
          // Choosing the area replaces the duration as well: the field last held abc and now holds
          // 90.
          afterArea << controlOf<QLineEdit>(wish, 103)->text() << labelText(wish, 105);
          setEditText(wish, 103, "60");
          clickControl(wish, "1");
        })
        .then([&](QWidget* slotList) {
          problems << controlProblems(slotList);
          slotLines = listLines(slotList);
          chooseRow(slotList, 1);
        })
        .then([&](QWidget* times) {
          problems << controlProblems(times);
          // The second start time of the slot from 11:00, so 11:05.
          chooseRow(times, 1);
        })
        .then([&](QWidget* dialog) {
          edit << dialog->objectName() << controlOf<QLineEdit>(dialog, 101)->text()
               << labelText(dialog, 102) << controlOf<QLineEdit>(dialog, 103)->text()
               << controlOf<QLineEdit>(dialog, 104)->text() << labelText(dialog, 107)
               << labelText(dialog, 108);
          setEditText(dialog, 101, "Versuch");
          clickControl(dialog, "1");
        });
    frame.dispatchCommand(kCmdFreeSlot);
    QVERIFY(script.finished());
    QCOMPARE(problems, QStringList());
    const QString dateShown = toQt(dateText(AppointmentWorld::kMonday));
    QCOMPARE(presets, QStringList({"WUNSCHDLG", "Terminwunsch:", dateShown, "5", "Raum 1"}));
    const QString durationMessage =
        QString::fromUtf8("Dauer ungültig (5 - 1440 in 5-Minuten-Schritten)!");
    QCOMPARE(messages, QStringList({durationMessage, durationMessage, durationMessage,
                                    durationMessage}));
    QCOMPARE(afterArea, QStringList({"90", "Labor"}));
    QCOMPARE(slotLines, expected);
    QVERIFY(slotLines.size() >= 3);
    QVERIFY2(slotLines[1].endsWith("11:00 - 17:00"), qPrintable(slotLines[1]));
    QCOMPARE(edit, QStringList({"EDITTERM", "", dateShown, "11:05", "60", "Labor", "Forschung"}));
    QCOMPARE(world.listener.added.size(), std::size_t(1));
    const AppointmentRecord& stored = world.listener.added[0].record;
    QCOMPARE(stored.area, std::int16_t(7));
    // No step enters a department; it comes with the chosen area 7.
    QCOMPARE(stored.department, std::int16_t(4));
    QCOMPARE(stored.startTime, std::int16_t(665));
    QCOMPARE(stored.duration, std::int16_t(60));
    QCOMPARE(stored.textString(), std::string("Versuch"));
  }

  // The name is noted before each Tab, so six rounds give the starting control and the five that
  // follow it.
  void tabInTheWishGoesDownTheForm() {
    AppointmentWorld world;
    MainFrame frame;
    installAppointmentCommands(frame, world.store());
    QStringList walked;
    ModalScript script;
    script.then([&](QWidget* wish) {
      for (int i = 0; i < 6; ++i) {
        QWidget* focus = wish->focusWidget();
        walked << (focus ? focus->objectName() : QString("<none>"));
        QTest::keyClick(focus ? focus : wish, Qt::Key_Tab);
      }
      // Closes the dialog so that dispatchCommand can return.
      clickControl(wish, "2");
    });
    frame.dispatchCommand(kCmdFreeSlot);
    QVERIFY(script.finished());
    // Opens in the duration; after the last button Tab comes round to the
    // date button above it.
    QCOMPARE(walked, QStringList({"103", "104", "1", "2", "500", "101"}));
  }
};

// The test class is defined in a source file, not a header, so the moc output has to be included
// after it.
QTEST_MAIN(ClashDialogsTest)
#include "clash_dialogs_uitest.moc"
