// The bulk load: records appended in runs, indexes completed at the end.
#include "store/bulk_load.h"

#include <new>

#include "common/character_set.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "store/appointment_io.h"
#include "store/appointment_keys.h"

namespace {

// Records per append: about 64 KB.
constexpr std::int32_t kRecordsPerAppend = 480;

}  // namespace

BulkLoad::BulkLoad(AppointmentStore& store) : store_(store) {
  keysBefore_ = store.dataFile().usedCount();
  changeBegun_ = store.isOpen() && !store.readOnly() && store.beginChange();
  ok_ = changeBegun_ && store.markIndexesStale();
  // Until the end the indexes lack the new keys.
  wasTrusted_ = store.indexesTrusted_;
  if (ok_) store.indexesTrusted_ = false;
}

BulkLoad::~BulkLoad() {
  if (!finished_) finish();
}

bool BulkLoad::writePending() {
  if (pendingCount_ == 0) return true;
  RecordFile& data = store_.dataFile();
  const bool written = data.appendRecords(pendingCount_, pending_.data()) == kIoOk;
  pending_.clear();
  pendingCount_ = 0;
  return written;
}

bool BulkLoad::add(Appointment* appointment) {
  if (!ok_ || finished_) return false;
  RecordFile& data = store_.dataFile();
  const CharacterSet set = storedCharacterSet();
  try {
    if (data.firstFree() != -1) {
      // A freed record first, as every new record takes it.
      if (!writePending() || addAppointment(data, set, appointment) != kIoOk) return ok_ = false;
    } else {
      appointment->recordNumber = data.recordCount() + pendingCount_;
      const std::size_t at = pending_.size();
      pending_.resize(at + AppointmentRecord::kSize);
      AppointmentRecord record = appointment->record;
      if (set == CharacterSet::ascii && record.textLength > 0)
        ansiToOemInPlace(record.text, static_cast<std::size_t>(record.usableTextLength()));
      record.write(pending_.data() + at);
      if (++pendingCount_ == kRecordsPerAppend && !writePending()) return ok_ = false;
    }
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return ok_ = false;
  }
  // A reused record number never inherits the UID of the one before.
  store_.uids().removed(appointment->recordNumber);
  const AppointmentRecord& r = appointment->record;
  try {
    added_.push_back({r.date, r.startTime, r.department, r.area, appointment->recordNumber});
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return ok_ = false;
  }
  return true;
}

bool BulkLoad::finish() {
  if (finished_) return ok_;
  finished_ = true;
  if (ok_) ok_ = writePending();
  if (ok_) {
    // Building the trees anew reads every record and writes every page
    // once; inserting costs a walk from the root per key and tree. Anew
    // wins long before the load is as large as what was there.
    if (static_cast<std::int64_t>(added_.size()) * 8 >= keysBefore_) {
      ok_ = store_.rebuildIndexes();
    } else {
      for (const KeySource& s : added_) {
        Appointment a;
        a.recordNumber = s.recordNumber;
        a.record.date = s.date;
        a.record.startTime = s.startTime;
        a.record.department = s.department;
        a.record.area = s.area;
        if (!store_.insertKeys(a)) {
          ok_ = false;
          break;
        }
      }
      // The keys went in one by one: the indexes are whole again.
      if (ok_) store_.indexesTrusted_ = wasTrusted_;
    }
  }
  added_.clear();
  if (changeBegun_) store_.endChange();
  return ok_;
}
