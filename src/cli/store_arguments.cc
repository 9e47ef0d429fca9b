/*
 * Turns the text of command line options into checked appointment fields, and checks a finished
 * record as a whole. The readers of single options judge form and range on their own;
 * applyAppointmentOptions runs them over whichever options were given, writing into the record as
 * it goes. appointmentValuesFault then judges the values together, including those no option
 * touched. Areas and departments are looked up by number first and by name second.
 */
#include "cli/store_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "calendar/date_text.h"
#include "cli/text_argument.h"
#include "common/codepage.h"
#include "common/time_text.h"
#include "recurrence/rule_syntax.h"
#include "store/appointment_store.h"
#include "views/list_selection.h"

namespace {

constexpr int kMinutesPerDay = 1440;

// Takes the text only if all of it is a number: "15x" leaves `end` on the x, and an empty text
// would otherwise pass as 0. The result is written only on success, so callers keep their old
// value on a refusal.
bool readInteger(const std::string& text, long low, long high, long* value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// An appointment in an area or department that does not exist is one no
// window reaches; a number is taken only for a record of the list.
template <typename Record>
bool readMasterArgument(const MasterList<Record>& list, const std::string& utf8Text,
                        const char* what, MasterId* id) {
  // A number that belongs to no record is not refused yet but tried as a name, so a record named
  // "12" is still found when no record has that number. Among equal names the first in list order
  // wins.
  long value = 0;
  if (readInteger(utf8Text, 0, kNoId - 1, &value) &&
      list.findById(static_cast<MasterId>(value)) != nullptr) {
    *id = static_cast<MasterId>(value);
    return true;
  }
  const std::string name = utf8ToAnsi(utf8Text);
  for (const Record& record : list.records()) {
    if (sameName(record.name, name)) {
      *id = record.id;
      return true;
    }
  }
  printError(std::string(what) + " nicht gefunden: " + utf8Text);
  return false;
}


}  // namespace

bool readDateArgument(Calendar& calendar, const std::string& utf8Text, std::int32_t* day) {
  int year = 0, month = 0, dayOfMonth = 0;
  char tail = 0;
  // The trailing %c must find nothing, so a count of 3 means the text ended with the day.
  // "2024-12-2x" gives 4 and goes on to readDateText, while a well-formed but impossible date such
  // as 2024-02-30 is refused here.
  if (utf8Text.size() == 10 && utf8Text[4] == '-' && utf8Text[7] == '-' &&
      std::sscanf(utf8Text.c_str(), "%4d-%2d-%2d%c", &year, &month, &dayOfMonth, &tail) == 3) {
    if (!calendar.isValidDate(dayOfMonth, month, year)) {
      printError("Datum ung\xC3\xBCltig!");
      return false;
    }
    *day = Calendar::dayNumberOf(dayOfMonth, month, year);
    return true;
  }
  DayNumber value = 0;
  if (!readDateText(calendar, argToAnsi(utf8Text), &value)) return false;
  *day = value;
  return true;
}

std::string isoDateText(std::int32_t day) {
  const Date date = Calendar::dateOf(day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

bool readDurationArgument(const std::string& text, std::int16_t* duration) {
  long value = 0;
  // 45 passes, 47 does not. The start time is not known here; whether the appointment ends within
  // the day is checked in appointmentValuesFault.
  if (!readInteger(text, 5, 1440, &value) || value % 5 != 0) {
    printError("Dauer ung\xC3\xBCltig (5 - 1440 in 5-Minuten-Schritten)!");
    return false;
  }
  *duration = static_cast<std::int16_t>(value);
  return true;
}

bool readAreaArgument(const MasterData& data, const std::string& utf8Text, MasterId* id) {
  return readMasterArgument(data.areas, utf8Text, "Bereich", id);
}

bool readDepartmentArgument(const MasterData& data, const std::string& utf8Text, MasterId* id) {
  return readMasterArgument(data.departments, utf8Text, "Abteilung", id);
}

bool readRuleArgument(const Calendar& calendar, const std::string& utf8Text,
                      RecurrenceRule* rule) {
  std::string problem;
  if (parseRuleSyntax(utf8Text, calendar, rule, &problem)) return true;
  printError(problem);
  return false;
}

Appointment newCliAppointment(const MasterData& data, std::int32_t today) {
  Appointment a = Appointment::makeNew(today, 0);
  // With an empty area list the values from makeNew stay, and appointmentValuesFault later refuses
  // the record because its area is not found.
  if (!data.areas.empty()) {
    const Area& first = data.areas.at(0);
    a.record.area = first.id;
    a.record.department = first.departmentId;
    a.record.duration = first.normalDuration;
  }
  return a;
}

bool applyAppointmentOptions(const CliArgs& args, Calendar& calendar, const MasterData& data,
                             bool isNew, Appointment* a) {
  AppointmentRecord& r = a->record;
  // The options are written straight into the record, so after a false return it may be partly
  // changed and must not be stored.
  if (args.has("date") && !readDateArgument(calendar, args.option("date"), &r.date)) return false;
  if (args.has("time") && !readTimeOfDay(args.option("time"), &r.startTime)) {
    printError("Ung\xC3\xBCltige Zeitangabe (5-min.-Raster)!");
    return false;
  }
  // The area comes before department and duration, so that those options, when given, overwrite
  // what the area brings along.
  if (args.has("area")) {
    MasterId id = 0;
    if (!readAreaArgument(data, args.option("area"), &id)) return false;
    r.area = id;
    // When an existing appointment is edited, a new area changes nothing but the area. A normal
    // duration below 5 is not taken over, and the duration already in the record stays.
    if (const Area* area = isNew ? data.areas.findById(id) : nullptr) {
      r.department = area->departmentId;
      if (area->normalDuration >= 5) r.duration = area->normalDuration;
    }
  }
  if (args.has("department")) {
    MasterId id = 0;
    if (!readDepartmentArgument(data, args.option("department"), &id)) return false;
    r.department = id;
  }
  if (args.has("duration") && !readDurationArgument(args.option("duration"), &r.duration)) {
    return false;
  }
  if (args.has("rule") && !readRuleArgument(calendar, args.option("rule"), &r.recurrence)) {
    return false;
  }
  if (args.has("text")) {
    std::string text;
    if (!readTextArgument(args.option("text"), &text)) return false;
    if (text.size() > static_cast<std::size_t>(AppointmentRecord::kMaxTextLength)) {
      printError("Text zu lang (h\xC3\xB6" "chstens 100 Zeichen).");
      return false;
    }
    r.setText(text);
  }
  const std::string fault = appointmentValuesFault(r, data);
  if (!fault.empty()) printError(fault);
  return fault.empty();
}

// A start time of -1 stands for no time, and then the duration is not checked at all.
std::string appointmentValuesFault(const AppointmentRecord& r, const MasterData& data) {
  if (!Calendar::isInRange(r.date)) return "Datum ung\xC3\xBCltig!";
  if (r.startTime != -1 && (r.startTime < 0 || r.startTime >= kMinutesPerDay ||
                            r.startTime % 5 != 0)) {
    return "Ung\xC3\xBCltige Zeitangabe (5-min.-Raster)!";
  }
  // The start is already known to be at most 1435 here, so the upper limit in the message is never
  // below 5. A start at 1380 allows 5 to 60 minutes.
  if (r.startTime != -1 && (r.duration < 5 || r.duration % 5 != 0 ||
                            r.startTime + r.duration > kMinutesPerDay)) {
    return "Dauer ung\xC3\xBCltig (5 - " + std::to_string(kMinutesPerDay - r.startTime) +
           " in 5-min-Schritten)!";
  }
  if (data.areas.findById(r.area) == nullptr)
    return "Bereich nicht gefunden: " + std::to_string(r.area);
  if (data.departments.findById(r.department) == nullptr)
    return "Abteilung nicht gefunden: " + std::to_string(r.department);
  return "";
}

int periodArgument(const CliArgs& args) {
  // The preset also covers --all, which therefore needs no test of its own. Later lines overwrite
  // earlier ones.
  int period = kPeriodAll;
  if (args.flag("day")) period = kPeriodDay;
  if (args.flag("week")) period = kPeriodWeek;
  if (args.flag("month")) period = kPeriodMonth;
  return period;
}

bool readRecordArgument(AppointmentStore& store, const std::string& text, Appointment* a) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || !store.hasRecord(number)) {
    printError("Kein Termin mit der Nummer " + text + ".");
    return false;
  }
  // readAppointment gets nothing but `a`, so the record number has to be in it before the call.
  a->recordNumber = static_cast<std::int32_t>(number);
  if (!store.readAppointment(a)) return false;
  if (a->record.status != 0) {
    printError("Kein Termin mit der Nummer " + text + ".");
    return false;
  }
  return true;
}
