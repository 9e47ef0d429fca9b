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

bool SyncEngine::Run::fetchCollection(std::int16_t area, SyncCollection& collection) {
  if (!uidsReady()) return false;
  DavChanges changes;
  DavResult r = client_.changesSince(collection.href, collection.token, &changes);
  if (!r.ok) return fail(r.message);

  for (const std::string& href : changes.outside)
    report_.refusals.push_back(
        "Der Server nennt in der Sammlung von " + syncAreaName(e_.data_, area) + " \"" + href +
        "\", das nicht in ihr liegt; \xC3\xBC" "bergangen.");

  std::set<std::string> wanted;
  std::set<std::string> listed;
  for (const DavMember& m : changes.changed) {
    listed.insert(m.href);
    if (auto k = state_.skipped.find(m.href); k != state_.skipped.end()) k->second.etag = m.etag;
    std::vector<SyncItem*> items = itemsAt(m.href);
    const bool known = !items.empty() && !m.etag.empty() &&
                       std::all_of(items.begin(), items.end(),
                                   [&](const SyncItem* i) { return i->etag == m.etag; });
    auto ignored = state_.ignored.find(m.href);
    if (ignored != state_.ignored.end()) {
      if (ignored->second == m.etag) continue;
      state_.ignored.erase(ignored);
    }
    if (!known || state_.pending.count(m.href)) wanted.insert(m.href);
  }
  // What this program sent since the token was taken and the server did
  // not name: asked for by name, so that a removal is not missed.
  std::vector<std::string> confirmed;
  // Unconfirmed items stay in LUMOSYNC.DAT, so in memory.
  state_.items.forEachLoaded([&](const std::string& uid, const SyncItem& item) {
    if (item.area != area || !item.unconfirmed) return;
    if (!listed.count(item.href) && !changes.complete) wanted.insert(item.href);
    confirmed.push_back(uid);
  });
  std::vector<std::string> removed = changes.removed;
  if (changes.complete) {
    // Whatever the state knows of this collection and the listing lacks is gone.
    std::set<std::string> knownHrefs;
    for (const SyncItem* item : state_.items.all())
      if (item->area == area && !listed.count(item->href)) knownHrefs.insert(item->href);
    removed.assign(knownHrefs.begin(), knownHrefs.end());
  }
  // Conflicts are looked at again on every run, and so is what the user
  // wants taken from the server.
  for (const auto& [href, c] : state_.conflicts)
    if (c.area == area && !std::count(removed.begin(), removed.end(), href)) wanted.insert(href);
  for (const std::string& href : refetch_)
    if (href.compare(0, collection.href.size(), collection.href) == 0) wanted.insert(href);
  for (const std::string& href : state_.pending)
    if (href.compare(0, collection.href.size(), collection.href) == 0) wanted.insert(href);
  // What could not be taken is asked for again until it can.
  for (const auto& [href, k] : state_.skipped)
    if (k.area == area && !std::count(removed.begin(), removed.end(), href)) wanted.insert(href);
  // Nothing outside the collection is fetched or deleted, whatever an
  // older state holds.
  for (auto it = wanted.begin(); it != wanted.end();)
    it = isMemberOf(collection.href, *it) ? std::next(it) : wanted.erase(it);
  removed.erase(std::remove_if(removed.begin(), removed.end(),
                               [&](const std::string& h) { return !isMemberOf(collection.href, h); }),
                removed.end());

  bool ok = true;
  std::vector<DavResource> resources;
  if (!wanted.empty()) {
    std::vector<std::string> hrefs(wanted.begin(), wanted.end());
    r = fetchEach(area, collection.href, hrefs, &resources);
    if (!r.ok) return fail(r.message);
    report_.fetched += static_cast<int>(resources.size());
    ok = applyResources(area, resources);
  }
  for (const std::string& href : removed) {
    if (config_.dryRun) {
      for (SyncItem* item : itemsAt(href)) {
        Local local = findLocal(item->uid);
        if (local.found) report_.applied.push_back({SyncAction::removed, item->uid, local.appointment.record});
      }
      continue;
    }
    ok = applyRemoval(href) && ok;
  }
  if (!ok) return false;
  for (const std::string& uid : confirmed)
    if (SyncItem* item = state_.items.find(uid)) item->unconfirmed = false;
  if (!changes.token.empty()) collection.token = changes.token;
  // Written once at the end of the run (or before the next local change):
  // a cut before that only makes the next run look at this area again.
  return true;
}

