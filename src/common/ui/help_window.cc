#include "common/ui/help_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScreen>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "common/colour_contrast.h"
#include "common/ui/help_system.h"

namespace {

// Room for lines of about seventy characters and most of the screen's
// height: a size to read in, not to peer through.
QSize readingSize() {
  const QFontMetrics metrics(QApplication::font());
  QSize size(metrics.horizontalAdvance(QString(70, 'n')) + 60, 640);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    size.setHeight(std::max(480, available.height() * 3 / 4));
    size = size.boundedTo(available.size() * 9 / 10);
  }
  return size;
}

// Links in the palette's link colour, made readable on the page's
// background: the themes' blue is too dark on a dark page (2.77 to 1 in
// Breeze Dark). Qt colours links from the application's palette, not the
// browser's, so the colour is given to the page itself.
QString linkStyleSheet(const QPalette& palette) {
  const QColor link = palette.color(QPalette::Link);
  const QColor base = palette.color(QPalette::Base);
  const Rgb readable = readableColour(Rgb{link.red(), link.green(), link.blue()},
                                      Rgb{base.red(), base.green(), base.blue()});
  return QStringLiteral("a { color: %1; }")
      .arg(QColor(readable.red, readable.green, readable.blue).name());
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("helpWindow");
  setWindowTitle("LumoRask - Hilfe");
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  auto* index = new QPushButton("&Inhalt", this);
  index->setObjectName("helpIndexButton");
  backButton_ = new QPushButton("&Zurück", this);
  backButton_->setObjectName("helpBackButton");
  backButton_->setEnabled(false);
  auto* onHelp = new QPushButton("Hilfe zur &Hilfe", this);
  onHelp->setObjectName("helpOnHelpButton");
  buttons->addWidget(index);
  buttons->addWidget(backButton_);
  buttons->addWidget(onHelp);
  buttons->addStretch();
  auto* closeButton = new QPushButton("&Schließen", this);
  closeButton->setObjectName("helpCloseButton");
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName("helpBrowser");
  browser_->setOpenLinks(false);
  layout->addWidget(browser_);
  resize(readingSize());

  connect(index, &QPushButton::clicked, this, [] { helpSystem().showIndex(); });
  connect(onHelp, &QPushButton::clicked, this, [] { helpSystem().showHelpOnHelp(); });
  connect(backButton_, &QPushButton::clicked, this, &HelpWindow::goBack);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::linkClicked);
  // A window of its own, not a dialog: Escape has to be given to it.
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::showPage(const std::string& name, const QString& title, const QString& html) {
  if (!pageName_.empty() && pageName_ != name) history_.push_back(pageName_);
  pageName_ = name;
  backButton_->setEnabled(!history_.empty());
  setWindowTitle("LumoRask - Hilfe: " + title);
  page_ = "<h2>" + title.toHtmlEscaped() + "</h2>" + html;
  showCurrentPage();
}

void HelpWindow::showCurrentPage() {
  browser_->document()->setDefaultStyleSheet(linkStyleSheet(browser_->palette()));
  browser_->setHtml(page_);
}

void HelpWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A theme switched while the window is open.
  if (event->type() == QEvent::PaletteChange && !page_.isEmpty()) showCurrentPage();
}

void HelpWindow::linkClicked(const QUrl& url) {
  // Only links between topics are followed; the help never leaves its file.
  if (!url.scheme().isEmpty() || url.fragment().isEmpty()) return;
  helpSystem().showTopicNamed(url.fragment().toStdString());
}

void HelpWindow::goBack() {
  if (history_.empty()) return;
  std::string previous = history_.back();
  history_.pop_back();
  pageName_.clear();  // so that showing it does not push it again
  helpSystem().showTopicNamed(previous);
  backButton_->setEnabled(!history_.empty());
}
