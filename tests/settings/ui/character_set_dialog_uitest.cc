// The character-set dialog: the setting in force is preselected, choosing
// it again changes no file, choosing the other one converts and writes it.
#include <QRadioButton>
#include <QtTest>

#include "app/ui/ui_test_support.h"
#include "common/file_system.h"
#include "masterdata/master_data.h"
#include "settings/settings_file.h"
#include "settings/ui/character_set_dialog.h"

class CharacterSetDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this after each test function. The character set is held outside the dialog, so
  // it is put back to ascii here or the next test would start with ansi. A dialog still visible at
  // this point fails the test.
  void cleanup() {
    setStoredCharacterSet(CharacterSet::ascii);
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void sameSettingTouchesNoFileOtherSettingIsWritten() {
    TempProgramDirectory directory(false);
    const std::string ini = settingsFilePath(directory.path());
    Settings settings;
    MasterData data;
    bool asciiPreset = false;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // Controls are found by object name: "101" is the ascii button, "102" the ansi one and "1"
      // confirms. asciiPreset starts as false, so a dialog that never came up fails the check
      // after the call too.
      asciiPreset = dialog->findChild<QRadioButton*>("101")->isChecked();
      clickControl(dialog, "1");
    });
    chooseCharacterSet(nullptr, settings, directory.path(), data, nullptr);
    QVERIFY(asciiPreset);
    QVERIFY(!fileSystem().exists(ini));

    ModalScript change;
    change.then([](QWidget* dialog) {
      dialog->findChild<QRadioButton*>("102")->setChecked(true);
      clickControl(dialog, "1");
    });
    chooseCharacterSet(nullptr, settings, directory.path(), data, nullptr);
    QCOMPARE(int(settings.characterSet), int(CharacterSet::ansi));
    // Read back into a fresh Settings, so the check shows what reached the file and not just the
    // object the dialog changed.
    Settings reread;
    QVERIFY(readSettings(ini, &reread));
    QCOMPARE(int(reread.characterSet), int(CharacterSet::ansi));
  }
};

QTEST_MAIN(CharacterSetDialogTest)
#include "character_set_dialog_uitest.moc"
