// Printing in the desktop program: the print options "DRUCKMEN" refuse an
// invalid margin with its message and write valid ones, a list goes onto
// as many PDF pages as the page writer breaks it into, a job without a
// printer ends in a PDF file in the user's documents folder, the focus
// returns to the window printed from, and "&Abbrechen" in the cancel dialog
// stops the job with its message.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include "app/main_frame.h"
#include "common/file_names.h"
#include "common/scripted_prompts.h"
#include "printing/printer.h"
#include "printing/ui/default_printer.h"
#include "printing/ui/print_commands.h"
#include "printing/ui/print_list.h"
#include "printing/ui/print_options_dialog.h"
#include "printing/ui/qt_print_device.h"
#include "settings/settings_file.h"
#include "resources/command_ids.h"
#include "store/appointment_list.h"
#include "support/ui/appointment_world.h"
#include "views/list_printout.h"

namespace {

// The user's documents folder, as xdg-user-dirs names it, in a folder of
// the test's own, for as long as the object lives.
class DocumentsFolder {
 public:
  // Writes a user-dirs.dirs of its own and only then points XDG_CONFIG_HOME at it, so a lookup
  // made afterwards already finds the file. The temporary folders are members, so they exist
  // before this body runs. Create the object before the code under test asks for the documents
  // folder.
  DocumentsFolder() : saved_(qgetenv("XDG_CONFIG_HOME")) {
    QFile dirs(config_.path() + "/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
      dirs.write("XDG_DOCUMENTS_DIR=\"" + path().toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
  }
  ~DocumentsFolder() {
    // qgetenv gives an empty array both for an unset and for an empty variable, so either case
    // ends as unset.
    if (saved_.isEmpty())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", saved_);
  }
  // Not made yet: the first printout makes it.
  QString path() const { return root_.path() + "/Dokumente"; }

 private:
  QByteArray saved_;
  // Both folders delete themselves with their contents, but only after the destructor body has put
  // the variable back, so it never names a folder that is already gone.
  QTemporaryDir config_;
  QTemporaryDir root_;
};

// Forwards to a real device and counts the page ejects the job asks for.
class CountingDevice : public PrintDevice {
 public:
  // Keeps a reference only: the inner device must outlive this one.
  explicit CountingDevice(PrintDevice& inner) : inner_(inner) {}
  int horizontalResolution() const override { return inner_.horizontalResolution(); }
  int verticalResolution() const override { return inner_.verticalResolution(); }
  int widthMm() const override { return inner_.widthMm(); }
  int heightMm() const override { return inner_.heightMm(); }
  void selectFont(const PrinterFont& font) override { inner_.selectFont(font); }
  PrinterFont defaultFont() const override { return inner_.defaultFont(); }
  TextMetrics textMetrics() const override { return inner_.textMetrics(); }
  int textWidth(const std::string& text) const override { return inner_.textWidth(text); }
  void drawText(int x, int y, const std::string& text) override { inner_.drawText(x, y, text); }
  PrintStatus startDocument(const std::string& title) override {
    return inner_.startDocument(title);
  }
  // Counted before forwarding, so an eject that the inner device fails is counted too. endDocument
  // is forwarded without counting, which is why a finished job has one page more than `ejects`.
  PrintStatus newPage() override {
    ++ejects;
    return inner_.newPage();
  }
  PrintStatus endDocument() override { return inner_.endDocument(); }
  void abortDocument() override { inner_.abortDocument(); }
  int ejects = 0;

 private:
  PrintDevice& inner_;
};

// Counts the page objects in the raw bytes of the file. Latin-1 maps each byte to one character,
// so binary streams pass through unharmed, and the lookahead keeps the "/Type /Pages" tree node
// from counting as a page. This relies on page objects standing uncompressed in the file. A file
// that can't be opened gives -1, which no page count can equal.
int pdfPageCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QString content = QString::fromLatin1(file.readAll());
  return int(content.count(QRegularExpression("/Type\\s*/Page(?![a-zA-Z])")));
}

// Output to a PDF file needs no printer on the system, so the tests using this run anywhere.
void pdfPrinter(QPrinter* printer, const QString& file) {
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
}

// `count` appointments over a few days, enough for several pages.
AppointmentList longList(int count) {
  AppointmentList list;
  for (int i = 0; i < count; ++i) {
    // Twenty appointments share a day: i = 19 is the last on kMonday, i = 20 the first on the next
    // day. A count of 150 thus fills seven days and puts ten appointments on an eighth.
    Appointment a = Appointment::makeNew(AppointmentWorld::kMonday + i / 20, 0);
    a.record.area = 3;
    // Start times run from 480 to 765 in steps of 15, the same as the duration, so the
    // appointments of a day follow one another without overlap.
    a.record.startTime = static_cast<std::int16_t>(480 + (i % 20) * 15);
    a.record.duration = 15;
    a.record.setText("Besprechung Nummer " + std::to_string(i));
    list.insert(a);
  }
  return list;
}

}  // namespace

class PrintListTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each test function and each data row. The tests hand
  // setProgramSettings the address of a local Settings, which is gone by now, so the pointer has
  // to be cleared before the next test. The comparison fails a test that leaves a window open.
  void cleanup() {
    setProgramSettings(nullptr);
    QCOMPARE(visibleTopLevels(), QStringList());
  }

