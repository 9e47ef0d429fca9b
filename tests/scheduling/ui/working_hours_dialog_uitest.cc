// The working-hours dialog: presets, the message of the first invalid
// field with the dialog staying open, and the keys written on OK.
#include <QLineEdit>
#include <QtTest>

#include "app/ui/ui_test_support.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "scheduling/ui/working_hours_dialog.h"
#include "settings/settings_file.h"

// Both tests edit through the real dialog and check two places, the Settings object passed in and
// the ini file in a temporary directory.
class WorkingHoursDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QCOMPARE(visibleTopLevels(), QStringList()); }

  void invalidFieldKeepsTheDialogAndValidOnesAreWritten() {
    TempProgramDirectory directory(false);
    const std::string ini = settingsFilePath(directory.path());
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    Settings settings;
    QStringList presets;
    bool keptOpen = false;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // The six fields run as start and end pairs for workday, Saturday and free day. Thus 103 is
      // the Saturday start and 106 the end of the free day.
      for (int id = 101; id <= 106; ++id)
        presets << dialog->findChild<QLineEdit*>(QString::number(id))->text();
      dialog->findChild<QLineEdit*>("103")->setText("8:07");
      clickControl(dialog, "1");
      // The refused text has to stay in its field for correction. Exactly two prompts are expected
      // by now, and the later one must name the field at fault.
      keptOpen = dialog->isVisible() &&
                 dialog->findChild<QLineEdit*>("103")->text() == "8:07" &&
                 scripted.captions() ==
                     std::vector<std::string>{"Achtung!", "Achtung!"} &&
                 scripted.shown().back().text ==
                     "Arbeitsbeginn (Samstag): ung\xFCltige Angabe!";
      // A dot is accepted in place of the colon: 8.30 becomes 8 * 60 + 30 = 510.
      dialog->findChild<QLineEdit*>("103")->setText("8.30");
      // An empty field is valid input and means no time, kept as -1. That differs from 00:00,
      // which is 0.
      dialog->findChild<QLineEdit*>("106")->setText("");
      clickControl(dialog, "1");
    });
    QVERIFY(editWorkingHours(nullptr, settings, ini));
    QCOMPARE(presets, QStringList({"08:00", "18:00", "08:00", "12:00", "00:00", "00:00"}));
    QVERIFY(keptOpen);
    QCOMPARE(settings.workingHours.saturdayStart, std::int16_t(510));
    QCOMPARE(settings.workingHours.freeDayEnd, std::int16_t(-1));
    // A fresh object filled from the file shows that the values were written and not just kept in
    // memory. The untouched workday end is written too.
    Settings reread;
    QVERIFY(readSettings(ini, &reread));
    QCOMPARE(reread.workingHours.saturdayStart, std::int16_t(510));
    QCOMPARE(reread.workingHours.freeDayEnd, std::int16_t(-1));
    QCOMPARE(reread.workingHours.workdayEnd, std::int16_t(1080));
  }

  void cancelChangesNothing() {
    TempProgramDirectory directory(false);
    const std::string ini = settingsFilePath(directory.path());
    Settings settings;
    ModalScript script;
    script.then([](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("101")->setText("9:00");
      clickControl(dialog, "2");
    });
    QVERIFY(!editWorkingHours(nullptr, settings, ini));
    QCOMPARE(settings.workingHours.workdayStart, std::int16_t(480));
    // A cancelled dialog must not even create the ini file.
    QVERIFY(!fileSystem().exists(ini));
  }
};

QTEST_MAIN(WorkingHoursDialogTest)
#include "working_hours_dialog_uitest.moc"
