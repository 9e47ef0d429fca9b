// The desktop program ended from outside: SIGTERM (a logout, `kill`) ends
// it as "Beenden" does, and even SIGKILL of an idle program leaves nothing
// for `lumo check` to report.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

#include "common/file_system.h"

class TerminationTest : public QObject {
  Q_OBJECT

 private:
  static QProcessEnvironment environmentFor(const QString& dir, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LUMORASK_DIR", dir);
    environment.insert("HOME", home);
    environment.insert("XDG_RUNTIME_DIR", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    return environment;
  }
  static int runLumo(const QString& dir, const QStringList& arguments, QString* out = nullptr) {
    QProcess lumo;
    lumo.start(QString(LUMO_PROGRAM_DIR) + "lumo", QStringList{"--dir", dir} + arguments);
    if (!lumo.waitForFinished(30000)) return -1;
    if (out) *out = QString::fromUtf8(lumo.readAllStandardOutput() + lumo.readAllStandardError());
    return lumo.exitCode();
  }

 private slots:
  void leavesASoundStore_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGKILL") << int(SIGKILL);
  }
  void leavesASoundStore() {
    QFETCH(int, signal);
    QTemporaryDir data, home;
    QVERIFY(data.isValid() && home.isValid());
    const QString dir = data.path() + "/";
    QVERIFY(QFile::copy(QString(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir + "G_KAL.GK3"));
    QCOMPARE(runLumo(dir, {"demo"}), 0);
    // A private store: what the program makes beside it (its lock files)
    // is no wider.
    QFile::remove(dir + "LUMO.LCK");
    for (const QString& name : QDir(dir).entryList(QDir::Files))
      QVERIFY(::chmod((dir + name).toLocal8Bit().constData(), 0640) == 0);

    QProcess program;
    program.setProcessEnvironment(environmentFor(dir, home.path()));
    program.start(QString(LUMO_PROGRAM_DIR) + "lumorask", {});
    QVERIFY(program.waitForStarted(20000));
    // Started and idle: the program holds the writer's byte of LUMO.LCK and
    // has let go of the files' byte for readers.
    const std::string lock = (dir + "LUMO.LCK").toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(fileSystem().slotHolder(lock, 0) == program.processId() &&
                                 fileSystem().slotHolder(lock, 1) == 0,
                             20000);
    QVERIFY(::kill(static_cast<pid_t>(program.processId()), signal) == 0);
    QVERIFY(program.waitForFinished(20000));
    if (signal == SIGTERM) {
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(program.exitCode(), 0);
    }
    QString out;
    QCOMPARE(runLumo(dir, {"check"}, &out), 0);
    QCOMPARE(out, QString("Keine Fehler gefunden.\n"));
    QVERIFY(!QFile::exists(dir + "LUMOIDX.ALT"));
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
      struct stat st {};
      QVERIFY(::stat((dir + name).toLocal8Bit().constData(), &st) == 0);
      QVERIFY2((st.st_mode & 07777 & ~0640u) == 0, qPrintable(name));
    }
  }
};

QTEST_GUILESS_MAIN(TerminationTest)
#include "termination_uitest.moc"
