// How the store settles a clash before it stores a timed appointment.
//
// The store knows its records, not what makes two of them clash: before it
// stores a timed appointment (one that is not being deleted), it calls
// `settleClash`. The answer, the occupancy check and the adjustment question
// after a clash, lives in scheduling/ (scheduling/store_clash.cc defines this
// function), a layer above the store: scheduling/ includes store/, never the
// other way round, and the store's tests run the real check.
#pragma once

#include "store/appointment_record.h"

class AppointmentStore;
class StoreQuestions;

// Checks `appointment` against the timed appointments of its area and, on a
// clash, asks `questions` how to adjust it; with no questions the clash
// stands. False when a file step was declined. Otherwise true, with `*goOn`
// true when the appointment may be stored as it now is (free, shortened or
// moved to a chosen slot) and false when it must not be stored.
bool settleClash(AppointmentStore& store, StoreQuestions* questions, Appointment& appointment,
                 bool* goOn);
