// The selection dialogs ABTSEL and BERSEL: list order, the first entry
// preselected, the heading, OK and double click give the id, Abbruch and
// an empty list give 32767.
#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include "app/ui/ui_test_support.h"
#include "masterdata/master_data.h"
#include "masterdata/ui/master_selection.h"

namespace {

// Both selection dialogs name their list 102, so one helper serves the two.
QListWidget* listOf(QWidget* dialog) { return dialog->findChild<QListWidget*>("102"); }

}  // namespace

// Calls the selection functions directly and compares the returned flag and the id written through
// the pointer.
class MasterSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    data_ = std::make_unique<MasterData>();
    scoped_ = std::make_unique<ScopedMasterData>(*data_);
    data_->departments.add({"Verkauf", 5});
    data_->departments.add({"Lager", 1});
    // Halle has id 0 at row 1, so the area test would notice a row returned in place of an id.
    // Lager could not show this, being id 1 at row 1.
    Area area;
    area.name = "Kunde";
    area.id = 3;
    data_->areas.add(area);
    area.name = "Halle";
    area.id = 0;
    data_->areas.add(area);
  }
  void cleanup() {
    // The scoped object refers to `data_` and therefore goes first.
    scoped_.reset();
    data_.reset();
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void okGivesTheSelectedDepartment() {
    QString caption, heading, label;
    QStringList names;
    int preselected = -1;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      caption = dialog->windowTitle();
      heading = dialog->findChild<QLabel*>("103")->text();
      label = dialog->findChild<QLabel*>("101")->text();
      for (int i = 0; i < listOf(dialog)->count(); ++i) names << listOf(dialog)->item(i)->text();
      preselected = listOf(dialog)->currentRow();
      listOf(dialog)->setCurrentRow(1);
      clickControl(dialog, "1");
    });
    // Starts at -1, which is no id in the test data, so the value checked must have been written
    // by the call.
    std::int16_t id = -1;
    QVERIFY(selectDepartment(nullptr, &id, "Termin verschieben nach"));
    QCOMPARE(int(id), 1);
    QCOMPARE(caption, QString::fromUtf8("Abteilung auswählen"));
    QCOMPARE(heading, QString("Termin verschieben nach"));
    QCOMPARE(label, QString("&Abteilung:"));
    QCOMPARE(names, QStringList({"Verkauf", "Lager"}));
    QCOMPARE(preselected, 0);
  }

  void aDoubleClickGivesTheArea() {
    QString caption;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      caption = dialog->windowTitle();
      QListWidget* list = listOf(dialog);
      list->setCurrentRow(1);
      // No button is clicked, so the double click alone has to accept the row and close the
      // dialog.
      emit list->itemDoubleClicked(list->item(1));
    });
    std::int16_t id = -1;
    QVERIFY(selectArea(nullptr, &id));
    // Id 0 is a valid result, which is why "none" needs a value of its own.
    QCOMPARE(int(id), 0);
    QCOMPARE(caption, QString::fromUtf8("Bereich auswählen"));
  }

  void cancelAndAnEmptyListGiveNone() {
    std::int16_t id = -1;
    {
      // The block ends the first script before the second is set up.
      ModalScript script;
      script.then([](QWidget* dialog) { clickControl(dialog, "2"); });
      QVERIFY(!selectArea(nullptr, &id, "x"));
      QCOMPARE(int(id), 32767);
    }
    data_->departments.clear();
    // Reset, because the 32767 left by the cancelled call would otherwise satisfy the last check.
    id = -1;
    ModalScript script;
    script.then([](QWidget* dialog) { clickControl(dialog, "1"); });
    QVERIFY(!selectDepartment(nullptr, &id));
    QCOMPARE(int(id), 32767);
  }

 private:
  std::unique_ptr<MasterData> data_;
  std::unique_ptr<ScopedMasterData> scoped_;
};

QTEST_MAIN(MasterSelectionTest)
#include "master_selection_uitest.moc"
