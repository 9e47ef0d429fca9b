#include "common/ui/help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "common/ui/help_system.h"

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
  resize(560, 480);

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
  browser_->setHtml("<h2>" + title.toHtmlEscaped() + "</h2>" + html);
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
