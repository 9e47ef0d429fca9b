// The reminders of the desktop program against a stand-in notification
// service on a private session bus: dbus-daemon is started by the test,
// the stand-in owns org.freedesktop.Notifications on it, records every
// Notify and can invoke the "Öffnen" action. The wall clock is scripted.
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QtTest>
#include <memory>

#include <signal.h>
#include <sys/prctl.h>

#include "app/main_frame.h"
#include "app/program_objects.h"
#include "app/ui/ui_test_support.h"
#include "calendar/calendar.h"
#include "common/codepage.h"
#include "common/scripted_prompts.h"
#include "masterdata/master_data.h"
#include "reminders/reminder_settings_file.h"
#include "reminders/scripted_clock.h"
#include "reminders/ui/reminder_commands.h"
#include "reminders/ui/reminder_dialog.h"
#include "reminders/ui/reminder_service.h"
#include "reminders/ui/reminder_window.h"
#include "resources/command_ids.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "store/packing.h"

namespace {

// Used as the bus name and also as the interface of the signal, which are the same text for this
// service.
const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";

}  // namespace

// What a notification daemon does, as far as the program uses it.
class NotificationStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // One received notification. The id is the one returned to the sender, so a test can answer
  // exactly this notification through invoke().
  struct Call {
    QString app, summary, body;
    QStringList actions;
    uint id;
  };
  explicit NotificationStandIn(QDBusConnection bus) : bus_(bus) {}

  // The object is exported before the name is claimed, so whoever finds the name on the bus also
  // finds something that answers. False if either step fails, for instance when the name is
  // already owned.
  bool registerOn() {
    return bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
           bus_.registerService(kService);
  }
  // The reverse order: the name goes first, so that no caller is led to an object that is no
  // longer there.
  void unregister() {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
  }
  // Sends the signal a daemon emits when the user clicks. The id is not checked against calls,
  // which lets a test send one that belongs to nobody.
  void invoke(uint id, const QString& action) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, "ActionInvoked");
    signal << id << action;
    bus_.send(signal);
  }

  QList<Call> calls;

 public slots:
  // The parameter types form the D-Bus signature and must stay as they are, even where a value is
  // unused; otherwise calls would not reach this slot.
  uint Notify(const QString& app, uint, const QString&, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap&, int) {
    // Recorded with the same id that the next line returns: the first call gets 41, the second 42.
    calls.append({app, summary, body, actions, nextId_});
    return nextId_++;
  }
  QStringList GetCapabilities() { return {"actions", "body"}; }
  void CloseNotification(uint) {}

 private:
  QDBusConnection bus_;
  // Starts above 0, which the notification protocol does not allow as an id.
  uint nextId_ = 41;
};

class ReminderServiceTest : public QObject {
  Q_OBJECT

