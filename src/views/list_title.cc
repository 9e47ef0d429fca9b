// List window titles.
#include "views/list_title.h"

#include "calendar/date_text.h"
#include "common/string_table.h"
#include "views/list_selection.h"

namespace {
// Longest month name the caption takes, in bytes of the name.
constexpr std::size_t kMonthNameLength = 20;
}

// Only the day, week and month cases read `firstDay`; any other period takes the fixed text, so
// the 0 that starts the range of "all" is never turned into a date.
std::string periodText(const Calendar& calendar, int period, DayNumber firstDay) {
  switch (period) {
    case kPeriodDay:
      return "Tag (" + dateText(firstDay) + ")";
    case kPeriodWeek: {
      Date d = Calendar::dateOf(firstDay);
      // The number is that of the week holding `firstDay`, even when later days of the range fall
      // into the next year.
      return std::to_string(Calendar::weekOfYear(d.day, d.month, d.year)) + ". Woche";
    }
    case kPeriodMonth:
      return calendar.monthName(Calendar::dateOf(firstDay).month).substr(0, kMonthNameLength);
    default:
      return stringText(70);
  }
}

// For any other kind `id` is ignored.
std::string listTitle(const Calendar& calendar, const DepartmentList& departments,
                      const AreaList& areas, int kind, int id, int period, DayNumber firstDay) {
  std::string owner;
  if (kind == kListOneDepartment)
    owner = nameOf(departments, static_cast<MasterId>(id));
  else if (kind == kListOneArea)
    owner = nameOf(areas, static_cast<MasterId>(id));
  else
    owner = stringText(70);
  return periodText(calendar, period, firstDay) + " - " + owner;
}
