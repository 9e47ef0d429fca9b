// The strip above the list box of a list window: two lines of details on
// the current line's appointment (its resubmission rule, its duration and
// weekday), or nothing while there is no current line. Screen readers read
// the lines as the strip's name.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class ListDetailsArea : public QWidget {
  Q_OBJECT

 public:
  explicit ListDetailsArea(QWidget* parent);

  // The lines to show (Windows-1252); empty for none.
  void setLines(std::vector<std::string> lines);
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::string> lines_;
};
