// The line of one appointment as the list window shows it, and as the
// clipboard's text form and `lumo list` carry it:
//   day "." TAB month "." TAB year TAB time TAB [symbol " "][department] TAB text
// The area symbol is left out of area lists (kind 1), the department of
// department lists (kind 0). Example, kind 2:
//   " 3.\t 4.\t 1995\t14:30\t* Vertrieb\tKundenbesuch"
#pragma once

#include <string>

#include "masterdata/master_list.h"
#include "store/appointment_record.h"

// Department names are cut to this many characters in the line.
constexpr std::size_t kLineDepartmentLength = 10;

// `listKind` is 0 (one department), 1 (one area) or 2 (all). A date outside
// the calendar's range is written as its number followed by three tabs.
std::string appointmentLine(const DepartmentList& departments, const AreaList& areas,
                            int listKind, const AppointmentRecord& record);

// The line's beginning up to the tab behind the year (or behind the number
// of a date outside the calendar), which depends on the date alone.
std::string appointmentLineDate(std::int32_t date);

// Where the area symbol stands in the line of `record` for `listKind`
// (std::string::npos in area lists, which have none): windows show that byte
// as its glyph, as the DOS edition did for control codes.
std::size_t appointmentLineSymbolOffset(int listKind, const AppointmentRecord& record);

// The same with the program-wide master data (masterData()).
std::string appointmentLine(int listKind, const AppointmentRecord& record);
