// The resubmission dialogs on the shipped calendar: what each shows for a
// new and for a stored rule, the messages of refused entries with the
// dialog staying open, the rule bytes handed back, Cancel and
// "Keine Wiedervorlage", and the kind choice of "WDVSEL".
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <array>

#include "app/program_objects.h"
#include "app/ui/ui_test_support.h"
#include "calendar/calendar_definition.h"
#include "common/scripted_prompts.h"
#include "common/ui/qt_text.h"
#include "recurrence/recurrence_kind.h"
#include "recurrence/recurrence_text.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "common/string_table.h"

namespace {

using EditRule = bool (*)(QWidget*, RecurrenceRule&);

// One row per rule dialog, so a single test body can drive them all. It holds just the control ids
// that differ between the dialogs; 101, 1, 2 and 3 mean the same everywhere and are written out in
// the tests.
struct DialogCase {
  const char* resource;
  EditRule edit;
  // The other holiday choices lie at fixed distances in the rows below: exact+1 stands for mode
  // -1, exact+2 for mode 1 and unlimited+1 for mode 2. For "WDVTAG" with exact 104, mode 1 is
  // therefore control 106.
  int exact;       // "Anzeigen"
  // Id of the edit with the number of repetitions; its text matters while the check box below is
  // clear.
  int count;
  // Id of the "unbegrenzt" check box, which makes the written count -1 whatever the count edit
  // holds.
  int unlimited;
};

// The resource name doubles as the dialog's object name, which the tests compare. A new dialog
// needs a row here before a data row can name it.
const DialogCase kDialogs[] = {
    {"WDVTAG", editDailyRule, 104, 107, 108},
    {"WDVMONATDATUM", editMonthDateRule, 105, 108, 109},
    {"WDVMONATWOCHE", editMonthWeekRule, 104, 107, 108},
    {"WDVMONATWT", editMonthWeekdayRule, 104, 107, 108},
    {"WDVJAHR", editYearRule, 102, 105, 106},
    {"WDVWOCHE", editWeekRule, 103, 106, 107},
    {"WDVBEIDES", editDayOnWeekdayRule, 103, 106, 107},
    {"WDVFT", editHolidayRule, 103, 106, 107},
};

// Looks the row up by the text of the name and returns a reference into the static table, so it
// stays valid for the whole run. An unknown name is a mistake in the test data and ends the
// program through qFatal, hence no return after the loop.
const DialogCase& dialogCase(const QString& resource) {
  for (const DialogCase& c : kDialogs)
    if (resource == c.resource) return c;
  qFatal("no dialog %s", qPrintable(resource));
}

// Finds a control by its resource id, which the dialogs carry as a decimal object name. The type
// takes part in the search, so a control of another class under the same id counts as missing; the
// warning then names the id and the dialog, which the null result cannot.
template <typename T>
T* child(QWidget* dialog, int id) {
  T* widget = dialog->findChild<T*>(QString::number(id));
  if (!widget) qWarning("no control %d in %s", id, qPrintable(dialog->objectName()));
  return widget;
}

// Reads what the user sees in a control, whichever of three classes it has. A missing control
// yields a marker text instead of an empty one, so it cannot pass for an empty field in a
// comparison.
QString text(QWidget* dialog, int id) {
  if (auto* edit = dialog->findChild<QLineEdit*>(QString::number(id))) return edit->text();
  if (auto* list = dialog->findChild<QComboBox*>(QString::number(id))) return list->currentText();
  if (auto* label = dialog->findChild<QLabel*>(QString::number(id))) return label->text();
  return "<missing>";
}

// "id=text" entries: an edit's text, a list's choice, a radio or check
// box checked with "id=x".
void enter(QWidget* dialog, const QStringList& entries) {
  // Entries are applied in the order given, so a later one acts on what an earlier one has
  // switched. The QFAIL below marks the test as failed but leaves just this function, not the test
  // that called it.
  for (const QString& entry : entries) {
    const int id = entry.section('=', 0, 0).toInt();
    // Everything after the first '=' is the value, so "101=" clears an edit and "107=" unchecks a
    // box. A list that is not editable keeps its choice when the text matches none of its items.
    const QString value = entry.section('=', 1);
    if (auto* edit = dialog->findChild<QLineEdit*>(QString::number(id)))
      edit->setText(value);
    else if (auto* list = dialog->findChild<QComboBox*>(QString::number(id)))
      list->setCurrentText(value);
    else if (auto* button = dialog->findChild<QAbstractButton*>(QString::number(id)))
      button->setChecked(value == "x");
    else
      QFAIL(qPrintable(QString("no control %1 in %2").arg(id).arg(dialog->objectName())));
  }
}

// Builds a rule in the order letter, count, mode, kind, parameters. Count and mode share a type,
// so the compiler does not notice when they are swapped: ruleOf(0, 5, 2, ...) is five times with
// mode 2.
RecurrenceRule ruleOf(std::uint8_t letter, std::int16_t count, std::int16_t mode,
                      RecurrenceKind kind, std::int16_t p1 = 0, std::int16_t p2 = 0,
                      std::int16_t p3 = 0) {
  RecurrenceRule rule;
  rule.calendarLetter = letter;
  rule.count = count;
  rule.holidayMode = mode;
  rule.kind = static_cast<std::uint8_t>(kind);
  // What the parameters mean depends on the kind: the yearly rule holds day, month and interval,
  // while most rows for other kinds put the interval or day first.
  rule.setParam(1, p1);
  rule.setParam(2, p2);
  rule.setParam(3, p3);
  return rule;
}

// The stored form of a rule as hex text. Comparing this instead of the fields also covers the
// layout on disk, and a failed QCOMPARE prints both byte rows so the differing position can be
// read off.
QByteArray bytesOf(const RecurrenceRule& rule) {
  std::array<std::uint8_t, RecurrenceRule::kSize> bytes{};
  rule.write(bytes.data());
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()).toHex(' ');
}