 private slots:
  // A reminder that comes while the user types leaves the keyboard where it
  // was: the window shows on top without taking the focus.
  void theReminderWindowLeavesTheFocusWhereItWas() {
    QWidget work;
    auto* edit = new QLineEdit(&work);
    work.show();
    // The window must be active before the reminder appears, or there would be no focus to lose.
    QVERIFY(QTest::qWaitForWindowActive(&work));
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    ReminderWindow window;
    window.addReminder(1, "Termin am 24.12.2026 um 10:00", "10:00 - 10:30, Raum 2\nBesprechung");
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // An activation by the window system can arrive after the window is exposed; the pause gives
    // it time to show up.
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), &work);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    QCOMPARE(edit->text(), QString("abc"));
  }

  void initTestCase() {
    // The bus ends with the test, even when the test dies.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // --nofork keeps the daemon as the direct child of daemon_, so that terminate() reaches it;
    // --print-address makes it write its address as a line on standard output.
    daemon_.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
    QVERIFY2(daemon_.waitForStarted(5000), "dbus-daemon does not start");
    while (!daemon_.canReadLine()) QVERIFY(daemon_.waitForReadyRead(5000));
    const QByteArray address = daemon_.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Has to come before the first sessionBus() call: Qt connects on first use and keeps that
    // connection, so a later change would leave the test on the user's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    standInBus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromLatin1(address), "standIn"));
    QVERIFY(standInBus_->isConnected());
    data_.departments.add({"Vertrieb", 0});
    Area room;
    room.name = "Raum 2";
    // add() stores its appointments with area 4, which is how "Raum 2" gets into the notification
    // text.
    room.id = 4;
    data_.areas.add(room);
    scopedData_ = std::make_unique<ScopedMasterData>(data_);
  }

  // The handle goes before the named connection is closed, and the bus ends last, when nobody here
  // needs it any more.
  void cleanupTestCase() {
    scopedData_.reset();
    standInBus_.reset();
    QDBusConnection::disconnectFromBus("standIn");
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }

  void init() {
    directory_ = std::make_unique<TempProgramDirectory>();
    prompts_ = std::make_unique<ScriptedPrompts>(MessageResult::ok);
    scopedPrompts_ = std::make_unique<ScopedPrompts>(*prompts_);
    store_ = AppointmentStore::open(directory_->path());
    QVERIFY(store_);
    standIn_ = std::make_unique<NotificationStandIn>(*standInBus_);
    QVERIFY(standIn_->registerOn());
    // Set before a service exists. Tests that need another starting time change it before
    // startService().
    clock_.set(at(9, 0));
  }

  void cleanup() {
    service_.reset();
    standIn_->unregister();
    standIn_.reset();
    store_->closeStore(false);
    store_.reset();
    scopedPrompts_.reset();
    directory_.reset();
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void notifiesAtTheDueMomentWithDateTimeAreaAndText() {
    add(10 * 60, "Besprechung <Budget>");
    startService();
    // With the default lead of 15 minutes the 10:00 appointment is due at 09:45, which is 45
    // minutes after the scripted 09:00.
    QCOMPARE(service_->timerInterval(), 45 * 60 * 1000);
    clock_.set(at(9, 44));
    service_->checkNow();
    QCOMPARE(service_->timerInterval(), 60 * 1000);
    clock_.set(at(9, 45));
    service_->checkNow();
    // The notification travels over the bus asynchronously, so the check is repeated while the
    // event loop runs.
    QTRY_COMPARE(standIn_->calls.size(), 1);
    const NotificationStandIn::Call& call = standIn_->calls[0];
    QCOMPARE(call.app, QString("LumoRask"));
    QCOMPARE(call.summary, QString("Termin am 24.12.2026 um 10:00"));
    // The body may contain markup by the protocol, so the angle brackets of the user's text have
    // to arrive escaped.
    QCOMPARE(call.body, QString("10:00 - 10:30, Raum 2\nBesprechung &lt;Budget&gt;"));
    QVERIFY(call.actions.contains("open"));
    // Actions come as a flat list of key and label in turn, so the label stands right after its
    // key.
    QCOMPARE(call.actions.at(call.actions.indexOf("open") + 1), QString("\u00D6ffnen"));
    // Each action has a label of its own.
    QStringList labels;
    for (int i = 1; i < call.actions.size(); i += 2) labels << call.actions.at(i);
    QCOMPARE(labels.size(), 2);
    QVERIFY2(labels.at(0) != labels.at(1), qPrintable(labels.join(" | ")));
    // Once per run.
    clock_.set(at(9, 50));
    service_->wallClockCheck();
    // Gives an unwanted second notification time to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(standIn_->calls.size(), 1);
  }

  void theTimerFiresOnItsOwn() {
    // A start of -1 means an appointment without a time. It is due at the preset 08:00, so the
    // service starts exactly at that moment, and the waiting below lets its timer fire without
    // checkNow().
    add(-1, "Ganztags");
    clock_.set(at(8, 0));
    startService();
    QTRY_COMPARE(standIn_->calls.size(), 1);
    QCOMPARE(standIn_->calls[0].summary, QString("Termin am 24.12.2026"));
  }

  void openingTheReminderOpensTheAppointmentAsItNowStands() {
    const std::int32_t record = add(10 * 60, "Besprechung");
    startService();
    std::vector<Appointment> opened;
    service_->setOpenHandler([&](Appointment& a) { opened.push_back(a); });
    clock_.set(at(9, 45));
    service_->checkNow();
    QTRY_COMPARE(standIn_->calls.size(), 1);
    // Changed after the notification went out; opening must read the store again and not use the
    // text from the time of the reminder.
    Appointment a = read(record);
    a.record.setText("Besprechung verlegt");
    QVERIFY(store_->storeAppointment(a));
    standIn_->invoke(standIn_->calls[0].id + 100, "open");  // not ours
    standIn_->invoke(standIn_->calls[0].id, "open");
    // Both signals go over the same connection in order, so by the time the second has been
    // handled the foreign id has been seen too and opened nothing.
    QTRY_COMPARE(int(opened.size()), 1);
    QCOMPARE(opened[0].recordNumber, record);
    QCOMPARE(opened[0].record.textString(), std::string("Besprechung verlegt"));
    // Deleted meanwhile: the user is told, nothing opens.
    a = read(record);
    a.deleteMark = 1;
    QVERIFY(store_->storeAppointment(a));
    // "default" is the action for a click on the notification itself and takes the same path as
    // "open".
    standIn_->invoke(standIn_->calls[0].id, "default");
    QTRY_COMPARE(int(prompts_->shown().size()), 1);
    QCOMPARE(prompts_->shown()[0].text, std::string("Der Termin ist nicht mehr vorhanden."));
    QCOMPARE(int(opened.size()), 1);
  }

  void afterPackingOpeningFindsTheAppointmentUnderItsNewNumber() {
    // Due at 07:45, before the service starts, so it causes no notification. Its purpose is to
    // occupy the number before the other record, so that packing moves that one.
    const std::int32_t gone = add(8 * 60, "Weg");
    const std::int32_t record = add(10 * 60, "Besprechung");
    startService();
    std::vector<Appointment> opened;
    service_->setOpenHandler([&](Appointment& a) { opened.push_back(a); });
    clock_.set(at(9, 45));
    service_->checkNow();
    QTRY_COMPARE(standIn_->calls.size(), 1);
    Appointment a = read(gone);
    a.deleteMark = 1;
    QVERIFY(store_->storeAppointment(a));
    prompts_->answer(MessageResult::yes);  // the backup question
    QCOMPARE(int(packStore(*store_, {})), int(PackResult::packed));
    // Lets the service read the new record numbers. The id used next was handed out before packing
    // and must still lead to the same appointment.
    service_->reload();
    standIn_->invoke(standIn_->calls[0].id, "open");
    QTRY_COMPARE(int(opened.size()), 1);
    QCOMPARE(opened[0].record.textString(), std::string("Besprechung"));
    QVERIFY(opened[0].recordNumber != record);
    QCOMPARE(read(opened[0].recordNumber).record.textString(), std::string("Besprechung"));
  }

  void storeChangesRearmTheTimerAtOnce() {
    const std::int32_t record = add(10 * 60, "Besprechung");
    startService();
    QCOMPARE(service_->timerInterval(), 45 * 60 * 1000);
    Appointment a = read(record);
    a.record.startTime = 9 * 60 + 30;
    // No checkNow() follows: storing alone must set the timer to the new due time of 09:15, 15
    // minutes from 09:00.
    QVERIFY(store_->storeAppointment(a));
    QCOMPARE(service_->timerInterval(), 15 * 60 * 1000);
    add(-1, "Ganztags");  // due 08:00, before the start: not shown
    QCOMPARE(service_->timerInterval(), 15 * 60 * 1000);
    QTest::qWait(50);
    clock_.set(at(9, 15));
    service_->checkNow();
    QTRY_COMPARE(standIn_->calls.size(), 1);
    QVERIFY(standIn_->calls[0].body.endsWith("Besprechung"));
    a = read(record);
    a.deleteMark = 1;
    QVERIFY(store_->storeAppointment(a));
    // The moved appointment was the last one due, so the wait is at least a full hour again.
    QVERIFY(service_->timerInterval() > 60 * 60 * 1000 - 1);
  }

  void aReminderMissedAsleepShowsOnceOnWakingAsLate() {
    add(10 * 60, "Besprechung");
    add(15 * 60, "Später");
    startService();
    // Asleep from 09:00 to 12:00: the monotonic timers stood still, the
    // wall clock did not.
    clock_.set(at(12, 0));
    service_->wallClockCheck();
    QCOMPARE(service_->jumpsSeen(), 1);
    QTRY_COMPARE(standIn_->calls.size(), 1);
    QCOMPARE(standIn_->calls[0].summary, QString("Termin am 24.12.2026 um 10:00 (versp\u00E4tet)"));
    // A second check at the same time finds neither a jump nor a reminder that has not been shown
    // yet.
    service_->wallClockCheck();
    QTest::qWait(50);
    QCOMPARE(standIn_->calls.size(), 1);
    // The next reminder is due at 14:45, 2 hours 45 minutes away; the timer is capped at its
    // longest wait and is set again when that ends.
    QCOMPARE(service_->timerInterval(), ReminderService::kLongestWait);
    // The clock set on, then back: the timer follows the wall clock, and
    // nothing is shown twice.
    clock_.set(at(14, 40));
    service_->wallClockCheck();
    QCOMPARE(service_->timerInterval(), 5 * 60 * 1000);
    clock_.set(at(9, 0));
    service_->wallClockCheck();
    // Three jumps: 09:00 to 12:00, 12:00 to 14:40, and back to 09:00. A backward step counts like
    // a forward one.
    QCOMPARE(service_->jumpsSeen(), 3);
    QTest::qWait(50);
    QCOMPARE(standIn_->calls.size(), 1);
  }

  void aModalDialogKeepsTheStoreUnreadAndOpeningWaits() {
    add(-1, "Heute");
    const Appointment later = read(add(10 * 60, "Heute um zehn"));
    Appointment inTwoDays = later;
    // Record number 0 makes the store add a new record; with the copied number it would overwrite
    // the original.
    inTwoDays.recordNumber = 0;
    inTwoDays.record.date += 2;
    inTwoDays.record.setText("In zwei Tagen");
    QVERIFY(store_->storeAppointment(inTwoDays));
    // One minute before the first due time, so none of the three counts as missed at the start.
    clock_.set(at(7, 59));
    startService();
    std::vector<Appointment> opened;
    service_->setOpenHandler([&](Appointment& a) { opened.push_back(a); });
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QVERIFY(QApplication::activeModalWidget());
    // What was read before is shown, the stretch beyond waits.
    clock_.set(at(8, 0) + 2 * 86400 + 2 * 3600);
    service_->checkNow();
    // The two of the first day were read at the start. The third is due as well, but finding it
    // needs the store, which is left alone while a dialog is modal.
    QTRY_COMPARE(standIn_->calls.size(), 2);
    QCOMPARE(service_->timerInterval(), ReminderService::kDeferredWait);
    standIn_->invoke(standIn_->calls[0].id, "open");
    QTest::qWait(100);
    QVERIFY(opened.empty());
    // With the dialog gone, the request that was held back is carried out without a second click.
    modal.hide();
    QTRY_COMPARE(int(opened.size()), 1);
    QCOMPARE(opened[0].record.textString(), std::string("Heute"));
    service_->checkNow();
    QTRY_COMPARE(standIn_->calls.size(), 3);
    QCOMPARE(standIn_->calls[2].body, QString("10:00 - 10:30, Raum 2\nIn zwei Tagen"));
  }

  void withoutANotificationServiceItsOwnWindowShowsTheReminder() {
    // The name leaves the bus before the service starts, so the service has to fall back to its
    // own window.
    standIn_->unregister();
    const std::int32_t record = add(10 * 60, "Besprechung");
    startService();
    std::vector<Appointment> opened;
    service_->setOpenHandler([&](Appointment& a) { opened.push_back(a); });
    clock_.set(at(9, 45));
    service_->checkNow();
    QTRY_VERIFY(service_->window() && service_->window()->isVisible());
    auto* list = service_->window()->findChild<QListWidget*>("reminderList");
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().startsWith("Termin am 24.12.2026 um 10:00\n"));
    clickControl(service_->window(), "reminderOpen");
    // The window calls the handler directly, without the bus in between, so no waiting is needed.
    QCOMPARE(int(opened.size()), 1);
    QCOMPARE(opened[0].recordNumber, record);
    clickControl(service_->window(), "reminderClose");
    QVERIFY(!service_->window()->isVisible());
  }

  void theDialogOfTheFrameWritesTheSettingsAndTheyTakeEffect() {
    add(10 * 60, "Besprechung");
    const std::string ini = settingsFilePath(directory_->path());
    {
      MainFrame frame;
      // The edit dialog opened at the end works on the program-wide store; the pointer is
      // withdrawn again before store_ is closed in cleanup().
      setProgramStore(store_.get());
      ReminderService* service = installReminderCommands(frame, *store_, ini, &clock_);
      QVERIFY(service);
      QVERIFY(frame.action(kCmdReminders)->isEnabled());
      QCOMPARE(frame.action(kCmdReminders)->text(), QString("E&rinnerungen..."));
      // The scripted prompts answer the message box; only the dialog is modal.
      ModalScript script;
      bool presetShown = false;
      std::string helpTopic;
      script
          .then([&](QWidget* dialog) {
            presetShown = dialog->findChild<QCheckBox*>("101")->isChecked() &&
                          dialog->findChild<QLineEdit*>("102")->text() == "15" &&
                          dialog->findChild<QLineEdit*>("103")->text() == "08:00" &&
                          dialog->findChild<QCheckBox*>("104")->isChecked();
            clickControl(dialog, "500");
            helpTopic = helpSystem().shownTopic();
            helpSystem().quit();
            // An entry that is no number is refused with one message and the dialog stays open, as
            // the checks that follow show.
            dialog->findChild<QLineEdit*>("102")->setText("abc");
            clickControl(dialog, "1");
            QCOMPARE(prompts_->shown().size(), std::size_t(1));
            QVERIFY(dialog->isVisible());
            dialog->findChild<QLineEdit*>("102")->setText("30");
            dialog->findChild<QLineEdit*>("103")->setText("7:15");
            // Unchecking "all areas" makes the selection in the list count; with it checked, the
            // selected area would not limit anything.
            dialog->findChild<QCheckBox*>("104")->setChecked(false);
            auto* areas = dialog->findChild<QListWidget*>("105");
            QCOMPARE(areas->count(), 1);
            areas->item(0)->setSelected(true);
            clickControl(dialog, "1");
          });
      frame.dispatchCommand(kCmdReminders);
      QVERIFY(script.finished());
      QVERIFY(presetShown);
      QCOMPARE(helpTopic, std::string("erinnerungen"));
      // Read back from the file, which shows that the dialog's values were saved and not just
      // handed to the running service.
      ReminderSettings written;
      QVERIFY(readReminderSettings(ini, &written));
      QCOMPARE(int(written.minutesBefore), 30);
      QCOMPARE(int(written.untimedTime), 7 * 60 + 15);
      QVERIFY(!written.allAreas);
      QCOMPARE(written.areas, std::vector<MasterId>{4});
      QVERIFY(written.allDepartments);

      // In force at once: reminded 30 minutes ahead, and "Öffnen" opens the
      // edit dialog on the appointment.
      clock_.set(at(9, 30));
      service->checkNow();
      QTRY_COMPARE(standIn_->calls.size(), 1);
      QString shownText;
      ModalScript edit;
      // Prepared before the signal is sent, because the edit dialog opens as soon as the signal
      // arrives and blocks until the script closes it.
      edit.then([&](QWidget* dialog) {
        shownText = dialog->objectName() + ":" + dialog->findChild<QLineEdit*>("101")->text();
        clickControl(dialog, "2");
      });
      standIn_->invoke(standIn_->calls[0].id, "open");
      QTRY_VERIFY(edit.finished());
      QTRY_COMPARE(shownText, QString("EDITTERM:Besprechung"));
      setProgramStore(nullptr);
      frame.close();
    }
  }

 private:
  static LocalMoment at(int hour, int minute) {
    return localMoment(Calendar::dayNumberOf(24, 12, 2026), hour * 60 + minute);
  }
  // Stores a 30-minute appointment on the test day and returns its record number, or 0 if storing
  // fails. The start is in minutes after midnight, 10 * 60 for 10:00. The text is converted
  // because records hold the ANSI code page.
  std::int32_t add(int start, const char* utf8Text) {
    Appointment a = Appointment::makeNew(Calendar::dayNumberOf(24, 12, 2026), 0);
    a.record.startTime = static_cast<std::int16_t>(start);
    a.record.duration = 30;
    a.record.area = 4;
    a.record.setText(utf8ToAnsi(utf8Text));
    if (!store_->storeAppointment(a)) return 0;
    return a.recordNumber;
  }
  // The record number set in the empty appointment tells the store which record to read.
  Appointment read(std::int32_t record) {
    Appointment a;
    a.recordNumber = record;
    store_->readAppointment(&a);
    return a;
  }
  // Kept apart from init() so that a test can fill the store and set the clock first; what is
  // already past at this moment decides whether an appointment is reminded of at all.
  void startService() {
    service_ = std::make_unique<ReminderService>(*store_, ReminderSettings(), clock_,
                                                 QDBusConnection::sessionBus());
  }

  QProcess daemon_;
  std::unique_ptr<QDBusConnection> standInBus_;
  MasterData data_;
  std::unique_ptr<ScopedMasterData> scopedData_;
  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<ScriptedPrompts> prompts_;
  std::unique_ptr<ScopedPrompts> scopedPrompts_;
  std::unique_ptr<AppointmentStore> store_;
  std::unique_ptr<NotificationStandIn> standIn_;
  std::unique_ptr<ReminderService> service_;
  ScriptedReminderClock clock_;
};

QTEST_MAIN(ReminderServiceTest)
#include "reminder_service_uitest.moc"
