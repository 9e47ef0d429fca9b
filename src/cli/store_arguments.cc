#include "cli/store_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "calendar/date_text.h"
#include "cli/text_argument.h"
#include "common/codepage.h"
#include "common/time_text.h"
#include "store/appointment_store.h"
#include "views/list_selection.h"

namespace {

constexpr int kMinutesPerDay = 1440;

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

bool ruleFails(const std::string& text) {
  printError("Wiedervorlage ung\xC3\xBCltig: " + text);
  return false;
}

bool inRange(long v, long low, long high, bool nonZero = false) {
  return v >= low && v <= high && (!nonZero || v != 0);
}

}  // namespace

bool readDateArgument(Calendar& calendar, const std::string& utf8Text, std::int32_t* day) {
  int year = 0, month = 0, dayOfMonth = 0;
  char tail = 0;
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
  std::map<std::string, std::string> values;
  std::size_t start = 0;
  while (start <= utf8Text.size()) {
    std::size_t comma = utf8Text.find(',', start);
    if (comma == std::string::npos) comma = utf8Text.size();
    const std::string part = utf8Text.substr(start, comma - start);
    const std::size_t eq = part.find('=');
    if (eq == std::string::npos || eq == 0) return ruleFails(utf8Text);
    values[part.substr(0, eq)] = part.substr(eq + 1);
    start = comma + 1;
  }
  // A misspelt key ("cont=3") would otherwise leave its default in the rule.
  static const std::set<std::string> kRuleKeys = {"kind", "p1",    "p2",      "p3",
                                                  "mode", "count", "holiday", "offset"};
  for (const auto& entry : values) {
    if (!kRuleKeys.count(entry.first)) return ruleFails(utf8Text);
  }
  auto number = [&](const char* key, long low, long high, long fallback, long* out) {
    auto it = values.find(key);
    if (it == values.end()) {
      *out = fallback;
      return true;
    }
    return readInteger(it->second, low, high, out);
  };
  long kind = 0, mode = 0, count = -1, p1 = 1, p2 = 1, p3 = 0;
  if (!number("kind", 0, 10, 0, &kind) || !number("mode", -1, 2, 0, &mode) ||
      !number("count", -1, 999, -1, &count)) {
    return ruleFails(utf8Text);
  }
  RecurrenceRule out;
  if (kind == 0) {
    *rule = out;
    return true;
  }
  out.kind = static_cast<std::uint8_t>(kind);
  out.holidayMode = static_cast<std::int16_t>(mode);
  out.count = static_cast<std::int16_t>(count);
  if (kind == 10) {
    auto name = values.find("holiday");
    long offset = 0;
    if (name == values.end() || !number("offset", -99, 99, 0, &offset)) return ruleFails(utf8Text);
    const std::string wanted = utf8ToAnsi(name->second);
    for (const Holiday& holiday : calendar.holidays()) {
      if (holiday.name != wanted) continue;
      holidayRuleToBytes(holiday.rule, out.parameters);
      storeInt16(out.parameters + 1, static_cast<std::int16_t>(offset));
      out.calendarLetter = static_cast<std::uint8_t>(calendar.kind());
      *rule = out;
      return true;
    }
    printError("Feiertag nicht gefunden: " + name->second);
    return false;
  }
  if (!number("p1", -999, 999, 1, &p1) || !number("p2", -999, 999, 1, &p2) ||
      !number("p3", -999, 999, 0, &p3)) {
    return ruleFails(utf8Text);
  }
  bool valid = false;
  switch (kind) {
    case 1: case 2: valid = inRange(p1, 1, 999); break;
    case 3: case 4: valid = inRange(p1, 1, 999) && inRange(p2, -31, 31, true); break;
    case 5: case 6: valid = inRange(p1, 1, 999) && inRange(p2, -5, 5, true) && inRange(p3, 0, 6); break;
    case 7: valid = inRange(p1, 1, 31) && inRange(p2, 1, 12) && inRange(p3, 1, 999); break;
    case 8: valid = inRange(p1, 1, 999) && inRange(p2, 0, 6); break;
    case 9: valid = inRange(p1, 1, 31) && inRange(p2, 0, 6); break;
    default: break;
  }
  if (!valid) return ruleFails(utf8Text);
  out.setParam(1, static_cast<std::int16_t>(p1));
  out.setParam(2, static_cast<std::int16_t>(p2));
  out.setParam(3, static_cast<std::int16_t>(p3));
  if (kind == 1 || kind == 2) out.calendarLetter = static_cast<std::uint8_t>(calendar.kind());
  *rule = out;
  return true;
}

Appointment newCliAppointment(const MasterData& data, std::int32_t today) {
  Appointment a = Appointment::makeNew(today, 0);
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
  if (args.has("date") && !readDateArgument(calendar, args.option("date"), &r.date)) return false;
  if (args.has("time") && !readTimeOfDay(args.option("time"), &r.startTime)) {
    printError("Ung\xC3\xBCltige Zeitangabe (5-min.-Raster)!");
    return false;
  }
  if (args.has("area")) {
    MasterId id = 0;
    if (!readAreaArgument(data, args.option("area"), &id)) return false;
    r.area = id;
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

std::string appointmentValuesFault(const AppointmentRecord& r, const MasterData& data) {
  if (!Calendar::isInRange(r.date)) return "Datum ung\xC3\xBCltig!";
  if (r.startTime != -1 && (r.startTime < 0 || r.startTime >= kMinutesPerDay ||
                            r.startTime % 5 != 0)) {
    return "Ung\xC3\xBCltige Zeitangabe (5-min.-Raster)!";
  }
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
  int period = kPeriodAll;
  if (args.flag("day")) period = kPeriodDay;
  if (args.flag("week")) period = kPeriodWeek;
  if (args.flag("month")) period = kPeriodMonth;
  return period;
}

bool readRecordArgument(AppointmentStore& store, const std::string& text, Appointment* a) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || number < 1 || number >= store.dataFile().recordCount()) {
    printError("Kein Termin mit der Nummer " + text + ".");
    return false;
  }
  a->recordNumber = static_cast<std::int32_t>(number);
  if (!store.readAppointment(a)) return false;
  if (a->record.status != 0) {
    printError("Kein Termin mit der Nummer " + text + ".");
    return false;
  }
  return true;
}
