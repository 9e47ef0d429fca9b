// What the three calendar windows share: the title "<file> (<kind>-X)",
// the navigation buttons, following the calendar's current date through
// the date-changed message, and keeping the frame's "&Symbole anordnen"
// in step when they are minimised, restored and closed.
//
// The windows keep no date of their own. Every change they make is posted
// as date changed to all children, and every calendar window repaints from
// the calendar when the message arrives (unless it is minimised).
#pragma once

#include <cstdint>

#include "calendar/calendar.h"
#include "common/ui/mdi_child.h"

class NavigationButtons;

class CalendarWindow : public MdiChildWindow {
  Q_OBJECT

 public:
  // `suffix` is the title's letter: 'K' grid, 'I' information, 'B' calculator.
  CalendarWindow(Calendar& calendar, int helpContext, char suffix, int mainControlId);
  ~CalendarWindow() override;

  Calendar& calendar() const { return calendar_; }
  void childMessage(int message, std::intptr_t parameter) override;
  void activationChanged(bool active) override;
  bool isMinimized() const;

 protected:
  // Brings the window's content up to the calendar's current date.
  virtual void refresh() = 0;
  // The navigation buttons, made once by the derived window.
  NavigationButtons* makeButtons(bool withStartDate);
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void watchSubWindow();

  Calendar& calendar_;
  int mainControlId_;
  bool watching_ = false;
  bool wasMinimized_ = false;
};

// Tells every calendar window of a new current date.
void postDateChanged(const Calendar& calendar);
