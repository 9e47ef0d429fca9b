// The calendar information window ("K1KalInfoWin", help context 53): six
// lines of facts about the current date (text control 212) above the
// navigation buttons.
#pragma once

#include "calendar/ui/calendar_window.h"

class TextLinesControl;

class CalendarInfoWindow : public CalendarWindow {
  Q_OBJECT

 public:
  explicit CalendarInfoWindow(Calendar& calendar);
  TextLinesControl* text() const { return text_; }

 protected:
  void refresh() override;

 private:
  TextLinesControl* text_;
};
