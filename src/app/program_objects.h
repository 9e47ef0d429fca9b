// The program-wide objects of the desktop program, built by the start-up
// in a fixed order and read directly by every window. A pointer is null
// before its object has been built and after it has been destroyed. The
// department and area lists are masterData() (masterdata/master_data.h).
#pragma once

class AppointmentStore;
class Calendar;
struct Settings;

// The one calendar of the run.
Calendar* programCalendar();
void setProgramCalendar(Calendar* calendar);

// The appointment store of the program directory.
AppointmentStore* programStore();
void setProgramStore(AppointmentStore* store);

// The values of LumoRask.INI.
Settings* programSettings();
void setProgramSettings(Settings* settings);
