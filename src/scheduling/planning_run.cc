// The planning run over the date index or over a list window's selection.
#include "scheduling/planning_run.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "common/prompts.h"
#include "recurrence/next_occurrence.h"
#include "store/appointment_keys.h"
#include "store/appointment_store.h"
#include "store/store_change_run.h"

namespace {

constexpr int kCaptionAttention = 40;
constexpr std::size_t kInitialCollection = 1000;

// Record numbers of the qualifying appointments dated `lastDay` or earlier,
// in date-index order. False when an index or record read was declined.
bool collectFromDateIndex(AppointmentStore& store, DayNumber lastDay,
                          std::vector<std::int32_t>* records) {
  if (!store.useDateIndex()) return false;
  WaitCursor wait;
  const IndexKey high = dateRangeKey(lastDay, 0xFF);
  using Walk = AppointmentStore::KeyWalk;
  const Walk walk = store.visitKeys(
      IndexKind::date, dateRangeKey(0, 0x00), AppointmentStore::KeyDirection::up,
      [&](const IndexEntry& entry, const Appointment& a) {
        if (compareKeys(entry.key, high) > 0) return false;
        if (takesPartInPlanning(a.record)) records->push_back(a.recordNumber);
        return true;
      });
  if (walk != Walk::damaged) return walk == Walk::done;
  // What was collected may lack appointments the damage hid: the days are
  // read again with the range query (the rebuilt index, or LUMO.TER).
  records->clear();
  AppointmentList list;
  if (!store.listByDate(list, 0, lastDay)) return false;
  for (int i = 0; i < list.count(); ++i) {
    if (takesPartInPlanning(list.at(i).record)) records->push_back(list.at(i).recordNumber);
  }
  return true;
}

// The copy of `seed` that stands for one occurrence: a new record on `date`
// carrying `count`. Made afresh for every occurrence, so an adjustment the
// occupancy check made to one copy does not carry over to the next.
Appointment occurrenceCopy(const Appointment& seed, DayNumber date, std::int16_t count) {
  Appointment copy = seed;
  copy.recordNumber = 0;
  copy.deleteMark = 0;
  copy.record.date = date;
  copy.record.recurrence.count = count;
  return copy;
}

}  // namespace

bool takesPartInPlanning(const AppointmentRecord& record) {
  return record.recurrence.kind != 0 && record.recurrence.count != 0;
}

bool planAppointment(AppointmentStore& store, const Appointment& appointment, DayNumber lastDay,
                     const Calendar* calendar, PlanningReport* report) {
  const RecurrenceRule& rule = appointment.record.recurrence;
  std::int16_t remaining = rule.count;
  DayNumber current = appointment.record.date;
  DayNumber next = nextOccurrence(current, rule, calendar);
  // A missing occurrence (0) counts as not after the last day: the seed
  // gives up its count and the run then reports the calendar's range.
  if (next > lastDay) return true;

  Appointment seed = appointment;
  seed.deleteMark = 0;
  seed.record.recurrence.count = 0;
  if (!store.storeAppointment(seed)) return false;
  if (report) report->seeds.push_back(appointment.recordNumber);

  do {
    current = next;
    if (current == 0) {
      showTextMessage(kCalendarRangeText, kCaptionAttention);
      return false;
    }
    next = nextOccurrence(current, rule, calendar);
    if (remaining > 0) --remaining;
    const bool last = next > lastDay || current >= lastDay || next == 0;
    if (current <= lastDay) {
      Appointment copy = occurrenceCopy(appointment, current, last ? remaining : 0);
      if (!store.storeAppointment(copy)) return false;
      if (report) report->created.push_back({copy.recordNumber, copy.record.date});
    }
  } while (current < lastDay && remaining != 0);
  return true;
}

PlanningStatus planRecords(AppointmentStore& store, const std::vector<std::int32_t>& records,
                           DayNumber lastDay, const Calendar* calendar, PlanningReport* report) {
  // The open views hear of the run as one.
  StoreChangeRun run(store);
  std::unordered_set<std::int32_t> planned;
  for (std::int32_t recordNumber : records) {
    if (!planned.insert(recordNumber).second || !store.hasRecord(recordNumber)) continue;
    Appointment a;
    a.recordNumber = recordNumber;
    if (!store.readAppointment(&a)) return PlanningStatus::stopped;
    if (a.record.status != 0 || !takesPartInPlanning(a.record)) continue;
    if (!planAppointment(store, a, lastDay, calendar, report)) return PlanningStatus::stopped;
  }
  return PlanningStatus::done;
}

PlanningStatus planFromDateIndex(AppointmentStore& store, DayNumber lastDay,
                                 const Calendar* calendar, PlanningReport* report) {
  std::vector<std::int32_t> records;
  try {
    records.reserve(kInitialCollection);
    if (!collectFromDateIndex(store, lastDay, &records)) return PlanningStatus::stopped;
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return PlanningStatus::stopped;
  }
  if (records.empty()) {
    showTextMessage(kNothingToPlanText, kCaptionAttention);
    return PlanningStatus::nothingToPlan;
  }
  return planRecords(store, records, lastDay, calendar, report);
}

PlanningStatus planSelected(AppointmentStore& store, const std::vector<Appointment>& selected,
                            DayNumber lastDay, const Calendar* calendar, PlanningReport* report) {
  std::vector<std::int32_t> records;
  for (const Appointment& a : selected) {
    if (a.recordNumber != 0 && takesPartInPlanning(a.record)) records.push_back(a.recordNumber);
  }
  if (records.empty()) {
    showTextMessage(kNothingToPlanText, kCaptionAttention);
    return PlanningStatus::nothingToPlan;
  }
  return planRecords(store, records, lastDay, calendar, report);
}
