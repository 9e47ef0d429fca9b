// The program-wide objects of the desktop program, built by the start-up
// in a fixed order and read directly by every window. A pointer is null
// before its object has been built and after it has been destroyed.
#pragma once

class Calendar;

// The one calendar of the run.
Calendar* programCalendar();
void setProgramCalendar(Calendar* calendar);
