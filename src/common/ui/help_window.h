// The help window: one topic of the help file in a QTextBrowser, with the
// buttons to go to the index, back, and to the help on using help. Links
// between topics ("#name") stay inside the window.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QTextBrowser;
class QPushButton;
class QUrl;

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Shows a page; `name` goes into the history unless it is the page shown.
  void showPage(const std::string& name, const QString& title, const QString& html);
  const std::string& pageName() const { return pageName_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showCurrentPage();
  void linkClicked(const QUrl& url);
  void goBack();

  QTextBrowser* browser_;
  QPushButton* backButton_;
  std::string pageName_;
  QString page_;
  std::vector<std::string> history_;
};
