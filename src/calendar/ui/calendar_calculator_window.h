// The date calculator window ("K1CalcKal", help context 54): days, working
// days and weeks between the start date and the current date (text control
// 213), above the navigation buttons with "&Startdatum" (214).
//
// The start date is one for the whole program: 0 until the first
// calculator opens, which sets it to the current date; it outlives the
// windows.
#pragma once

#include "calendar/ui/calendar_window.h"

class TextLinesControl;

DayNumber calculatorStartDate();
void setCalculatorStartDate(DayNumber value);

class CalendarCalculatorWindow : public CalendarWindow {
  Q_OBJECT

 public:
  explicit CalendarCalculatorWindow(Calendar& calendar);
  TextLinesControl* text() const { return text_; }
  void childMessage(int message, std::intptr_t parameter) override;

 protected:
  void refresh() override;

 private:
  TextLinesControl* text_;
};
