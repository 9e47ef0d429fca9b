// The desktop program under a Wayland compositor (weston, headless): the
// frame comes up on Qt's Wayland platform, the list selection dialog opens
// and is answered, and the list window it opens shows its lines, as under
// X11. Runs inside private_weston.sh, which can take the compositor's
// picture once the windows stand.
#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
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
#include "settings/settings.h"
#include "store/appointment_store.h"
#include "views/ui/list_commands.h"
#include "views/ui/list_line_view.h"
#include "views/ui/list_window.h"

namespace {

Appointment appointment(int start, const char* utf8Text) {
  Appointment a = Appointment::makeNew(Calendar::dayNumberOf(3, 6, 2024), 0);
  a.record.startTime = static_cast<std::int16_t>(start);
  a.record.duration = 30;
  a.record.area = 4;
  a.record.setText(fromQt(QString::fromUtf8(utf8Text)));
  return a;
}

}  // namespace

class WaylandStartTest : public QObject {
  Q_OBJECT

 private slots:
  void frameDialogAndListUnderWayland() {
    QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
    TempProgramDirectory directory;
    std::unique_ptr<Calendar> calendar = loadCalendar(directory.calendarFile());
    QVERIFY(calendar);
    setProgramCalendar(calendar.get());
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts scopedPrompts(prompts);
    MasterData data;
    Department office;
    office.name = fromQt(QString::fromUtf8("Büro"));
    office.id = 0;
    data.departments.add(office);
    Area room;
    room.name = "Besprechungsraum";
    room.id = 4;
    room.departmentId = 0;
    room.normalDuration = 30;
    room.symbol = 1;
    data.areas.add(room);
    ScopedMasterData scopedData(data);
    Settings settings;
    std::unique_ptr<AppointmentStore> store = AppointmentStore::open(directory.path());
    QVERIFY(store);
    store->setSchedule(calendar.get(), &settings.workingHours);
    setProgramStore(store.get());
    for (Appointment a : {appointment(540, "Kundengespräch Müller"),
                          appointment(660, "Angebot besprechen")})
      QVERIFY(store->storeAppointment(a));

    {
      MainFrame frame;
      FrameStoreListener listener(&frame);
      store->addListener(&listener);
      installListCommands(frame);
      frame.resize(1000, 640);
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));

      // Command 116: the selection dialog, answered with its choice as it
      // stands (all appointments of all time).
      bool dialogExposed = false;
      QString dialogName;
      ModalScript script;
      script.then([&](QWidget* dialog) {
        dialogName = dialog->objectName();
        dialogExposed = QTest::qWaitForWindowExposed(dialog);
        if (auto* ok = dialog->findChild<QAbstractButton*>("1")) ok->click();
      });
      frame.dispatchCommand(kCmdNewList);
      QTRY_VERIFY(script.finished());
      QCOMPARE(dialogName, QString("LISTSELDLG"));
      QVERIFY(dialogExposed);

      QMdiSubWindow* sub = frame.mdiArea()->activeSubWindow();
      QVERIFY(sub);
      auto* list = qobject_cast<ListWindow*>(sub->widget());
      QVERIFY(list);
      sub->resize(900, 360);
      QCOMPARE(list->listBox()->count(), 2);
      QVERIFY(list->listBox()->lineText(0).contains(QString::fromUtf8("Kundengespräch Müller")));
      QVERIFY(list->listBox()->lineText(0).contains(QChar(0x263A)));
      QTest::qWait(200);
      // The picture of the compositor's output, when the script wants one.
      const QString ready = qEnvironmentVariable("LUMO_WESTON_READY");
      if (!ready.isEmpty() && qEnvironmentVariableIsSet("LUMO_WESTON_SHOT")) {
        QFile(ready).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready + ".done"), 20000);
      }
      store->removeListener(&listener);
    }
    store->closeStore(false);
    setProgramStore(nullptr);
    setProgramCalendar(nullptr);
  }
};

QTEST_MAIN(WaylandStartTest)
#include "wayland_start.moc"
