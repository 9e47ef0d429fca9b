// Whether an appointment added anywhere belongs into an open list: its date
// in the list's day range, its department and area in the list's ranges,
// and its text matching the list's search pattern when the list came from a
// text search.
#pragma once

#include "store/appointment_list.h"
#include "store/appointment_record.h"

// `list.textFilter` holds the compiled pattern bytes (text_search.h).
bool belongsToList(const AppointmentList& list, const AppointmentRecord& record);
