#include "app/program_objects.h"

namespace {
Calendar* currentCalendar = nullptr;
}

Calendar* programCalendar() { return currentCalendar; }
void setProgramCalendar(Calendar* calendar) { currentCalendar = calendar; }
