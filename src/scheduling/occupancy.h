// The occupancy check every store of a timed appointment runs: does the
// appointment overlap another timed appointment of its area?
//
// It looks at the area index around the appointment's start: the entry just
// before (does the appointment start inside it?) and the entry at or after
// (does it start at the same time, or too soon for the wished duration?).
// The appointment's own stored record never counts against it. Entries
// without a time of day never clash. The walk is the store's checked one:
// over an index found damaged the same two neighbours come from the area's
// appointments of the day as the range query gives them (the rebuilt index
// or LUMO.TER itself), so that damage never hides a booked appointment.
#pragma once

#include <cstdint>

#include "store/appointment_record.h"

class AppointmentStore;

enum class Occupancy {
  free,
  shorter,   // fits only with `longestDuration` minutes
  occupied,  // starts inside another appointment or at another's start
  failed,    // a file step was declined
};

struct OccupancyResult {
  Occupancy occupancy = Occupancy::free;
  std::int16_t longestDuration = 0;
};

// `appointment` must have a start time.
OccupancyResult checkOccupancy(AppointmentStore& store, const Appointment& appointment);
