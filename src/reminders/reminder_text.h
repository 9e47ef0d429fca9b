// The texts of a reminder as the notification and the program's own
// reminder window show them (Windows-1252, as every core text):
//   title  "Termin am 24.12.2024 um 10:00" ("Termin am 24.12.2024" without
//          a time), followed by " (verspätet)" when it is late
//   body   "10:00 - 10:30, Raum 2" (the area alone without a time), a line
//          break, then the appointment's text
#pragma once

#include <string>

#include "store/appointment_record.h"

std::string reminderTitle(const AppointmentRecord& record, bool late);
std::string reminderBody(const AppointmentRecord& record, const std::string& areaName);
