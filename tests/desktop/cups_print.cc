// Printing to a CUPS queue as a user does: "Druckerinstallation" (command
// 120) chooses landscape, then a list is printed through DRUCKMEN; the job
// that reaches the queue is landscape. Runs inside private_cups.sh (a cupsd
// of its own whose default queue writes each job to $LUMO_PRINT_OUTPUT).
#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include "app/main_frame.h"
#include "app/program_objects.h"
#include "app/ui/ui_test_support.h"
#include "common/scripted_prompts.h"
#include "printing/ui/default_printer.h"
#include "printing/ui/print_commands.h"
#include "printing/ui/print_list.h"
#include "resources/command_ids.h"
#include "settings/settings.h"
#include "store/appointment_list.h"
#include "support/ui/appointment_world.h"

namespace {

AppointmentList shortList() {
  AppointmentList list;
  for (int i = 0; i < 5; ++i) {
    Appointment a = Appointment::makeNew(AppointmentWorld::kMonday, 0);
    a.record.area = 3;
    a.record.startTime = static_cast<std::int16_t>(480 + i * 30);
    a.record.duration = 30;
    a.record.setText("Besprechung " + std::to_string(i));
    list.insert(a);
  }
  return list;
}

// The first page's size in points, from the PDF's /MediaBox.
QSizeF firstMediaBox(const QByteArray& pdf) {
  const QRegularExpression box(
      "/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]");
  const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
  if (!m.hasMatch()) return QSizeF();
  return QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                m.captured(4).toDouble() - m.captured(2).toDouble());
}

}  // namespace

class CupsPrintTest : public QObject {
  Q_OBJECT

 private slots:
  void landscapeChosenInTheSetUpReachesTheJob() {
    QVERIFY2(hasDefaultPrinter(), "the private CUPS queue is not the default printer");
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QString("LumoTest"));
    AppointmentWorld world;
    Settings settings;
    setProgramSettings(&settings);
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    MainFrame frame;
    installPrintCommands(frame);

    bool choseLandscape = false;
    {
      ModalScript script;
      script.then([&](QWidget* dialog) {
        auto* landscape = dialog->findChild<QRadioButton*>("landscape");
        if (landscape) {
          landscape->click();
          choseLandscape = landscape->isChecked();
        }
        static_cast<QDialog*>(dialog)->accept();
      });
      frame.dispatchCommand(kCmdPrinterSetup);
      QVERIFY(script.finished());
    }
    QVERIFY2(choseLandscape, "the printer set-up offers no landscape");

    {
      ModalScript script;
      script.then([](QWidget* dialog) { clickControl(dialog, "108"); });
      QVERIFY(printAppointmentList(&frame, shortList(), "Alle Termine"));
      QVERIFY(script.finished());
    }
    // A real printer was used: no PDF file was announced.
    QCOMPARE(int(prompts.shown().size()), 0);

    const QString output = qEnvironmentVariable("LUMO_PRINT_OUTPUT");
    QByteArray pdf;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          QFile file(output);
          if (!file.open(QIODevice::ReadOnly)) return false;
          pdf = file.readAll();
          return pdf.contains("%%EOF");
        }(),
        20000);
    QFile optionsFile(output + ".options");
    QVERIFY(optionsFile.open(QIODevice::ReadOnly));
    const QString options = QString::fromUtf8(optionsFile.readAll()).trimmed();
    qInfo("job options: %s", qPrintable(options));
    const QSizeF page = firstMediaBox(pdf);
    qInfo("first page: %g x %g pt", page.width(), page.height());
    QVERIFY2(page.isValid(), pdf.left(400).constData());
    // A4 landscape: 842 x 595 points.
    QVERIFY2(page.width() > page.height(),
             qPrintable(QString("page %1 x %2 pt").arg(page.width()).arg(page.height())));
    QVERIFY(qAbs(page.width() - 842) < 2 && qAbs(page.height() - 595) < 2);

    // The next job of the run keeps the choice.
    std::string pdfPath;
    QCOMPARE(openDefaultPrinter(&pdfPath)->pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(pdfPath.empty());
    // Another default printer is set up afresh: the choice was for the other.
    QCOMPARE(QProcess::execute("lpadmin", {"-d", "LumoZwei"}), 0);
    std::shared_ptr<QPrinter> other = openDefaultPrinter(&pdfPath);
    QCOMPARE(other->printerName(), QString("LumoZwei"));
    QCOMPARE(other->pageLayout().orientation(), QPageLayout::Portrait);
    setProgramSettings(nullptr);
  }
};

QTEST_MAIN(CupsPrintTest)
#include "cups_print.moc"
