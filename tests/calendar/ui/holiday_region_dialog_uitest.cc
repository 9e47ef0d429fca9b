// "Feiertage einer Region": the search narrows the list, the question says
// what changes, the user's own holiday stays at the end, the open calendar
// windows show the new days at once, and the choice is remembered (the
// dialog and the about box show it). With LUMO_SCREENSHOT_DIR set, the
// dialog and the question are saved there as PNG files.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "app/main_frame.h"
#include "app/program_objects.h"
#include "app/ui/ui_test_support.h"
#include "calendar/calendar_definition.h"
#include "calendar/ui/calendar_info_window.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/calendar_windows.h"
#include "calendar/ui/holiday_region_dialog.h"
#include "calendar/ui/text_lines_control.h"
#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "common/ui/qt_prompts.h"
#include "common/ui/qt_text.h"
#include "resources/command_ids.h"
#include "settings/region_settings.h"

namespace {

// Three passes instead of one, because handling one event can post another, such as a queued call
// or a repaint, that a check made afterwards depends on.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// An unset or empty variable ends it here, so an ordinary run writes no pictures. Otherwise the
// name becomes the file: "region_dialog" is saved as region_dialog.png in that directory.
void shoot(QWidget* window, const char* name) {
  const QByteArray dir = qgetenv("LUMO_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  window->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// count() includes the hidden items, so each one is asked whether it is hidden; the result keeps
// the order of the list.
QStringList shownRegions(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    if (!list->item(i)->isHidden()) texts << list->item(i)->text();
  return texts;
}

// The click is queued and runs only once the script step has returned to the event loop. Clicked
// directly, the box would close while the step is still reading its texts.
void pressLater(QMessageBox* box, QMessageBox::StandardButton which) {
  QMetaObject::invokeMethod(box->button(which), "click", Qt::QueuedConnection);
}

}  // namespace

// QtTest calls init() before and cleanup() after each test slot, so every test has its own
// directory, calendar and main window. The dialogs are modal: a test first gives a ModalScript the
// steps to take, then makes the call that opens them, and checks the outcome when that call has
// returned.
class HolidayRegionDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    directory_ = std::make_unique<TempProgramDirectory>();
    calendar_ = loadCalendar(directory_->calendarFile());
    QVERIFY(calendar_);
    // The office's own day, which no region knows.
    std::vector<Holiday> holidays = calendar_->holidays();
    Holiday outing;
    outing.rule.dayOff = 1;
    outing.rule.letter = kRuleDate;
    // The months before June have 31+28+31+30+31 = 151 days, and 12 more give 163, counted without
    // a leap day.
    outing.rule.parameter = 163;  // 12 June
    outing.name = "Betriebsausflug";
    // Put among the shipped days, not at the end, so that finding it last afterwards shows that
    // the change moved it there.
    holidays.insert(holidays.begin() + 3, outing);
    calendar_->setHolidays(holidays);
    setProgramCalendar(calendar_.get());
    frame_ = std::make_unique<MainFrame>();
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    // The information window counts for the current date, so this must be a day whose state
    // differs between the shipped calendar and the region chosen below.
    calendar_->setCurrentDate(30, 5, 2024);
  }

