// The private messages between the MDI children: the calendar windows tell
// each other of a new current date, a new calculator start date and changed
// holidays; the store announces removed and added appointments; packing and
// the master-data dialogs ask for the views to close.
//
// Posted messages are delivered after the current command has finished, to
// the children that were open when it was posted, in window order.
#pragma once

#include <cstdint>

constexpr int kMsgDateChanged = 0x400;       // parameter: a DayNumber
constexpr int kMsgStartDateChanged = 0x401;  // parameter: a DayNumber
constexpr int kMsgShowsCalendar = 0x402;     // parameter: a Calendar*
constexpr int kMsgHolidaysChanged = 0x403;   // parameter: a Calendar*
constexpr int kMsgAppointmentRemoved = 0x405;
constexpr int kMsgAppointmentAdded = 0x406;
constexpr int kMsgCloseViews = 0x407;

void postToChildren(int message, std::intptr_t parameter);