bool SyncEngine::Run::applyResources(std::int16_t area, std::vector<DavResource>& resources) {
  if (!uidsReady()) return false;
  if (!config_.dryRun) {
    for (const DavResource& res : resources) state_.pending.insert(res.href);
    if (!save()) return false;
  }
  bool ok = true;
  for (const DavResource& res : resources) {
    if (res.missing) {
      if (!config_.dryRun) ok = applyRemoval(res.href) && ok;
      continue;
    }
    ok = applyResource(area, res) && ok;
    if (!report_.errors.empty()) break;
  }
  // Written with the rest of the run's state: should it not get there,
  // the next run looks at these once more and finds what it stored.
  if (!config_.dryRun && report_.errors.empty())
    for (const DavResource& res : resources) state_.pending.erase(res.href);
  return ok && report_.errors.empty();
}

namespace {

// Larger events (mostly attachments) are left on the server: the store
// could hold nothing of the rest.
constexpr std::size_t kMaxEventBytes = 4u << 20;

}  // namespace

DavResult SyncEngine::Run::fetchEach(std::int16_t area, const std::string& collection,
                                     const std::vector<std::string>& hrefs,
                                     std::vector<DavResource>* resources) {
  std::vector<DavResource> got;
  DavResult r = client_.fetch(collection, hrefs, &got);
  if (r.ok || !r.unusableAnswer) {
    for (DavResource& res : got) resources->push_back(std::move(res));
    return r;
  }
  if (hrefs.size() == 1) {
    skip(area, hrefs[0], "", "zu gro\xC3\x9F oder nicht lesbar (" + r.message + ")");
    r.ok = true;
    r.message.clear();
    return r;
  }
  const std::size_t half = hrefs.size() / 2;
  r = fetchEach(area, collection, {hrefs.begin(), hrefs.begin() + static_cast<long>(half)},
                resources);
  if (!r.ok) return r;
  return fetchEach(area, collection, {hrefs.begin() + static_cast<long>(half), hrefs.end()},
                   resources);
}

void SyncEngine::Run::skip(std::int16_t area, const std::string& href, const std::string& etag,
                           const std::string& why) {
  SkippedResource& k = state_.skipped[href];
  k.area = area;
  k.etag = etag;
  k.why = why;
}

void SyncEngine::Run::reportSkipped() {
  for (const auto& [href, k] : state_.skipped)
    report_.refusals.push_back("Termin " + pathOf(href) + " im Bereich " +
                               syncAreaName(e_.data_, k.area) + ": " + k.why +
                               "; \xC3\xBC" "bergangen, er bleibt auf dem Server unver\xC3\xA4ndert.");
}