  // Takes down in the reverse order of init(): the windows go first, then the program's pointer to
  // the calendar, then the calendar itself. The modified flag may still be set here, as
  // aFailedSaveRemembersNothing() leaves it.
  void cleanup() {
    frame_.reset();
    setProgramCalendar(nullptr);
    calendar_->setModified(false);
    calendar_.reset();
    directory_.reset();
    // A dialog or window that a test left open fails that test here instead of disturbing the next
    // one.
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void theMenuOffersIt() {
    QAction* action = frame_->action(kCmdHolidayRegion);
    QVERIFY(action);
    QCOMPARE(action->text(), QString("Feiertage einer &Region..."));
    QVERIFY(action->isEnabled());
    ModalScript script;
    script.then([](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QString("REGIONDLG"));
      QCOMPARE(dialog->windowTitle(), QString("Feiertage einer Region"));
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    frame_->dispatchCommand(kCmdHolidayRegion);
    settle();
    QVERIFY(script.finished());
    QVERIFY(!calendar_->isModified());
  }

  void aRegionAfterTheQuestionKeepsTheOwnHoliday() {
    QtPrompts qtPrompts;
    ScopedPrompts installed(qtPrompts);
    // Opened before the change and kept open, so that the same window can be read again afterwards
    // without any command to it.
    openCalendarInfo(*calendar_);
    auto* info = static_cast<CalendarInfoWindow*>(frame_->childWindows().back());
    settle();
    // 30 May 2024 is Fronleichnam, a working day of the shipped calendar.
    const QString countsBefore = toQt(info->text()->lines().at(3).text);
    // The leading space matters: without it, "10. Wt.d.M." or "20. Wt.d.M." would match as well.
    QVERIFY2(!countsBefore.contains(" 0. Wt.d.M."), qPrintable(countsBefore));

    QStringList afterSearch, question;
    QString chosenBefore;
    ModalScript script;
    script
        .then([&](QWidget* dialog) {
          auto* search = dialog->findChild<QLineEdit*>("101");
          auto* list = dialog->findChild<QListWidget*>("102");
          chosenBefore = dialog->findChild<QLabel*>("103")->text();
          QVERIFY(search->hasFocus());
          // The same total as in the RegionList test: 1 + 16 + 1 + 9 + 1 + 26 = 54.
          QCOMPARE(list->count(), 54);
          QTest::keyClicks(search, "bay");
          afterSearch = shownRegions(list);
          // Three backspaces take "bay" out again. The next search goes by code instead of name,
          // in small letters, and Bayern stays the current item although Baden-Württemberg stands
          // above it.
          QTest::keyClicks(search, "\b\b\b");
          QTest::keyClicks(search, "de-b");
          afterSearch << list->currentItem()->text();
          // The key goes to the search field, yet it moves the current item of the list, so the
          // region accepted is DE-BW and no longer DE-BY.
          QTest::keyClick(search, Qt::Key_Up);
          afterSearch << list->currentItem()->text();
          shoot(dialog, "region_dialog");
          QMetaObject::invokeMethod(dialog->findChild<QPushButton*>("1"), "click",
                                    Qt::QueuedConnection);
        })
        .then([&](QWidget* widget) {
          auto* box = qobject_cast<QMessageBox*>(widget);
          QVERIFY(box);
          question << box->windowTitle() << box->informativeText();
          shoot(box, "region_question");
          pressLater(box, QMessageBox::Yes);
        });
    // Returns after both the dialog and the question are closed. A failed QCOMPARE inside a step
    // leaves only that step, so the steps mostly collect texts, which are compared from here on.
    chooseHolidayRegion(frame_.get(), *calendar_);
    settle();
    QVERIFY(script.finished());
    QCOMPARE(chosenBefore, QString("Bisher keine Region gewählt."));
    QCOMPARE(afterSearch, QStringList({"Bayern (DE-BY)", "Bayern (DE-BY)", "Baden-Württemberg (DE-BW)"}));
    QCOMPARE(question.value(0), QString("Feiertage einer Region"));
    QCOMPARE(calendar_->holidays().front().name, std::string("Neujahr"));
    const QString text = question.value(1);
    QVERIFY2(text.startsWith("Die Feiertage des Kalenders durch die Feiertage von "
                             "Baden-Württemberg (DE-BW) ersetzen?"),
             qPrintable(text));
    QVERIFY2(text.contains("Eigene Feiertage bleiben am Ende der Liste: Betriebsausflug."),
             qPrintable(text));
    QVERIFY2(text.contains("Neu arbeitsfrei: Heilige Drei Könige, Fronleichnam, Allerheiligen."),
             qPrintable(text));

    // The calendar has Baden-Württemberg's days, the outing last; the open
    // information window names Fronleichnam at once.
    QVERIFY2(text.endsWith("Der Kalender wird danach in " +
                           QString::fromStdString(directory_->calendarFile()) + " gespeichert."),
             qPrintable(text));
    // The flag is clear because the change has already been saved; compare
    // aFailedSaveRemembersNothing(), where it stays set.
    QVERIFY(!calendar_->isModified());
    QCOMPARE(calendar_->holidays().back().name, std::string("Betriebsausflug"));
    // Read from the file anew, since the calendar in memory would have the new days even without a
    // save.
    auto saved = loadCalendar(directory_->calendarFile());
    QVERIFY(saved);
    QCOMPARE(saved->holidays().back().name, std::string("Betriebsausflug"));
    QCOMPARE(saved->holidays().size(), calendar_->holidays().size());
    const QString countsAfter = toQt(info->text()->lines().at(3).text);
    // A day off has the working-day number 0, so the text that was absent before must now be
    // there.
    QVERIFY2(countsAfter.contains(" 0. Wt.d.M."), qPrintable(countsAfter));
    std::string remembered;
    QVERIFY(readHolidayRegion(directory_->path() + "LumoRask.INI", &remembered));
    QCOMPARE(QString::fromStdString(remembered), QString("DE-BW"));
    QCOMPARE(toQt(chosenRegionText()), QString("Baden-Württemberg (DE-BW)"));

    // Opened again, the dialog shows and selects the remembered region.
    ModalScript again;
    QString chosenAfter, selected;
    again.then([&](QWidget* dialog) {
      chosenAfter = dialog->findChild<QLabel*>("103")->text();
      selected = dialog->findChild<QListWidget*>("102")->currentItem()->text();
      shoot(dialog, "region_dialog_remembered");
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    chooseHolidayRegion(frame_.get(), *calendar_);
    settle();
    QCOMPARE(chosenAfter, QString("Zuletzt gewählt: Baden-Württemberg (DE-BW)"));
    QCOMPARE(selected, QString("Baden-Württemberg (DE-BW)"));

    // The about box names it too.
    ModalScript about;
    QString aboutLine;
    about.then([&](QWidget* dialog) {
      aboutLine = dialog->findChild<QLabel*>("104")->text();
      shoot(dialog, "about_box");
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    frame_->dispatchCommand(kCmdAbout);
    settle();
    QCOMPARE(aboutLine, QString("Feiertage: Baden-Württemberg (DE-BW)"));
  }

  void noToTheQuestionChangesNothing() {
    QtPrompts qtPrompts;
    ScopedPrompts installed(qtPrompts);
    const std::vector<Holiday> before = calendar_->holidays();
    ModalScript script;
    script
        .then([](QWidget* dialog) {
          QTest::keyClicks(dialog->findChild<QLineEdit*>("101"), "AT-9");
          // Return in the search field accepts the current region, just as the button does in the
          // other tests.
          QTest::keyClick(dialog->findChild<QLineEdit*>("101"), Qt::Key_Return);
        })
        .then([](QWidget* widget) {
          auto* box = qobject_cast<QMessageBox*>(widget);
          QVERIFY2(box, widget->metaObject()->className());
          pressLater(box, QMessageBox::No);
          QVERIFY2(box->informativeText().contains("Wien (AT-9)"),
                   qPrintable(box->informativeText()));
        });
    chooseHolidayRegion(frame_.get(), *calendar_);
    settle();
    QVERIFY(script.finished());
    QVERIFY(!calendar_->isModified());
    QCOMPARE(calendar_->holidays().size(), before.size());
    // Starts as "x" so that the empty result must come from the reading and not from the initial
    // value.
    std::string remembered = "x";
    readHolidayRegion(directory_->path() + "LumoRask.INI", &remembered);
    QCOMPARE(QString::fromStdString(remembered), QString());
  }

  // A calendar file that cannot be written keeps the change in memory for a
  // later save and leaves the old choice remembered.
  void aFailedSaveRemembersNothing() {
    // Answers the question and the write error from a prepared list, without message boxes; the
    // script therefore has a step for the region dialog alone.
    ScriptedPrompts scripted;
    ScopedPrompts installed(scripted);
    scripted.answer(MessageResult::yes);  // the question
    scripted.answerRetry(answerCancel);   // the write error
    PosixFileSystem posix;
    FaultFileSystem faulty(posix);
    ScopedFileSystem scope(faulty);
    faulty.failAt(FaultFileSystem::Op::write, 1, kIoWriteFault, 100);
    ModalScript script;
    script.then([](QWidget* dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit*>("101"), "DE-HE");
      QMetaObject::invokeMethod(dialog->findChild<QPushButton*>("1"), "click",
                                Qt::QueuedConnection);
    });
    chooseHolidayRegion(frame_.get(), *calendar_);
    settle();
    QVERIFY(script.finished());
    // No answer left over means that both the question and the write error were really put.
    QCOMPARE(scripted.pendingAnswers(), std::size_t(0));
    QVERIFY(calendar_->isModified());
    // Fronleichnam is a day off in DE-HE, so the new days are in force in memory despite the
    // failed save.
    QVERIFY(calendar_->isFreeDayNumber(Calendar::dayNumberOf(30, 5, 2024)));
    std::string remembered = "x";
    readHolidayRegion(directory_->path() + "LumoRask.INI", &remembered);
    QCOMPARE(QString::fromStdString(remembered), QString());
  }

 private:
  // Members are destroyed from last to first, so even without cleanup() the frame would go before
  // the calendar and the calendar before its directory.
  std::unique_ptr<TempProgramDirectory> directory_;
  std::unique_ptr<Calendar> calendar_;
  std::unique_ptr<MainFrame> frame_;
};

QTEST_MAIN(HolidayRegionDialogTest)
#include "holiday_region_dialog_uitest.moc"
