/*
 * Builds a calendar window on the heap and passes it to the frame host.
 */
#include "calendar/ui/calendar_windows.h"

#include "calendar/ui/calendar_calculator_window.h"
#include "calendar/ui/calendar_grid_window.h"
#include "calendar/ui/calendar_info_window.h"
#include "common/ui/frame_host.h"

namespace {

// Takes over `window`: without a frame nobody would hold it, so it is deleted at once.
void open(CalendarWindow* window) {
  if (FrameHost* host = frameHost())
    host->addChildWindow(window);
  else
    delete window;
}

}  // namespace

void openCalendarGrid(Calendar& calendar) { open(new CalendarGridWindow(calendar)); }
void openCalendarInfo(Calendar& calendar) { open(new CalendarInfoWindow(calendar)); }
void openCalendarCalculator(Calendar& calendar) { open(new CalendarCalculatorWindow(calendar)); }
