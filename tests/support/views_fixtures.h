// Small fixtures for the tests of lists, clipboard and printouts: a calendar
// with German names, Saturday and Sunday free, New Year and Easter Monday as
// holidays; two departments and two areas; appointments built in one call.
#pragma once

#include <memory>
#include <string>

#include "calendar/calendar.h"
#include "masterdata/master_data.h"
#include "store/appointment_record.h"

std::unique_ptr<Calendar> makeGermanCalendar();

// Departments Vertrieb (0) and Lagerverwaltung (1); areas Kunde (3, of
// Vertrieb, symbol '*') and Raum 2 (4, of Lagerverwaltung, symbol 'R').
MasterData sampleMasterData();

// Texts are UTF-8 here and stored as Windows-1252.
Appointment sampleAppointment(int day, int month, int year, int startTime, int duration,
                              int department, int area, const std::string& utf8Text);
