// Export of stored appointments as iCalendar, and import of a file through
// the store's one entry for changes.
#include "ical/ical_exchange.h"

#include "calendar/calendar.h"
#include "clipboard/duration_rounding.h"
#include "clipboard/paste_questions.h"
#include "common/codepage.h"
#include "masterdata/master_data.h"
#include "recurrence/recurrence_text.h"
#include "recurrence/rule_syntax.h"
#include "store/appointment_store.h"
#include "store/store_change_run.h"

namespace {

// Accepts both cases, although hexOf writes small letters: "1f" and "1F" both give 31. *out is
// written just when both digits are good.
bool hexByte(char high, char low, std::uint8_t* out) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const int h = digit(high), l = digit(low);
  if (h < 0 || l < 0) return false;
  *out = static_cast<std::uint8_t>(h * 16 + l);
  return true;
}

bool ruleFromData(const std::string& hex, RecurrenceRule* rule) {
  // The exact length is tested first, so that the pairs read below stay inside the string.
  if (hex.size() != 2 * RecurrenceRule::kSize) return false;
  std::uint8_t block[RecurrenceRule::kSize];
  for (int i = 0; i < RecurrenceRule::kSize; ++i) {
    if (!hexByte(hex[2 * i], hex[2 * i + 1], &block[i])) return false;
  }
  rule->read(block);
  // The right number of digits can still hold values that make no rule. By now *rule has been
  // overwritten, so the caller may use it just when the result is true.
  return rule->kind >= 1 && rule->kind <= 10 && rule->holidayMode >= -1 &&
         rule->holidayMode <= 2 && rule->count >= -1;
}

template <typename Record>
const Record* byName(const MasterList<Record>& list, const std::vector<std::string>& names) {
  // The outer loop runs over the event's names, so an earlier name wins over a later one whatever
  // the order of the list. The names come as UTF-8 and the master data is Windows-1252, hence the
  // conversion before comparing. The result points into the list, and null means no match.
  for (const std::string& name : names) {
    const std::string wanted = utf8ToAnsi(name);
    for (int i = 0; i < list.count(); ++i) {
      if (list.at(i).name == wanted) return &list.at(i);
    }
  }
  return nullptr;
}

std::string labelOf(const EventAppointment& e) {
  const AppointmentRecord& r = e.appointment.record;
  int day, month, year;
  Calendar::dateOf(r.date, day, month, year);
  char date[32];
  std::snprintf(date, sizeof date, "%02d.%02d.%d", day, month, year);
  std::string label = "\"" + ansiToUtf8(r.textString()) + "\" am " + date;
  if (r.startTime >= 0) {
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d", r.startTime / 60, r.startTime % 60);
    label += time;
  }
  return label;
}

// The paste's "for further appointments" memory for one import.
struct AskedChoices {
  // Each choice below counts only once its "ForAll" flag is set; until then the user is asked
  // again for each appointment.
  bool roundForAll = false;
  bool roundUp = true;
  bool areaForAll = false;
  MasterId area = kNoId;
  bool departmentForAll = false;
  MasterId department = kNoId;
};

}  // namespace

bool exportCalendar(AppointmentStore& store, const MasterData& data, const Calendar* calendar,
                    const std::vector<Appointment>& appointments, std::string* text,
                    std::string* problem) {
  AppointmentUids& uids = store.uids();
  // Loaded before anything else, since each exported event needs the UID of its appointment.
  if (!uids.load()) {
    *problem = uids.problem();
    return false;
  }
  std::vector<CalendarEntry> entries;
  entries.reserve(appointments.size());
  uids.beginBatch();
  for (const Appointment& a : appointments) {
    CalendarEntry entry;
    entry.appointment = a;
    // A failure here ends the export, but the batch begun above is still closed.
    if (!uids.uidFor(a, &entry.extras.uid)) {
      uids.commit();
      *problem = uids.problem();
      return false;
    }
    // An area missing from the master data leaves the name empty; the event then has no LOCATION
    // and keeps the area's id.
    if (const Area* area = data.areas.findById(a.record.area))
      entry.extras.areaName = ansiToUtf8(area->name);
    if (const Department* department = data.departments.findById(a.record.department))
      entry.extras.departmentName = ansiToUtf8(department->name);
    if (!a.record.recurrence.isEmpty()) {
      entry.extras.ruleSyntax = ruleSyntaxOf(a.record.recurrence, calendar);
      entry.extras.ruleDescription = ansiToUtf8(recurrenceText(a.record.recurrence, calendar));
    }
    entries.push_back(std::move(entry));
  }
  // The text is handed out after the UIDs are committed. A file whose UIDs were not kept could not
  // be matched when it is imported again, so on failure *text stays as it was.
  if (!uids.commit()) {
    *problem = uids.problem();
    return false;
  }
  *text = calendarText(entries);
  return true;
}

