// The clipboard of the desktop program: a copy puts all three forms on the
// system clipboard, a paste reads the richest one back into the store and
// asks its questions as dialogs, and a foreign or damaged block is refused
// with a message and leaves the store as it was.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QRadioButton>
#include <QtTest>

#include "app/main_frame.h"
#include "clipboard/rasktk2_form.h"
#include "clipboard/ui/clipboard_commands.h"
#include "clipboard/ui/clipboard_exchange.h"
#include "common/scripted_prompts.h"
#include "resources/command_ids.h"
#include "scheduling/ui/clash_dialogs.h"
#include "store/appointment_list.h"
#include "views/list_selection.h"
#include "support/ui/appointment_world.h"

namespace {

// 1 April 1995.
constexpr DayNumber kDay1995 = 2449809;

// Builds a new appointment for the tests below; start is in minutes after midnight, with -1 for
// none. The casts are needed because the record's fields are narrower than int.
Appointment timed(DayNumber day, int start, int duration, std::int16_t area,
                  std::int16_t department, const char* text) {
  Appointment a = Appointment::makeNew(day, department);
  a.record.area = area;
  a.record.startTime = static_cast<std::int16_t>(start);
  a.record.duration = static_cast<std::int16_t>(duration);
  a.record.setText(text);
  return a;
}

// Gives an empty array when the clipboard has no data or lacks the format, so a missing form shows
// up as a wrong size in the comparisons.
QByteArray clipboardBytes(const QString& format) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data ? data->data(format) : QByteArray();
}

void putOnClipboard(const QString& format, const std::string& block) {
  auto* data = new QMimeData;
  // The length is passed along because the blocks contain zero bytes; from the pointer alone the
  // array would end at the first of them.
  data->setData(format, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
  // The clipboard takes ownership of the QMimeData, so it must not be deleted here.
  QApplication::clipboard()->setMimeData(data);
}

// Reads the store back over its whole range of days, by date and then by time. The tests rely on
// this order when they index the result, whatever order the entries were pasted in.
std::vector<Appointment> storedAppointments(AppointmentStore& store) {
  AppointmentList list;
  store.listByDate(list, kAllFirstDay, kAllLastDay);
  return list.entries();
}

}  // namespace

