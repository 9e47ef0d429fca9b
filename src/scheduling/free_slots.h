// The free-slot search: slots of at least the appointment's duration in its
// area, within the working hours of each day, in the seven days from its
// date; and the question flow around it (the choice of a slot and of a
// start time, and the adjustment after a clash).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "store/free_slot.h"
#include "settings/settings.h"
#include "store/appointment_record.h"

class AppointmentStore;
class StoreQuestions;

// Collects the slots in the order found. A day whose start or end of work
// is -1 (an empty field of the working hours) offers no slot. False when a
// file step was declined or memory ran out (the message is shown); `slots`
// then holds what was found so far.
bool collectFreeSlots(AppointmentStore& store, const Calendar& calendar,
                      const WorkingHours& hours, const Appointment& appointment,
                      std::vector<FreeSlot>* slots);

// The slot as the slot list shows it: the first two letters of the weekday
// name, ".", a tab, the date text, ",", a tab, the earliest start and, with
// slack, " - " and the latest start; at most 60 characters.
std::string freeSlotLine(const Calendar& calendar, const FreeSlot& slot);

// searchFreeSlot: collects the slots (with the calendar and working hours
// the store was given, or the defaults), shows "Kein freier Termin i. d.
// folgenden Woche!" when there is none, otherwise lets the user pick a slot
// and a start time. True when picked: the appointment then has the slot's
// day and the chosen start.
bool searchFreeSlot(AppointmentStore& store, StoreQuestions& questions,
                    Appointment& appointment);

// adjustAppointment: the question after a clash. `longestDuration` is the
// longest duration that fits, 0 when the start is occupied. True when the
// appointment may be stored as it now is (shortened, or moved to a slot).
bool adjustAppointment(AppointmentStore& store, StoreQuestions& questions,
                       Appointment& appointment, std::int16_t longestDuration);
