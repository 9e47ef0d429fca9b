// The desktop identity, the program's icon from its files, and Qt's own
// texts in the user's language with German as the fallback.
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLibraryInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/app_icon.h"
#include "app/desktop_setup.h"

namespace {

// Builds a new button box on each call, so the button takes its text from the translators
// installed at that moment.
QString cancelText() {
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  return box.button(QDialogButtonBox::Cancel)->text();
}

}  // namespace

// The tests change state of the whole process: the application's identity, its translators and the
// default locale. A slot ending in _data supplies the rows for the test of the same name, which
// runs once for each row.
class DesktopSetupTest : public QObject {
  Q_OBJECT

 private slots:
  void identityNamesTheDesktopEntry() {
    setDesktopIdentity();
    QCOMPARE(QGuiApplication::desktopFileName(), QString("de.lumorask.LumoRask"));
    QCOMPARE(QCoreApplication::applicationName(), QString("LumoRask"));
    QCOMPARE(QCoreApplication::organizationName(), QString("LumoRask"));
  }

  // The build tree keeps the icons where an installation has them.
  void theIconComesFromTheRenderedFiles() {
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 256})
      QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QVERIFY(QFile::exists(programIconFolder() + "/48x48/apps/de.lumorask.LumoRask.png"));
  }

  void qtTextsFollowTheLocaleWithGermanAsFallback_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("onlyGermanThere");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("German system") << "de_DE" << false << "de_DE" << "Abbrechen";
    QTest::newRow("French system") << "fr_FR" << false << "fr_FR" << "Annuler";
    // C names no language, so German is expected although no German locale was asked for.
    QTest::newRow("C locale: German") << "C" << false << "de_DE" << "Abbrechen";
    // The same French locale as above, but in a folder holding just the German catalogue.
    QTest::newRow("no catalogue for the locale: German") << "fr_FR" << true << "de_DE"
                                                         << "Abbrechen";
  }
  void qtTextsFollowTheLocaleWithGermanAsFallback() {
    QFETCH(QString, locale);
    QFETCH(bool, onlyGermanThere);
    QFETCH(QString, loaded);
    QFETCH(QString, cancel);
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without Qt's German catalogue there is nothing to load or copy, so the row is skipped rather
    // than failed.
    if (!QFile::exists(qtFolder + "/qtbase_de.qm")) QSKIP("Qt's translations are not installed");
    QTemporaryDir folder;
    if (onlyGermanThere)
      QVERIFY(QFile::copy(qtFolder + "/qtbase_de.qm", folder.path() + "/qtbase_de.qm"));
    QCOMPARE(installQtTranslations(onlyGermanThere ? folder.path() : QString(), QLocale(locale)),
             loaded);
    // The returned name tells which catalogue was chosen; the button shows that its texts are
    // really in use.
    QCOMPARE(cancelText(), cancel);
  }

  // The printer set-up's margins in the program's language: millimetres
  // with a decimal comma under a German locale and under C, which names no
  // language of its own.
  void printerSetUpUnitsFollowTheLocale_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("margin");
    // 10 points are 10/72 inch, 0.139, shown as 0.14; times 25.4 that is 3.528 mm, the 3,53 of the
    // other rows.
    QTest::newRow("C") << "C" << "3,53";
    QTest::newRow("German") << "de_DE" << "3,53";
    QTest::newRow("English (US): inches") << "en_US" << "0.14";
  }
  void printerSetUpUnitsFollowTheLocale() {
    QFETCH(QString, system);
    QFETCH(QString, margin);
    // A default-constructed QLocale is the current default, kept here to be put back.
    const QLocale before;
    setProgramLocale(QLocale(system));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    QPageSetupDialog dialog(&printer);
    dialog.show();
    // Collects the texts of the visible boxes only. The check below looks for the margin as a part
    // of each text, so a unit after the number does no harm.
    QStringList margins;
    for (auto* box : dialog.findChildren<QDoubleSpinBox*>())
      if (box->isVisibleTo(&dialog)) margins << box->text();
    // Restored before the check, because a failing QVERIFY2 leaves the function at once and would
    // pass the row's locale on to later tests.
    QLocale::setDefault(before);
    // Paper width and height, then the four margins of 10 points each.
    QVERIFY2(margins.size() == 6 && margins.filter(margin).size() == 4,
             qPrintable(margins.join(" | ")));
  }

  // Qt Test runs the slots in the order declared, so in a full run the rows above have already
  // installed catalogues. "Cancel" then also shows that a call which finds none leaves no earlier
  // translation in force.
  void withoutAnyCatalogueQtStaysEnglish() {
    QTemporaryDir empty;
    QCOMPARE(installQtTranslations(empty.path(), QLocale(QLocale::German)), QString());
    QCOMPARE(cancelText(), QString("Cancel"));
  }
};

// Creates the QApplication that the button box and the page set-up dialog need, then runs the
// slots.
QTEST_MAIN(DesktopSetupTest)
#include "desktop_setup_uitest.moc"
