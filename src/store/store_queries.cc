// The store's queries: the range queries by date, department and area
// over the indexes, with the checks that find a damaged index on the way
// and the repair or the scan of LUMO.TER that answers instead; the walk of
// every record, and the text search over it.
#include <algorithm>
#include <new>
#include <vector>

#include "calendar/calendar.h"
#include "common/character_set.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "store/appointment_io.h"
#include "store/appointment_keys.h"
#include "store/appointment_store.h"

namespace {

// Records per read of a full scan: about 64 KB.
constexpr std::int32_t kScanRecordsPerRead = 480;

}  // namespace

// --- Indexes -----------------------------------------------------------------

bool AppointmentStore::useDateIndex() { return dateIndex_->isOpen(); }
bool AppointmentStore::useDepartmentIndex() { return departmentIndex_->isOpen(); }
bool AppointmentStore::useAreaIndex() { return areaIndex_->isOpen(); }

// --- Records -----------------------------------------------------------------

bool AppointmentStore::forEachRecord(const std::function<bool(const Appointment&)>& visit) {
  // Runs of records per file step, not one record per system call: the
  // visit only reads, so nothing read ahead goes stale.
  if (data_.isOpen() && data_.recordSize() != AppointmentRecord::kSize) return false;
  const CharacterSet set = storedCharacterSet();
  const std::int32_t count = data_.recordCount();
  const std::size_t size = AppointmentRecord::kSize;
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(kScanRecordsPerRead * size);
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  Appointment a;
  for (std::int32_t first = 1; first < count;) {
    const std::int32_t n = std::min(kScanRecordsPerRead, count - first);
    if (data_.readRecords(first, n, buffer.data()) != kIoOk) return false;
    for (std::int32_t i = 0; i < n; ++i) {
      a.recordNumber = first + i;
      a.record.read(buffer.data() + static_cast<std::size_t>(i) * size);
      if (a.record.status != 0) continue;
      if (set == CharacterSet::ascii && a.record.textLength > 0)
        oemToAnsiInPlace(a.record.text, static_cast<std::size_t>(a.record.usableTextLength()));
      if (!visit(a)) return true;
    }
    first += n;
  }
  return true;
}

// --- Range queries -----------------------------------------------------------

bool AppointmentStore::keyMatchesRecord(int kind, const IndexEntry& entry,
                                        const Appointment& a) const {
  // Field by field from the key's bytes: this runs for every item a query
  // lists, and building the record's key each time would cost more.
  const AppointmentRecord& r = a.record;
  const std::uint8_t* k = entry.key.bytes;
  if (r.status != 0 || entry.key.length != kStoreKeyLength) return false;
  switch (static_cast<IndexKind>(kind)) {
    case IndexKind::date:
      return longFromKeyPart(k) == r.date && shortFromKeyPart(k + 4) == r.startTime &&
             shortFromKeyPart(k + 6) == r.department && shortFromKeyPart(k + 8) == r.area;
    case IndexKind::department:
      return shortFromKeyPart(k) == r.department && longFromKeyPart(k + 2) == r.date &&
             shortFromKeyPart(k + 6) == r.startTime && shortFromKeyPart(k + 8) == r.area;
    case IndexKind::area:
      return shortFromKeyPart(k) == r.area && longFromKeyPart(k + 2) == r.date &&
             shortFromKeyPart(k + 6) == r.startTime && shortFromKeyPart(k + 8) == r.department;
  }
  return false;
}

bool AppointmentStore::recordHoldsKey(IndexKind kind, const IndexEntry& entry) {
  if (!indexesTrusted_ || !hasRecord(entry.reference)) return false;
  Appointment a;
  a.recordNumber = entry.reference;
  if (::readAppointment(data_, storedCharacterSet(), &a) != kIoOk) return false;
  return keyMatchesRecord(static_cast<int>(kind), entry, a);
}

namespace {

}  // namespace

