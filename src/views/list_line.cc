// The list window's line of an appointment.
#include "views/list_line.h"

#include "calendar/calendar.h"
#include "calendar/date_text.h"
#include "common/time_text.h"
#include "masterdata/master_data.h"
#include "views/list_selection.h"

namespace {

// " 3. 4. 1995" becomes " 3.\t 4.\t 1995": a tab after the first and the
// second "."; a text with one "." only gets the second tab at its end.
std::string tabbedDate(const std::string& text) {
  std::string out;
  int dots = 0;
  for (char c : text) {
    out += c;
    if (c == '.' && dots < 2) {
      out += '\t';
      ++dots;
    }
  }
  if (dots == 1) out += '\t';
  return out;
}

}  // namespace

std::string appointmentLineDate(std::int32_t date) {
  // The lines of a list come day by day, a few hundred to a day in a long
  // one: the last day's part is made once (a pure function of the day).
  thread_local std::int32_t lastDate = -1;
  thread_local std::string lastPart;
  if (date == lastDate && date >= 0) return lastPart;
  std::string part;
  if (Calendar::isInRange(date)) {
    part = tabbedDate(dateText(date).substr(0, 20));
  } else {
    part = std::to_string(date) + "\t\t";
  }
  part += '\t';
  lastDate = date;
  lastPart = part;
  return part;
}

std::string appointmentLine(const DepartmentList& departments, const AreaList& areas,
                            int listKind, const AppointmentRecord& record) {
  std::string line = appointmentLineDate(record.date);
  line += formatTimeOfDay(record.startTime);
  line += '\t';
  if (listKind != kListOneArea) {
    line += static_cast<char>(symbolOf(areas, record.area));
    line += ' ';
  }
  if (listKind != kListOneDepartment)
    line += nameOf(departments, record.department).substr(0, kLineDepartmentLength);
  line += '\t';
  line += record.textString();
  return line;
}

std::size_t appointmentLineSymbolOffset(int listKind, const AppointmentRecord& record) {
  if (listKind == kListOneArea) return std::string::npos;
  return appointmentLineDate(record.date).size() + formatTimeOfDay(record.startTime).size() + 1;
}

std::string appointmentLine(int listKind, const AppointmentRecord& record) {
  const MasterData& data = masterData();
  return appointmentLine(data.departments, data.areas, listKind, record);
}
