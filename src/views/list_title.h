// The caption of a list window: the period ("Tag ( 3. 4. 1995)",
// "12. Woche", the month's name, "Gesamt"), " - ", and whose appointments
// are listed (the department's or area's name, or "Gesamt").
#pragma once

#include <string>

#include "calendar/calendar.h"
#include "masterdata/master_list.h"

// The period part for a list whose range starts on `firstDay`.
std::string periodText(const Calendar& calendar, int period, DayNumber firstDay);

// The whole title. `id` names a department (kind 0) or an area (kind 1); an
// id that no record has gives an empty name.
std::string listTitle(const Calendar& calendar, const DepartmentList& departments,
                      const AreaList& areas, int kind, int id, int period, DayNumber firstDay);
