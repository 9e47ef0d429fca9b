/*
 * Records sync conflicts in the state and turns them into report entries that pair the local
 * appointment with the server's version. The server side comes from seen_, the resources read in
 * this run, so a conflict whose resource was not read is reported without it.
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

void SyncEngine::Run::addConflict(ConflictKind kind, std::int16_t area, const std::string& href,
                                  const std::string& etag, const std::string& uid) {
  SyncConflict c;
  c.kind = kind;
  c.area = area;
  c.href = href;
  c.etag = etag;
  c.uid = uid;
  // Keyed by href: a later conflict on the same resource replaces the earlier one.
  state_.conflicts[href] = c;
}

bool SyncEngine::Run::serverVersion(const SyncConflict& c, AppointmentRecord* record) {
  auto it = seen_.find(c.href);
  if (it == seen_.end() || it->second.instances.empty()) return false;
  for (const DecodedInstance& instance : it->second.instances) {
    if (instance.uid == c.uid) {
      *record = instance.record;
      return true;
    }
  }
  *record = it->second.instances[0].record;
  return true;
}

void SyncEngine::Run::reportConflicts() {
  if (!state_.conflicts.empty() && !uidsReady()) return;
  for (const auto& [href, c] : state_.conflicts) {
    ConflictReport out;
    out.kind = c.kind;
    out.uid = c.uid;
    out.href = href;
    out.area = c.area;
    Local local = findLocal(c.uid);
    if (local.found) {
      out.hasLocal = true;
      out.local = local.appointment.record;
    }
    // A deletion on the server has no version to show, so seen_ is not consulted.
    out.hasServer = c.kind != ConflictKind::deletedThere && serverVersion(c, &out.server);
    report_.conflicts.push_back(out);
  }
}