// Each slot is one test with its own AppointmentWorld. ScriptedPrompts answers the message boxes
// and ModalScript the dialogs, one step per dialog in the order they open. Both have to be in
// place before pasteAppointments, which returns only after its dialogs are closed. Its result is
// the number of entries stored, and the store is then read back to check them.
class ClipboardExchangeTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt runs this after each test and each data row. It clears the clipboard for the next one and
  // fails if a dialog or window was left open.
  void cleanup() {
    QApplication::clipboard()->clear();
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  void copyPutsAllThreeForms() {
    AppointmentWorld world;
    std::vector<Appointment> copied = {timed(kDay1995, 870, 30, 3, 0, "Kundenbesuch"),
                                       timed(kDay1995 + 1, -1, 5, 7, 4, "Feier")};
    QVERIFY(copyAppointments(copied, kListAll));

    QByteArray records = clipboardBytes(lumoraskMimeType());
    // A record takes 136 bytes and one more byte closes the block: 2 * 136 + 1 = 273.
    QCOMPARE(records.size(), 2 * 136 + 1);
    QCOMPARE(records.mid(0, 4), QByteArray(4, '\0'));
    // The first four bytes mark the end of the list: zero in a record with another after it, FF in
    // the last. The RASKTK2 blocks below do the same every 296 bytes.
    QCOMPARE(records.mid(136, 4), QByteArray(4, '\xFF'));

    QByteArray blocks = clipboardBytes(rasktk2MimeType());
    QCOMPARE(blocks.size(), 2 * 296 + 1);
    QCOMPARE(blocks.mid(296, 4), QByteArray(4, '\xFF'));
    // The key: length 6, day number big-endian, hour and minute; FF FF
    // without a start time.
    QCOMPARE(blocks.mid(4, 7), QByteArray::fromHex("06002561910E1E"));
    // Day 2449809 is hexadecimal 256191 and 14:30 is 0E 1E, which gives the first key. The second
    // entry is one day later, hence 92, and has no time.
    QCOMPARE(blocks.mid(296 + 4, 7), QByteArray::fromHex("0600256192FFFF"));

    QString text = QApplication::clipboard()->text();
    QStringList lines = text.split("\r\n");
    // The CR LF after the last line makes split return an empty third part, which is checked
    // below.
    QCOMPARE(lines.size(), 3);  // two lines, each with CR LF
    QVERIFY2(lines[0].startsWith(" 1.\t 4.\t 1995\t14:30\t"), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith("\tKundenbesuch"));
    QVERIFY(lines[2].isEmpty());
    // The text on the clipboard must not bring along a terminating zero byte.
    QVERIFY(!text.contains(QChar(0)));
  }

  void frameEnablesPasteForEachForm() {
    AppointmentWorld world;
    MainFrame frame;
    // The same empty handler serves both halves of the test, so the change in the action's state
    // comes from the clipboard.
    frame.setCommandHandler(kCmdPaste, [] {});
    for (const QString& format : {lumoraskMimeType(), rasktk2MimeType()}) {
      // 137 zero bytes are too few for one RASKTK2 block of 296, yet the command is enabled: the
      // format on offer decides, and the contents are not looked at until the paste.
      putOnClipboard(format, std::string(137, '\0'));
      frame.updateCommandStates();
      QVERIFY2(frame.action(kCmdPaste)->isEnabled(), qPrintable(format));
    }
    QApplication::clipboard()->clear();
    frame.updateCommandStates();
    QVERIFY(!frame.action(kCmdPaste)->isEnabled());
  }

  // Records whose area and department exist go straight into the store.
  void lumoraskPasteAsksNothing() {
    AppointmentWorld world;
    ScriptedPrompts prompts(MessageResult::yes);
    ScopedPrompts installed(prompts);
    // The later time is copied first. The store lists by time, so "Versuch" at 600 is expected
    // ahead of "Kundenbesuch" at 870.
    std::vector<Appointment> copied = {timed(kDay1995, 870, 30, 3, 0, "Kundenbesuch"),
                                       timed(kDay1995, 600, 90, 7, 4, "Versuch")};
    // All three forms are on the clipboard now. That no dialog opens shows that the paste chose
    // the records, since RASKTK2 would have to ask for area and department.
    copyAppointments(copied, kListAll);
    ModalScript script;
    // Through the frame's command, as the menu runs it.
    MainFrame frame;
    installClipboardCommands(frame);
    frame.dispatchCommand(kCmdPaste);
    QCOMPARE(script.answered(), 0);
    QVERIFY(prompts.shown().empty());
    std::vector<Appointment> stored = storedAppointments(world.store());
    QCOMPARE(int(stored.size()), 2);
    QCOMPARE(toQt(stored[0].record.textString()), QString("Versuch"));
    QCOMPARE(int(stored[0].record.area), 7);
    QCOMPARE(int(stored[1].record.startTime), 870);
  }

  // RASKTK2 carries no area or department: the first entry asks for both,
  // Yes to both questions serves the others; durations off the grid ask
  // CLIPDAUER until its check box is left unchecked.
  void rasktk2PasteAsksOnceForAll() {
    AppointmentWorld world;
    ScriptedPrompts prompts(MessageResult::yes);
    ScopedPrompts installed(prompts);
    std::vector<Appointment> copied = {timed(kDay1995, 600, 23, 3, 0, "erster"),
                                       timed(kDay1995 + 1, 600, 3, 3, 0, "zweiter"),
                                       timed(kDay1995 + 2, -1, 5, 3, 0, "dritter")};
    // This form is put on the clipboard alone; with the records beside it the paste would read
    // those and ask nothing.
    putOnClipboard(rasktk2MimeType(), buildRasktk2Block(copied));

    QString heading;
    QString durationText;
    ModalScript script;
    script
        .then([&](QWidget* dialog) {
          // On failure QCOMPARE returns from the function it stands in, which here is the step and
          // not the test. The rest of the step, with its answer to the dialog, is then passed
          // over.
          QCOMPARE(dialog->objectName(), QString("BERSEL"));
          heading = labelText(dialog, 103);
          chooseRow(dialog, 1);  // Labor
        })
        .then([&](QWidget* dialog) {
          QCOMPARE(dialog->objectName(), QString("ABTSEL"));
          chooseRow(dialog, 1);  // Forschung
        })
        .then([&](QWidget* dialog) {
          QCOMPARE(dialog->objectName(), QString("CLIPDAUER"));
          durationText = labelText(dialog, 101);
          QVERIFY(controlOf<QRadioButton>(dialog, 102)->isChecked());
          QVERIFY(!controlOf<QCheckBox>(dialog, 104)->isChecked());
          // Switches from the preselected choice to rounding down. Check box 104 stays unchecked,
          // which lets the choice serve the second entry as well, so the script needs no fourth
          // step.
          controlOf<QRadioButton>(dialog, 103)->setChecked(true);
          clickControl(dialog, "1");
        });
    QCOMPARE(pasteAppointments(nullptr), 3);
    QVERIFY(script.finished());
    QCOMPARE(heading, QString("erster"));
    QCOMPARE(durationText, QString("erster"));
    QCOMPARE(toQt(prompts.shown().at(0).text),
             QString::fromUtf8("Bereich, falls erforderlich, für weitere Termine benutzen?"));
    QCOMPARE(toQt(prompts.shown().at(1).text),
             QString::fromUtf8("Abteilung, falls erforderlich, für weitere Termine benutzen?"));
    // One box for the area and one for the department; the duration is settled inside its own
    // dialog.
    QCOMPARE(int(prompts.shown().size()), 2);

    std::vector<Appointment> stored = storedAppointments(world.store());
    QCOMPARE(int(stored.size()), 3);
    QCOMPARE(int(stored[0].record.duration), 20);  // 23 rounded down
    QCOMPARE(int(stored[1].record.duration), 5);   // 3 rounded down is still 5
    for (const Appointment& a : stored) {
      // The second rows chosen above are area 7 and department 4, not the 3 and 0 the entries were
      // built with. The values must therefore come from the dialogs.
      QCOMPARE(int(a.record.area), 7);
      QCOMPARE(int(a.record.department), 4);
    }
    QCOMPARE(int(stored[0].record.startTime), 600);
    QCOMPARE(int(stored[2].record.startTime), -1);
  }

  // "&Abbruch" in CLIPDAUER keeps the duration and the paste goes on: the
  // next duration off the grid asks again.
  void clipDurationCancelKeepsTheDurationAndGoesOn() {
    AppointmentWorld world;
    ScriptedPrompts prompts(MessageResult::yes);
    ScopedPrompts installed(prompts);
    putOnClipboard(rasktk2MimeType(),
                   buildRasktk2Block({timed(kDay1995, 600, 23, 3, 0, "erster"),
                                      timed(kDay1995 + 1, 600, 17, 3, 0, "zweiter"),
                                      timed(kDay1995 + 2, 600, 30, 3, 0, "dritter")}));
    QStringList asked;
    ModalScript script;
    // The first two steps answer area and department for all three entries. Of the durations 23,
    // 17 and 30 the first two are off the five-minute grid, so two more steps follow.
    script.then([](QWidget* dialog) { chooseRow(dialog, 0); })
        .then([](QWidget* dialog) { chooseRow(dialog, 0); })
        .then([&](QWidget* dialog) {
          asked << dialog->objectName() + ":" + labelText(dialog, 101);
          // Control "2" is the cancel button of these dialogs and "1" the one that accepts.
          clickControl(dialog, "2");
        })
        .then([&](QWidget* dialog) {
          asked << dialog->objectName() + ":" + labelText(dialog, 101);
          clickControl(dialog, "2");
        });
    QCOMPARE(pasteAppointments(nullptr), 3);
    QVERIFY(script.finished());
    QCOMPARE(asked, QStringList({"CLIPDAUER:erster", "CLIPDAUER:zweiter"}));
    const std::vector<Appointment> stored = storedAppointments(world.store());
    QCOMPARE(int(stored.size()), 3);
    QCOMPARE(int(stored[0].record.duration), 23);
    QCOMPARE(int(stored[1].record.duration), 17);
    QCOMPARE(int(stored[2].record.duration), 30);
  }

  // A line with a date takes it; a line without one asks DATEDLG, titled
  // with the line.
  void textPasteReadsDateOrAsksForIt() {
    AppointmentWorld world;
    ScriptedPrompts prompts(MessageResult::yes);
    ScopedPrompts installed(prompts);
    // The first line brings its date, so its area and department are asked for first and the date
    // dialog comes third, for the second line. The CR LF at the end does not count as another
    // line.
    QApplication::clipboard()->setText("24.12.1994 Feier\r\nFeier\r\n");
    QString dateTitle;
    ModalScript script;
    script.then([](QWidget* dialog) { chooseRow(dialog, 0); })
        .then([](QWidget* dialog) { chooseRow(dialog, 0); })
        .then([&](QWidget* dialog) {
          dateTitle = dialog->windowTitle();
          clickControl(dialog, "1");
        });
    QCOMPARE(pasteAppointments(nullptr), 2);
    QVERIFY(script.finished());
    QCOMPARE(dateTitle, QString("Feier"));
    std::vector<Appointment> stored = storedAppointments(world.store());
    QCOMPARE(int(stored.size()), 2);
    QCOMPARE(stored[0].record.date, Calendar::dayNumberOf(24, 12, 1994));
    QCOMPARE(int(stored[0].record.startTime), -1);
    QCOMPARE(toQt(stored[0].record.textString()), QString("Feier"));
    // The dialog was accepted unchanged, so it must have started out with the calendar's current
    // date.
    QCOMPARE(stored[1].record.date, world.calendar().currentDate());
    QCOMPARE(int(stored[1].record.area), 3);
  }

  void cancelledAreaEndsThePaste() {
    AppointmentWorld world;
    ScriptedPrompts prompts(MessageResult::yes);
    ScopedPrompts installed(prompts);
    putOnClipboard(rasktk2MimeType(),
                   buildRasktk2Block({timed(kDay1995, -1, 5, 3, 0, "eins")}));
    ModalScript script;
    // A single step is enough: after the cancel neither the department dialog nor a message box
    // may follow.
    script.then([](QWidget* dialog) { clickControl(dialog, "2"); });
    QCOMPARE(pasteAppointments(nullptr), 0);
    QVERIFY(script.finished());
    QVERIFY(storedAppointments(world.store()).empty());
    QVERIFY(prompts.shown().empty());
  }

  void foreignOrDamagedBlockIsRefused_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("message");
    // Two kinds of refusal: unreadable when the clipboard yields no entry at all, damaged when an
    // entry is found but its values are not valid.
    const QString unreadable = QString::fromUtf8("Die Zwischenablage enthält keine lesbaren Termine!");
    const QString damaged = QString::fromUtf8("Ungültige Termindaten in der Zwischenablage!");

    QTest::newRow("records too short") << lumoraskMimeType() << QByteArray(100, 'x') << unreadable;
    // One byte short of the 296 that a block needs; the row above is likewise below the 136 of a
    // record.
    QTest::newRow("blocks too short") << rasktk2MimeType() << QByteArray(295, '\xFF') << unreadable;
    QTest::newRow("empty text") << QString("text/plain") << QByteArray() << unreadable;

    // A time off the grid is the program's own and taken; one beyond the
    // day is no appointment.
    Appointment offGrid = timed(kDay1995, 1500, 30, 3, 0, "schief");
    std::string records = std::string(AppointmentRecord::kSize, '\0');
    // Marks the record as the last of its block, as the copy does with FF FF FF FF. The byte added
    // after it closes the block.
    offGrid.record.status = -1;
    offGrid.record.write(reinterpret_cast<std::uint8_t*>(&records[0]));
    records.push_back('\0');
    QTest::newRow("record beyond the day")
        << lumoraskMimeType() << QByteArray(records.data(), int(records.size())) << damaged;

    std::string blocks = buildRasktk2Block({timed(kDay1995, 600, 30, 3, 0, "x")});
    // The key starts at byte 4 with its length, followed by four bytes for the day number, so the
    // hour is at 4 + 1 + 4 = 9.
    blocks[9] = char(99);  // hour 99
    QTest::newRow("block with hour 99")
        << rasktk2MimeType() << QByteArray(blocks.data(), int(blocks.size())) << damaged;
  }

  void foreignOrDamagedBlockIsRefused() {
    QFETCH(QString, format);
    QFETCH(QByteArray, block);
    QFETCH(QString, message);
    AppointmentWorld world;
    // One appointment is in the store beforehand; the count of 1 after the paste shows that
    // nothing was added or lost.
    world.stored(kDay1995, 480, 30);
    ScriptedPrompts prompts(MessageResult::yes);
    ScopedPrompts installed(prompts);
    if (format == "text/plain")
      QApplication::clipboard()->setText(QString::fromLatin1(block));
    else
      putOnClipboard(format, block.toStdString());
    // The record with an area that exists asks nothing; the block without
    // areas is answered with the first area and department.
    ModalScript script;
    // The script is not checked for being finished, because the rows that are refused outright
    // open no dialog and leave both steps unused.
    script.then([](QWidget* dialog) { chooseRow(dialog, 0); })
        .then([](QWidget* dialog) { chooseRow(dialog, 0); });
    QCOMPARE(pasteAppointments(nullptr), 0);
    QCOMPARE(int(storedAppointments(world.store()).size()), 1);
    // This has to come before back(), which must not be called on an empty list; a failed QVERIFY
    // leaves the test here. The last message is the one compared, as questions may have been shown
    // before it.
    QVERIFY(!prompts.shown().empty());
    // A skipped entry is named after the message.
    QVERIFY2(toQt(prompts.shown().back().text).startsWith(message),
             qPrintable(toQt(prompts.shown().back().text)));
    QCOMPARE(prompts.beeps(), 0);
  }

  // "&Abbrechen" in TERMANPASSEN ends the paste: what was pasted before
  // stays, later entries are neither asked for nor stored.
  void abandonedClashEndsThePaste() {
    AppointmentWorld world;
    // Makes the store put its questions as dialogs, so that the clash reaches the script as
    // TERMANPASSEN.
    world.store().setQuestions(&dialogStoreQuestions());
    world.stored(AppointmentWorld::kMonday, 480, 30);
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    // "zwei" starts at 480, where the stored appointment already lies. "drei" at 720 would fit, so
    // its absence at the end shows that the paste stopped and did not just leave out one entry.
    copyAppointments({timed(AppointmentWorld::kMonday, 600, 30, 3, 0, "eins"),
                      timed(AppointmentWorld::kMonday, 480, 30, 3, 0, "zwei"),
                      timed(AppointmentWorld::kMonday, 720, 30, 3, 0, "drei")},
                     kListAll);
    QStringList seen;
    ModalScript script;
    script.then([&](QWidget* clash) {
      seen << clash->objectName();
      clickControl(clash, "2");
    });
    QCOMPARE(pasteAppointments(nullptr), 1);
    QVERIFY(script.finished());
    QCOMPARE(seen, QStringList({"TERMANPASSEN"}));
    QStringList texts;
    for (const Appointment& a : storedAppointments(world.store()))
      texts << toQt(a.record.textString());
    QCOMPARE(texts, QStringList({"belegt", "eins"}));
  }

  // With nothing on the clipboard there is a beep and no message. An empty text, by contrast, is
  // refused above with a message and no beep.
  void emptyClipboardBeeps() {
    AppointmentWorld world;
    ScriptedPrompts prompts;
    ScopedPrompts installed(prompts);
    QApplication::clipboard()->clear();
    QCOMPARE(pasteAppointments(nullptr), 0);
    QCOMPARE(prompts.beeps(), 1);
    QVERIFY(prompts.shown().empty());
  }
};

// Supplies main() with a QApplication, which the clipboard and the dialogs need. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(ClipboardExchangeTest)
#include "clipboard_exchange_uitest.moc"
