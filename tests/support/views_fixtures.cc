// Fixtures for list, clipboard and printout tests.
#include "support/views_fixtures.h"

#include "common/codepage.h"

// Builds the calendar in memory, without a definition file. Names are listed from Monday and from
// January, so their positions serve as the indexes.
std::unique_ptr<Calendar> makeGermanCalendar() {
  auto calendar = std::make_unique<Calendar>();
  calendar->setWeekdayNames({"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag",
                             "Samstag", "Sonntag"});
  // This file is UTF-8, while names are kept in the ANSI code page: the two bytes of "ä" in "März"
  // become one. Pure ASCII names are the same in both.
  calendar->setMonthNames({"Januar", utf8ToAnsi("Februar"), utf8ToAnsi("März"), "April", "Mai",
                           "Juni", "Juli", "August", "September", "Oktober", "November",
                           "Dezember"});
  Holiday newYear;
  newYear.name = "Neujahr";
  newYear.rule.dayOff = 1;
  newYear.rule.letter = kRuleDate;
  newYear.rule.parameter = 1;
  Holiday easterMonday;
  easterMonday.name = "Ostermontag";
  // Easter Monday moves with Easter, so its rule is tied to Easter and not to a date; the
  // parameter 1 stands for the one day after Easter Sunday.
  easterMonday.rule.dayOff = 1;
  easterMonday.rule.letter = kRuleEaster;
  easterMonday.rule.parameter = 1;
  calendar->setHolidays({newYear, easterMonday});
  // Day 5, counted from Monday as 0, is Saturday; the first argument is the slot, so Sunday goes
  // into slot 1.
  calendar->setWeekend(0, 5, true);
  calendar->setWeekend(1, kSunday, true);
  return calendar;
}

MasterData sampleMasterData() {
  MasterData data;
  Department sales;
  sales.name = "Vertrieb";
  sales.id = 0;
  Department store;
  store.name = "Lagerverwaltung";
  store.id = 1;
  data.departments.add(sales);
  data.departments.add(store);
  Area customer;
  // Each area's departmentId must match a department added above; 0 is a real id here, that of
  // Vertrieb.
  customer.name = "Kunde";
  customer.id = 3;
  customer.departmentId = 0;
  customer.normalDuration = 30;
  customer.symbol = '*';
  Area room;
  room.name = "Raum 2";
  room.id = 4;
  room.departmentId = 1;
  room.normalDuration = 60;
  room.symbol = 'R';
  data.areas.add(customer);
  data.areas.add(room);
  return data;
}

// Takes plain ints so tests can pass literals; they are narrowed to 16 bits, so values must lie
// between -32768 and 32767.
Appointment sampleAppointment(int day, int month, int year, int startTime, int duration,
                              int department, int area, const std::string& utf8Text) {
  Appointment a = Appointment::makeNew(Calendar::dayNumberOf(day, month, year),
                                       static_cast<std::int16_t>(department));
  a.record.startTime = static_cast<std::int16_t>(startTime);
  a.record.duration = static_cast<std::int16_t>(duration);
  a.record.area = static_cast<std::int16_t>(area);
  a.record.setText(utf8ToAnsi(utf8Text));
  return a;
}
