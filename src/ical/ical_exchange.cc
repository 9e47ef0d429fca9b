// Export of stored appointments as iCalendar, and import of a file through
// the store's one entry for changes.
#include "ical/ical_exchange.h"

#include <algorithm>
#include <memory>
#include <set>

#include "calendar/calendar.h"
#include "clipboard/duration_rounding.h"
#include "clipboard/paste_questions.h"
#include "common/codepage.h"
#include "ical/local_time_zone.h"
#include "masterdata/master_data.h"
#include "recurrence/recurrence_text.h"
#include "recurrence/rule_syntax.h"
#include "store/appointment_list.h"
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

std::string labelOf(const AppointmentRecord& r) {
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

std::string labelOf(const EventAppointment& e) { return labelOf(e.appointment.record); }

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

namespace {

CalendarEntry entryOf(const Appointment& a, const std::string& uid, const MasterData& data,
                      const Calendar* calendar) {
  CalendarEntry entry;
  entry.appointment = a;
  entry.extras.uid = uid;
  if (const Area* area = data.areas.findById(a.record.area))
    entry.extras.areaName = ansiToUtf8(area->name);
  if (const Department* department = data.departments.findById(a.record.department))
    entry.extras.departmentName = ansiToUtf8(department->name);
  if (!a.record.recurrence.isEmpty()) {
    entry.extras.ruleSyntax = ruleSyntaxOf(a.record.recurrence, calendar);
    entry.extras.ruleDescription = ansiToUtf8(recurrenceText(a.record.recurrence, calendar));
  }
  return entry;
}

}  // namespace

bool exportCalendar(AppointmentStore& store, const MasterData& data, const Calendar* calendar,
                    const std::vector<Appointment>& appointments, std::string* text,
                    std::string* problem) {
  text->clear();
  const AppointmentWalk walk = [&](const std::function<bool(const Appointment&)>& visit) {
    for (const Appointment& a : appointments) {
      if (!visit(a)) return false;
    }
    return true;
  };
  return exportCalendarStream(store, data, calendar, walk, [&](const std::string& piece) {
    *text += piece;
    return true;
  }, problem);
}

bool exportCalendarStream(AppointmentStore& store, const MasterData& data,
                          const Calendar* calendar, const AppointmentWalk& walk,
                          const std::function<bool(const std::string&)>& write,
                          std::string* problem) {
  // First every UID, written before any text goes out; then the events.
  // The UIDs are read from LUMO.UID as each event goes out, so that an
  // export of any size holds a few bytes per entry, not the entries.
  StreamedUids uids(store.uids());
  if (!uids.open()) {
    *problem = uids.problem();
    return false;
  }
  int firstYear = 0;
  bool uidsOk = true;
  const bool walked = walk([&](const Appointment& a) {
    if (!uids.note(a)) return uidsOk = false;
    firstYear = firstTimedYear(a, firstYear);
    return true;
  });
  if (!uidsOk || !uids.commit()) {
    *problem = uids.problem();
    return false;
  }
  if (!walked) {
    *problem = "Die Termine konnten nicht gelesen werden.";
    return false;
  }
  icaltimezone* zone = localTimeZone();
  const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
  bool written = write(calendarHead(zone, firstYear));
  const bool again = written && walk([&](const Appointment& a) {
    std::string uid;
    if (!uids.uidFor(a, &uid)) {
      *problem = uids.problem();
      return written = false;
    }
    return written = write(calendarEventText(entryOf(a, uid, data, calendar), zone, stamp));
  });
  if (written && again) written = write(calendarTail());
  if (!written || !again) {
    if (problem->empty()) *problem = "Die iCalendar-Datei konnte nicht geschrieben werden.";
    return false;
  }
  return true;
}

namespace {

// One import: the steps of importCalendar over one reading.
class CalendarImport {
 public:
  CalendarImport(AppointmentStore& store, const MasterData& data, const Calendar& calendar,
                 const IcalImportOptions& options, PasteQuestions* questions,
                 IcalImportSummary* summary)
      : store_(store), uids_(store.uids()), data_(data), calendar_(calendar), options_(options),
        questions_(questions), summary_(*summary) {}

  // Opens the run of changes and the batch of UIDs.
  void begin() {
    changes_ = std::make_unique<StoreChangeRun>(store_);
    uids_.beginBatch();
    recoverIntentions();
  }

  // One event's reading: its problems, its cancellation, the stale copies
  // of its UID (before its own appointments are stored, so that a moved
  // series does not clash with where it was), then its appointments.
  // False when the user cancelled.
  bool event(EventReading& one) {
    for (const EventProblem& p : one.problems) {
      summary_.problems.push_back(p);
      if (p.refused) ++summary_.refused;
    }
    removeCancelled(one.cancels);
    // A version older than the one stored is passed over whole: neither
    // its copies nor its stale ones change.
    std::set<std::string> masters, older;
    for (const EventMaster& m : one.masters) {
      masters.insert(m.uid);
      std::vector<Copy> copies = copiesOf(m.uid);
      if (std::any_of(copies.begin(), copies.end(),
                      [&](const Copy& c) { return isOlderVersion(m.version, c.version); })) {
        older.insert(m.uid);
        continue;
      }
      removeStale(one, m, copies);
    }
    bool told = false;
    for (EventAppointment& e : one.appointments) {
      std::string base = baseUidOf(e.uid);
      if (base.empty()) base = e.uid;
      // An override read without its master is judged by its own version.
      if (older.count(base) || (!masters.count(base) && ownIsNewer(e))) {
        ++summary_.older;
        if (!told) {
          told = true;
          summary_.problems.push_back(
              {e.line, labelOf(e) + ": ältere Fassung (SEQUENCE " +
                           std::to_string(e.version.sequence) + ") als die gespeicherte, übergangen",
               false});
        }
        continue;
      }
      if (!importOne(e)) return false;
    }
    return true;
  }

  void end() {
    if (!uids_.commit()) summary_.problems.push_back({0, uids_.problem(), false});
    changes_.reset();
  }

 private:
  // Every stored copy of event `uid` that still carries its identity:
  // (its identity, its record, the version it came from).
  struct Copy {
    std::string identity;
    std::int32_t record;
    UidVersion version;
  };
  std::vector<Copy> copiesOf(const std::string& uid) {
    std::vector<Copy> found;
    uids_.forEachCopy(uid, [&](std::int32_t record, const UidEntry& entry) {
      found.push_back({entry.uid, record, entry.version});
    });
    std::vector<Copy> out;
    for (Copy& c : found) {
      Appointment a;
      a.recordNumber = c.record;
      if (!store_.hasRecord(a.recordNumber) || !store_.readAppointment(&a) ||
          a.record.status != 0 || uids_.existingUid(a) != c.identity)
        continue;
      out.push_back(std::move(c));
    }
    return out;
  }

  // Whether the appointment stored under `e`'s own identity is newer (an
  // override read on its own).
  bool ownIsNewer(const EventAppointment& e) {
    const std::int32_t number = uids_.recordFor(e.uid);
    if (number == 0) return false;
    Appointment old;
    old.recordNumber = number;
    UidEntry entry;
    return store_.hasRecord(number) && store_.readAppointment(&old) && old.record.status == 0 &&
           uids_.existingEntry(old, &entry) && entry.uid == e.uid &&
           isOlderVersion(e.version, entry.version);
  }

  // What a run cut short left between an appointment and its UID: the
  // appointment it was about to store, change or delete, found on its day
  // by its contents, takes its UID again (it stays a plain appointment of
  // the store when it has none of its own).
  void recoverIntentions() {
    const std::vector<AppointmentUids::Intention> intentions = uids_.intentions();
    for (const AppointmentUids::Intention& i : intentions) {
      AppointmentList list;
      if (store_.listByDate(list, i.day, i.day)) {
        for (const Appointment& s : list.entries()) {
          if (s.record.status != 0 || uidFingerprint(s.record) != i.fingerprint ||
              !uids_.existingUid(s).empty())
            continue;
          const std::int32_t holder = uids_.recordFor(i.uid);
          Appointment other;
          other.recordNumber = holder;
          if (holder != 0 && holder != s.recordNumber && store_.hasRecord(holder) &&
              store_.readAppointment(&other) && other.record.status == 0 &&
              uids_.existingUid(other) == i.uid)
            continue;  // the UID is at home elsewhere
          if (!uids_.assign(s, i.uid, i.version))
            summary_.problems.push_back({0, uids_.problem(), false});
          break;
        }
      }
      uids_.settle(i.uid);
    }
  }

  // Deletes the stored appointment `record` when it still carries `uid`
  // (and lies inside [from, until] when given).
  void removeCopy(const std::string& uid, std::int32_t record, int line, DayNumber from = 0,
                  DayNumber until = 0) {
    Appointment old;
    old.recordNumber = record;
    UidEntry entry;
    if (!store_.hasRecord(record) || !store_.readAppointment(&old) ||
        old.record.status != 0 || !uids_.existingEntry(old, &entry) || entry.uid != uid) {
      return;
    }
    if (until > 0 && (old.record.date < from || old.record.date > until)) return;
    // The UID leaves before the record: a cut between them is found again.
    if (!uids_.intend(old, uid, entry.version)) {
      summary_.problems.push_back({line, labelOf(old.record) + ": " + uids_.problem(), true});
      ++summary_.refused;
      return;
    }
    old.deleteMark = 1;
    const bool deleted = store_.storeAppointment(old);
    uids_.settle(uid);
    if (deleted) {
      ++summary_.removed;
    } else {
      summary_.problems.push_back({line, labelOf(old.record) +
                                             ": nicht gelöscht (Fehler)", true});
      ++summary_.refused;
    }
  }

  void removeCancelled(const std::vector<EventCancel>& cancels) {
    for (const EventCancel& c : cancels) {
      ++summary_.cancellations;
      if (!c.whole) {
        if (const std::int32_t record = uids_.recordFor(c.uid)) removeCopy(c.uid, record, c.line);
        continue;
      }
      for (const Copy& copy : copiesOf(c.uid)) removeCopy(copy.identity, copy.record, c.line);
    }
  }

  // A master event read in full replaces the copies it made before: those
  // whose identity the file no longer gives go.
  void removeStale(const EventReading& reading, const EventMaster& m,
                   const std::vector<Copy>& copies) {
    std::set<std::string> given;
    for (const EventAppointment& e : reading.appointments) given.insert(e.uid);
    for (const Copy& c : copies) {
      if (given.count(c.identity) || m.overrides.count(c.identity)) continue;
      if (m.openEnded) removeCopy(c.identity, c.record, 0, m.from, m.until);
      else removeCopy(c.identity, c.record, 0);
    }
  }

  void refuse(const EventAppointment& e, const std::string& why) {
    summary_.problems.push_back({e.line, labelOf(e) + ": " + why, true});
    ++summary_.refused;
  }

  // The paste's "for further appointments" memory of one master list.
  struct Asked {
    bool forAll = false;
    MasterId id = kNoId;
  };

  // Area or department: the fixed one, else the event's id, else a name,
  // else `fallback`, else the paste's questions. False when the user
  // cancelled; `*found` null when there is none.
  template <typename Record, typename Ask>
  bool choose(const MasterList<Record>& list, bool fixed, MasterId fixedId, bool hasOwn,
              MasterId own, const std::vector<std::string>& names, MasterId fallback,
              Asked& asked, int furtherQuestion, Ask ask, const Record** found) {
    *found = nullptr;
    if (fixed) {
      *found = list.findById(fixedId);
      return true;
    }
    if (hasOwn) *found = list.findById(own);
    if (!*found) *found = byName(list, names);
    if (!*found && fallback != kNoId) *found = list.findById(fallback);
    if (*found || !questions_) return true;
    MasterId chosen = asked.id;
    if (!asked.forAll) {
      chosen = ask();
      if (chosen == kNoId) return false;
      const MessageResult further = questions_->askUseForFurther(furtherQuestion);
      if (further == MessageResult::cancel) return false;
      if (further == MessageResult::yes) {
        asked.forAll = true;
        asked.id = chosen;
      }
    }
    *found = list.findById(chosen);
    return true;
  }

  // A length off the grid: the duration question, as a paste asks it.
  bool roundOffGrid(const EventAppointment& e, AppointmentRecord& r) {
    if (e.offGridMinutes <= 0 || !questions_) return true;
    bool up = roundUp_;
    if (!roundForAll_) {
      const DurationChoice choice =
          questions_->askDuration(r.textString().substr(0, AppointmentRecord::kMaxTextLength));
      if (choice.action == DurationChoice::keep) {
        refuse(e, "Dauer von " + std::to_string(e.offGridMinutes) +
                      " Minuten passt nicht ins 5-Minuten-Raster");
        return false;
      }
      up = choice.action == DurationChoice::roundUp;
      if (choice.forAll) {
        roundForAll_ = true;
        roundUp_ = up;
      }
    }
    r.duration = roundedDuration(static_cast<std::int16_t>(e.offGridMinutes), up);
    if (r.startTime + r.duration > 24 * 60) {
      refuse(e, "geht über Mitternacht");
      return false;
    }
    return true;
  }

  // X-LUMORASK-RULE-DATA when it agrees with X-LUMORASK-RULE, else the
  // syntax.
  bool readRule(const EventAppointment& e, AppointmentRecord& r) {
    if (e.ruleSyntax.empty() && e.ruleData.empty()) return true;
    RecurrenceRule fromSyntax, fromData;
    std::string why;
    const bool syntaxOk =
        !e.ruleSyntax.empty() && parseRuleSyntax(e.ruleSyntax, calendar_, &fromSyntax, &why);
    const bool dataOk = ruleFromData(e.ruleData, &fromData);
    if (dataOk && (e.ruleSyntax.empty() ||
                   (syntaxOk && ruleSyntaxOf(fromData, &calendar_) ==
                                    ruleSyntaxOf(fromSyntax, &calendar_)))) {
      r.recurrence = fromData;
    } else if (syntaxOk) {
      r.recurrence = fromSyntax;
    } else {
      refuse(e, "Wiedervorlage nicht lesbar: " + (why.empty() ? e.ruleData : why));
      return false;
    }
    return true;
  }

  // Stores `a` under `uid`: an update of the appointment that has it, else
  // a new one. The UID's journal line goes first, so that a cut between
  // the record and its entry is found again by the next import.
  void storeOne(const EventAppointment& e, Appointment& a) {
    bool update = false;
    if (const std::int32_t number = uids_.recordFor(e.uid)) {
      Appointment old;
      old.recordNumber = number;
      if (store_.hasRecord(number) && store_.readAppointment(&old) &&
          old.record.status == 0 && uids_.existingUid(old) == e.uid) {
        update = true;
        a.recordNumber = number;
        a.record.reserved[0] = old.record.reserved[0];
        a.record.reserved[1] = old.record.reserved[1];
        if (uidFingerprint(old.record) == uidFingerprint(a.record)) {
          assignUid(e, old);  // the version it came from
          counted(e, true, number);
          return;
        }
      }
    }
    if (!uids_.intend(a, e.uid, e.version)) {
      refuse(e, uids_.problem());
      return;
    }
    if (!store_.storeAppointment(a)) {
      uids_.settle(e.uid);
      refuse(e, update ? "Änderung nicht gespeichert (belegt oder Fehler)"
                       : "nicht gespeichert (belegt oder Fehler)");
      return;
    }
    assignUid(e, a);
    uids_.settle(e.uid);
    counted(e, update, a.recordNumber);
  }

  bool assignUid(const EventAppointment& e, const Appointment& a) {
    if (!uids_.assign(a, e.uid, e.version)) {
      summary_.problems.push_back({e.line, labelOf(e) + ": " + uids_.problem(), false});
      return false;
    }
    return true;
  }

  void counted(const EventAppointment& e, bool update, std::int32_t record) {
    ++(update ? summary_.updated : summary_.stored);
    if (e.textAdapted) ++summary_.adapted;
    summary_.records.push_back(record);
  }

  // False when the user cancelled the import.
  bool importOne(const EventAppointment& e) {
    Appointment a = e.appointment;
    AppointmentRecord& r = a.record;
    const std::string shortText = r.textString().substr(0, 60);
    const Area* area = nullptr;
    if (!choose(data_.areas, options_.hasArea, options_.area, e.hasArea, e.area, e.names, kNoId,
                askedArea_, 82, [&] { return questions_->selectArea(shortText); }, &area)) {
      summary_.cancelled = true;
      return false;
    }
    if (!area) {
      std::string names;
      for (const std::string& n : e.names) names += (names.empty() ? "" : ", ") + n;
      refuse(e, names.empty()
                    ? "kein Bereich angegeben (--area oder CATEGORIES mit dem Namen eines Bereichs)"
                    : "kein Bereich dieses Namens vorhanden (" + names + ")");
      return true;
    }
    r.area = area->id;
    // An untimed appointment keeps the length it was exported with, else
    // it gets the area's, as one entered without a duration does.
    if (r.startTime < 0) r.duration = untimedDurationIn(e, area->normalDuration);
    const Department* department = nullptr;
    if (!choose(data_.departments, options_.hasDepartment, options_.department, e.hasDepartment,
                e.department, e.names, area->departmentId, askedDepartment_, 83,
                [&] { return questions_->selectDepartment(shortText); }, &department)) {
      summary_.cancelled = true;
      return false;
    }
    if (!department) {
      refuse(e, "keine Abteilung (--department)");
      return true;
    }
    r.department = department->id;
    if (!roundOffGrid(e, r) || !readRule(e, r)) return true;
    storeOne(e, a);
    return true;
  }

  AppointmentStore& store_;
  AppointmentUids& uids_;
  const MasterData& data_;
  const Calendar& calendar_;
  const IcalImportOptions& options_;
  PasteQuestions* questions_;
  IcalImportSummary& summary_;
  Asked askedArea_, askedDepartment_;
  bool roundForAll_ = false;
  bool roundUp_ = true;
  std::unique_ptr<StoreChangeRun> changes_;
};

}  // namespace

IcalImportSummary importCalendarStream(AppointmentStore& store, const MasterData& data,
                                       const Calendar& calendar, IcalSource& source,
                                       const IcalImportOptions& options,
                                       PasteQuestions* questions) {
  IcalImportSummary summary;
  AppointmentUids& uids = store.uids();
  if (!uids.load()) {
    summary.unusable = true;
    summary.problems.push_back({0, uids.problem(), true});
    return summary;
  }
  CalendarImport import(store, data, calendar, options, questions, &summary);
  import.begin();
  CalendarReading reading;
  readCalendarStream(source, options.read, &reading,
                     [&](EventReading& one) { return import.event(one); });
  import.end();
  summary.unreadable = reading.unreadable;
  summary.events = reading.events;
  // What concerns the file as a whole comes first.
  for (const EventProblem& p : reading.reading.problems) {
    if (p.refused) ++summary.refused;
  }
  summary.problems.insert(summary.problems.begin(), reading.reading.problems.begin(),
                          reading.reading.problems.end());
  return summary;
}

IcalImportSummary importCalendar(AppointmentStore& store, const MasterData& data,
                                 const Calendar& calendar, const std::string& text,
                                 const IcalImportOptions& options, PasteQuestions* questions) {
  TextSource source(text);
  return importCalendarStream(store, data, calendar, source, options, questions);
}

std::string importSummaryLine(const IcalImportSummary& summary) {
  std::string line = "Gespeichert: " + std::to_string(summary.stored) +
                     ", aktualisiert: " + std::to_string(summary.updated);
  if (summary.removed > 0) line += ", entfernt: " + std::to_string(summary.removed);
  line += ", abgelehnt: " + std::to_string(summary.refused);
  if (summary.adapted > 0) line += ", Texte angepasst: " + std::to_string(summary.adapted);
  if (summary.older > 0) line += ", ältere Fassung übergangen: " + std::to_string(summary.older);
  return line;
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