// Gives the first holiday of that name, or null. The pointer refers to the calendar's list, so the
// holidays must not be replaced while it is in use. Names are compared as stored, in the ANSI code
// page.
const Holiday* holidayNamed(const Calendar& calendar, const std::string& name) {
  for (const Holiday& holiday : calendar.holidays())
    if (holiday.name == name) return &holiday;
  return nullptr;
}

}  // namespace

// Makes the rule usable as a column type of the data tables below. The macro has to stand outside
// the unnamed namespace and before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(RecurrenceRule)

class RecurrenceDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function and again before each data row, so a row never sees the
  // calendar, messages or files of the one before.
  void init() {
    directory_ = std::make_unique<TempProgramDirectory>();
    calendar_ = loadCalendar(directory_->calendarFile());
    QVERIFY(calendar_);
    // A fixed current date keeps the yearly dialog independent of the day the test runs: it
    // proposes this date for a new rule and expects "15. 6.".
    calendar_->setCurrentDate(15, 6, 2024);
    // The dialogs take their calendar from this program-wide pointer, which does not own it;
    // calendar_ has to outlive its registration.
    setProgramCalendar(calendar_.get());
    // Answers message boxes with OK and records them, so a refused entry neither blocks the test
    // nor goes unnoticed.
    prompts_ = std::make_unique<ScriptedPrompts>(MessageResult::ok);
    installed_ = std::make_unique<ScopedPrompts>(*prompts_);
  }

  // Takes everything down in reverse order: the installed prompts before the object they refer to,
  // and the global calendar pointer before the calendar itself. The check for windows left open
  // comes last, because a failing QCOMPARE returns and would skip whatever followed it.
  void cleanup() {
    installed_.reset();
    prompts_.reset();
    setProgramCalendar(nullptr);
    calendar_.reset();
    directory_.reset();
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  // A new appointment's rule: "Anzeigen", "unbegrenzt", count 0, empty
  // value fields; Cancel hands nothing back.
  void newRuleOpensOnDefaults_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("shown");  // id=text of the value fields
    QTest::addColumn<QList<int>>("checked");
    // The third column is filled for the two dialogs that serve two kinds. Here 102 stands for
    // calendar days and 103 for working days; in "WDVMONATDATUM" the same pair is 103 and 104.
    QTest::newRow("WDVTAG") << "WDVTAG" << QStringList{"101="} << QList<int>{102};
    QTest::newRow("WDVMONATDATUM") << "WDVMONATDATUM" << QStringList{"101=", "102="}
                                   << QList<int>{103};
    QTest::newRow("WDVMONATWOCHE") << "WDVMONATWOCHE"
                                   << QStringList{"101=", "102=", "103=Montag"} << QList<int>{};
    QTest::newRow("WDVMONATWT") << "WDVMONATWT" << QStringList{"101=", "102=", "103=Montag"}
                                << QList<int>{};
    // The yearly dialog is the exception among the defaults: its interval starts at 1 and its date
    // at the current day, with day and month each padded to two places.
    QTest::newRow("WDVJAHR") << "WDVJAHR" << QStringList{"101=1", "110=15. 6."} << QList<int>{};
    QTest::newRow("WDVWOCHE") << "WDVWOCHE" << QStringList{"101=", "102=Montag"} << QList<int>{};
    QTest::newRow("WDVBEIDES") << "WDVBEIDES" << QStringList{"101=", "102=Montag"}
                               << QList<int>{};
    QTest::newRow("WDVFT") << "WDVFT" << QStringList{"101=", "102=Neujahr"} << QList<int>{};
  }

  void newRuleOpensOnDefaults() {
    QFETCH(QString, resource);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, checked);
    const DialogCase& c = dialogCase(resource);
    QStringList seen;
    bool exact = false, unlimited = false;
    QString count, title;
    ModalScript script;
    // The edit call below blocks until its dialog closes, so the script looks at the dialog from
    // inside that modal loop and copies what it sees into locals. The comparisons follow after the
    // call, where a failing one ends the test function itself.
    script.then([&](QWidget* dialog) {
      title = dialog->objectName() + ":" + dialog->windowTitle();
      for (const QString& entry : shown) {
        const int id = entry.section('=', 0, 0).toInt();
        seen << QString("%1=%2").arg(id).arg(text(dialog, id));
      }
      for (int id : checked) seen << QString("%1 checked %2").arg(id).arg(
                                 child<QRadioButton>(dialog, id)->isChecked());
      exact = child<QRadioButton>(dialog, c.exact)->isChecked();
      unlimited = child<QCheckBox>(dialog, c.unlimited)->isChecked();
      count = text(dialog, c.count);
      // Changes a field before Cancel, so that a dialog writing into the rule while the user types
      // would be caught by the isEmpty check at the end.
      enter(dialog, {QString("%1=7").arg(c.count)});
      clickControl(dialog, "2");
    });
    RecurrenceRule rule;
    QVERIFY(!c.edit(nullptr, rule));
    // Shows that the step really ran; a function that returned false without opening a dialog
    // would satisfy the line above as well.
    QVERIFY(script.finished());
    QCOMPARE(title, resource + ":Wiedervorlage");
    QStringList expected = shown;
    // QString::arg turns a bool into a number, so a checked button was recorded as "102 checked
    // 1".
    for (int id : checked) expected << QString("%1 checked 1").arg(id);
    QCOMPARE(seen, expected);
    QVERIFY(exact);
    QVERIFY(unlimited);
    QCOMPARE(count, QString("0"));
    QVERIFY(rule.isEmpty());
  }

  // A stored rule of the dialog's kind is shown, and O&k without a change
  // hands back the same rule, with the calendar letter the dialog writes.
  void storedRuleShownAndHandedBack_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<RecurrenceRule>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<RecurrenceRule>("written");
    QTest::addColumn<QString>("description");
    using K = RecurrenceKind;
    // The stored letter is 0 and the written one 'G': the daily dialog sets the letter of the
    // calendar in use. The weekly row further down shows the opposite, a stored 'G' written back
    // as 0.
    QTest::newRow("working days") << "WDVTAG" << ruleOf(0, 10, 1, K::WorkingDays, 3)
                                  << QStringList{"101=3", "103=x", "106=x", "107=10", "108="}
                                  << ruleOf('G', 10, 1, K::WorkingDays, 3)
                                  << "Jeden 3. Werktag (Wt. danach)  10 Mal";
    // Negative positions count from the end of the month, so -1 is the last working day. The
    // unlimited count is -1 too, and the count edit shows it as such beside the checked box.
    QTest::newRow("last working day") << "WDVMONATDATUM"
                                      << ruleOf(0, -1, -1, K::MonthWorkingDay, 1, -1)
                                      << QStringList{"101=1", "102=-1", "104=x", "106=x",
                                                     "108=-1", "109=x"}
                                      << ruleOf(0, -1, -1, K::MonthWorkingDay, 1, -1)
                                      << "Jeden 1. Mon. am 1.letzten Werktag (Wt. vorher)   "
                                         "unbegrenzt";
    // Weekdays count from 0 for Monday, so 6 is Sunday. The description is split after \xBC
    // because the following "b" is a hexadecimal digit and would otherwise be read as part of the
    // escape.
    QTest::newRow("month week") << "WDVMONATWOCHE" << ruleOf(0, 5, 2, K::MonthWeek, 2, -2, 6)
                                << QStringList{"101=2", "102=-2", "103=Sonntag", "109=x",
                                               "107=5", "108="}
                                << ruleOf(0, 5, 2, K::MonthWeek, 2, -2, 6)
                                << "Jeden 2. Mon. i. d. 2. letzten Woche So. (Ft. "
                                   "\xC3\xBC"
                                   "berspringen)  5 Mal";
    QTest::newRow("month weekday") << "WDVMONATWT" << ruleOf(0, 5, 2, K::MonthWeekday, 1, -1, 4)
                                   << QStringList{"101=1", "102=-1", "103=Freitag", "109=x"}
                                   << ruleOf(0, 5, 2, K::MonthWeekday, 1, -1, 4)
                                   << "Jeden 1. Mon. am 1. letzten Fr. (Ft. \xC3\xBC"
                                      "berspringen)  5 Mal";
    // The yearly rule keeps its interval in the third parameter, unlike the month and week rules,
    // which keep it in the first: 24, 12, 1 is 24 December of every year.
    QTest::newRow("year") << "WDVJAHR" << ruleOf(0, -1, -1, K::Year, 24, 12, 1)
                          << QStringList{"101=1", "110=24.12.", "103=x", "106=x"}
                          << ruleOf(0, -1, -1, K::Year, 24, 12, 1)
                          << "Jedes 1. Jahr am 24. 12. (Wt. vorher)   unbegrenzt";
    QTest::newRow("week") << "WDVWOCHE" << ruleOf('G', 3, 0, K::Week, 2, 0)
                          << QStringList{"101=2", "102=Montag", "103=x", "106=3", "107="}
                          << ruleOf(0, 3, 0, K::Week, 2, 0)
                          << "Alle 2 Wochen Montag. (exakt)  3 Mal";
    QTest::newRow("day on weekday") << "WDVBEIDES" << ruleOf(0, -1, 0, K::DayOnWeekday, 13, 4)
                                    << QStringList{"101=13", "102=Freitag", "107=x"}
                                    << ruleOf(0, -1, 0, K::DayOnWeekday, 13, 4)
                                    << "Wenn Freitag auf den 13. f\xC3\xA4llt (exakt)   unbegrenzt";
  }

  void storedRuleShownAndHandedBack() {
    QFETCH(QString, resource);
    QFETCH(RecurrenceRule, stored);
    QFETCH(QStringList, shown);
    QFETCH(RecurrenceRule, written);
    QFETCH(QString, description);
    QStringList seen, expected;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      for (const QString& entry : shown) {
        const int id = entry.section('=', 0, 0).toInt();
        const QString value = entry.section('=', 1);
        // Radio buttons and check boxes are read back in the "x" notation that enter() uses. Push
        // buttons are excluded because they have no checked state worth comparing.
        if (auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
            button && !qobject_cast<QPushButton*>(button)) {
          seen << QString("%1=%2").arg(id).arg(button->isChecked() ? "x" : "");
        } else {
          seen << QString("%1=%2").arg(id).arg(text(dialog, id));
        }
        expected << entry;
      }
      clickControl(dialog, "1");
    });
    // The dialog works on a copy, so the row's stored rule stays as it was fetched.
    RecurrenceRule rule = stored;
    QVERIFY(dialogCase(resource).edit(nullptr, rule));
    QCOMPARE(seen, expected);
    // Compared with the written column and not with the stored rule, since the calendar letter may
    // differ between the two.
    QCOMPARE(bytesOf(rule), bytesOf(written));
    QCOMPARE(recurrenceDescription(rule), description);
    QVERIFY(prompts_->shown().empty());
  }

  // An invalid entry shows its message (no caption of its own) and the
  // dialog stays with the entry as typed; Cancel then leaves the rule.
  void invalidEntryRefusedAndKept_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("entries");
    // The control that must hold the focus after the refusal, so the user can correct the entry at
    // once.
    QTest::addColumn<int>("field");
    // Number in the string table. By the rows below, 74 belongs to the count, 75 to the interval,
    // 76 to the day, 77 to the week or ordinal and 79 to the holiday offset.
    QTest::addColumn<int>("message");
    QTest::newRow("interval 0") << "WDVTAG" << QStringList{"101=0"} << 101 << 75;
    QTest::newRow("interval empty") << "WDVTAG" << QStringList{"101="} << 101 << 75;
    QTest::newRow("interval -1") << "WDVJAHR" << QStringList{"101=-1"} << 101 << 75;
    QTest::newRow("interval text") << "WDVJAHR" << QStringList{"101=abc"} << 101 << 75;
    // Three entries are wrong here, yet the message is the one for the count: it is checked before
    // the interval and the day. "109=" clears "unbegrenzt" first, as the count would not be looked
    // at otherwise.
    QTest::newRow("count before values")
        << "WDVMONATDATUM" << QStringList{"101=0", "102=0", "109=", "108=-1"} << 108 << 74;
    QTest::newRow("count text") << "WDVTAG" << QStringList{"101=1", "108=", "107=zwei"} << 107
                                << 74;
    QTest::newRow("day 0") << "WDVMONATDATUM" << QStringList{"101=1", "102=0"} << 102 << 76;
    // Just past the lower end: -32 is refused, while -31 is accepted in validEntriesWritten. Zero
    // lies between two permitted ranges and is refused as well.
    QTest::newRow("day -32") << "WDVMONATDATUM" << QStringList{"101=1", "102=-32"} << 102 << 76;
    QTest::newRow("week 6") << "WDVMONATWOCHE" << QStringList{"101=1", "102=6"} << 102 << 77;
    QTest::newRow("ordinal 0") << "WDVMONATWT" << QStringList{"101=1", "102=0"} << 102 << 77;
    QTest::newRow("weekly 0") << "WDVWOCHE" << QStringList{"101=0"} << 101 << 75;
    QTest::newRow("day 32") << "WDVBEIDES" << QStringList{"101=32"} << 101 << 76;
    QTest::newRow("offset 100") << "WDVFT" << QStringList{"101=100"} << 101 << 79;
    // An empty offset is not taken as 0, although 0 itself is a valid offset and means the
    // holiday.
    QTest::newRow("offset empty") << "WDVFT" << QStringList{"101="} << 101 << 79;
  }

  void invalidEntryRefusedAndKept() {
    QFETCH(QString, resource);
    QFETCH(QStringList, entries);
    QFETCH(int, field);
    QFETCH(int, message);
    QString typed, kept;
    bool stayed = false, focused = false;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      enter(dialog, entries);
      auto* edit = child<QLineEdit>(dialog, field);
      // Read back from the edit instead of taken from the entry, because a QLineEdit may shorten a
      // text to its maximum length; what counts is that O&k leaves the field as it was.
      typed = edit->text();
      clickControl(dialog, "1");
      stayed = dialog->isVisible();
      focused = dialog->focusWidget() == edit;
      kept = edit->text();
      // A refused O&k leaves the modal loop running, so the script has to cancel or the edit call
      // would never return.
      clickControl(dialog, "2");
    });
    // A rule with recognisable values, so the final comparison shows that neither the refused O&k
    // nor Cancel wrote any part of it.
    const RecurrenceRule stored = ruleOf(0, 4, 0, RecurrenceKind::Days, 2);
    RecurrenceRule rule = stored;
    QVERIFY(!dialogCase(resource).edit(nullptr, rule));
    QVERIFY(stayed);
    QVERIFY(focused);
    QCOMPARE(kept, typed);
    QCOMPARE(prompts_->shown().size(), std::size_t(1));
    QCOMPARE(prompts_->shown()[0].text, stringText(message));
    QCOMPARE(prompts_->shown()[0].caption, std::string());
    QVERIFY(rule == stored);
  }

  // Entries at the ends of their ranges, and "unbegrenzt" over a count
  // text that is no number.
  void validEntriesWritten_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<RecurrenceRule>("written");
    using K = RecurrenceKind;
    QTest::newRow("day -31, 999 months") << "WDVMONATDATUM" << QStringList{"101=999", "102=-31"}
                                         << ruleOf(0, -1, 0, K::MonthDay, 999, -31);
    // Unchecks "unbegrenzt" and enters 0, which is accepted as a count and stays distinct from -1.
    // The ordinal 5 is the upper end; 6 is refused for the week of the month.
    QTest::newRow("fifth Friday") << "WDVMONATWT"
                                  << QStringList{"101=1", "102=5", "103=Freitag", "108=",
                                                 "107=0"}
                                  << ruleOf(0, 0, 0, K::MonthWeekday, 1, 5, 4);
    // Blanks around a number are tolerated, so " 2 " is written as 2. With 107 checked the text
    // "abc" is not evaluated and the count becomes -1; 104 sets mode -1.
    QTest::newRow("unlimited ignores the count")
        << "WDVWOCHE" << QStringList{"101= 2 ", "102=Sonntag", "107=x", "106=abc", "104=x"}
        << ruleOf(0, -1, -1, K::Week, 2, 6);
    // Both numbers sit at their upper ends. The weekday is not entered and stays on the first
    // choice, Monday, which is written as 0.
    QTest::newRow("count 999") << "WDVBEIDES"
                               << QStringList{"101=31", "107=", "106=999", "108=x"}
                               << ruleOf(0, 999, 2, K::DayOnWeekday, 31, 0);
    QTest::newRow("every day, letter") << "WDVTAG" << QStringList{"101=1", "102=x"}
                                       << ruleOf('G', -1, 0, K::Days, 1);
  }

  void validEntriesWritten() {
    QFETCH(QString, resource);
    QFETCH(QStringList, entries);
    QFETCH(RecurrenceRule, written);
    ModalScript script;
    script.then([&](QWidget* dialog) {
      enter(dialog, entries);
      clickControl(dialog, "1");
    });
    RecurrenceRule rule;
    QVERIFY(dialogCase(resource).edit(nullptr, rule));
    QCOMPARE(bytesOf(rule), bytesOf(written));
    QVERIFY(prompts_->shown().empty());
  }

  // "K&eine Wiedervorlage" in any rule dialog makes the rule 17 zero bytes.
  void noRuleClearsTheRule() {
    for (const DialogCase& c : kDialogs) {
      ModalScript script;
      script.then([](QWidget* dialog) {
        // The text would be refused by O&k; control 3 goes past the checks, so no message may
        // appear.
        enter(dialog, {"101=abc"});
        clickControl(dialog, "3");
      });
      RecurrenceRule rule = ruleOf('G', 5, 1, RecurrenceKind::Week, 2, 3);
      // Clearing the rule counts as a change: the function returns true, and the caller must take
      // over the empty rule. The resource name is printed because one loop covers all dialogs.
      QVERIFY2(c.edit(nullptr, rule), c.resource);
      QVERIFY2(rule.isEmpty(), c.resource);
    }
    QVERIFY(prompts_->shown().empty());
  }

  // Count 0 of a rule of the dialog's own kind (a planned copy) stays 0.
  void countZeroOfOwnKindStays() {
    // Starts as true, so the test cannot pass unless the script has read an unchecked box.
    bool unlimited = true;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      unlimited = child<QCheckBox>(dialog, 107)->isChecked();
      clickControl(dialog, "1");
    });
    // A new rule also has count 0 but opens with "unbegrenzt" checked. The kind makes the
    // difference: with Week set, the dialog takes the 0 as stored.
    RecurrenceRule rule = ruleOf(0, 0, 0, RecurrenceKind::Week, 1, 2);
    QVERIFY(editWeekRule(nullptr, rule));
    QVERIFY(!unlimited);
    QCOMPARE(rule.count, std::int16_t(0));
  }

  // Values that the edits cannot hold (a damaged rule) are not cut to fit:
  // the fields stay empty and O&k refuses them.
  void damagedValuesAreNotCut() {
    QString interval, count;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      interval = text(dialog, 101);
      count = text(dialog, 107);
      // The refusal keeps the dialog open, so the second click is needed to end it.
      clickControl(dialog, "1");
      clickControl(dialog, "2");
    });
    // Both numbers have four digits, one more than the 999 the dialogs accept elsewhere. Cutting
    // them to "400" and "500" would turn a damaged rule into a plausible wrong one.
    RecurrenceRule rule = ruleOf(0, 4000, 7, RecurrenceKind::Days, 5000);
    const RecurrenceRule stored = rule;
    QVERIFY(!editDailyRule(nullptr, rule));
    QCOMPARE(interval, QString());
    QCOMPARE(count, QString());
    QCOMPARE(prompts_->shown().size(), std::size_t(1));
    // The interval field is empty too, but the count is checked first and its message is the one
    // shown.
    QCOMPARE(prompts_->shown()[0].text, stringText(74));
    QVERIFY(rule == stored);
  }

  // A holiday and an offset: the holiday's rule is copied with the offset
  // over its first-year field, and the dialog opens on them again.
  void holidayRuleWrittenAndReopened() {
    const Holiday* easter = holidayNamed(*calendar_, "Ostersonntag");
    QVERIFY(easter);
    ModalScript script;
    script.then([](QWidget* dialog) {
      // Offset -1 is the day before the holiday, and control 105 is mode 1, since this dialog's
      // exact button is 103.
      enter(dialog, {"101=-1", "102=Ostersonntag", "105=x"});
      clickControl(dialog, "1");
    });
    RecurrenceRule rule;
    QVERIFY(editHolidayRule(nullptr, rule));
    std::array<std::uint8_t, RecurrenceRule::kSize> bytes{};
    rule.write(bytes.data());
    std::array<unsigned char, kHolidayRuleSize> holidayBytes{};
    holidayRuleToBytes(easter->rule, holidayBytes.data());
    QCOMPARE(bytes[0], std::uint8_t('G'));
    // The kind lies at byte 5 and the holiday's own rule follows from byte 6, which the loop below
    // relies on.
    QCOMPARE(bytes[5], std::uint8_t(10));
    QCOMPARE(rule.count, std::int16_t(-1));
    QCOMPARE(rule.holidayMode, std::int16_t(1));
    QCOMPARE(dayOffsetOf(rule), std::int16_t(-1));
    // Bytes 1 and 2 of the holiday rule are left out because the offset has taken their place; in
    // the stored rule these are bytes 7 and 8. The rest must match the calendar's holiday exactly.
    for (int i = 0; i < kHolidayRuleSize; ++i)
      if (i != 1 && i != 2) QCOMPARE(bytes[6 + i], holidayBytes[i]);
    QCOMPARE(recurrenceDescription(rule),
             QString("1 Tage vor Ostersonntag (Wt. danach)   unbegrenzt"));

    QString offset, holiday;
    ModalScript again;
    again.then([&](QWidget* dialog) {
      offset = text(dialog, 101);
      holiday = text(dialog, 102);
      clickControl(dialog, "1");
    });
    // Kept to show that opening a holiday rule and confirming it unchanged gives the same bytes
    // again.
    const RecurrenceRule first = rule;
    QVERIFY(editHolidayRule(nullptr, rule));
    QCOMPARE(offset, QString("-1"));
    QCOMPARE(holiday, QString("Ostersonntag"));
    QCOMPARE(bytesOf(rule), bytesOf(first));

    // Saved on a calendar of another kind: opens like a new rule.
    rule.calendarLetter = 'E';
    // The letter no longer matches the calendar in use, so the holiday stored in the rule is not
    // looked up and the fields show their defaults.
    ModalScript foreign;
    foreign.then([&](QWidget* dialog) {
      offset = text(dialog, 101);
      holiday = text(dialog, 102);
      clickControl(dialog, "2");
    });
    QVERIFY(!editHolidayRule(nullptr, rule));
    QCOMPARE(offset, QString());
    QCOMPARE(holiday, QString("Neujahr"));
  }

  // Two holidays of one name are two choices: the one picked is written.
  void holidayOfSameNamePickedByPosition() {
    int second = -1, count = 0;
    // The counter goes up on each match and the test sees its old value, so it is 0 at the first
    // match and 1 at the second, whose index is kept. In the name, \xDF is the sharp s of the ANSI
    // code page.
    for (std::size_t i = 0; i < calendar_->holidays().size(); ++i)
      if (calendar_->holidays()[i].name == "Bu\xDF- und Bettag" && count++ == 1)
        second = static_cast<int>(i);
    // A second match cannot stand at index 0, so this also rules out that the name occurs less
    // than twice.
    QVERIFY(second > 0);
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // Chosen by index, because a choice by text would land on the first of the two. List
      // positions have to agree with the calendar's holiday order for this to work.
      child<QComboBox>(dialog, 102)->setCurrentIndex(second);
      enter(dialog, {"101=0"});
      clickControl(dialog, "1");
    });
    RecurrenceRule rule;
    QVERIFY(editHolidayRule(nullptr, rule));
    RecurrenceRule expected;
    expected.calendarLetter = 'G';
    expected.count = -1;
    expected.kind = 10;
    // Built from the second holiday's rule with offset 0. Had the dialog searched by name, the
    // bytes of the first one would appear instead.
    setHolidayRule(expected, calendar_->holidays()[second].rule, 0);
    QCOMPARE(bytesOf(rule), bytesOf(expected));
  }

  // Without holidays there is nothing to refer to: O&k is greyed.
  void holidayDialogWithoutHolidaysRefusesOk() {
    // Affects this test alone, as init() loads the calendar again for the next.
    calendar_->setHolidays({});
    bool okEnabled = true;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      okEnabled = child<QPushButton>(dialog, 1)->isEnabled();
      clickControl(dialog, "2");
    });
    RecurrenceRule rule;
    QVERIFY(!editHolidayRule(nullptr, rule));
    QVERIFY(!okEnabled);
  }

  // The yearly date: the stored day and month in the current year, or in
  // the next year that has 29 February; "&Datum ändern" takes the date
  // confirmed in the date dialog.
  void yearDate_data() {
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("shown");
    QTest::newRow("leap year") << 2024 << 29 << 2 << "29. 2.";
    QTest::newRow("year before") << 2023 << 29 << 2 << "29. 2.";
    QTest::newRow("two years before") << 2022 << 29 << 2 << "29. 2.";
    // 2021, 2022 and 2023 have no 29 February, so the date moves on to 2024. Keeping the current
    // year would have no valid date to show.
    QTest::newRow("three years before") << 2021 << 29 << 2 << "29. 2.";
    QTest::newRow("1.1.") << 2021 << 1 << 1 << " 1. 1.";
    // There is no month 13, so the dialog falls back to the current date, and O&k then writes 15
    // and 6 in place of the stored values.
    QTest::newRow("damaged month") << 2021 << 1 << 13 << "15. 6.";
    // 2400 is divisible by 400 and therefore a leap year, so the search succeeds one year on.
    QTest::newRow("last year of the range") << 2399 << 29 << 2 << "29. 2.";
  }

  void yearDate() {
    QFETCH(int, currentYear);
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(QString, shown);
    calendar_->setCurrentDate(15, 6, currentYear);
    QString seen;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      seen = text(dialog, 110);
      clickControl(dialog, "1");
    });
    // The interval 4 is there to show that it survives, even when the date beside it is replaced.
    RecurrenceRule rule = ruleOf(0, -1, 0, RecurrenceKind::Year, day, month, 4);
    QVERIFY(editYearRule(nullptr, rule));
    QCOMPARE(seen, shown);
    const bool damaged = month > 12;
    QCOMPARE(rule.param(1), std::int16_t(damaged ? 15 : day));
    QCOMPARE(rule.param(2), std::int16_t(damaged ? 6 : month));
    QCOMPARE(rule.param(3), std::int16_t(4));
  }

  void yearDateChangedThroughTheDateDialog() {
    QString before, after, dateTitle;
    ModalScript script;
    // Three steps for two dialogs: the yearly dialog, the date dialog on top of it, and the yearly
    // dialog again once the date has been confirmed.
    script
        .then([&](QWidget* dialog) {
          before = text(dialog, 110);
          auto* change = child<QPushButton>(dialog, 109);
          // Queued, because a direct click would run the date dialog's modal loop inside this
          // step. The step has to return first so that the script can go on to the next one.
          QMetaObject::invokeMethod(change, "click", Qt::QueuedConnection);
        })
        .then([&](QWidget* dialog) {
          dateTitle = dialog->objectName() + ":" + dialog->windowTitle();
          // Stands for picking a date: the date dialog hands its choice over through the
          // calendar's current date.
          calendar_->setCurrentDate(3, 10, 2024);
          clickControl(dialog, "1");
        })
        .then([&](QWidget* dialog) {
          after = text(dialog, 110);
          clickControl(dialog, "1");
        });
    RecurrenceRule rule;
    QVERIFY(editYearRule(nullptr, rule));
    QVERIFY(script.finished());
    QCOMPARE(before, QString("15. 6."));
    QCOMPARE(dateTitle, QString("DATEDLG:Datum eingeben:"));
    QCOMPARE(after, QString(" 3.10."));
    QCOMPARE(bytesOf(rule), bytesOf(ruleOf(0, -1, 0, RecurrenceKind::Year, 3, 10, 1)));
    // The current date is borrowed for the choice and must be put back afterwards, or the rest of
    // the program would move to 3 October.
    QCOMPARE(calendar_->currentDate(), Calendar::dayNumberOf(15, 6, 2024));
  }

  // "WDVSEL" preselects the choice of the stored kind.
  void selectionFollowsTheStoredKind() {
    // Indexed by the stored kind. Kinds 1 and 2 share the daily dialog, 3 and 4 the one for month
    // dates; 0 and 11 have no dialog of their own and fall back to the first choice.
    const int expected[] = {101, 101, 101, 102, 102, 103, 104, 105, 106, 107, 108, 101};
    for (int kind = 0; kind <= 11; ++kind) {
      int checked = 0;
      ModalScript script;
      script.then([&](QWidget* dialog) {
        for (int id = 101; id <= 108; ++id)
          if (child<QRadioButton>(dialog, id)->isChecked()) checked = id;
        clickControl(dialog, "2");
      });
      RecurrenceRule rule;
      rule.kind = static_cast<std::uint8_t>(kind);
      const RecurrenceRule stored = rule;
      QVERIFY(!editRecurrenceRule(nullptr, rule));
      QCOMPARE(checked, expected[kind]);
      QVERIFY(rule == stored);
    }
  }

  void selectionOpensTheChosenDialog() {
    QString selection, opened;
    ModalScript script;
    script
        .then([&](QWidget* dialog) {
          selection = dialog->objectName() + ":" + dialog->windowTitle();
          enter(dialog, {"106=x"});
          clickControl(dialog, "1");
        })
        .then([&](QWidget* dialog) {
          opened = dialog->objectName();
          // "107=" comes before the count because a new weekly rule opens with "unbegrenzt"
          // checked, which would override the 12.
          enter(dialog, {"101=2", "102=Mittwoch", "107=", "106=12"});
          clickControl(dialog, "1");
        });
    RecurrenceRule rule = ruleOf('G', -1, 0, RecurrenceKind::Days, 1);
    QVERIFY(editRecurrenceRule(nullptr, rule));
    QVERIFY(script.finished());
    QCOMPARE(selection, QString("WDVSEL:Art der Wiedervorlage:"));
    QCOMPARE(opened, QString("WDVWOCHE"));
    // The old letter 'G' is gone along with the daily rule; the weekly dialog writes 0. Wednesday
    // is 2, counted from Monday as 0.
    QCOMPARE(bytesOf(rule), bytesOf(ruleOf(0, 12, 0, RecurrenceKind::Week, 2, 2)));
    QCOMPARE(recurrenceDescription(rule), QString("Alle 2 Wochen Mittwoch. (exakt)  12 Mal"));
  }

  void selectionCancelOrNoRule() {
    const RecurrenceRule stored = ruleOf('G', 3, 1, RecurrenceKind::Days, 2);
    {
      ModalScript script;
      // Control 3 already works in the selection dialog, so a single step is enough and no rule
      // dialog opens.
      script.then([](QWidget* dialog) { clickControl(dialog, "3"); });
      RecurrenceRule rule = stored;
      QVERIFY(editRecurrenceRule(nullptr, rule));
      QVERIFY(rule.isEmpty());
      QCOMPARE(recurrenceDescription(rule), QString("Keine Wiedervorlage"));
    }
    {
      // Cancel in the rule dialog after the choice leaves the rule too.
      ModalScript script;
      // O&k without a choice takes the preselected one, which for a stored Days rule is the daily
      // dialog.
      script.then([](QWidget* dialog) { clickControl(dialog, "1"); })
          .then([](QWidget* dialog) {
            enter(dialog, {"101=9"});
            clickControl(dialog, "2");
          });
      RecurrenceRule rule = stored;
      QVERIFY(!editRecurrenceRule(nullptr, rule));
      QVERIFY(script.finished());
      QVERIFY(rule == stored);
    }
  }

 private:
  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<Calendar> calendar_;
  std::unique_ptr<ScriptedPrompts> prompts_;
  // Declared after prompts_, so that without cleanup() it would still be destroyed before the
  // object it refers to.
  std::unique_ptr<ScopedPrompts> installed_;
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(RecurrenceDialogsTest)
#include "recurrence_dialogs_uitest.moc"
