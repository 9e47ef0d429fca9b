/*
 * Finds, stores and deletes the local appointments a run works on. Lookups by UID go through the
 * UID table to a record number and then to the store, with a further check on UID or contents; the
 * last lookup searches one day by contents alone. Storing and deleting share one store call, whose
 * failure becomes a run error unless it was a clash.
 */
#include <algorithm>
#include <set>

#include "common/codepage.h"
#include "masterdata/master_data.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "sync/caldav_client.h"
#include "sync/event_codec.h"
#include "sync/sync_fingerprint.h"
#include "sync/sync_run.h"
#include "sync/sync_url.h"

SyncEngine::Run::Local SyncEngine::Run::liveRecordOf(const std::string& uid) {
  Local out;
  const std::int32_t number = uids_.recordFor(uid);
  if (number <= 0) return out;
  out.appointment.recordNumber = number;
  if (!e_.store_.readAppointment(&out.appointment) || out.appointment.record.status != 0)
    return Local();
  out.found = true;
  return out;
}

SyncEngine::Run::Local SyncEngine::Run::findLocal(const std::string& uid) {
  Local out = liveRecordOf(uid);
  // The record must lead back to the same UID; one that yields another UID, or none, counts as not
  // found.
  if (out.found && uids_.existingUid(out.appointment) != uid) return Local();
  return out;
}

SyncEngine::Run::Local SyncEngine::Run::recordOf(const std::string& uid,
                                                 std::uint64_t fingerprint) {
  Local out = liveRecordOf(uid);
  if (out.found && syncFingerprint(out.appointment.record) != fingerprint) return Local();
  return out;
}

SyncEngine::Run::Local SyncEngine::Run::findByContents(const AppointmentRecord& wanted) {
  Local out;
  AppointmentList list;
  if (!e_.store_.listByArea(list, wanted.area, wanted.date, wanted.date)) return out;
  const std::uint64_t fingerprint = syncFingerprint(wanted);
  for (int i = 0; i < list.count(); ++i) {
    const Appointment& a = list.at(i);
    if (syncFingerprint(a.record) != fingerprint) continue;
    // An appointment that already has a UID is passed over, even with identical contents.
    if (!uids_.existingUid(a).empty()) continue;
    out.found = true;
    out.appointment = a;
    return out;
  }
  return out;
}

bool SyncEngine::Run::storeLocal(Appointment& a, bool* clashed) {
  // Cleared first, because the recorder only sets the flag and an earlier clash would otherwise
  // count for this store.
  clashes_.clashed = false;
  const bool stored = e_.store_.storeAppointment(a);
  *clashed = clashes_.clashed;
  if (!stored && !*clashed)
    return fail("Der Termin \"" + ansiToUtf8(a.record.textString()) +
                "\" konnte nicht gespeichert werden.");
  return true;
}

// Works on a copy, so the caller's appointment keeps its deleteMark and can still be reported.
bool SyncEngine::Run::deleteLocal(Appointment a) {
  a.deleteMark = 1;
  if (!e_.store_.storeAppointment(a))
    return fail("Der Termin \"" + ansiToUtf8(a.record.textString()) +
                "\" konnte nicht gel\xC3\xB6scht werden.");
  return true;
}
