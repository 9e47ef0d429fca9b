// Wires the day overview into the main frame: command 131 ("&Neu..." in
// the "&Übersicht" menu, F4) asks for a day and opens an overview of it.
// The view commands 106, 132 and 133 reach the active overview through the
// frame's child routing.
#pragma once

#include "calendar/calendar.h"

class AppointmentStore;
class MainFrame;
struct WorkingHours;

void installDayOverviewCommands(MainFrame& frame, AppointmentStore& store, Calendar& calendar,
                                const WorkingHours& hours);

// Opens an overview of `day` as a new child of the frame, editing through
// the edit-appointment dialog.
void openDayOverview(MainFrame& frame, AppointmentStore& store, const Calendar& calendar,
                     const WorkingHours& hours, DayNumber day);
