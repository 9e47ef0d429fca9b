// lumorask --help and --version answer on standard output without a display,
// a data directory or the single-instance lock.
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
    QTest::newRow("help") << "--help" << "Aufruf: lumorask [LUMO.TER]";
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
};

QTEST_GUILESS_MAIN(ProgramOptionsTest)
#include "program_options_uitest.moc"
