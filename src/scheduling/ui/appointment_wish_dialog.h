// Command 111, the free-appointment wish "WUNSCHDLG": the user names a day,
// a duration and an area, picks one of the free slots of the week from
// that day, and the appointment found goes through the edit-appointment
// dialog into the store.
#pragma once

class QWidget;

void wishFreeAppointment(QWidget* parent);
