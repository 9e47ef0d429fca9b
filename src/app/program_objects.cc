/*
 * Holds three plain global pointers that start as null; each setter overwrites one without
 * deleting the object it pointed to, and each getter returns the latest value.
 */
#include "app/program_objects.h"

namespace {
Calendar* currentCalendar = nullptr;
AppointmentStore* currentStore = nullptr;
Settings* currentSettings = nullptr;
}  // namespace

Calendar* programCalendar() { return currentCalendar; }
void setProgramCalendar(Calendar* calendar) { currentCalendar = calendar; }
AppointmentStore* programStore() { return currentStore; }
void setProgramStore(AppointmentStore* store) { currentStore = store; }
Settings* programSettings() { return currentSettings; }
void setProgramSettings(Settings* settings) { currentSettings = settings; }