IoCode AppointmentStore::seekChecked(IndexFile& index, int kind, const IndexKey& low,
                                     IndexEntry* found, bool* misplaced, bool* atStart) {
  *misplaced = false;
  if (atStart) *atStart = false;
  if (IoCode code = index.seekFirstNotBelow(low, found)) return code;
  const bool hit = index.keyFound();
  // The item before the one found must lie below `low`: a separator key
  // gone bad sends the search into the wrong page, past keys it should
  // have found, and nothing else would tell.
  IndexEntry before;
  if (IoCode code = index.stepBack(&before)) return code;
  if (atStart) *atStart = !index.keyFound();
  if (index.keyFound() && compareKeys(before.key, low) >= 0) *misplaced = true;
  if (hit && index.keyFound() && !entryBefore(before, *found)) *misplaced = true;
  // The item before is itself a real key (a separator gone bad to a lower
  // value would pass the order check).
  if (index.keyFound() && !*misplaced && indexesTrusted_) {
    Appointment a;
    a.recordNumber = before.reference;
    if (before.reference < 1 || before.reference >= data_.recordCount()) {
      *misplaced = true;
    } else if (::readAppointment(data_, storedCharacterSet(), &a) != kIoOk) {
      return data_.status().ioError;
    } else if (!keyMatchesRecord(kind, before, a)) {
      *misplaced = true;
    }
  }
  if (IoCode code = index.seekFirstNotBelow(low, found)) return code;
  if (index.keyFound() != hit) *misplaced = true;
  return kIoOk;
}

AppointmentStore::RangeOutcome AppointmentStore::listRange(IndexFile& index, int kind,
                                                           const IndexKey& low,
                                                           const IndexKey& high,
                                                           AppointmentList& list,
                                                           std::vector<std::int32_t>* added) {
  WaitCursor wait;
  const CharacterSet set = storedCharacterSet();
  // Damage is repaired here, not asked about.
  struct AskAgain {
    IndexFile& index;
    ~AskAgain() { index.setAskOnDamage(true); }
  } askAgain{index};
  index.setAskOnDamage(false);
  IndexEntry entry;
  const auto failure = [&]() {
    return index.status().ioError == kIoDamagedFile ? RangeOutcome::damaged : RangeOutcome::failed;
  };
  bool misplaced = false;
  bool atStart = false;
  if (seekChecked(index, kind, low, &entry, &misplaced, &atStart) != kIoOk) return failure();
  if (misplaced) return RangeOutcome::damaged;
  std::int64_t walked = 0;
  Appointment a;
  IndexEntry previous;
  bool first = true;
  while (index.keyFound() && compareKeys(entry.key, high) <= 0) {
    // Items ascend by (key, reference); one that does not is a page gone
    // bad, and the walk may have skipped keys.
    if (!first && !entryBefore(previous, entry)) return RangeOutcome::damaged;
    first = false;
    previous = entry;
    ++walked;
    if (entry.reference < 1 || entry.reference >= data_.recordCount()) {
      if (indexesTrusted_) return RangeOutcome::damaged;
    } else {
      a.recordNumber = entry.reference;
      if (::readAppointment(data_, set, &a) != kIoOk) return RangeOutcome::failed;
      if (keyMatchesRecord(kind, entry, a)) {
        if (!list.insert(a)) return RangeOutcome::failed;
        if (added) added->push_back(a.recordNumber);
      } else if (indexesTrusted_) {
        // Indexes that hold every key point only at records that carry
        // them; anything else is an index of another store or a page
        // gone bad.
        return RangeOutcome::damaged;
      }
      // Otherwise the index lags behind after a change cut short; such a
      // key is no appointment.
    }
    if (index.stepForward(&entry) != kIoOk) return failure();
  }
  // A walk over the whole index must have met every key: a page whose
  // item count went bad loses keys without any other sign.
  if (!index.keyFound() && atStart && indexesTrusted_ && index.keyCount() >= 0 &&
      walked != index.keyCount()) {
    return RangeOutcome::damaged;
  }
  // The key that ends the range must be a real one: a key gone bad into a
  // large value would otherwise end the walk early without a sign.
  if (index.keyFound() && indexesTrusted_) {
    if (!first && !entryBefore(previous, entry)) return RangeOutcome::damaged;
    if (entry.reference < 1 || entry.reference >= data_.recordCount()) {
      return RangeOutcome::damaged;
    }
    a.recordNumber = entry.reference;
    if (::readAppointment(data_, set, &a) != kIoOk) return RangeOutcome::failed;
    if (!keyMatchesRecord(kind, entry, a)) return RangeOutcome::damaged;
  }
  return RangeOutcome::ok;
}

