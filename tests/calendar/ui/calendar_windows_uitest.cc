// The calendar windows: they follow the one current date, the grid's keys,
// the date dialog, the editing dialogs' effect on open windows, and the
// texts of the information and calculator windows.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/main_frame.h"
#include "app/ui/ui_test_support.h"
#include "calendar/calendar_definition.h"
#include "calendar/month_table.h"
#include "calendar/ui/calendar_calculator_window.h"
#include "calendar/ui/calendar_edit_dialogs.h"
#include "calendar/ui/calendar_grid_control.h"
#include "calendar/ui/calendar_grid_window.h"
#include "calendar/ui/calendar_info_window.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/calendar_windows.h"
#include "calendar/ui/navigation_buttons.h"
#include "calendar/ui/text_lines_control.h"
#include "common/colour_contrast.h"
#include "common/scripted_prompts.h"
#include "common/ui/qt_text.h"

namespace {

// Date changes are posted, not delivered at once. Several passes also reach events that were
// posted while earlier ones were being handled, so call this before looking at what a window
// shows.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Clicks a control once the current step has returned, so that a dialog
// it opens runs its loop outside the script's timer.
void clickLater(QWidget* dialog, int id) {
  // Controls carry their numeric id, written in decimal, as the object name.
  auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
  QVERIFY2(button, qPrintable(QString("no button %1 in %2").arg(id).arg(dialog->objectName())));
  // The queued call only posts the click and returns; the button reacts when the event loop runs
  // next.
  QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

// Gives the rows as displayed, top to bottom, so that order and count are compared along with the
// texts.
QStringList listTexts(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Expected lines come from the same function that builds them for the calendar, so a comparison
// checks that the window shows the right month, not how a line is formatted. toQt turns the
// calendar's byte strings into QString.
QStringList expectedHolidayLines(const Calendar& calendar, int month, int year) {
  QStringList lines;
  for (const std::string& line : holidayLines(calendar, month, year)) lines << toQt(line);
  return lines;
}

// Reads the control's line data, not its pixels, so these checks do not depend on fonts.
QStringList textLines(TextLinesControl* control) {
  QStringList lines;
  for (const auto& line : control->lines()) lines << toQt(line.text);
  return lines;
}

}  // namespace

// Each test gets its own program directory, calendar and main frame, and starts on Saturday 1
// January 2000. Tests act through keys, clicks or dialogs, let the posted messages run, and then
// compare the windows with the calendar they share. Dialogs run their own event loop inside the
// call that opens them, so their steps are queued in a ModalScript beforehand.
class CalendarWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before each test. The order matters: the calendar is read from a file in the
  // temporary directory, and setDate needs the loaded calendar.
  void init() {
    directory_ = std::make_unique<TempProgramDirectory>();
    calendar_ = loadCalendar(directory_->calendarFile());
    QVERIFY(calendar_);
    frame_ = std::make_unique<MainFrame>();
    frame_->show();
    // Tests that grab pixels or need the keyboard focus depend on the frame being really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    setDate(1, 1, 2000);
  }

  // Taken down in the reverse order of init: the frame goes first because its child windows work
  // on the calendar, and the directory goes last.
  void cleanup() {
    frame_.reset();
    calendar_->setModified(false);
    calendar_.reset();
    directory_.reset();
    // A window or dialog left open is reported against the test that left it, instead of
    // disturbing the next one.
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void twoGridWindowsFollowEachOther() {
    CalendarGridWindow* first = openGrid();
    CalendarGridWindow* second = openGrid();
    CalendarGridControl* grid = first->grid();
    int row = -1, column = -1;
    // The cell is looked up in the grid's table, since the position of the 15th depends on the
    // weekday on which the month starts.
    findCell(grid, 15, &row, &column);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(row, column).center());
    settle();
    QCOMPARE(calendar_->currentDate(), Calendar::dayNumberOf(15, 1, 2000));
    // The other window highlights the new day too.
    const QImage image = second->grid()->grab().toImage();
    // Three pixels in from the corner the point is inside the cell yet away from the digits, so it
    // shows the background.
    const QPoint corner = second->grid()->cellRect(row, column).topLeft() + QPoint(3, 3);
    QCOMPARE(image.pixelColor(corner), second->grid()->palette().color(QPalette::Highlight));

    // A change of month reaches the other window's holiday list.
    QCOMPARE(listTexts(second->holidayList()), expectedHolidayLines(*calendar_, 1, 2000));
    // Ctrl+Right goes from 15 January to 15 February 2000. The key is sent to the first window and
    // the second one's list is read.
    QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
    settle();
    QCOMPARE(listTexts(second->holidayList()), expectedHolidayLines(*calendar_, 2, 2000));
    // The literal line is needed as well: 2000 is a leap year, and the leap day is the only
    // holiday of that February.
    QCOMPARE(listTexts(second->holidayList()), QStringList{"29. 2.: Schalttag"});
  }

  // In a light and a dark theme the grid paints on the palette's Base, and a
  // free day's digits stand out from it by 4.5 to 1 at least.
  void gridColoursFollowThePalette_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("dark") << QColor(42, 42, 42) << QColor(230, 230, 230);
  }
  void gridColoursFollowThePalette() {
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    CalendarGridControl* grid = openGrid()->grid();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    // The palette is set on the grid itself, so the result does not depend on the theme of the
    // machine running the test.
    grid->setPalette(palette);
    settle();
    const QImage image = grid->grab().toImage();
    // January 2000 starts on a Saturday and needs a sixth row holding only the 31st in its first
    // column. The bottom right corner is therefore empty and shows plain background.
    QCOMPARE(image.pixelColor(grid->rect().bottomRight() - QPoint(1, 1)), base);
    int row = -1, column = -1;
    findCell(grid, 9, &row, &column);  // a Sunday
    // Two pixels are taken off each side to keep the cell's edges out of the scan.
    const QRect cell = grid->cellRect(row, column).adjusted(2, 2, -2, -2);
    // Antialiased digits have many shades between ink and background, so the pixel with the
    // strongest contrast is taken as the ink. 1 is the ratio of two equal colours, the lowest
    // possible.
    double strongest = 1;
    QColor ink;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        const double ratio = contrastRatio({pixel.red(), pixel.green(), pixel.blue()},
                                           {base.red(), base.green(), base.blue()});
        if (ratio > strongest) strongest = ratio, ink = pixel;
      }
    QVERIFY2(strongest >= kMinimumTextContrast, qPrintable(QString::number(strongest)));
    // Contrast alone would also accept ordinary text colour; the lead of red over green shows that
    // the free day has its own reddish ink.
    QVERIFY2(ink.red() > ink.green() + 40, qPrintable(ink.name()));
  }

  // Assistive technology sees the month as a table of day cells, each named
  // with its weekday, date, free day and holiday; the current day is the
  // selected cell.
  void gridCellsAreExposed() {
    CalendarGridControl* grid = openGrid()->grid();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    // Only real days are children, not the empty cells of the grid. Children count from 0, so
    // child(3) is the 4th of January.
    QCOMPARE(table->childCount(), 31);
    const QString newYear = table->child(0)->text(QAccessible::Name);
    QVERIFY2(newYear.contains("1. Januar 2000") && newYear.contains("arbeitsfrei") &&
                 newYear.contains("Neujahr"), qPrintable(newYear));
    QVERIFY(table->child(0)->state().selected);
    const QString tuesday = table->child(3)->text(QAccessible::Name);
    // The 4th is an ordinary Tuesday, so its name must carry no mark of a free day.
    QVERIFY2(tuesday.startsWith("Dienstag, 4. Januar 2000") && !tuesday.contains("frei"),
             qPrintable(tuesday));
    QVERIFY(!table->child(3)->state().selected);
    // Only the sizes are compared, because accessible rectangles are in screen coordinates and
    // cellRect is in the grid's own.
    QCOMPARE(table->child(3)->rect().size(), grid->cellRect(0, 0).size());
    QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
    settle();
    // The interface obtained before the key is asked again, so its children must follow the month
    // on display.
    QCOMPARE(table->childCount(), 29);  // February 2000
  }

  // Plain arrows move by a day or a week, with Ctrl by a month or a year; the Page keys move by 10
  // years, with Ctrl by 100.
  void gridKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    // The columns are declared as int, and QFETCH needs exactly the declared type, so day numbers
    // are converted here.
    auto day = [](int d, int m, int y) { return int(Calendar::dayNumberOf(d, m, y)); };
    const int start = day(15, 6, 2000);
    QTest::newRow("PageUp") << start << int(Qt::Key_PageUp) << none << day(15, 6, 1990);
    QTest::newRow("Ctrl+PageUp") << start << int(Qt::Key_PageUp) << ctrl << day(15, 6, 1900);
    QTest::newRow("PageDown") << start << int(Qt::Key_PageDown) << none << day(15, 6, 2010);
    QTest::newRow("Ctrl+PageDown") << start << int(Qt::Key_PageDown) << ctrl << day(15, 6, 2100);
    // Ten years back would be 1579, before the range starts in 1582. The date then stays as it is
    // and does not jump to the first valid day.
    QTest::newRow("PageUp in 1589") << day(3, 3, 1589) << int(Qt::Key_PageUp) << none
                                    << day(3, 3, 1589);
    QTest::newRow("Home") << start << int(Qt::Key_Home) << none << day(1, 1, 1582);
    QTest::newRow("End") << start << int(Qt::Key_End) << ctrl << day(31, 12, 2399);
    QTest::newRow("Left") << start << int(Qt::Key_Left) << none << day(14, 6, 2000);
    // The day is cut to the length of the target month: 31 March 2001 becomes 28 February.
    QTest::newRow("Ctrl+Left on 31 March") << day(31, 3, 2001) << int(Qt::Key_Left) << ctrl
                                           << day(28, 2, 2001);
    QTest::newRow("Right") << start << int(Qt::Key_Right) << none << day(16, 6, 2000);
    QTest::newRow("Ctrl+Right") << start << int(Qt::Key_Right) << ctrl << day(15, 7, 2000);
    QTest::newRow("Up") << start << int(Qt::Key_Up) << none << day(8, 6, 2000);
    QTest::newRow("Ctrl+Up") << start << int(Qt::Key_Up) << ctrl << day(15, 6, 1999);
    QTest::newRow("Down") << start << int(Qt::Key_Down) << none << day(22, 6, 2000);
    QTest::newRow("Ctrl+Down") << start << int(Qt::Key_Down) << ctrl << day(15, 6, 2001);
    // The last day of the range has no successor, so the key leaves the date alone.
    QTest::newRow("Right at the end") << day(31, 12, 2399) << int(Qt::Key_Right) << none
                                      << day(31, 12, 2399);
  }

  void gridKeys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    CalendarGridWindow* window = openGrid();
    // The date is changed directly on the calendar, so the open grid has to be told before the key
    // is sent; otherwise it would still show January 2000.
    calendar_->setCurrentDayNumber(start);
    postDateChanged(*calendar_);
    settle();
    QTest::keyClick(window->grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Checked before settle(): the key must change the current date at once, while the window's
    // table is read only after the messages have run.
    QCOMPARE(calendar_->currentDate(), DayNumber(expected));
    settle();
    const Date date = Calendar::dateOf(expected);
    QCOMPARE(window->grid()->table().month, date.month);
    QCOMPARE(window->grid()->table().year, date.year);
  }

  void monthShapes() {
    CalendarGridWindow* window = openGrid();
    // March 2026 begins on a Sunday: 31 days need all six rows.
    setDate(1, 3, 2026);
    // With the 1st in the last column, row 5 starts with the 30th and its second cell holds the
    // 31st. The cast gives QCOMPARE two operands of the same type.
    QCOMPARE(int(window->grid()->table().cells[5][1]), 31);
    // February 2021 begins on a Monday: four full rows, nothing after.
    setDate(1, 2, 2021);
    QCOMPARE(int(window->grid()->table().cells[0][0]), 1);
    QCOMPARE(int(window->grid()->table().cells[3][6]), 28);
    // 0 marks an empty cell, so the fifth row being empty shows that nothing follows the 28th.
    QCOMPARE(int(window->grid()->table().cells[4][0]), 0);
  }

  void cancelledPickDateLeavesEveryWindowOnItsDate() {
    CalendarGridWindow* grid = openGrid();
    openCalendarInfo(*calendar_);
    auto* info = static_cast<CalendarInfoWindow*>(frame_->childWindows().back());
    settle();
    // The script has to exist before pickDate, which returns only when the dialog closes.
    ModalScript script;
    script.then([](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QString("DATEDLG"));
      QCOMPARE(dialog->windowTitle(), QString("Gewünschtes Datum:"));
      QWidget* dialogGrid = dialog->findChild<QWidget*>("DLGKALGITTER");
      QVERIFY(dialogGrid);
      for (int i = 0; i < 3; ++i) QTest::keyClick(dialogGrid, Qt::Key_Right, Qt::ControlModifier);
      // The click and the rejection are both queued and run in this order, so the dialog's date
      // has moved by three months and a year before it is cancelled.
      clickLater(dialog, kButtonYearForward);
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    // The question is passed as single-byte text, hence \xFC, while the caption is compared as a
    // QString.
    const DayNumber picked = pickDate(frame_.get(), *calendar_, "Gew\xFCnschtes Datum:");
    settle();
    // Without this check a dialog that never appeared would go unnoticed, because the comparisons
    // inside the step would not have run.
    QVERIFY(script.finished());
    // 0 stands for a cancelled choice.
    QCOMPARE(picked, DayNumber(0));
    QCOMPARE(calendar_->currentDate(), Calendar::dayNumberOf(1, 1, 2000));
    QCOMPARE(listTexts(grid->holidayList()), expectedHolidayLines(*calendar_, 1, 2000));
    QCOMPARE(grid->grid()->table().month, 1);
    QVERIFY(textLines(info->text()).first().startsWith("Samstag,  1. 1. 2000"));
  }

  void pickDateGivesTheChosenDate() {
    ModalScript script;
    script.then([](QWidget* dialog) {
      // The question is in the dialog, not only in its caption.
      auto* question = dialog->findChild<QLabel*>("dateQuestion");
      QVERIFY(question && question->isVisible());
      QCOMPARE(question->text(), QString("Datum"));
      QWidget* dialogGrid = dialog->findChild<QWidget*>("DLGKALGITTER");
      // Down moves one week, from the 1st to the 8th, and Return on the grid accepts the dialog.
      QTest::keyClick(dialogGrid, Qt::Key_Down);
      QTest::keyClick(dialogGrid, Qt::Key_Return);
    });
    QCOMPARE(pickDate(frame_.get(), *calendar_, "Datum"), Calendar::dayNumberOf(8, 1, 2000));
    // The chosen date is only returned; the calendar's current date stays where it was.
    QCOMPARE(calendar_->currentDate(), Calendar::dayNumberOf(1, 1, 2000));
  }

  void renamedWeekdayShowsAtOnceInEveryGrid() {
    CalendarGridWindow* first = openGrid();
    CalendarGridWindow* second = openGrid();
    // Confirming the dialog with an unchanged name must not mark the calendar as modified.
    renameFirstWeekday("Montag");
    QVERIFY(!calendar_->isModified());
    // The hex escape ends at the "n". Before a letter from a to f the literal would have to be
    // split, since that letter would count as part of the escape.
    renameFirstWeekday("M\xE4ntag");
    QVERIFY(calendar_->isModified());
    settle();
    for (CalendarGridWindow* window : {first, second}) {
      // repaint() paints immediately, so paintedHeads() holds the result of this paint and not of
      // an earlier one. Heads are two characters long.
      window->grid()->repaint();
      QCOMPARE(window->grid()->paintedHeads().front(), std::string("M\xE4"));
    }
  }

  void changedHolidayRuleShowsInTheHolidayList() {
    CalendarGridWindow* grid = openGrid();
    QVERIFY(listTexts(grid->holidayList()).contains(" 1. 1.: Neujahr"));
    ModalScript script;
    // The steps follow the nesting of the dialogs: holiday list, kind of rule, date entry, then
    // the list again once the inner ones have closed. Control 1 confirms a dialog, 105 opens the
    // rule of the selected holiday.
    script
        .then([](QWidget* holidays) {
          QCOMPARE(holidays->objectName(), QString("FTDLG"));
          auto* list = holidays->findChild<QListWidget*>("101");
          QCOMPARE(list->currentItem()->text(), QString("Neujahr"));
          clickLater(holidays, 105);
        })
        .then([](QWidget* kind) {
          QCOMPARE(kind->objectName(), QString("ABHG1"));
          QVERIFY(kind->findChild<QRadioButton*>("103")->isChecked());
          clickLater(kind, 1);
        })
        .then([](QWidget* rule) {
          QCOMPARE(rule->objectName(), QString("FTDATUM"));
          auto* date = rule->findChild<QLineEdit*>("104");
          QCOMPARE(date->text(), QString("1. 1."));
          // Typed without blanks on purpose: the dialog shows "1. 1." but must also read the
          // shorter form.
          date->setText("2.1.");
          clickLater(rule, 1);
        })
        .then([](QWidget* holidays) { clickLater(holidays, 1); });
    editHolidays(frame_.get(), *calendar_);
    settle();
    QVERIFY(script.finished());
    QVERIFY(calendar_->isModified());
    const QStringList lines = listTexts(grid->holidayList());
    QVERIFY(lines.contains(" 2. 1.: Neujahr"));
    // The old line must be gone, which shows that the holiday was changed and not added a second
    // time.
    QVERIFY(!lines.contains(" 1. 1.: Neujahr"));
  }

  void ruleDialogRefusesUnreadableEntries() {
    ScriptedPrompts scripted;
    // Declared after the object it is given, so it is destroyed first, while that object still
    // exists.
    ScopedPrompts installed(scripted);
    ModalScript script;
    // Starts as false, so the test also fails if the third step is never reached.
    bool stayedOpen = false;
    script.then([](QWidget* holidays) { clickLater(holidays, 105); })
        .then([](QWidget* kind) { clickLater(kind, 1); })
        .then([&](QWidget* rule) {
          auto* date = rule->findChild<QLineEdit*>("104");
          date->setText("29.2.");
          // A direct click is enough here: the message goes to the scripted prompts, so no further
          // dialog loop starts inside this step.
          clickControl(rule, "1");
          const bool dateRefused = rule->isVisible() && !scripted.shown().empty() &&
                                   scripted.shown().back().text == "Datum ung\xFCltig!";
          // The date is made valid first, so that the second refusal can only come from the other
          // entry.
          date->setText("3.10.");
          rule->findChild<QLineEdit*>("101")->setText("abc");
          // The count is taken just before the click, so exactly one new beep must belong to it.
          const int beeps = scripted.beeps();
          clickControl(rule, "1");
          stayedOpen = dateRefused && rule->isVisible() && scripted.beeps() == beeps + 1 &&
                       rule->findChild<QLineEdit*>("101")->text() == "abc";
          QMetaObject::invokeMethod(rule, "reject", Qt::QueuedConnection);
        })
        .then([](QWidget* holidays) { clickLater(holidays, 2); });
    editHolidays(frame_.get(), *calendar_);
    QVERIFY(script.finished());
    QVERIFY(stayedOpen);
    QVERIFY(!calendar_->isModified());
  }

  void holidayListAddAndDelete() {
    ScriptedPrompts scripted;
    ScopedPrompts installed(scripted);
    const std::size_t count = calendar_->holidays().size();
    ModalScript script;
    QStringList afterAdd;
    QString selectedAfterDelete;
    script.then([&](QWidget* holidays) {
      auto* list = holidays->findChild<QListWidget*>("101");
      // The new entry goes in before the selected first one and becomes the selection, so
      // "Neujahr" moves to row 1.
      clickControl(holidays, "103");
      afterAdd << list->item(0)->text() << list->item(1)->text()
               << QString::number(list->currentRow());
      // Deleting the last row leaves no successor to select, so the selection must fall back to
      // the row before it, the new last one.
      list->setCurrentRow(list->count() - 1);
      clickControl(holidays, "104");
      selectedAfterDelete = list->currentItem()->text();
      clickLater(holidays, 1);
    });
    editHolidays(frame_.get(), *calendar_);
    QCOMPARE(afterAdd, QStringList({" ", "Neujahr", "0"}));
    // One entry added and one deleted leave the size unchanged, so the names at both ends are
    // checked as well.
    QCOMPARE(calendar_->holidays().size(), count);
    QCOMPARE(toQt(calendar_->holidays()[count - 1].name), selectedAfterDelete);
    QCOMPARE(calendar_->holidays()[0].name, std::string(" "));
    // A fresh entry has no rule letter yet, and without one a holiday falls on no day of any year.
    QCOMPARE(calendar_->holidays()[0].rule.letter, char(0));
    QVERIFY(calendar_->isModified());
  }

  void informationWindowText() {
    openCalendarInfo(*calendar_);
    auto* info = static_cast<CalendarInfoWindow*>(frame_->childWindows().back());
    settle();
    // 1 January 2000 is a Saturday and belongs to week 52 of the year before, hence the high week
    // number. The blanks are part of the comparison, because single-digit days and months are
    // padded to two places.
    QCOMPARE(textLines(info->text()),
             QStringList({"Samstag,  1. 1. 2000 (Neujahr)", " VM: 21. 1. 2000, 05:02",
                          " NM:  6. 1. 2000, 17:31", "   1. Tag d.J.,   0. Wt.d.M.,    0. Wt.d.J.",
                          " 52. Woche  Schaltjahr  I:  7  GZ: 6",
                          " Jul. Tag: 2451545   Jul. Jahr: 6712"}));
    clickControl(info, QString::number(kButtonMonthForward));
    settle();
    // One month forward is 1 February 2000, and the new moon line must change to that month's
    // date.
    QCOMPARE(textLines(info->text()).at(2), QString(" NM:  5. 2. 2000, 12:57"));
  }

  void calculatorText() {
    // The start date is held outside the calendar, so it is not renewed by init and has to be set
    // before the window opens.
    setCalculatorStartDate(Calendar::dayNumberOf(1, 3, 2024));  // a Friday
    setDate(4, 3, 2024);
    openCalendarCalculator(*calendar_);
    auto* calculator = static_cast<CalendarCalculatorWindow*>(frame_->childWindows().back());
    settle();
    // From Friday to Monday is 3 days. Saturday and Sunday are free and only one of the two end
    // days is counted, which leaves 1 working day; 3 days make no full week.
    QCOMPARE(textLines(calculator->text()),
             QStringList({" 1. 3. 2024 -  4. 3. 2024", "=       3 Tag(e)", "=       1 Werktag(e)",
                          "=       0 Woche(n)"}));
    // The button takes the current date as the new start, so both ends coincide and the difference
    // is 0.
    clickControl(calculator, QString::number(kButtonStartDate));
    settle();
    QCOMPARE(calculatorStartDate(), Calendar::dayNumberOf(4, 3, 2024));
    QCOMPARE(textLines(calculator->text()).at(1), QString("=       0 Tag(e)"));
    // The other way round gives the same numbers.
    clickControl(calculator, QString::number(kButtonDayBack));
    clickControl(calculator, QString::number(kButtonDayBack));
    clickControl(calculator, QString::number(kButtonDayBack));
    settle();
    QCOMPARE(textLines(calculator->text()).mid(1),
             QStringList({"=       3 Tag(e)", "=       1 Werktag(e)", "=       0 Woche(n)"}));
  }

  // While a calendar window is active, Alt with a letter of one of its
  // buttons presses the button instead of opening the menu of that letter
  // ("&Anzeige", "Ände&rn"); the other letters still open their menus.
  void buttonMnemonicsComeBeforeTheMenuBar_data() {
    QTest::addColumn<char>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");  // day number after the key, 0: a menu opens
    const int start = Calendar::dayNumberOf(1, 1, 2000);
    QTest::newRow("grid Alt+A: <- T&ag") << 'K' << int(Qt::Key_A) << start - 1;
    QTest::newRow("grid Alt+G: Ta&g ->") << 'K' << int(Qt::Key_G) << start + 1;
    QTest::newRow("grid Alt+R: Jah&r ->") << 'K' << int(Qt::Key_R)
                                          << Calendar::dayNumberOf(1, 1, 2001);
    QTest::newRow("information Alt+A") << 'I' << int(Qt::Key_A) << start - 1;
    QTest::newRow("calculator Alt+A") << 'B' << int(Qt::Key_A) << start - 1;
    QTest::newRow("grid Alt+T: &Termine") << 'K' << int(Qt::Key_T) << 0;
  }
  void buttonMnemonicsComeBeforeTheMenuBar() {
    QFETCH(char, window);
    QFETCH(int, key);
    QFETCH(int, expected);
    if (window == 'K') openGrid();
    if (window == 'I') openCalendarInfo(*calendar_);
    if (window == 'B') openCalendarCalculator(*calendar_);
    settle();
    // The key goes to whatever has the focus, as it would for a user, and that widget must lie
    // inside the frame for the menu bar to compete for the key.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->window(), frame_.get());
    const DayNumber before = calendar_->currentDate();
    QTest::keyClick(focus, Qt::Key(key), Qt::AltModifier);
    settle();
    QWidget* popup = QApplication::activePopupWidget();
    if (expected == 0) {
      QVERIFY(popup);
      // No button of the grid uses T, so the menu opens and the date must not move.
      QCOMPARE(calendar_->currentDate(), before);
      // The first Escape closes the popup; the second goes to the frame so that the menu bar does
      // not stay active.
      QTest::keyClick(popup, Qt::Key_Escape);
      QTest::keyClick(frame_.get(), Qt::Key_Escape);
      settle();
    } else {
      QVERIFY2(!popup, "a menu opened");
      QCOMPARE(calendar_->currentDate(), DayNumber(expected));
    }
  }

  void titlesNameTheFileAndTheKind() {
    CalendarGridWindow* grid = openGrid();
    // The file name is asked from the calendar, since the file lies in a temporary directory.
    QCOMPARE(grid->windowTitle(), toQt(calendar_->fileName()) + " (G-K)");
  }

 private:
  // Setting the date does not tell the windows by itself; the posted message does, and settle()
  // delivers it.
  void setDate(int day, int month, int year) {
    calendar_->setCurrentDate(day, month, year);
    postDateChanged(*calendar_);
    settle();
  }

  CalendarGridWindow* openGrid() {
    openCalendarGrid(*calendar_);
    // The window opened last is the last child of the frame. The cast gives null if that is not a
    // grid window.
    auto* window = qobject_cast<CalendarGridWindow*>(frame_->childWindows().back());
    settle();
    return window;
  }

  // row and column are left untouched if the month lacks the day, so callers start them at -1. A
  // day occurs only once, so the loops need not stop early.
  static void findCell(CalendarGridControl* grid, int day, int* row, int* column) {
    for (int r = 0; r < kGridRows; ++r)
      for (int c = 0; c < 7; ++c)
        if (grid->table().cells[r][c] == day) {
          *row = r;
          *column = c;
        }
  }

  void renameFirstWeekday(const std::string& name) {
    ModalScript script;
    // Three steps: 102 opens the input for the selected weekday, the name is entered and confirmed
    // there, then the list itself is confirmed. The name is captured by value and so stays with
    // the step.
    script.then([](QWidget* names) {
            QCOMPARE(names->objectName(), QString("WTDLG"));
            clickLater(names, 102);
          })
        .then([name](QWidget* input) {
          QCOMPARE(input->windowTitle(), QString("Wochentage ändern"));
          input->findChild<QLineEdit*>("101")->setText(toQt(name));
          clickLater(input, 1);
        })
        .then([](QWidget* names) { clickLater(names, 1); });
    editWeekdayNames(frame_.get(), *calendar_);
    // Fails the test if one of the dialogs did not come up.
    QVERIFY(script.finished());
  }

  // Members are destroyed in reverse order of declaration, which matches cleanup: frame, then
  // calendar, then directory.
  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<Calendar> calendar_;
  std::unique_ptr<MainFrame> frame_;
};

// Creates the application object and runs the private slots as tests. The class with Q_OBJECT is
// defined in a .cc file, so the moc output has to be included after it.
QTEST_MAIN(CalendarWindowsTest)
#include "calendar_windows_uitest.moc"