bool SyncEngine::Run::applyResource(std::int16_t area, const DavResource& res) {
  DecodedEvent event;
  std::string why;
  if (res.data.size() > kMaxEventBytes) {
    skip(area, res.href, res.etag,
         "gr\xC3\xB6\xC3\x9F" "er als " + std::to_string(kMaxEventBytes >> 20) + " MB");
    return true;
  }
  if (!e_.codec_.decode(res.data, area, &event, &why)) {
    // A resource the program cannot read stays on the server untouched, and
    // is named at every run until it can be read.
    if (res.data.find("BEGIN:VEVENT") == std::string::npos) {
      report_.refusals.push_back(pathOf(res.href) + ": " + why);
      state_.skipped.erase(res.href);
    } else {
      skip(area, res.href, res.etag, why);
    }
    return true;
  }
  state_.skipped.erase(res.href);
  if (!config_.dryRun) keepCopy(res.href, res.etag, res.data);
  // Dated copies of a series get UIDs of their own, after their day.
  std::vector<std::pair<std::string, AppointmentRecord>> desired;
  std::set<std::string> taken;
  for (const DecodedInstance& instance : event.instances) {
    if (!taken.insert(instance.uid).second) continue;
    desired.emplace_back(instance.uid, instance.record);
  }
  seen_[res.href] = event;
  state_.conflicts.erase(res.href);
  const bool pending = state_.pending.count(res.href) != 0;

  // Copies the server no longer has.
  for (SyncItem* item : itemsAt(res.href)) {
    if (taken.count(item->uid)) continue;
    Local local = findLocal(item->uid);
    const std::string uid = item->uid;
    if (!local.found) {
      state_.items.erase(uid);
    } else if (event.windowFrom && local.appointment.record.date < event.windowFrom) {
      // Before the window the series was read over: still the server's.
    } else if (syncFingerprint(local.appointment.record) == item->fingerprint) {
      if (config_.dryRun) {
        report_.applied.push_back({SyncAction::removed, uid, local.appointment.record});
        continue;
      }
      if (!deleteLocal(local.appointment)) return false;
      report_.applied.push_back({SyncAction::removed, uid, local.appointment.record});
      state_.items.erase(uid);
    } else {
      addConflict(ConflictKind::both, area, res.href, res.etag, uid);
    }
  }

  // Named copies, not a structured binding: the lambdas below capture them.
  for (auto& desiredEntry : desired) {
    const auto& uid = desiredEntry.first;
    auto& record = desiredEntry.second;
    const std::uint64_t remote = syncFingerprint(record);
    SyncItem* item = state_.items.find(uid);
    Local local = findLocal(uid);
    if (!local.found && pending) {
      // A cut between the store and the UID file: the appointment is there
      // with the server's contents, under its old record number or, when
      // new, without a UID.
      local = recordOf(uid, remote);
      if (!local.found && !item) local = findByContents(record);
      if (local.found && !config_.dryRun && !uids_.assign(local.appointment, uid))
        return fail(uids_.problem());
    }
    auto adopt = [&](std::uint64_t fingerprint) {
      SyncItem i = item ? *item : SyncItem();
      i.uid = uid;
      i.area = area;
      i.href = res.href;
      i.etag = res.etag;
      i.fingerprint = fingerprint;
      i.series = event.recurring;
      item = &state_.items.put(i);
    };
    if (local.found && syncFingerprint(local.appointment.record) == remote) {
      if (!config_.dryRun) adopt(remote);
      continue;
    }
    if (local.found && item && item->href == res.href && remote == item->fingerprint) {
      // Unchanged on the server but for its ETag: what changed here is sent.
      if (!config_.dryRun) item->etag = res.etag;
      continue;
    }
    if (local.found && item && item->href != res.href && item->area != area &&
        syncFingerprint(local.appointment.record) == item->fingerprint) {
      // Moved to another collection on the server: an update of its area.
    } else if (local.found && (!item || syncFingerprint(local.appointment.record) != item->fingerprint)) {
      // Changed on both sides (or met here without ever being synchronised):
      // the local version stays.
      addConflict(ConflictKind::both, area, res.href, res.etag, uid);
      continue;
    } else if (!local.found && item) {
      addConflict(ConflictKind::deletedHere, area, res.href, res.etag, uid);
      continue;
    }

    Appointment a;
    const bool update = local.found;
    if (update) a = local.appointment;
    a.deleteMark = 0;
    const std::int32_t number = a.recordNumber;
    const std::int32_t status = a.record.status;
    std::uint8_t reserved[2] = {a.record.reserved[0], a.record.reserved[1]};
    a.record = record;
    a.record.status = status;
    a.record.reserved[0] = reserved[0];
    a.record.reserved[1] = reserved[1];
    a.recordNumber = number;
    if (config_.dryRun) {
      report_.applied.push_back({update ? SyncAction::changed : SyncAction::added, uid, a.record});
      continue;
    }
    bool clashed = false;
    if (!storeLocal(a, &clashed)) return false;
    if (clashed) {
      addConflict(ConflictKind::clash, area, res.href, res.etag, uid);
      continue;
    }
    if (!uids_.assign(a, uid)) return fail(uids_.problem());
    report_.applied.push_back({update ? SyncAction::changed : SyncAction::added, uid, a.record});
    // What the store made of it is what the next run compares with: a
    // character the store's set lacks or a field it has not is no change
    // made here.
    Appointment stored;
    stored.recordNumber = a.recordNumber;
    adopt(e_.store_.readAppointment(&stored) ? syncFingerprint(stored.record) : remote);
  }
  return true;
}

bool SyncEngine::Run::applyRemoval(const std::string& href) {
  state_.copies.erase(href);
  state_.skipped.erase(href);
  state_.conflicts.erase(href);
  state_.ignored.erase(href);
  state_.pending.erase(href);
  for (SyncItem* item : itemsAt(href)) {
    const std::string uid = item->uid;
    Local local = findLocal(uid);
    if (!local.found) {
      state_.items.erase(uid);
      continue;
    }
    const std::uint64_t now = syncFingerprint(local.appointment.record);
    if (local.appointment.record.area != item->area) {
      // Moved to another area here: the send step puts it in its new collection.
      state_.items.erase(uid);
    } else if (now == item->fingerprint) {
      if (!deleteLocal(local.appointment)) return false;
      report_.applied.push_back({SyncAction::removed, uid, local.appointment.record});
      state_.items.erase(uid);
    } else {
      addConflict(ConflictKind::deletedThere, item->area, href, "", uid);
    }
  }
  return true;
}