bool AppointmentStore::queryRange(IndexFile& index, int kind, const IndexKey& low,
                                  const IndexKey& high, AppointmentList& list) {
  if (scanOnly_) return scanRange(kind, low, high, list);
  const bool hadEntries = !list.empty();
  std::vector<std::int32_t> added;
  const auto takeBack = [&] {
    if (!hadEntries) {
      list.clear();
      return;
    }
    for (std::int32_t number : added) {
      const int at = list.indexOfRecord(number);
      if (at >= 0) list.removeAt(at);
    }
    added.clear();
  };
  RangeOutcome outcome = listRange(index, kind, low, high, list, hadEntries ? &added : nullptr);
  if (outcome != RangeOutcome::damaged) return outcome == RangeOutcome::ok;
  takeBack();
  if (repairDamagedIndexes()) {
    outcome = listRange(index, kind, low, high, list, hadEntries ? &added : nullptr);
    if (outcome != RangeOutcome::damaged) return outcome == RangeOutcome::ok;
    takeBack();
  }
  return scanRange(kind, low, high, list);
}

bool AppointmentStore::scanRange(int kind, const IndexKey& low, const IndexKey& high,
                                 AppointmentList& list) {
  WaitCursor wait;
  return forEachRecord([&](const Appointment& a) {
    // A record in use whose day the calendar does not have holds no
    // appointment the program made (a block of zeros, a record gone bad):
    // it is named to the caller, never quietly left out.
    if (a.record.date < kFirstDayNumber || a.record.date > kLastDayNumber) {
      if (std::find(unreadable_.begin(), unreadable_.end(), a.recordNumber) == unreadable_.end())
        unreadable_.push_back(a.recordNumber);
      return true;
    }
    IndexKey key;
    switch (static_cast<IndexKind>(kind)) {
      case IndexKind::date: key = dateKeyOf(a.record); break;
      case IndexKind::department: key = departmentKeyOf(a.record); break;
      case IndexKind::area: key = areaKeyOf(a.record); break;
    }
    if (compareKeys(key, low) < 0 || compareKeys(key, high) > 0) return true;
    return list.insert(a);
  });
}

// --- List queries ------------------------------------------------------------

bool AppointmentStore::listByDepartment(AppointmentList& list, std::int16_t department,
                                        std::int32_t firstDay, std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  list.departmentFrom = list.departmentTo = department;
  if (!scanOnly_ && !useDepartmentIndex()) return false;
  if (!queryRange(*departmentIndex_, static_cast<int>(IndexKind::department),
                  shortFirstRangeKey(department, firstDay, 0x00),
                  shortFirstRangeKey(department, lastDay, 0xFF), list)) {
    return false;
  }
  list.listKind = kListOneDepartment;
  return true;
}

bool AppointmentStore::listByArea(AppointmentList& list, std::int16_t area,
                                  std::int32_t firstDay, std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  list.areaFrom = list.areaTo = area;
  if (!scanOnly_ && !useAreaIndex()) return false;
  if (!queryRange(*areaIndex_, static_cast<int>(IndexKind::area),
                  shortFirstRangeKey(area, firstDay, 0x00), shortFirstRangeKey(area, lastDay, 0xFF),
                  list)) {
    return false;
  }
  list.listKind = kListOneArea;
  return true;
}

bool AppointmentStore::listByDate(AppointmentList& list, std::int32_t firstDay,
                                  std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  if (!scanOnly_ && !useDateIndex()) return false;
  if (!queryRange(*dateIndex_, static_cast<int>(IndexKind::date), dateRangeKey(firstDay, 0x00),
                  dateRangeKey(lastDay, 0xFF), list)) {
    return false;
  }
  list.listKind = kListAll;
  return true;
}