  // One row per margin field, each with a different kind of bad entry: letters, nothing, a digit
  // followed by a letter, and a sign alone. `field` is the control's id in the dialog.
  void optionsRefuseInvalidMarginAndWriteValid_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    QTest::newRow("left") << 101 << "abc" << QString::fromUtf8("Rand links: ungültige Angabe!");
    QTest::newRow("right") << 110 << "" << QString::fromUtf8("Rand rechts: ungültige Angabe!");
    QTest::newRow("top") << 102 << "1x" << QString::fromUtf8("Rand oben: ungültige Angabe!");
    QTest::newRow("bottom") << 103 << "-" << QString::fromUtf8("Rand unten: ungültige Angabe!");
  }

  // The script first tries "Drucken" with the bad entry, then corrects it and confirms with "O&k",
  // all within one run of the dialog. Since printOptions returns only when the dialog closes, the
  // script has to be set up before the call.
  void optionsRefuseInvalidMarginAndWriteValid() {
    QFETCH(int, field);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    TempProgramDirectory directory(false);
    const std::string ini = settingsFilePath(directory.path());
    Settings settings;
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(&printer, QString::fromStdString(directory.path() + "x.pdf"));
    QtPrintDevice device(printer, nullptr);
    Printer job(device);
    ScriptedPrompts prompts;
    ScopedPrompts installed(prompts);

    bool stayedOpen = false;
    QString kept;
    ModalScript script;
    script.then([&](QWidget* dialog) {
      // Entries as the settings hold them; 106 + 1 for "Bereiche drucken".
      QCOMPARE(controlOf<QLineEdit>(dialog, 102)->text(), QString("10"));
      QVERIFY(controlOf<QRadioButton>(dialog, 106)->isChecked());
      setEditText(dialog, field, entry);
      // Every row also sets the left margin to 0, which differs from its default of 5 and so shows
      // that the other fields are written along. In the "left" row this line must repeat the bad
      // entry, or the 0 would replace it with a valid value.
      setEditText(dialog, 101, field == 101 ? entry : "0");
      clickControl(dialog, "108");
      // Noted here, while the dialog is still open, and checked after printOptions has returned.
      stayedOpen = dialog->isVisible();
      kept = controlOf<QLineEdit>(dialog, field)->text();
      // A negative margin is a valid one.
      setEditText(dialog, field, "-3");
      controlOf<QCheckBox>(dialog, 104)->setChecked(false);
      // 106 and 107 are radio buttons of one choice: 106 is checked at the start, and 107 is
      // stored as printAreas 2.
      controlOf<QRadioButton>(dialog, 107)->setChecked(true);
      clickControl(dialog, "1");
    });
    QVERIFY(!printOptions(nullptr, job, device.dpi(), settings, ini));  // O&k, not Drucken
    QVERIFY(script.finished());
    QVERIFY(stayedOpen);
    QCOMPARE(kept, entry);
    // Exactly one message: the bad entry raised it, and the later confirmation with -3 raised
    // none.
    QCOMPARE(int(prompts.shown().size()), 1);
    QCOMPARE(toQt(prompts.shown()[0].text), message);
    QCOMPARE(toQt(prompts.shown()[0].caption), QString("Achtung!"));

    Settings reread;
    QVERIFY(readSettings(ini, &reread));
    // Picks the Settings member that belongs to the row's control id, so that one comparison
    // serves all four rows.
    std::int16_t Settings::*member = field == 101   ? &Settings::marginLeft
                                     : field == 110 ? &Settings::marginRight
                                     : field == 102 ? &Settings::marginTop
                                                    : &Settings::marginBottom;
    QCOMPARE(int(reread.*member), -3);
    // In the "left" row the margin holds -3 instead, which the comparison above has already
    // checked.
    if (field != 101) QCOMPARE(int(reread.marginLeft), 0);
    QVERIFY(!reread.printDepartment);
    QCOMPARE(int(reread.printAreas), 2);
  }

  // Runs the dialog twice on the same settings: cancelling returns false and leaves no file, while
  // "Drucken" returns true and writes the file even though no entry was changed.
  void optionsCancelWritesNothingPrintAnswersTrue() {
    TempProgramDirectory directory(false);
    const std::string ini = settingsFilePath(directory.path());
    Settings settings;
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(&printer, QString::fromStdString(directory.path() + "x.pdf"));
    QtPrintDevice device(printer, nullptr);
    Printer job(device);
    {
      // The inner block ends this script before the second one below is set up for the next
      // dialog.
      ModalScript script;
      script.then([](QWidget* dialog) {
        setEditText(dialog, 101, "7");
        clickControl(dialog, "2");
      });
      QVERIFY(!printOptions(nullptr, job, device.dpi(), settings, ini));
    }
    QVERIFY(!QFile::exists(QString::fromStdString(ini)));
    // The 7 typed before cancelling has not reached the settings in memory either; 5 is the
    // default.
    QCOMPARE(int(settings.marginLeft), 5);
    ModalScript script;
    script.then([](QWidget* dialog) { clickControl(dialog, "108"); });
    QVERIFY(printOptions(nullptr, job, device.dpi(), settings, ini));
    QVERIFY(QFile::exists(QString::fromStdString(ini)));
  }

  // A font taken in the font dialog stays for the run even when the
  // options are then cancelled; the file learns of it only with a
  // confirmed DRUCKMEN.
  void fontChosenThenCancelledStaysForTheRun() {
    TempProgramDirectory directory(false);
    const std::string ini = settingsFilePath(directory.path());
    Settings settings;
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(&printer, QString::fromStdString(directory.path() + "x.pdf"));
    QtPrintDevice device(printer, nullptr);
    Printer job(device);
    ModalScript script;
    // The font dialog opens on top of DRUCKMEN, so the steps meet three dialogs in turn: DRUCKMEN,
    // the font dialog, and DRUCKMEN again. The click on 109 is made later, so that this step can
    // finish before the font dialog opens and the next step takes over.
    script.then([](QWidget* dialog) { clickLater(dialog, 109); })
        .then([](QWidget* fontDialog) {
          QFont font = fontDialog->font();
          font.setPointSize(12);
          font.setItalic(true);
          static_cast<QFontDialog*>(fontDialog)->setCurrentFont(font);
          static_cast<QDialog*>(fontDialog)->accept();
        })
        .then([](QWidget* dialog) { clickControl(dialog, "2"); });
    QVERIFY(!printOptions(nullptr, job, device.dpi(), settings, ini));
    QVERIFY(script.finished());
    // 12 points at the printer's resolution, as a character height.
    QCOMPARE(int(settings.printerFont.height), -12 * device.dpi() / 72);
    QCOMPARE(int(settings.printerFont.italic), 255);
    // The running job has taken over the font as well, not only the settings.
    QCOMPARE(int(job.fontRecord().height), int(settings.printerFont.height));
    QVERIFY(!QFile::exists(QString::fromStdString(ini)));
  }

  // The PDF has one page more than the page ejects the layout asks for.
  void listGoesOntoThePagesThePageWriterBreaks() {
    AppointmentWorld world;
    Settings settings;
    setProgramSettings(&settings);
    QTemporaryDir out;
    AppointmentList list = longList(150);

    const QString pdf = out.path() + "/list.pdf";
    {
      // The block destroys the printer before the file is read, so the PDF is complete when its
      // pages are counted.
      QPrinter printer(QPrinter::HighResolution);
      pdfPrinter(&printer, pdf);
      QVERIFY(printAppointmentListOn(nullptr, printer, list, "Alle Termine"));
    }

    QPrinter reference(QPrinter::HighResolution);
    pdfPrinter(&reference, out.path() + "/reference.pdf");
    QtPrintDevice device(reference, nullptr);
    // Sits between Printer and the real device, so it sees every page eject the layout asks for.
    CountingDevice counting(device);
    Printer job(counting);
    // Default margins and options here, default Settings in the printout above: the page counts
    // can only agree while both sets of defaults lead to the same layout.
    PrintMargins margins;
    ListPrintOptions options;
    QVERIFY(printList(job, margins, world.calendar(), masterData().departments,
                      masterData().areas, list, "Alle Termine", &options));
    // At least three pages, so that the comparison below really covers page breaks.
    QVERIFY(counting.ejects >= 2);
    QCOMPARE(pdfPageCount(pdf), counting.ejects + 1);
  }

  // Without a printer each print writes a new LumoRask-<date>-<time>.pdf
  // into the user's documents folder, made when missing, and says which.
  void withoutPrinterTheListGoesToAPdfFile() {
    // With a default printer the job would not take the PDF path tested here.
    if (hasDefaultPrinter()) QSKIP("this system has a default printer");
    DocumentsFolder documents;
    AppointmentWorld world;
    Settings settings;
    setProgramSettings(&settings);
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    ModalScript script;
    // One step for each of the two prints below, as each opens the print options first; 108 is
    // "Drucken".
    script.then([](QWidget* dialog) { clickControl(dialog, "108"); });
    script.then([](QWidget* dialog) { clickControl(dialog, "108"); });
    QVERIFY(printAppointmentList(nullptr, longList(30), "Alle Termine"));
    QVERIFY(printAppointmentList(nullptr, longList(3), "Alle Termine"));
    QCOMPARE(int(prompts.shown().size()), 2);
    QStringList files;
    for (const auto& shown : prompts.shown()) {
      const QString text = toQt(shown.text);
      // The message names the file on its last line, so everything after the last line break is
      // the path.
      const QString file = text.mid(text.lastIndexOf('\n') + 1);
      // The optional "-2" style ending covers two prints that start within the same second and
      // would otherwise share a name.
      QVERIFY2(QRegularExpression("/LumoRask-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?\\.pdf$")
                   .match(file).hasMatch(), qPrintable(file));
      QVERIFY2(file.startsWith(documents.path() + "/"), qPrintable(file));
      QVERIFY(QFile::exists(file));
      QVERIFY(pdfPageCount(file) >= 1);
      files << file;
    }
    QVERIFY(files[0] != files[1]);
    for (const QString& file : files) QFile::remove(file);
    // The first print keeps the printer's font record (height 0).
    QCOMPARE(int(settings.printerFont.height), 0);
  }

  // The cancel dialog takes the keyboard while the job runs; afterwards the
  // window printed from has it again.
  void focusReturnsToThePrintedWindow() {
    if (hasDefaultPrinter()) QSKIP("this system has a default printer");
    DocumentsFolder documents;
    AppointmentWorld world;
    Settings settings;
    setProgramSettings(&settings);
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    QWidget window;
    auto* list = new QLineEdit(&window);
    window.show();
    // A widget only gets the keyboard focus in an active window, so setFocus has to wait for the
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    ModalScript script;
    script.then([](QWidget* dialog) { clickControl(dialog, "108"); });
    // The widget passed is the line edit, not its window, and it is the line edit that must have
    // the focus again.
    QVERIFY(printAppointmentList(list, longList(200), "Alle Termine"));
    // The window system hands activation back through the event loop, so the check is retried for
    // a while. The cast gives both sides the same pointer type, which the comparison needs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    QCOMPARE(QApplication::activeWindow(), &window);
  }

  void printFileNamesAreNewForEachJob() {
    QTemporaryDir out;
    const std::string directory = out.path().toStdString() + "/";
    const QDateTime when(QDate(2024, 12, 24), QTime(9, 5, 7));
    const std::string first = newPrintFileName(directory, when);
    QCOMPARE(first, directory + "LumoRask-2024-12-24-090507.pdf");
    // An empty file is enough: a name counts as taken as soon as a file of that name exists. The
    // second job of the same second then gets "-2", not "-1".
    QFile taken(QString::fromStdString(first));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    QCOMPARE(newPrintFileName(directory, when), directory + "LumoRask-2024-12-24-090507-2.pdf");
  }

  // "Druckerinstallation" on a system without a printer says so, and where
  // the printouts go, instead of doing nothing.
  void printerSetupWithoutPrinterSaysSo() {
    if (hasDefaultPrinter()) QSKIP("this system has a default printer");
    DocumentsFolder documents;
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    MainFrame frame;
    // Connects the print commands to the frame; it has to come before the dispatch below, which is
    // sent without showing the frame.
    installPrintCommands(frame);
    frame.dispatchCommand(kCmdPrinterSetup);
    QCOMPARE(int(prompts.shown().size()), 1);
    const QString text = toQt(prompts.shown()[0].text);
    QVERIFY2(text.contains("kein Drucker") && text.contains("PDF") &&
                 text.contains(QString::fromStdString(printFileDirectory())),
             qPrintable(text));
  }

  void cancelDialogStopsTheJob() {
    AppointmentWorld world;
    Settings settings;
    setProgramSettings(&settings);
    ScriptedPrompts prompts(MessageResult::ok);
    ScopedPrompts installed(prompts);
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(&printer, out.path() + "/cancelled.pdf");
    bool sawTitle = false;
    // The cancel dialog is modeless: the job runs the event loop between
    // lines, so a timer reaches it.
    QTimer press;
    // The dialog does not exist yet when the timer starts, so each tick looks for it again until
    // it is visible.
    press.setInterval(1);
    QObject::connect(&press, &QTimer::timeout, [&] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != "PRINTDLGBOX" || !window->isVisible()) continue;
        // Control ids belong to their dialog: 110 is the title label here but the right margin in
        // the print options. The title has to be read before the click, which may close the
        // dialog.
        sawTitle = labelText(window, 110) == "LumoRask - Alle Termine";
        clickControl(window, "2");
        // Stops the search once the click is made, so cancel is pressed no further time.
        press.stop();
      }
    });
    press.start();
    // 400 appointments keep the job running long enough for the timer to catch the dialog. A
    // cancelled job returns false.
    QVERIFY(!printAppointmentListOn(nullptr, printer, longList(400), "Alle Termine"));
    QVERIFY(sawTitle);
    QCOMPARE(int(prompts.shown().size()), 1);
    QCOMPARE(toQt(prompts.shown()[0].text),
             QString("Die Anwendung hat den Druckvorgang abgebrochen"));
    QCOMPARE(toQt(prompts.shown()[0].caption), QString("Abbruch durch Anwendung"));
  }

  // The value column counts only for valid rows; the 0 in the others is never compared. 40000 is a
  // proper number but exceeds 32767, the largest 16-bit margin.
  void marginReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "15" << true << 15;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("negative") << "-5" << true << -5;
    QTest::newRow("blanks around") << " 7 " << true << 7;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("letters") << "1x" << false << 0;
    QTest::newRow("beyond 16 bits") << "40000" << false << 0;
  }

  void marginReading() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    // Starts at a value that no row expects, so a result of 0 for "0" shows that readMargin really
    // stored it.
    std::int16_t read = 99;
    QCOMPARE(readMargin(text.toStdString(), &read), valid);
    if (valid) QCOMPARE(int(read), value);
  }
};

// Supplies main with a QApplication, which the widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(PrintListTest)
#include "print_list_uitest.moc"
