// Command 131: a new day overview for a day the user picks.
#include "views/ui/day_overview_commands.h"

#include "app/main_frame.h"
#include "calendar/ui/calendar_windows.h"
#include "resources/command_ids.h"
#include "store/ui/edit_appointment_dialog.h"
#include "views/ui/day_overview_window.h"

// Opens day overviews in the main frame, either directly for a known day or through a command that
// first asks for one.
void openDayOverview(MainFrame& frame, AppointmentStore& store, const Calendar& calendar,
                     const WorkingHours& hours, DayNumber day) {
  frame.addChildWindow(new DayOverviewWindow(day, store, calendar, hours, &editAppointment));
}

void installDayOverviewCommands(MainFrame& frame, AppointmentStore& store, Calendar& calendar,
                                const WorkingHours& hours) {
  // The handler runs after this function has returned, so it copies pointers; the four objects
  // must live as long as the command can be called.
  MainFrame* target = &frame;
  AppointmentStore* data = &store;
  Calendar* days = &calendar;
  const WorkingHours* bounds = &hours;
  frame.setCommandHandler(kCmdNewOverview, [target, data, days, bounds] {
    const DayNumber day = pickDate(target, *days, "Datum:");
    if (day != 0) openDayOverview(*target, *data, *days, *bounds, day);
  });
}
