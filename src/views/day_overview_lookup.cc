// The area-index walk behind Enter and double click in the day overview.
#include "views/day_overview_lookup.h"

#include "store/appointment_keys.h"
#include "store/appointment_store.h"

namespace {

struct AreaKeyParts {
  std::int16_t area;
  std::int32_t day;
  std::int16_t startTime;
};

AreaKeyParts partsOf(const IndexKey& key) {
  return AreaKeyParts{shortFromKeyPart(key.bytes), longFromKeyPart(key.bytes + 2),
                      shortFromKeyPart(key.bytes + 6)};
}

// Reads the record a key names; false when the read was declined. A record
// that is no longer in use or does not match its key (a damaged index)
// comes back with `*usable` false.
bool readKeyed(AppointmentStore& store, const IndexEntry& entry, MasterId area,
               std::int32_t day, Appointment* appointment, bool* usable) {
  Appointment a;
  a.recordNumber = entry.reference;
  if (!store.readAppointment(&a)) return false;
  *usable = a.record.status == 0 && a.record.area == area && a.record.date == day;
  if (*usable) *appointment = a;
  return true;
}

}  // namespace

CellLookup appointmentAtCell(AppointmentStore& store, MasterId area, std::int32_t day,
                             std::int16_t minute, Appointment* appointment) {
  if (!store.useAreaIndex()) return CellLookup::failed;
  using Direction = AppointmentStore::KeyDirection;
  const IndexKey key = shortFirstKey(area, day, minute, 0);
  bool read = true;
  bool found = false;
  // The first entry at the key: an appointment starting at the minute.
  if (!store.visitKeys(IndexKind::area, key, Direction::up, [&](const IndexEntry& entry) {
        const AreaKeyParts parts = partsOf(entry.key);
        if (parts.area == area && parts.day == day && parts.startTime == minute) {
          bool usable = false;
          read = readKeyed(store, entry, area, day, appointment, &usable);
          found = read && usable && appointment->record.startTime == minute;
        }
        return false;
      }))
    return CellLookup::failed;
  if (!read) return CellLookup::failed;
  if (found) return CellLookup::found;
  // Earlier starts of the same area and day, latest first. Not only the
  // one just before: appointments may overlap (pasted ones, or older
  // files), and the cell shows a symbol while any of them covers it.
  if (!store.visitKeys(IndexKind::area, key, Direction::down, [&](const IndexEntry& entry) {
        const AreaKeyParts parts = partsOf(entry.key);
        if (parts.area != area || parts.day != day) return false;
        if (parts.startTime < 0 || parts.startTime >= minute) return true;
        Appointment candidate;
        bool usable = false;
        read = readKeyed(store, entry, area, day, &candidate, &usable);
        if (!read) return false;
        const AppointmentRecord& r = candidate.record;
        if (usable && r.startTime >= 0 && r.startTime + r.duration > minute) {
          *appointment = candidate;
          found = true;
          return false;
        }
        return true;
      }))
    return CellLookup::failed;
  if (!read) return CellLookup::failed;
  return found ? CellLookup::found : CellLookup::none;
}

Appointment newAppointmentForCell(const Area& area, std::int32_t day, std::int16_t minute) {
  Appointment a = Appointment::makeNew(day, area.departmentId);
  a.record.area = area.id;
  a.record.duration = area.normalDuration;
  a.record.startTime = minute;
  return a;
}