IcalImportSummary importCalendar(AppointmentStore& store, const MasterData& data,
                                 const Calendar& calendar, const std::string& text,
                                 const IcalImportOptions& options, PasteQuestions* questions) {
  IcalImportSummary summary;
  AppointmentUids& uids = store.uids();
  // Without the UIDs a repeated import could not recognise its appointments and would store them
  // twice, so nothing is read in that case.
  if (!uids.load()) {
    summary.unusable = true;
    summary.problems.push_back({0, uids.problem(), true});
    return summary;
  }
  CalendarReading reading = readCalendar(text, options.read);
  summary.unreadable = reading.unreadable;
  summary.events = reading.events;
  for (const EventProblem& p : reading.reading.problems) {
    summary.problems.push_back(p);
    if (p.refused) ++summary.refused;
  }
  // Returned after the problems are copied, so the caller still learns why the file could not be
  // read.
  if (summary.unreadable) return summary;

  AskedChoices asked;
  // Reports and counts the refusal but does not leave the loop; the caller has to continue with
  // the next appointment itself.
  auto refuse = [&](const EventAppointment& e, const std::string& why) {
    summary.problems.push_back({e.line, labelOf(e) + ": " + why, true});
    ++summary.refused;
  };

  // One run of changes for the open windows, as a paste is.
  StoreChangeRun run(store);
  uids.beginBatch();
  for (EventAppointment& e : reading.reading.appointments) {
    Appointment a = e.appointment;
    AppointmentRecord& r = a.record;

    // Area.
    const Area* area = nullptr;
    // The area is sought in this order: the import option, the id in the event, the names in the
    // event, the user. With the option set the others are not tried, so an unknown id there
    // refuses the appointment instead of putting it into another area.
    if (options.hasArea) area = data.areas.findById(options.area);
    if (!area && !options.hasArea && e.hasArea) area = data.areas.findById(e.area);
    if (!area && !options.hasArea) area = byName(data.areas, e.names);
    if (!area && !options.hasArea && questions) {
      MasterId chosen = asked.area;
      if (!asked.areaForAll) {
        chosen = questions->selectArea(r.textString().substr(0, 60));
        // Cancelling breaks out of the loop rather than returning, so the commit at the end still
        // runs. What was stored up to here stays stored.
        if (chosen == kNoId) {
          summary.cancelled = true;
          break;
        }
        const MessageResult further = questions->askUseForFurther(82);
        if (further == MessageResult::cancel) {
          summary.cancelled = true;
          break;
        }
        // On "no" the choice holds for this appointment alone and the next one asks again.
        if (further == MessageResult::yes) {
          asked.areaForAll = true;
          asked.area = chosen;
        }
      }
      area = data.areas.findById(chosen);
    }
    if (!area) {
      std::string names;
      for (const std::string& n : e.names) names += (names.empty() ? "" : ", ") + n;
      refuse(e, names.empty()
                    ? "kein Bereich angegeben (--area oder CATEGORIES mit dem Namen eines Bereichs)"
                    : "kein Bereich dieses Namens vorhanden (" + names + ")");
      continue;
    }
    r.area = area->id;
    // An untimed appointment keeps the length it was exported with, else
    // it gets the area's, as one entered without a duration does.
    if (r.startTime < 0) r.duration = untimedDurationIn(e, area->normalDuration);

    // Department.
    const Department* department = nullptr;
    if (options.hasDepartment) department = data.departments.findById(options.department);
    if (!department && !options.hasDepartment && e.hasDepartment)
      department = data.departments.findById(e.department);
    if (!department && !options.hasDepartment) department = byName(data.departments, e.names);
    // Unlike the area, the department has one more source before the user is asked: the one the
    // chosen area belongs to. The area therefore has to be settled first.
    if (!department && !options.hasDepartment) department = data.departments.findById(area->departmentId);
    if (!department && !options.hasDepartment && questions) {
      MasterId chosen = asked.department;
      if (!asked.departmentForAll) {
        chosen = questions->selectDepartment(r.textString().substr(0, 60));
        if (chosen == kNoId) {
          summary.cancelled = true;
          break;
        }
        const MessageResult further = questions->askUseForFurther(83);
        if (further == MessageResult::cancel) {
          summary.cancelled = true;
          break;
        }
        if (further == MessageResult::yes) {
          asked.departmentForAll = true;
          asked.department = chosen;
        }
      }
      department = data.departments.findById(chosen);
    }
    if (!department) {
      refuse(e, "keine Abteilung (--department)");
      continue;
    }
    r.department = department->id;

    // A length off the grid: the duration question, as a paste asks it.
    if (e.offGridMinutes > 0 && questions) {
      bool up = asked.roundUp;
      if (!asked.roundForAll) {
        const DurationChoice choice =
            questions->askDuration(r.textString().substr(0, AppointmentRecord::kMaxTextLength));
        if (choice.action == DurationChoice::keep) {
          refuse(e, "Dauer von " + std::to_string(e.offGridMinutes) +
                        " Minuten passt nicht ins 5-Minuten-Raster");
          continue;
        }
        up = choice.action == DurationChoice::roundUp;
        if (choice.forAll) {
          asked.roundForAll = true;
          asked.roundUp = up;
        }
      }
      r.duration = roundedDuration(static_cast<std::int16_t>(e.offGridMinutes), up);
      // The midnight test of the reading was made with the earlier rounding, so it is repeated for
      // the length chosen now.
      if (r.startTime + r.duration > 24 * 60) {
        refuse(e, "geht über Mitternacht");
        continue;
      }
    }

    // Rule.
    if (!e.ruleSyntax.empty() || !e.ruleData.empty()) {
      RecurrenceRule fromSyntax, fromData;
      std::string why;
      const bool syntaxOk =
          !e.ruleSyntax.empty() && parseRuleSyntax(e.ruleSyntax, calendar, &fromSyntax, &why);
      const bool dataOk = ruleFromData(e.ruleData, &fromData);
      // The bytes are taken when there is no text or when both give the same syntax; comparing the
      // normalised forms ignores differences in spelling. If they differ, a readable text wins, so
      // a rule edited by hand in the file takes effect. A text that cannot be read refuses the
      // appointment even if the bytes are good.
      if (dataOk && (e.ruleSyntax.empty() ||
                     (syntaxOk && ruleSyntaxOf(fromData, &calendar) ==
                                      ruleSyntaxOf(fromSyntax, &calendar)))) {
        r.recurrence = fromData;
      } else if (syntaxOk) {
        r.recurrence = fromSyntax;
      } else {
        refuse(e, "Wiedervorlage nicht lesbar: " + (why.empty() ? e.ruleData : why));
        continue;
      }
    }

    // The same UID again: that appointment is changed.
    bool update = false;
    // Zero means that the UID is not known.
    if (const std::int32_t number = uids.recordFor(e.uid)) {
      Appointment old;
      old.recordNumber = number;
      // The record behind a known UID may have been deleted or taken by another appointment since.
      // It is changed only if it lies in the file, can be read, has status 0 and still bears this
      // UID; otherwise the import stores a new appointment.
      if (number < store.dataFile().recordCount() && store.readAppointment(&old) &&
          old.record.status == 0 && uids.existingUid(old) == e.uid) {
        update = true;
        a.recordNumber = number;
        // The file has nothing for these two values, so the stored ones are carried over before
        // the records are compared and written.
        a.record.reserved[0] = old.record.reserved[0];
        a.record.reserved[1] = old.record.reserved[1];
        // Nothing to write when the fingerprints agree; the appointment still counts as updated
        // and its number is listed.
        if (uidFingerprint(old.record) == uidFingerprint(a.record)) {
          ++summary.updated;
          summary.records.push_back(number);
          continue;
        }
      }
    }
    if (!store.storeAppointment(a)) {
      refuse(e, update ? "Änderung nicht gespeichert (belegt oder Fehler)"
                       : "nicht gespeichert (belegt oder Fehler)");
      continue;
    }
    if (update) {
      ++summary.updated;
    } else {
      ++summary.stored;
      // The UID can be bound just after storing, when the appointment has its record. If that
      // fails, the appointment stays stored and counted, so this is a remark and no refusal.
      if (!uids.assign(a, e.uid)) {
        summary.problems.push_back({e.line, labelOf(e) + ": " + uids.problem(), false});
      }
    }
    summary.records.push_back(a.recordNumber);
  }
  // Reached after a cancel too. A failure does not undo the stored appointments, hence again a
  // remark.
  if (!uids.commit()) summary.problems.push_back({0, uids.problem(), false});
  return summary;
}

std::string importSummaryLine(const IcalImportSummary& summary) {
  return "Gespeichert: " + std::to_string(summary.stored) +
         ", aktualisiert: " + std::to_string(summary.updated) +
         ", abgelehnt: " + std::to_string(summary.refused);
}

DayNumber defaultExpansionEnd(DayNumber today) {
  int day, month, year;
  Calendar::dateOf(today, day, month, year);
  // In the calendar's last year there is no year ahead to count to, so the expansion ends with the
  // calendar.
  if (year + 1 > Calendar::lastYear()) return Calendar::lastDayNumber();
  // The year after a leap year has no 29 February: from 29.02.2024 the expansion runs to
  // 28.02.2025.
  if (month == 2 && day == 29) day = 28;
  return Calendar::dayNumberOf(day, month, year + 1);
}
