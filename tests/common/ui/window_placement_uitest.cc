// Dialogs and the help window open centred on the frame and wholly on the
// screen, however large they are and wherever the frame stands.
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <QtTest>

#include "common/ui/help_window.h"
#include "common/ui/window_placement.h"

// Covers the pure placement arithmetic first, then real windows. Those need keepWindowsOnScreen
// called before they are shown.
class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void placedOnScreen_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 800, 600);
    // Centring gives x = 100 + (400 - 200) / 2 = 200 and y = 100 + (300 - 100) / 2 = 200.
    QTest::newRow("centred on the frame") << QSize(200, 100) << QRect(100, 100, 400, 300)
                                          << QRect(200, 200, 200, 100);
    // Centring would give x = 650, but a width of 300 on a screen of 800 allows at most 500; y
    // stays at 150.
    QTest::newRow("frame at the right edge") << QSize(300, 200) << QRect(600, 100, 400, 300)
                                             << QRect(500, 150, 300, 200);
    // Centring would give y = -250 + 50 = -200, which is raised to 0.
    QTest::newRow("frame above the top") << QSize(300, 200) << QRect(100, -250, 400, 300)
                                         << QRect(150, 0, 300, 200);
    // The size is cut as well as the position, so the result is the screen itself.
    QTest::newRow("larger than the screen") << QSize(1000, 900) << QRect(100, 100, 400, 300)
                                            << screen;
  }
  void placedOnScreen() {
    QFETCH(QSize, size);
    QFETCH(QRect, over);
    QFETCH(QRect, expected);
    // The leading colons are needed: inside the class the plain name means this slot, not the
    // function under test.
    QCOMPARE(::placedOnScreen(size, over, QRect(0, 0, 800, 600)), expected);
  }

  void dialogsWithoutOwnerOpenOnTheFrame() {
    QMainWindow frame;
    keepWindowsOnScreen(&frame);
    const QRect available = frame.screen()->availableGeometry();
    // The requested rectangle starts at mid-screen and is 100 pixels wider than the remaining
    // half, so it runs past the right edge.
    frame.setGeometry(available.left() + available.width() / 2, available.top() + 20,
                      available.width() / 2 + 100, available.height() / 2);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The second size exceeds the screen both ways, so moving the dialog is not enough and it has
    // to shrink.
    for (const QSize& size : {QSize(200, 120), available.size() + QSize(300, 200)}) {
      QDialog dialog;
      dialog.resize(size);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QVERIFY2(available.contains(dialog.frameGeometry()),
               qPrintable(QString("%1x%2").arg(dialog.width()).arg(dialog.height())));
      // Applies to the small dialog only, and only on screens wide enough: at 800 pixels the
      // quarter is 200, and 200 < 200 is false.
      if (size.width() < available.width() / 4) {
        const QPoint offset = dialog.frameGeometry().center() - frame.frameGeometry().center();
        QVERIFY(std::abs(offset.y()) <= 2);
      }
    }
  }

  // A frame or window larger than the screen (a large size at a high scale
  // factor) opens no larger than the available screen; one that fits stays
  // as it is.
  void topLevelWindowsAreLimitedToTheScreen() {
    QMainWindow frame;
    keepWindowsOnScreen(&frame);
    const QRect available = frame.screen()->availableGeometry();
    frame.resize(available.size() * 2);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY2(available.contains(frame.frameGeometry()),
             qPrintable(QString("%1x%2").arg(frame.width()).arg(frame.height())));
    QWidget other;
    // Only the width is too large, so the height must come through unchanged. The window has no
    // parent, yet the limit still reaches it.
    other.resize(available.width() + 50, available.height() / 2);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QVERIFY(available.contains(other.frameGeometry()));
    QCOMPARE(other.height(), available.height() / 2);
    QWidget small;
    small.resize(300, 200);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QCOMPARE(small.size(), QSize(300, 200));
  }

  void helpWindowHasAReadingSizeOnScreen() {
    QMainWindow frame;
    keepWindowsOnScreen(&frame);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    HelpWindow help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    const QRect available = help.screen()->availableGeometry();
    QVERIFY(available.contains(help.frameGeometry()));
    // The window should fit 60 letters n across, or nine tenths of a narrower screen: 720 pixels
    // of 800.
    const int line = help.fontMetrics().horizontalAdvance(QString(60, 'n'));
    QVERIFY(help.width() >= std::min(line, available.width() * 9 / 10));
    // On a screen 600 high the minimum is 480; at 400 high it drops to 360.
    QVERIFY(help.height() >= std::min(480, available.height() * 9 / 10));
  }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_uitest.moc"
