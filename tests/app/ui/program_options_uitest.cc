// lumorask --help and --version answer on standard output without a display,
// a data directory or the single-instance lock; without a display the
// program says that it needs a graphical session and ends with code 1.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class ProgramOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void answeredWithoutDisplayOrDataDirectory_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("begins");
    QTest::newRow("version") << "--version" << QString("lumorask ") + LUMO_VERSION + "\n";
    QTest::newRow("help") << "--help" << "Aufruf: lumorask [LUMO.TER | DATEI.ics] [--liste]";
  }
  void answeredWithoutDisplayOrDataDirectory() {
    QFETCH(QString, option);
    QFETCH(QString, begins);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // No DISPLAY, no WAYLAND_DISPLAY, no platform: Qt could not start here.
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString(LUMO_PROGRAM_DIR) + "lumorask", {option});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.startsWith(begins), qPrintable(out));
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
    // Nothing was made under HOME: no data directory, no lock file.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
  }

  // The help names the .ics argument and says where the data folder is as
  // the README does.
  void helpNamesTheArgumentsAndTheDataFolder() {
    QProcess program;
    program.start(QString(LUMO_PROGRAM_DIR) + "lumorask", {"--help"});
    QVERIFY(program.waitForFinished(20000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    for (const char* part : {"DATEI.ics", "iCalendar", "--liste", "LUMORASK_DIR",
                             "$XDG_DATA_HOME/LumoRask", "~/.local/share/LumoRask"})
      QVERIFY2(out.contains(part), part);
  }

  void withoutADisplayItSaysSoInsteadOfAborting() {
    QTemporaryDir home;
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", home.path());
    environment.insert("LUMORASK_DIR", home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString(LUMO_PROGRAM_DIR) + "lumorask", {"--liste"});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(err.contains("grafische Sitzung") && err.contains("lumo --help"), qPrintable(err));
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
  }
};

QTEST_GUILESS_MAIN(ProgramOptionsTest)
#include "program_options_uitest.moc"
