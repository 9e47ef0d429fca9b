// The planning run: turns resubmission series into real appointments up to
// a chosen last day.
//
// For every appointment taken part, each occurrence up to the last day
// becomes a copy of the appointment on that day, stored through
// `storeAppointment` (so the occupancy check, the backup and the listeners
// all take part). The seed appointment is stored with count 0, and the last
// copy created carries what is left of the count (-1 when unlimited), so
// the next run continues the series from it and a second run with the same
// last day creates nothing.
//
// The set of appointments is collected first, as record numbers, and then
// processed in that order, so copies made by the run are never planned
// again in the same run. A failed store or read stops the run; what was
// stored before stays stored. The user hears of problems through prompts():
// "Keine wiedervorzulegenden Termine markiert!" when nothing qualifies, and
// "Kalendarium für gewählten Zeitraum ungültig!" when a series needs an
// occurrence that the calendar's range does not have.
//
// Series are expanded in two more places: the preview of a rule
// (views/preview_text.h, with the same nextOccurrence steps) and the
// iCalendar import of an RRULE (ical/ical_event.h, through libical).
#pragma once

#include <cstdint>
#include <vector>

#include "calendar/calendar.h"
#include "store/appointment_record.h"

class AppointmentStore;

// String table numbers of the run's messages (caption 40, "Achtung!").
constexpr int kNothingToPlanText = 81;
constexpr int kCalendarRangeText = 69;

enum class PlanningStatus {
  done,           // every collected appointment was planned
  nothingToPlan,  // no appointment qualified; the message was shown
  stopped,        // a read or store failed, or a series left the range
};

// What a run stored, for the caller's report.
struct PlanningReport {
  struct Copy {
    std::int32_t recordNumber;
    std::int32_t date;
  };
  std::vector<Copy> created;          // the new appointments, in the order made
  std::vector<std::int32_t> seeds;    // appointments whose count was moved on
};

// Whether an appointment takes part: a rule of a kind other than 0 and a
// count other than 0.
bool takesPartInPlanning(const AppointmentRecord& record);

// Command 112 once the last day is chosen: every qualifying appointment
// dated `lastDay` or earlier, in the order of the date index.
PlanningStatus planFromDateIndex(AppointmentStore& store, DayNumber lastDay,
                                 const Calendar* calendar, PlanningReport* report);

// Command 114 once the last day is chosen: the qualifying appointments among
// `selected` (the selected lines of a list window), in that order.
PlanningStatus planSelected(AppointmentStore& store, const std::vector<Appointment>& selected,
                            DayNumber lastDay, const Calendar* calendar, PlanningReport* report);

// Plans the appointments of `records` in order. Each is read afresh and
// planned only if it still takes part, so a record named twice is planned
// once.
PlanningStatus planRecords(AppointmentStore& store, const std::vector<std::int32_t>& records,
                           DayNumber lastDay, const Calendar* calendar, PlanningReport* report);

// Plans one appointment as it is stored. False stops the run (a store
// failed, or the series left the range after its message).
bool planAppointment(AppointmentStore& store, const Appointment& appointment, DayNumber lastDay,
                     const Calendar* calendar, PlanningReport* report);
