// Command 104 from the frame: declining the backup question leaves views
// and files alone; confirming closes the views (not the calendar windows),
// packs the file, and a second pack reports that none is needed.
#include <QFileInfo>
#include <QPointer>
#include <QtTest>

#include "app/main_frame.h"
#include "app/ui/ui_test_support.h"
#include "common/scripted_prompts.h"
#include "common/ui/mdi_child.h"
#include "resources/command_ids.h"
#include "store/appointment_store.h"
#include "store/ui/pack_command.h"
#include "support/ui/stand_in_windows.h"

namespace {

// Record numbers in the order the store visits them; returning true keeps the walk going.
std::vector<std::int32_t> recordNumbers(AppointmentStore& store) {
  std::vector<std::int32_t> numbers;
  store.forEachRecord([&](const Appointment& a) {
    numbers.push_back(a.recordNumber);
    return true;
  });
  return numbers;
}

}  // namespace

class PackCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QCOMPARE(visibleTopLevels(), QStringList()); }

  // One store goes through three runs of the command: declined, confirmed, and nothing left to
  // pack. Each run depends on the state the one before it left.
  void packingFromTheMenuClosesTheViewsFirst() {
    TempProgramDirectory directory(false);
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    std::unique_ptr<AppointmentStore> store = AppointmentStore::open(directory.path());
    QVERIFY(store);
    std::vector<Appointment> stored;
    for (const char* text : {"eins", "zwei", "drei"}) {
      Appointment appointment = Appointment::makeNew(2460000, 0);
      appointment.record.startTime = -1;
      appointment.record.setText(text);
      QVERIFY(store->storeAppointment(appointment));
      // Copied after storing, so the copy carries what the store set in it and can be stored again
      // as the same record.
      stored.push_back(appointment);
    }
    // Storing with the mark set deletes the record: the walk then skips number 2, but its space
    // stays in the file until packing.
    stored[1].deleteMark = 1;
    QVERIFY(store->storeAppointment(stored[1]));
    const std::string data = directory.path() + kDataFileName;
    const qint64 before = QFileInfo(QString::fromStdString(data)).size();

    MainFrame frame;
    installPackCommand(frame, store.get());
    // A QPointer turns null when its window is destroyed, which is how the checks below see what
    // was closed.
    QPointer<ViewStandIn> view = new ViewStandIn;
    QPointer<CalendarStandIn> calendar = new CalendarStandIn;
    frame.addChildWindow(view);
    frame.addChildWindow(calendar);

    scripted.answer(MessageResult::no);
    frame.dispatchCommand(kCmdPack);
    QVERIFY(view);
    QCOMPARE(recordNumbers(*store), std::vector<std::int32_t>({1, 3}));

    // Forgets the first run's prompts, so the count below covers this run alone.
    scripted.clear();
    scripted.answer(MessageResult::yes);
    frame.dispatchCommand(kCmdPack);
    QCOMPARE(scripted.shown().size(), std::size_t(1));
    QVERIFY(!view);
    QVERIFY(calendar);
    // The third record has moved up to number 2, so record numbers held from before a pack are
    // stale.
    QCOMPARE(recordNumbers(*store), std::vector<std::int32_t>({1, 2}));
    // Removing the one marked record shortens the data file by 136 bytes.
    QCOMPARE(QFileInfo(QString::fromStdString(data)).size(), before - 136);

    scripted.clear();
    frame.dispatchCommand(kCmdPack);
    QCOMPARE(scripted.shown().size(), std::size_t(1));
    QCOMPARE(scripted.shown()[0].text, std::string("Packen nicht erforderlich!"));
  }
};

QTEST_MAIN(PackCommandTest)
#include "pack_command_uitest.moc"
