// The sync's dialogs: the set-up refuses an address with credentials in it
// and keeps what was entered; the conflicts dialog collects one choice per
// conflict.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "app/ui/ui_test_support.h"
#include "common/codepage.h"
#include "masterdata/master_data.h"
#include "sync/ui/sync_conflicts_dialog.h"
#include "sync/ui/sync_setup_dialog.h"

class SyncDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QCOMPARE(visibleTopLevels(), QStringList()); }

  void setupRefusesCredentialsInTheAddress() {
    TempProgramDirectory directory;
    MasterData data;
    Area room;
    room.id = 4;
    room.name = utf8ToAnsi("Besprechungsraum");
    data.areas.add(room);
    SyncSettings before;
    before.serverUrl = "https://dav.example.org/";
    SyncSetupDialog dialog(nullptr, before, data, false);
    QString refusal;
    bool keepEnabled = true;
    ModalScript script;
    script
        .then([&](QWidget* d) {
          keepEnabled = d->findChild<QCheckBox*>("104")->isEnabled();
          d->findChild<QLineEdit*>("101")->setText("https://anna:geheim@dav.example.org/");
          // Posted: the refusal box runs a loop of its own, which the
          // script must answer from outside this step.
          QTimer::singleShot(0, d, [d] { clickControl(d, "1"); });
        })
        .then([&](QWidget* box) {
          refusal = static_cast<QMessageBox*>(box)->text();
          static_cast<QMessageBox*>(box)->accept();
        })
        .then([&](QWidget* d) {
          d->findChild<QLineEdit*>("101")->setText("http://127.0.0.1:5232/anna/");
          d->findChild<QLineEdit*>("102")->setText("anna");
          d->findChild<QLineEdit*>("103")->setText("geheim");
          d->findChild<QSpinBox*>("105")->setValue(15);
          auto* table = d->findChild<QTableWidget*>("106");
          table->item(0, 1)->setText("/anna/raum/");
          clickControl(d, "1");
        });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(script.finished());
    QVERIFY(!keepEnabled);
    QVERIFY2(refusal.contains("Kennwort"), qPrintable(refusal));
    const SyncSettings after = dialog.settings();
    QCOMPARE(QString::fromStdString(after.serverUrl), QString("http://127.0.0.1:5232/anna/"));
    QCOMPARE(QString::fromStdString(after.user), QString("anna"));
    QCOMPARE(after.intervalMinutes, 15);
    QCOMPARE(QString::fromStdString(after.collectionOf.at(4)), QString("/anna/raum/"));
    QCOMPARE(dialog.password(), QString("geheim"));
    QVERIFY(!dialog.keepPassword());
  }

  void conflictsDialogCollectsOneChoicePerConflict() {
    TempProgramDirectory directory;
    MasterData data;
    std::vector<ConflictReport> conflicts(2);
    conflicts[0].kind = ConflictKind::both;
    conflicts[0].uid = "eins";
    conflicts[0].hasLocal = conflicts[0].hasServer = true;
    // Texts as long as the store holds: the choice column must stay in view.
    conflicts[0].local.setText("Hier " + std::string(95, 'x'));
    conflicts[0].server.setText("Dort " + std::string(95, 'y'));
    conflicts[1].kind = ConflictKind::clash;
    conflicts[1].uid = "zwei";
    conflicts[1].hasServer = true;
    SyncConflictsDialog dialog(nullptr, conflicts, data);
    QString shownHere, shownThere, clashHere;
    bool choiceInView = false;
    ModalScript script;
    script.then([&](QWidget* d) {
      auto* table = d->findChild<QTableWidget*>("103");
      shownHere = table->item(0, 1)->text();
      shownThere = table->item(0, 2)->text();
      clashHere = table->item(1, 1)->text();
      const int x = table->columnViewportPosition(3);
      choiceInView = x >= 0 && x + 40 <= table->viewport()->width();
      if (!qEnvironmentVariableIsEmpty("LUMO_SCREENSHOT"))
        d->grab().save(qEnvironmentVariable("LUMO_SCREENSHOT"));
      table->selectRow(0);
      clickControl(d, "102");  // moves on to the next row
      clickControl(d, "101");
      clickControl(d, "2");
    });
    dialog.exec();
    QVERIFY(script.finished());
    QVERIFY(shownHere.contains("Hier"));
    QVERIFY(shownThere.contains("Dort"));
    QVERIFY(choiceInView);
    // A server event not yet here was not deleted here.
    QCOMPARE(clashHere, QString("(noch nicht hier)"));
    QCOMPARE(dialog.choices().size(), std::size_t(2));
    QVERIFY(dialog.choices().at("eins") == Resolution::takeServer);
    QVERIFY(dialog.choices().at("zwei") == Resolution::keepMine);
  }
};

QTEST_MAIN(SyncDialogsTest)
#include "sync_dialogs_uitest.moc"
