// Start-up and shutdown of the desktop program: one instance only, exit
// code 1 without a calendar definition, the current directory during and
// after the run.
#include <QDir>
#include <QtTest>
#include <cstdlib>

#include "app/application.h"
#include "app/main_frame.h"
#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "common/ui/qt_text.h"
#include "ui_test_support.h"

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QCOMPARE(visibleTopLevels(), QStringList()); }

  void aSecondStartRefusesAndLeavesTheFirstAlone() {
    TempProgramDirectory directory;
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    const std::string before = fileSystem().currentDirectory();

    Application first({});
    QCOMPARE(first.start(), 0);
    QVERIFY(first.frame() && first.frame()->isVisible());
    QVERIFY(programCalendar());
    // A first start makes an empty appointment file with its indexes; the
    // missing master-data files stay missing.
    for (const char* name : {"LUMO.TER", "LUMODAT.IDX", "LUMOABT.IDX", "LUMOBER.IDX"})
      QVERIFY2(fileSystem().exists(directory.path() + name), name);
    QVERIFY(!fileSystem().exists(directory.path() + "LUMO.ABT"));
    QVERIFY(!fileSystem().exists(directory.path() + "LUMO.BER"));
    QCOMPARE(QDir(QString::fromStdString(fileSystem().currentDirectory())).canonicalPath(),
             QDir(QString::fromStdString(directory.path())).canonicalPath());

    Application second({});
    QCOMPARE(second.start(), 1);
    QVERIFY(!second.frame());
    QCOMPARE(scripted.shown().size(), std::size_t(1));
    QCOMPARE(scripted.shown()[0].text, std::string(kSingleInstanceMessage));
    QVERIFY(first.frame()->isVisible());

    first.shutdown();
    QVERIFY(!programCalendar());
    QCOMPARE(fileSystem().currentDirectory(), before);
    // With the first instance gone the lock is free again.
    Application third({});
    QCOMPARE(third.start(), 0);
    third.shutdown();
  }

  void aMissingCalendarDefinitionEndsWithExitCode1() {
    TempProgramDirectory directory(false);
    QTemporaryDir elsewhere;
    ScriptedPrompts scripted(MessageResult::ok);
    ScopedPrompts installed(scripted);
    const std::string before = fileSystem().currentDirectory();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", elsewhere.path().toUtf8());
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    Application application({});
    const int code = application.start();
    qputenv("PATH", path);
    QCOMPARE(code, 1);
    QCOMPARE(scripted.shown().size(), std::size_t(1));
    // The loader's line, then where the program looked and what to do.
    const QString text = toQt(scripted.shown()[0].text);
    QVERIFY(text.startsWith("Datei G_KAL.GK3 nicht gefunden!\n"));
    QVERIFY2(text.contains(QString::fromStdString(directory.path())), qPrintable(text));
    QVERIFY(text.contains(elsewhere.path()));
    QVERIFY(text.contains("PATH"));
    QVERIFY(text.contains("LUMORASK_DIR"));
    QVERIFY(!programCalendar());
    application.shutdown();
    QVERIFY(QDir::setCurrent(QString::fromStdString(before)));
  }
};

QTEST_MAIN(ApplicationTest)
#include "application_uitest.moc"
