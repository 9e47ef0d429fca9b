/*
 * Both commands take the same path: fetch the store and the calendar, ask for the last day, then
 * hand all of it to a planning run. Without a store or calendar, or when the date dialog gives 0,
 * they return before anything is planned.
 */
#include "views/ui/planning_commands.h"

#include "app/program_objects.h"
#include "calendar/ui/calendar_windows.h"
#include "common/codepage.h"
#include "scheduling/planning_run.h"
#include "store/appointment_store.h"

void planFile(QWidget* owner) {
  AppointmentStore* store = programStore();
  Calendar* calendar = programCalendar();
  if (!store || !calendar) return;
  const DayNumber lastDay = pickDate(owner, *calendar, "Planen bis wann?");
  if (lastDay == 0) return;
  PlanningReport report;
  planFromDateIndex(*store, lastDay, calendar, &report);
}

void planSelection(QWidget* owner, const std::vector<Appointment>& selected) {
  AppointmentStore* store = programStore();
  Calendar* calendar = programCalendar();
  if (!store || !calendar) return;
  // This prompt has an umlaut, so its UTF-8 literal is converted first; the ASCII prompt of
  // planFile can go as it is.
  const DayNumber lastDay = pickDate(owner, *calendar, utf8ToAnsi("Übertragen bis wann?"));
  if (lastDay == 0) return;
  PlanningReport report;
  planSelected(*store, selected, lastDay, calendar, &report);
}
