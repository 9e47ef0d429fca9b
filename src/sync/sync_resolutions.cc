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

bool SyncEngine::Run::resolutionFor(const SyncConflict& c, Resolution* r) const {
  auto it = config_.resolutions.find(c.href);
  if (it == config_.resolutions.end()) it = config_.resolutions.find(c.uid);
  if (it == config_.resolutions.end()) {
    // A series: its dated copies carry "UID#day".
    const std::size_t hash = c.uid.find('#');
    if (hash != std::string::npos) it = config_.resolutions.find(c.uid.substr(0, hash));
  }
  if (it == config_.resolutions.end()) return false;
  *r = it->second;
  return true;
}

// The user's word on a conflict turns into the state the normal steps
// need: what is to be sent gets a fingerprint that cannot match, what is to
// be taken from the server is fetched again.
bool SyncEngine::Run::applyResolutions() {
  if (config_.dryRun || config_.resolutions.empty()) return true;
  if (!uidsReady()) return false;
  bool changed = false;
  // A resource that could not be taken, left out by the user's word until
  // it changes on the server.
  for (auto it = state_.skipped.begin(); it != state_.skipped.end();) {
    if (!config_.resolutions.count(it->first) && !config_.resolutions.count(pathOf(it->first))) {
      ++it;
      continue;
    }
    state_.ignored[it->first] = it->second.etag;
    it = state_.skipped.erase(it);
    changed = true;
  }
  for (auto it = state_.conflicts.begin(); it != state_.conflicts.end();) {
    const SyncConflict c = it->second;
    Resolution r;
    if (!resolutionFor(c, &r)) {
      ++it;
      continue;
    }
    it = state_.conflicts.erase(it);
    changed = true;
    SyncItem* item = state_.items.find(c.uid);
    switch (c.kind) {
      case ConflictKind::clash:
        // "meine behalten": this server version stays out until it changes;
        // "Server übernehmen": try once more (the slot may be free now).
        if (r == Resolution::keepMine) state_.ignored[c.href] = c.etag;
        else refetch_.insert(c.href);
        break;
      case ConflictKind::both:
        if (r == Resolution::keepMine) {
          // Sent with If-Match on the server's version: a fingerprint of 0
          // matches no appointment, so the send step takes it.
          SyncItem i = item ? *item : SyncItem{c.uid, c.area, c.href, "", 0, false, false};
          i.etag = c.etag;
          i.fingerprint = 0;
          state_.items.put(i);
        } else {
          Local local = findLocal(c.uid);
          if (item && local.found) {
            item->fingerprint = syncFingerprint(local.appointment.record);
            item->etag.clear();
          } else if (!item && local.found) {
            // Never synchronised: the server's version replaces it.
            if (!deleteLocal(local.appointment)) return false;
          }
          refetch_.insert(c.href);
        }
        break;
      case ConflictKind::deletedHere:
        // Gone here, changed there.
        if (r == Resolution::keepMine) {
          if (item) item->etag = c.etag;
        } else {
          if (item) state_.items.erase(c.uid);
          refetch_.insert(c.href);
        }
        break;
      case ConflictKind::deletedThere:
        // Changed here, gone there.
        if (r == Resolution::keepMine) {
          if (item) state_.items.erase(c.uid);
        } else {
          Local local = findLocal(c.uid);
          if (local.found && !deleteLocal(local.appointment)) return false;
          if (item) state_.items.erase(c.uid);
        }
        break;
    }
  }
  return !changed || save();
}
