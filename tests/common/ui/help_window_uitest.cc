// The help window's links read at 4.5 to 1 or more on the page in light and
// dark themes, and keep the theme's own link colour where it is readable.
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "common/colour_contrast.h"
#include "common/ui/help_window.h"

namespace {

Rgb rgb(const QColor& c) { return Rgb{c.red(), c.green(), c.blue()}; }

// The colour of the first link on the shown page.
QColor firstLinkColour(QTextBrowser* browser) {
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor())
        return it.fragment().charFormat().foreground().color();
  return QColor();
}

}  // namespace

class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void linksAreReadable_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("link");
    QTest::addColumn<bool>("keepsLink");
    QTest::newRow("light theme") << QColor("#ffffff") << QColor("#0000ff") << true;
    // Breeze Dark's page with the blue links many themes keep.
    QTest::newRow("dark theme") << QColor("#1b1e20") << QColor("#2980b9") << false;
    QTest::newRow("dark theme, pure blue") << QColor("#232629") << QColor("#0000ff") << false;
  }
  void linksAreReadable() {
    QFETCH(QColor, base);
    QFETCH(QColor, link);
    QFETCH(bool, keepsLink);
    HelpWindow help;
    QPalette palette = help.palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, base.lightness() < 128 ? Qt::white : Qt::black);
    palette.setColor(QPalette::Link, link);
    help.setPalette(palette);
    help.showPage("a", "Thema", "<p>Siehe <a href=\"b\">das andere Thema</a>.</p>");
    auto* browser = help.findChild<QTextBrowser*>("helpBrowser");
    QVERIFY(browser);
    const QColor shown = firstLinkColour(browser);
    QVERIFY(shown.isValid());
    const double ratio = contrastRatio(rgb(shown), rgb(base));
    QVERIFY2(ratio >= kMinimumTextContrast,
             qPrintable(QString("%1 on %2: %3").arg(shown.name(), base.name()).arg(ratio)));
    if (keepsLink) QCOMPARE(shown.name(), link.name());
  }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_uitest.moc"
