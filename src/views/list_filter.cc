// The filter of a list window for added appointments.
#include "views/list_filter.h"

#include "views/text_search.h"

// Tests an appointment against a list's limits, both ends included, and looks at the text only
// after the number checks pass.
bool belongsToList(const AppointmentList& list, const AppointmentRecord& record) {
  if (record.date < list.firstDay || record.date > list.lastDay) return false;
  if (record.department < list.departmentFrom || record.department > list.departmentTo)
    return false;
  if (record.area < list.areaFrom || record.area > list.areaTo) return false;
  // Without a text filter the ranges alone decide.
  if (list.hasTextFilter &&
      !matchesText(record.textString(), SearchPattern{list.textFilter}, list.ignoreCase))
    return false;
  return true;
}
