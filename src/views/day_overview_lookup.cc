// The area-index walk behind Enter and double click in the day overview.
#include "views/day_overview_lookup.h"

#include <algorithm>
#include <vector>

#include "store/appointment_keys.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"

namespace {

// One appointment of the area's day with its area key, in index order.
struct Keyed {
  IndexKey key;
  Appointment appointment;
};

bool keyedBefore(const Keyed& a, const Keyed& b) {
  const int order = compareKeys(a.key, b.key);
  return order < 0 || (order == 0 && a.appointment.recordNumber < b.appointment.recordNumber);
}

bool covers(const AppointmentRecord& r, std::int16_t minute) {
  return r.startTime >= 0 && r.startTime < minute && r.startTime + r.duration > minute;
}

// The same choice as the walk below, over the area's day as the range
// query gives it: for an index found damaged (the query then reads the
// rebuilt index or LUMO.TER) and for a store without usable indexes.
CellLookup lookUpInList(AppointmentStore& store, MasterId area, std::int32_t day,
                        std::int16_t minute, const IndexKey& key, Appointment* appointment) {
  AppointmentList list;
  if (!store.listByArea(list, area, day, day)) return CellLookup::failed;
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<std::size_t>(list.count()));
  for (int i = 0; i < list.count(); ++i) {
    keyed.push_back(Keyed{areaKeyOf(list.at(i).record), list.at(i)});
  }
  std::sort(keyed.begin(), keyed.end(), keyedBefore);
  const auto at = std::find_if(keyed.begin(), keyed.end(),
                               [&](const Keyed& k) { return compareKeys(k.key, key) >= 0; });
  if (at != keyed.end() && at->appointment.record.startTime == minute) {
    *appointment = at->appointment;
    return CellLookup::found;
  }
  for (auto k = std::make_reverse_iterator(at); k != keyed.rend(); ++k) {
    if (covers(k->appointment.record, minute)) {
      *appointment = k->appointment;
      return CellLookup::found;
    }
  }
  return CellLookup::none;
}

}  // namespace

CellLookup appointmentAtCell(AppointmentStore& store, MasterId area, std::int32_t day,
                             std::int16_t minute, Appointment* appointment) {
  const IndexKey key = shortFirstKey(area, day, minute, 0);
  if (!store.indexesInUse()) return lookUpInList(store, area, day, minute, key, appointment);
  if (!store.useAreaIndex()) return CellLookup::failed;
  using Direction = AppointmentStore::KeyDirection;
  using Walk = AppointmentStore::KeyWalk;
  bool found = false;
  const auto onDay = [&](const Appointment& a) {
    return a.record.area == area && a.record.date == day;
  };
  // The first entry at the key: an appointment starting at the minute.
  Walk walk = store.visitKeys(IndexKind::area, key, Direction::up,
                              [&](const IndexEntry&, const Appointment& a) {
                                if (onDay(a) && a.record.startTime == minute) {
                                  *appointment = a;
                                  found = true;
                                }
                                return false;
                              });
  // Earlier starts of the same area and day, latest first. Not only the
  // one just before: appointments may overlap (pasted ones, or older
  // files), and the cell shows a symbol while any of them covers it.
  if (walk == Walk::done && !found) {
    walk = store.visitKeys(IndexKind::area, key, Direction::down,
                           [&](const IndexEntry&, const Appointment& a) {
                             if (!onDay(a)) return false;
                             if (!covers(a.record, minute)) return true;
                             *appointment = a;
                             found = true;
                             return false;
                           });
  }
  if (walk == Walk::failed) return CellLookup::failed;
  if (walk == Walk::damaged) return lookUpInList(store, area, day, minute, key, appointment);
  return found ? CellLookup::found : CellLookup::none;
}

Appointment newAppointmentForCell(const Area& area, std::int32_t day, std::int16_t minute) {
  Appointment a = Appointment::makeNew(day, area.departmentId);
  a.record.area = area.id;
  a.record.duration = area.normalDuration;
  a.record.startTime = minute;
  return a;
}
