// The master-data dialogs: adding, renaming and editing departments and
// areas with their checks (a refused entry keeps the dialog and its
// entries), deleting with the appointments deleted or moved in the store,
// and the frame commands that close the views first.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QRadioButton>
#include <QtTest>

#include "app/main_frame.h"
#include "app/ui/ui_test_support.h"
#include "common/character_set.h"
#include "common/codepage.h"
#include "common/scripted_prompts.h"
#include "common/storable_text.h"
#include "common/ui/mdi_child.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_checks.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "masterdata/ui/master_commands.h"
#include "masterdata/ui/master_list_dialog.h"
#include "masterdata/ui/master_record_edit.h"
#include "resources/command_ids.h"
#include "common/string_table.h"
#include "store/appointment_store.h"
#include "support/ui/stand_in_windows.h"

namespace {

// Controls carry their number as object name, in decimal. The result is null if the dialog has no
// such control or it is of another type.
template <typename T>
T* controlOf(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QString::number(id));
}

// Reads the rows as displayed, which can be compared with the data behind them. A dialog without
// the list gives an empty result.
QStringList rows(QWidget* dialog) {
  QStringList names;
  auto* list = controlOf<QListWidget>(dialog, 102);
  for (int i = 0; list && i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

// Runs `action` and answers the dialogs it opens with `steps`. A step of a
// ModalScript cannot be answered by the same script (its timer does not fire
// again while a step runs), so the dialogs opened from within a step get a
// script of their own. False when a step was left unused.
bool answering(const std::function<void()>& action, std::vector<ModalScript::Step> steps) {
  ModalScript script;
  // The steps are used up in the order in which the dialogs open, one step for each dialog shown.
  for (ModalScript::Step& step : steps) script.then(std::move(step));
  // Blocks while a modal dialog is open, so the script has to be complete before this call.
  action();
  return script.finished();
}

void chooseRow(QWidget* dialog, int row) { controlOf<QListWidget>(dialog, 102)->setCurrentRow(row); }

// The string numbers of the boxes shown, in order.
QList<int> messages(const ScriptedPrompts& prompts) {
  // Translates each recorded text back to its number by comparing it with the candidates. A text
  // that matches none becomes 0 and so still fails the comparison in the test.
  QList<int> numbers;
  for (const ScriptedPrompts::Shown& shown : prompts.shown()) {
    int number = 0;
    for (int candidate : {kMsgNoName, kMsgDepartmentExists, kMsgLastDepartment, kMsgAreaExists,
                          kMsgLastArea, kMsgBadDuration, kMsgSameDepartment, kMsgSameArea})
      if (shown.text == stringText(candidate)) number = candidate;
    numbers << number;
  }
  return numbers;
}

// Note the order: the id of the area comes before the id of its department, and both have the same
// type, so the compiler does not notice a swap.
Area makeArea(const char* name, MasterId id, MasterId department, std::int16_t duration = 30,
              std::uint8_t symbol = 1) {
  Area area;
  area.name = name;
  area.id = id;
  area.departmentId = department;
  area.normalDuration = duration;
  area.symbol = symbol;
  return area;
}

}  // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it. A test fills
// data_, prepares a ModalScript and then makes the blocking call; the script answers the windows
// while the call runs, and the results are checked once it has returned. Message boxes go to the
// ScriptedPrompts and use up no step. In the dialogs "1" confirms and "2" cancels; in the list
// "103" adds, "104" edits and "105" deletes.
class MasterListDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Starts each test from empty lists and an empty directory of its own. Each scope is created
  // after the object it refers to, and the store is opened last because it needs the directory.
  void init() {
    directory_ = std::make_unique<TempProgramDirectory>(false);
    data_ = std::make_unique<MasterData>();
    scopedData_ = std::make_unique<ScopedMasterData>(*data_);
    prompts_ = std::make_unique<ScriptedPrompts>(MessageResult::ok);
    scopedPrompts_ = std::make_unique<ScopedPrompts>(*prompts_);
    store_ = AppointmentStore::open(directory_->path());
    QVERIFY(store_);
  }

  // Tears down in the reverse order of init: the store goes before the directory with its files,
  // and each scope before the object it refers to.
  void cleanup() {
    store_.reset();
    scopedPrompts_.reset();
    prompts_.reset();
    scopedData_.reset();
    data_.reset();
    directory_.reset();
    // A window left open by one test would be found by the script of the next one, so it is
    // reported here.
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void departmentsAreAddedAndRenamedWithTheChecks() {
    data_->departments.add({"Verkauf", 0});
    data_->departments.add({"Lager", 1});
    int viewsClosed = 0;
    // -1 is a value the step cannot produce, so a list that never opened cannot pass as one that
    // opened before the views were closed.
    int closedBeforeList = -1;
    QStringList atStart, afterNew, afterRename;
    int firstSelected = -1;
    QString keptAfterRefusal, presetForRename;

    bool newAnswered = false, renameAnswered = false;
    int nameLength = 0;
    ModalScript script;
    // The warning is the first window of editMasterData. The list follows only when it is
    // confirmed.
    script.then([](QWidget* warning) { clickControl(warning, "1"); })
        .then([&](QWidget* list) {
          closedBeforeList = viewsClosed;
          atStart = rows(list);
          firstSelected = controlOf<QListWidget>(list, 102)->currentRow();
          // "&Neu": LAGER is Lager in other capitals, then Büro is taken.
          newAnswered = answering([&] { clickControl(list, "103"); },
                                  {[&](QWidget* input) {
                                     // Read while the input is open, since the dialog is gone by
                                     // the time the checks run.
                                     nameLength = controlOf<QLineEdit>(input, 101)->maxLength();
                                     controlOf<QLineEdit>(input, 101)->setText("LAGER");
                                     clickControl(input, "1");
                                   },
                                   [&](QWidget* input) {
                                     // The refusal was recorded as a prompt, so this step meets
                                     // the input again with the refused text still in it.
                                     keptAfterRefusal = controlOf<QLineEdit>(input, 101)->text();
                                     controlOf<QLineEdit>(input, 101)
                                         ->setText(QString::fromUtf8("Büro"));
                                     clickControl(input, "1");
                                   }});
          afterNew = rows(list);
          // "&Editieren" on Lager: empty, then verkauf, then Lagerhalle.
          chooseRow(list, 1);
          renameAnswered = answering([&] { clickControl(list, "104"); },
                                     {[&](QWidget* input) {
                                        presetForRename = controlOf<QLineEdit>(input, 101)->text();
                                        // An empty name is refused with kMsgNoName. The next step
                                        // then tries a name that another department has in
                                        // different capitals, and the third is accepted.
                                        controlOf<QLineEdit>(input, 101)->clear();
                                        clickControl(input, "1");
                                      },
                                      [](QWidget* input) {
                                        controlOf<QLineEdit>(input, 101)->setText("verkauf");
                                        clickControl(input, "1");
                                      },
                                      [](QWidget* input) {
                                        controlOf<QLineEdit>(input, 101)->setText("Lagerhalle");
                                        clickControl(input, "1");
                                      }});
          afterRename = rows(list);
          clickControl(list, "1");
        });
    // Returns when the list is closed. The callback counts its calls, which shows that the views
    // are closed once and before the list appears.
    editMasterData(nullptr, MasterKind::departments, directory_->path(), store_.get(),
                   [&] { ++viewsClosed; });

    QVERIFY(script.finished());
    QVERIFY(newAnswered);
    QCOMPARE(nameLength, 254);  // the department name field
    QVERIFY(renameAnswered);
    QCOMPARE(closedBeforeList, 1);
    QCOMPARE(atStart, QStringList({"Verkauf", "Lager"}));
    QCOMPARE(firstSelected, 0);
    QCOMPARE(keptAfterRefusal, QString("LAGER"));
    QCOMPARE(afterNew, QStringList({"Verkauf", "Lager", QString::fromUtf8("Büro")}));
    QCOMPARE(presetForRename, QString("Lager"));
    QCOMPARE(afterRename, QStringList({"Verkauf", "Lagerhalle", QString::fromUtf8("Büro")}));
    // Three refusals in the order they happened: LAGER as a new name, the empty name, and verkauf
    // as the new name of Lager.
    QCOMPARE(messages(*prompts_),
             QList<int>({kMsgDepartmentExists, kMsgNoName, kMsgDepartmentExists}));
    // Ids 0 and 1 are taken, so the new department gets 2.
    QCOMPARE(int(data_->departments.at(2).id), 2);

    // Reads the file back into a separate list, to show that the changes were saved and not just
    // made in memory.
    DepartmentList reread;
    QVERIFY(loadDepartmentList(directory_->path(), &reread));
    QCOMPARE(reread.count(), 3);
    QCOMPARE(toQt(reread.at(1).name), QString("Lagerhalle"));
    QCOMPARE(toQt(reread.at(2).name), QString::fromUtf8("Büro"));
    // There was no file at the start of the run, so there is no backup.
    QVERIFY(!fileSystem().exists(directory_->path() + "LUMO.AB~"));
  }

  // Cancelling the input must leave the list unmodified, and closing an unmodified list must not
  // write LUMO.ABT.
  void aNewDepartmentDeclinedChangesNothing() {
    data_->departments.add({"Verkauf", 0});
    bool answered = false;
    ModalScript script;
    script.then([](QWidget* warning) { clickControl(warning, "1"); })
        .then([&](QWidget* list) {
          answered = answering([&] { clickControl(list, "103"); },
                               {[](QWidget* input) { clickControl(input, "2"); }});
          clickControl(list, "1");
        });
    editMasterData(nullptr, MasterKind::departments, directory_->path(), store_.get(), {});
    QVERIFY(script.finished());
    QVERIFY(answered);
    QCOMPARE(data_->departments.count(), 1);
    QVERIFY(!data_->departments.modified());
    QVERIFY(!fileSystem().exists(directory_->path() + "LUMO.ABT"));
  }

  void areaChecksRunInOrderAndKeepTheEntries() {
    // The ids 5 and 1 differ from the positions 0 and 1, so a lookup that confuses id and position
    // would preset the wrong department for the area with department 5.
    data_->departments.add({"Verkauf", 5});
    data_->departments.add({"Lager", 1});
    data_->areas.add(makeArea("Halle", 0, 1));
    // A separate copy of the second area; the dialog edits this one and the entry in the list
    // stays as it was.
    Area area = makeArea("Kunde", 3, 5, 30, 42);
    data_->areas.add(area);

    // The first entry has a bad duration and an empty name but must report the duration, which
    // proves the order. 0 and 1445 lie outside 5 to 1440, and 7 and 3 are not multiples of 5.
    // HALLE matches the area Halle despite its capitals.
    struct Entry {
      const char* name;
      // Kept as text, because one of the entries types a letter.
      const char* duration;
    };
    // Duration first, then the empty name, then a name another area has.
    const Entry refused[] = {{"", "7"},    {"Raum", "0"},   {"Raum", "1445"}, {"Raum", "3"},
                             {"Raum", "x"}, {"", "30"},     {"HALLE", "30"}};
    QString presetName, presetDuration, presetDepartment, presetSymbol;
    QStringList kept;
    QString lastSymbolEntry;
    QStringList symbolEntries;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // The control numbers belong to the area dialog here: 102 is the duration and 103 the
      // department, while in the list dialog they are the list box and the button for a new entry.
      auto* name = controlOf<QLineEdit>(dialog, 101);
      auto* duration = controlOf<QLineEdit>(dialog, 102);
      auto* department = controlOf<QComboBox>(dialog, 103);
      auto* symbol = controlOf<QComboBox>(dialog, 104);
      // The presets are noted before anything is changed, and compared after the dialog has
      // closed.
      presetName = name->text();
      presetDuration = duration->text();
      presetDepartment = department->currentText();
      presetSymbol = symbol->currentText();
      lastSymbolEntry = symbol->itemText(symbol->count() - 1);
      for (int i = 0; i < symbol->count(); ++i) symbolEntries << symbol->itemText(i);
      department->setCurrentIndex(1);
      symbol->setCurrentIndex(64);  // '@'
      for (const Entry& entry : refused) {
        name->setText(QString::fromUtf8(entry.name));
        duration->clear();
        // Typed key by key, because setText would bypass a validator or input filter of the field.
        QTest::keyClicks(duration, entry.duration);
        clickControl(dialog, "1");
        // Records whether the dialog is still open and what its fields hold. The first refusal
        // gives "1||7|Lager|64": open, no name, duration 7, the department chosen above and symbol
        // index 64.
        kept << QString("%1|%2|%3|%4|%5")
                    .arg(dialog->isVisible())
                    .arg(name->text(), duration->text(), department->currentText())
                    .arg(symbol->currentIndex());
      }
      name->setText("Kundenraum");
      duration->clear();
      QTest::keyClicks(duration, "1440");
      clickControl(dialog, "1");
      // Cancels if the last entry was refused after all; otherwise editArea would wait for ever
      // for the dialog to close.
      if (dialog->isVisible()) clickControl(dialog, "2");
    });
    QVERIFY(editArea(nullptr, *data_, &area));
    QVERIFY(script.finished());

    QCOMPARE(presetName, QString("Kunde"));
    QCOMPARE(presetDuration, QString("30"));
    QCOMPARE(presetDepartment, QString("Verkauf"));
    QCOMPARE(presetSymbol, QString(" *  (#42)"));
    QCOMPARE(lastSymbolEntry, QString::fromUtf8(" ÿ  (#255)"));
    // The control codes show the DOS edition's pictures, tab among them.
    QCOMPARE(symbolEntries.value(0), QString::fromUtf8(" ☺  (#1)"));
    // The number shown is the index plus one, as the list starts at #1: index 2 is #3 and index
    // 126 is #127.
    QCOMPARE(symbolEntries.value(2), QString::fromUtf8(" ♥  (#3)"));
    QCOMPARE(symbolEntries.value(8), QString::fromUtf8(" ○  (#9)"));
    QCOMPARE(symbolEntries.value(30), QString::fromUtf8(" ▼  (#31)"));
    QCOMPARE(symbolEntries.value(126), QString::fromUtf8(" ⌂  (#127)"));
    QCOMPARE(messages(*prompts_),
             QList<int>({kMsgBadDuration, kMsgBadDuration, kMsgBadDuration, kMsgBadDuration,
                         kMsgBadDuration, kMsgNoName, kMsgAreaExists}));
    // Compared first, so that the indexing below cannot run past the end when the step stopped
    // early.
    QCOMPARE(kept.size(), 7);
    QCOMPARE(kept[0], QString("1||7|Lager|64"));
    QCOMPARE(kept[6], QString("1|HALLE|30|Lager|64"));
    QCOMPARE(toQt(area.name), QString("Kundenraum"));
    QCOMPARE(int(area.normalDuration), 1440);
    // The second department was chosen, and the area receives the id of that department.
    QCOMPARE(int(area.departmentId), 1);
    // The symbol is the chosen index plus one, so 64 is stored as 65.
    QCOMPARE(int(area.symbol), 65);
    // The dialog works on the copy: the list is changed by its caller.
    QCOMPARE(toQt(data_->areas.at(1).name), QString("Kunde"));
  }

  // A name with a character the character set cannot hold is refused with
  // lumo add's message and the dialog stays open; never stored as "?".
  void namesOutsideTheCharacterSetAreRefused() {
    // The set decides the outcome: Windows-1252 has a euro sign and the DOS set has none, so the
    // first name would be accepted under ansi.
    ScopedCharacterSet set(CharacterSet::ascii);
    data_->departments.add({"Verkauf", 5});
    Area area = makeArea("Kunde", 3, 5);
    data_->areas.add(area);
    bool areaKeptOpen = false;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      auto* name = controlOf<QLineEdit>(dialog, 101);
      name->setText(QString::fromUtf8("Raum €"));
      clickControl(dialog, "1");
      areaKeptOpen = dialog->isVisible() && name->text() == QString::fromUtf8("Raum €");
      // The u umlaut exists in the DOS set, so the same dialog accepts this name on the second
      // attempt.
      name->setText(QString::fromUtf8("Raum Süd"));
      clickControl(dialog, "1");
    });
    QVERIFY(editArea(nullptr, *data_, &area));
    QVERIFY(areaKeptOpen);
    QCOMPARE(toQt(area.name), QString::fromUtf8("Raum Süd"));

    Department department = data_->departments.at(0);
    bool departmentKeptOpen = false;
    ModalScript rename;
    rename.then([&](QWidget* dialog) {
      auto* name = controlOf<QLineEdit>(dialog, 101);
      name->setText(QString::fromUtf8("Łódź"));
      clickControl(dialog, "1");
      departmentKeptOpen = dialog->isVisible();
      clickControl(dialog, "2");
    });
    // After the refusal the dialog is cancelled, so the call returns false and the department
    // keeps its name.
    QVERIFY(!editDepartment(nullptr, data_->departments, &department));
    QVERIFY(departmentKeptOpen);
    QCOMPARE(toQt(department.name), QString("Verkauf"));

    // Two prompts, the area first and then the department. textFault works in UTF-8 while the
    // prompts hold Windows-1252, hence the conversion.
    QCOMPARE(prompts_->shown().size(), std::size_t(2));
    QCOMPARE(prompts_->shown()[0].text,
             utf8ToAnsi(textFault("Raum €", CharacterSet::ascii)));
    QCOMPARE(prompts_->shown()[1].text, utf8ToAnsi(textFault("Łódź", CharacterSet::ascii)));
  }

  void anAreaWhoseDepartmentIsGoneKeepsItsDepartment() {
    data_->departments.add({"Verkauf", 5});
    Area area = makeArea("Kunde", 3, 9);
    data_->areas.add(area);
    // Starts at 0, a valid index, so that the expected -1 can come only from the step.
    int shownDepartment = 0;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      shownDepartment = controlOf<QComboBox>(dialog, 103)->currentIndex();
      // Confirms without touching anything. The list already holds Kunde, but the entry being
      // edited does not count as a duplicate of itself.
      clickControl(dialog, "1");
    });
    QVERIFY(editArea(nullptr, *data_, &area));
    // -1 means that the box shows no department, since id 9 is not in the list. Confirming in that
    // state must keep 9 and not replace it with the first department.
    QCOMPARE(shownDepartment, -1);
    QCOMPARE(int(area.departmentId), 9);
  }

  void areasAreAddedAndEditedThroughTheList() {
    data_->departments.add({"Verkauf", 5});
    data_->areas.add(makeArea("Halle", 0, 5));
    QString caption, label;
    QStringList after;
    bool answeredNew = false, answeredEdit = false;
    ModalScript script;
    script.then([](QWidget* warning) { clickControl(warning, "1"); })
        .then([&](QWidget* list) {
          caption = list->windowTitle();
          label = controlOf<QLabel>(list, 101)->text();
          answeredNew = answering([&] { clickControl(list, "103"); },
                                  {[](QWidget* dialog) {
                                    // Only the name is entered, so the remaining fields of the new
                                    // area come from the presets of the dialog and are checked at
                                    // the end.
                                    controlOf<QLineEdit>(dialog, 101)->setText("Theke");
                                    clickControl(dialog, "1");
                                  }});
          auto* box = controlOf<QListWidget>(list, 102);
          answeredEdit = answering(
              [&] {
                // The row is made current before the signal, as a real double click would do.
                // Emitting the signal spares the test from working out mouse positions.
                box->setCurrentRow(0);
                emit box->itemDoubleClicked(box->item(0));
              },
              {[](QWidget* dialog) {
                controlOf<QLineEdit>(dialog, 101)->setText(QString::fromUtf8("Große Halle"));
                clickControl(dialog, "1");
              }});
          after = rows(list);
          clickControl(list, "1");
        });
    editMasterData(nullptr, MasterKind::areas, directory_->path(), store_.get(), {});
    QVERIFY(script.finished());
    QVERIFY(answeredNew);
    QVERIFY(answeredEdit);
    QCOMPARE(caption, QString("Bereiche editieren"));
    QCOMPARE(label, QString("&Bereiche:"));
    // The renamed area stays in its row and the new one is appended.
    QCOMPARE(after, QStringList({QString::fromUtf8("Große Halle"), "Theke"}));
    AreaList reread;
    QVERIFY(loadAreaList(directory_->path(), &reread));
    QCOMPARE(reread.count(), 2);
    QCOMPARE(toQt(reread.at(0).name), QString::fromUtf8("Große Halle"));
    // Id 0 belongs to Halle, so Theke gets 1. Its department 5 is the only one there is, and its
    // duration of 5 is the preset.
    QCOMPARE(int(reread.at(1).id), 1);
    QCOMPARE(int(reread.at(1).departmentId), 5);
    QCOMPARE(int(reread.at(1).normalDuration), 5);
  }

  void deletingADepartmentDeletesAndMovesItsAppointments() {
    // Ids no longer equal positions, as after earlier deletions.
    data_->departments.add({"Verkauf", 5});
    data_->departments.add({"Lager", 1});
    data_->departments.add({"Einkauf", 2});
    data_->areas.add(makeArea("Kunde", 3, 5));
    data_->areas.add(makeArea("Halle", 0, 1));
    data_->areas.add(makeArea("Theke", 7, 5));
    // a and b belong to department 5, c and d to department 1. d lies in the area Kunde, which
    // belongs to the department being deleted, so it is affected although its own department
    // stays.
    addAppointment(5, 3, "a");
    addAppointment(5, 7, "b");
    addAppointment(1, 0, "c");
    addAppointment(1, 3, "d");

    QStringList afterCancel, afterDelete;
    QString askedDepartment, firstArea, secondArea;
    bool removePreset = false;
    int appointmentsAfterCancel = 0;
    bool cancelAnswered = false, deleteAnswered = false;
    // The answers in order: move the appointments of Verkauf, pick Verkauf itself and be refused,
    // pick Lager, delete the appointments of Kunde, move those of Theke, pick Halle. The order
    // depends on the order of the areas added above.
    std::vector<ModalScript::Step> deletion = {
        [&](QWidget* question) {
          askedDepartment =
              question->windowTitle() + "|" + controlOf<QLabel>(question, 101)->text();
          // Switches from the preset, which deletes the appointments, to moving them. A selection
          // dialog follows only for moving.
          controlOf<QRadioButton>(question, 103)->setChecked(true);
          clickControl(question, "1");
        },
        [](QWidget* select) {
          chooseRow(select, 0);  // the department being deleted
          clickControl(select, "1");
        },
        [](QWidget* select) {
          // The selection is still open after the refusal. Row 1 is Lager, as Verkauf has not been
          // removed from the list yet.
          chooseRow(select, 1);
          clickControl(select, "1");
        },
        // The areas of the department follow, each asking about its own.
        [&](QWidget* question) {
          firstArea = question->windowTitle() + "|" + controlOf<QLabel>(question, 101)->text();
          // Leaves the preset in place, so a and d are deleted with the area.
          clickControl(question, "1");
        },
        [&](QWidget* question) {
          secondArea = controlOf<QLabel>(question, 101)->text();
          controlOf<QRadioButton>(question, 103)->setChecked(true);
          clickControl(question, "1");
        },
        [](QWidget* select) {
          // Kunde is gone by now, so row 0 is Halle.
          chooseRow(select, 0);
          clickControl(select, "1");
        }};
    ModalScript script;
    script.then([](QWidget* warning) { clickControl(warning, "1"); })
        .then([&](QWidget* list) {
          // No row is chosen first, because the list opens with row 0 selected, which is Verkauf.
          cancelAnswered = answering([&] { clickControl(list, "105"); },
                                     {[&](QWidget* question) {
                                       removePreset =
                                           controlOf<QRadioButton>(question, 102)->isChecked();
                                       clickControl(question, "2");
                                     }});
          afterCancel = rows(list);
          // Counted between the two attempts, to show that cancelling left all four appointments
          // in place.
          appointmentsAfterCancel = countAll();
          // The steps refer to local variables of this test by reference, which is fine because
          // they run before the test ends.
          deleteAnswered = answering([&] { clickControl(list, "105"); }, std::move(deletion));
          afterDelete = rows(list);
          clickControl(list, "1");
        });
    editMasterData(nullptr, MasterKind::departments, directory_->path(), store_.get(), {});
    QVERIFY(script.finished());
    QVERIFY(cancelAnswered);
    QVERIFY(deleteAnswered);
    QVERIFY(removePreset);
    QCOMPARE(afterCancel, QStringList({"Verkauf", "Lager", "Einkauf"}));
    QCOMPARE(appointmentsAfterCancel, 4);
    QCOMPARE(askedDepartment, QString::fromUtf8("Abteilung löschen|Verkauf"));
    // The one message comes from picking Verkauf as the target for its own appointments.
    QCOMPARE(messages(*prompts_), QList<int>({kMsgSameDepartment}));
    QCOMPARE(firstArea, QString::fromUtf8("Bereich löschen|Kunde"));
    QCOMPARE(secondArea, QString("Theke"));
    QCOMPARE(afterDelete, QStringList({"Lager", "Einkauf"}));
    QCOMPARE(data_->areas.count(), 1);
    QCOMPARE(toQt(data_->areas.at(0).name), QString("Halle"));
    // a and d went with Kunde, b moved from Theke to Halle and to Lager.
    QCOMPARE(textsOf(false, 1), QStringList({"b", "c"}));
    // The same two appointments must appear by area as well, so that the move of b updated both
    // its department and its area.
    QCOMPARE(textsOf(true, 0), QStringList({"b", "c"}));
    QCOMPARE(countAll(), 2);
    // Nothing may still refer to the deleted department.
    QVERIFY(textsOf(false, 5).isEmpty());

    // Deleting a department also removes areas, so both files have to be written. Both are read
    // back.
    DepartmentList departments;
    AreaList areas;
    QVERIFY(loadDepartmentList(directory_->path(), &departments));
    QVERIFY(loadAreaList(directory_->path(), &areas));
    QCOMPARE(departments.count(), 2);
    QCOMPARE(areas.count(), 1);
  }

  // The refusal comes as a message before any question, so the click on delete needs no script of
  // its own.
  void theLastAreaIsNotDeleted() {
    data_->departments.add({"Verkauf", 0});
    data_->areas.add(makeArea("Halle", 0, 0));
    QStringList after;
    ModalScript script;
    script.then([](QWidget* warning) { clickControl(warning, "1"); })
        .then([&](QWidget* list) {
          clickControl(list, "105");
          after = rows(list);
          clickControl(list, "1");
        });
    editMasterData(nullptr, MasterKind::areas, directory_->path(), store_.get(), {});
    QVERIFY(script.finished());
    QCOMPARE(messages(*prompts_), QList<int>({kMsgLastArea}));
    QCOMPARE(after, QStringList({"Halle"}));
  }

  void theFrameCommandsCloseTheViewsAfterTheWarning() {
    data_->departments.add({"Verkauf", 0});
    data_->areas.add(makeArea("Halle", 0, 0));
    MainFrame frame;
    installMasterDataCommands(frame, directory_->path(), store_.get());
    // A QPointer becomes null when its window is destroyed, which makes closing visible to the
    // test without touching a deleted object.
    QPointer<ViewStandIn> view = new ViewStandIn;
    QPointer<CalendarStandIn> calendar = new CalendarStandIn;
    frame.addChildWindow(view);
    frame.addChildWindow(calendar);

    bool listOpened = false;
    {
      // The second step must stay unused. It is there to note and close a list that opened in
      // spite of the refusal, so that the test fails instead of hanging. The block ends this
      // script before the next one starts.
      ModalScript declined;
      declined.then([](QWidget* warning) { clickControl(warning, "2"); })
          .then([&](QWidget* list) {
            listOpened = true;
            clickControl(list, "1");
          });
      frame.dispatchCommand(kCmdEditAreas);
      // Exactly one window was answered, the warning.
      QCOMPARE(declined.answered(), 1);
    }
    QVERIFY(!listOpened);
    QVERIFY(view);

    QString caption;
    // Starts with the value that fails, so a step that never ran cannot pass.
    bool viewOpenWithList = true;
    ModalScript confirmed;
    confirmed.then([](QWidget* warning) { clickControl(warning, "1"); })
        .then([&](QWidget* list) {
          caption = list->windowTitle();
          // Looked at while the list is open, which shows that the view was closed before it and
          // not merely by the end of the command.
          viewOpenWithList = !view.isNull();
          clickControl(list, "1");
        });
    frame.dispatchCommand(kCmdEditDepartments);
    QVERIFY(confirmed.finished());
    QCOMPARE(caption, QString("Abteilung editieren"));
    QVERIFY(!viewOpenWithList);
    // The calendar window is still there: closing the views spares it.
    QVERIFY(calendar);
  }

 private:
  // All appointments share one day, so they differ in department, area and text. The QVERIFY
  // leaves this helper but not the test that called it.
  void addAppointment(MasterId department, MasterId area, const char* text) {
    Appointment appointment = Appointment::makeNew(2460000, department);
    appointment.record.area = area;
    appointment.record.startTime = -1;
    appointment.record.setText(text);
    QVERIFY(store_->storeAppointment(appointment));
  }

  // The range from 0 to the largest 32-bit integer covers the day of every appointment made here.
  // The texts are sorted, so the order in the store does not matter, and a failed listing gives
  // "(failed)" to tell it from an empty one.
  QStringList textsOf(bool area, MasterId id) {
    AppointmentList list;
    const bool listed = area ? store_->listByArea(list, id, 0, 2147483647)
                             : store_->listByDepartment(list, id, 0, 2147483647);
    QStringList texts;
    if (!listed) return {"(failed)"};
    for (const Appointment& a : list.entries()) texts << toQt(a.record.textString());
    texts.sort();
    return texts;
  }

  // Visits the records directly, without a department or area, so appointments left under a
  // deleted id are counted too. Returning true continues the walk.
  int countAll() {
    int count = 0;
    store_->forEachRecord([&](const Appointment&) {
      ++count;
      return true;
    });
    return count;
  }

  // Held by pointers, so that init can build them anew for each test and cleanup can release them
  // in a fixed order.
  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<MasterData> data_;
  std::unique_ptr<ScopedMasterData> scopedData_;
  std::unique_ptr<ScriptedPrompts> prompts_;
  std::unique_ptr<ScopedPrompts> scopedPrompts_;
  std::unique_ptr<AppointmentStore> store_;
};

// Supplies main with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(MasterListDialogTest)
#include "master_list_dialog_uitest.moc"
