// The message boxes of the desktop program: a caption that carries part of
// the message is said inside the box as well, since window managers cut
// long captions short; a one-word caption stays the caption alone.
#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include "app/ui/ui_test_support.h"
#include "common/ui/qt_prompts.h"
#include "common/ui/qt_text.h"

// Checks, row by row, where a message box puts its caption and text: main text, informative text
// or window title. Since messageBox returns only once the box is answered, a ModalScript step is
// set up before the call; it reads the open box into locals and clicks OK, and the comparisons run
// after the call has returned.
class QtPromptsTest : public QObject {
  Q_OBJECT

 private slots:
  void captionsThatCarryTheMessageShowInside_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("informative");
    QTest::newRow("retry question") << "Datei nicht gefunden - Wiederholen?"
                                    << "/daten/LUMO.TER"
                                    << "Datei nicht gefunden - Wiederholen?"
                                    << "/daten/LUMO.TER";
    QTest::newRow("one word") << "Achtung!" << "Rand links: ungültige Angabe!"
                              << "Rand links: ungültige Angabe!" << "";
    QTest::newRow("no caption") << "" << "Text" << "Text" << "";
  }
  void captionsThatCarryTheMessageShowInside() {
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, informative);
    QString seenText, seenInformative, seenTitle;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      // Inside the lambda a failed QVERIFY leaves only the lambda, not the test function.
      QVERIFY(box);
      seenText = box->text();
      seenInformative = box->informativeText();
      seenTitle = box->windowTitle();
      // The click ends the box and lets messageBox return, so the three reads have to come before
      // it.
      box->button(QMessageBox::Ok)->click();
    });
    QtPrompts prompts;
    QCOMPARE(prompts.messageBox(fromQt(text), fromQt(caption), MessageIcon::exclamation,
                                MessageButtons::ok),
             MessageResult::ok);
    QVERIFY(script.finished());
    QCOMPARE(seenText, shown);
    QCOMPARE(seenInformative, informative);
    // The title keeps the whole caption even where it is repeated inside; an empty caption gives
    // kDefaultCaption.
    QCOMPARE(seenTitle, caption.isEmpty() ? QString(kDefaultCaption) : caption);
  }
};

QTEST_MAIN(QtPromptsTest)
#include "qt_prompts_uitest.moc"