bool AppointmentStore::nextListedDay(std::int16_t department, std::int16_t area,
                                     std::int32_t fromDay, std::int32_t* day) {
  *day = -1;
  if (scanOnly_) return false;
  const bool byDate = department < 0 && area < 0;
  const bool byDepartment = !byDate && department >= 0;
  if (byDate ? !useDateIndex() : byDepartment ? !useDepartmentIndex() : !useAreaIndex()) {
    return false;
  }
  IndexFile& index = byDate ? *dateIndex_ : byDepartment ? *departmentIndex_ : *areaIndex_;
  const std::int16_t id = byDepartment ? department : area;
  const IndexKey low =
      byDate ? dateRangeKey(fromDay, 0x00) : shortFirstRangeKey(id, fromDay, 0x00);
  IndexEntry entry;
  bool misplaced = false;
  index.setAskOnDamage(false);
  const int kind = static_cast<int>(byDate         ? IndexKind::date
                                    : byDepartment ? IndexKind::department
                                                   : IndexKind::area);
  const IoCode code = seekChecked(index, kind, low, &entry, &misplaced, nullptr);
  index.setAskOnDamage(true);
  if (code == kIoOk && !misplaced && index.keyFound() && indexesTrusted_) {
    // The day comes from this key: it must be the key of its record.
    Appointment a;
    a.recordNumber = entry.reference;
    misplaced = entry.reference < 1 || entry.reference >= data_.recordCount() ||
                (readAppointment(&a) && !keyMatchesRecord(kind, entry, a));
  }
  if (misplaced || code == kIoDamagedFile) {
    // The walk cannot go on by this index: the caller lists the rest with
    // the list queries, which read LUMO.TER (or the rebuilt indexes).
    repairDamagedIndexes();
    return false;
  }
  if (code != kIoOk) return false;
  if (!index.keyFound()) return true;
  if (byDate) {
    *day = longFromKeyPart(entry.key.bytes);
  } else if (shortFromKeyPart(entry.key.bytes) == id) {
    *day = longFromKeyPart(entry.key.bytes + 2);
  }
  return true;
}

bool AppointmentStore::listByText(AppointmentList& list, const std::string& filter,
                                  bool ignoreCase, const TextMatch& matches) {
  list.ignoreCase = ignoreCase;
  list.textFilter = filter;
  list.hasTextFilter = true;
  WaitCursor wait;
  // Hits come in record order, which is scattered against the list order;
  // inserting them one by one would shift the list on nearly every hit. They
  // are gathered, sorted stably (equal keys keep record order, as inserting
  // would) and then inserted, which mostly appends.
  std::vector<Appointment> hits;
  const auto settle = [&](bool ok) {
    std::stable_sort(hits.begin(), hits.end(), appointmentListBefore);
    // Into an empty list the hits move whole: a search that finds most of
    // a large store does not hold them twice.
    if (!list.takeSorted(std::move(hits))) return false;
    return ok;
  };
  bool outOfMemory = false;
  const bool read = forEachRecord([&](const Appointment& a) {
    // As in scanRange: a record without a day of the calendar is named to
    // the caller, not listed.
    if (a.record.date < kFirstDayNumber || a.record.date > kLastDayNumber) {
      if (std::find(unreadable_.begin(), unreadable_.end(), a.recordNumber) == unreadable_.end())
        unreadable_.push_back(a.recordNumber);
      return true;
    }
    const std::string_view text(a.record.text,
                                static_cast<std::size_t>(a.record.usableTextLength()));
    if (!matches(text)) return true;
    try {
      hits.push_back(a);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      return false;
    }
    return true;
  });
  if (outOfMemory) {
    // What was gathered still goes into the list; a failed insert there
    // has already given the message.
    if (settle(true)) showOutOfMemory();
    return false;
  }
  return settle(read);
}

bool AppointmentStore::listByText(AppointmentList& list, const std::string& filter,
                                  bool ignoreCase, const TextCopyMatch& matches) {
  return listByText(list, filter, ignoreCase,
                    TextMatch([&matches](std::string_view text) { return matches(std::string(text)); }));
}
