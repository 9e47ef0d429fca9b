// A control that paints a few lines of text in the calendar font: the
// texts of the information and calculator windows. The lines are
// Windows-1252; each has its own position.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class TextLinesControl : public QWidget {
  Q_OBJECT

 public:
  struct Line {
    int x;
    int y;
    std::string text;
  };

  explicit TextLinesControl(QWidget* parent = nullptr);
  void setLines(std::vector<Line> lines);
  const std::vector<Line>& lines() const { return lines_; }
  // Height of one line: the character height + 2.
  int lineStep() const;
  void setPreferredSize(const QSize& size) { preferred_ = size; updateGeometry(); }
  QSize sizeHint() const override { return preferred_; }
  QSize minimumSizeHint() const override { return preferred_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Line> lines_;
  QSize preferred_;
};
