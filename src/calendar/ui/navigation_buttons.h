// The navigation buttons of the calendar windows and of the date dialog:
// day, week, month and year back and forward, "Dat&um ändern", and for the
// calculator "&Startdatum". Each step moves the calendar's current date and
// then emits `stepped`; the owner decides whom to tell.
//
// Ids and captions (captions from the string table):
//   202 "<- T&ag"   201 "Ta&g ->"     one day
//   204 "<- &Woche" 203 "W&oche ->"   one week
//   205 "<- &Monat" 206 "Mo&nat ->"   one month
//   207 "<- &Jahr"  208 "Jah&r ->"    one year
//   209 "Dat&um ändern"  214 "&Startdatum" (calculator only)
#pragma once

#include <QWidget>

#include "calendar/calendar.h"

class QGridLayout;
class QPushButton;

constexpr int kButtonDayForward = 201;
constexpr int kButtonDayBack = 202;
constexpr int kButtonWeekForward = 203;
constexpr int kButtonWeekBack = 204;
constexpr int kButtonMonthBack = 205;
constexpr int kButtonMonthForward = 206;
constexpr int kButtonYearBack = 207;
constexpr int kButtonYearForward = 208;
constexpr int kButtonChangeDate = 209;
constexpr int kButtonStartDate = 214;

class NavigationButtons : public QWidget {
  Q_OBJECT

 public:
  NavigationButtons(Calendar& calendar, bool withStartDate, QWidget* parent = nullptr);

  QPushButton* button(int id) const;
  // The grid the buttons sit in, so that a dialog can add rows below.
  QGridLayout* grid() const { return grid_; }

 signals:
  // The current date was stepped by a day, week, month or year button.
  void stepped();
  // "Dat&um ändern" read a new current date.
  void dateEntered();
  void startDateClicked();

 private:
  QPushButton* add(int id, int textNumber, int row, int column, int span = 1);
  void changeDate();

  Calendar& calendar_;
  QGridLayout* grid_;
};
