#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_set>

#include "common/byte_digest.h"
#include "common/codepage.h"
#include "masterdata/master_data.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "common/file_system.h"
#include "sync/caldav_client.h"
#include "sync/event_codec.h"
#include "sync/event_patch.h"
#include "sync/sync_fingerprint.h"
#include "sync/sync_run.h"
#include "sync/sync_url.h"

namespace {

// State writes while sending: the cut between two is recovered from the
// server's answers, so they need not follow every request.
constexpr int kSendsPerStateWrite = 200;
// New resources go out in batches over the transport's few connections.
constexpr std::size_t kNewPerBatch = 64;

// The second or a later day of a multi-day all-day event ("UID+1",
// "UID#occurrence+1"): no occurrence of its own on the server.
bool isDayOfLongerEvent(const std::string& uid) {
  const std::size_t plus = uid.rfind('+');
  if (plus == std::string::npos || plus + 1 == uid.size()) return false;
  return std::all_of(uid.begin() + static_cast<long>(plus) + 1, uid.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::uint64_t SyncEngine::Run::collectionsDigest() const {
  std::string text;
  for (const auto& [area, c] : state_.collections)
    text += std::to_string(area) + "\t" + c.href + "\n";
  text += "areas";
  for (const Area& area : e_.data_.areas.records()) text += " " + std::to_string(area.id);
  return bytesDigest(text.data(), text.size());
}

bool SyncEngine::Run::scanRecords(std::vector<std::pair<Appointment, std::string>>* work,
                                  std::vector<SyncItem>* gone) {
  std::vector<std::uint64_t>& digests = scanDigests_;  // kept for writeRecordTable
  if (!e_.store_.recordDigests(&digests))
    return fail("Die Termindatei konnte nicht gelesen werden.");
  const std::size_t count = digests.size();
  const std::vector<RecordSeen>& last = seenRecords_.records;
  std::int64_t uidStamp = 0;
  if (fileSystem().exists(uids_.fileName())) fileSystem().stamp(uids_.fileName(), &uidStamp);
  // A record is taken as it was at the last run only where that run's
  // table holds for this state, these collections and a store that has not
  // shrunk (packing renumbers); everything else is looked at.
  bool trusted = !config_.dryRun && recordsTrusted_ && !last.empty() && last.size() <= count &&
                 seenRecords_.collectionsDigest == collectionsDigest();
  std::vector<char> look(count, trusted ? 0 : 1);
  const bool uidsRewritten = uidStamp != seenRecords_.uidStamp;
  const std::vector<std::string> changedNow = state_.items.changedThisRun();
  bool needUids = !trusted || uidsRewritten || !changedNow.empty() || !state_.conflicts.empty();
  if (trusted) {
    for (std::size_t n = 1; n < count; ++n)
      if (n >= last.size() || last[n].digest == 0 || last[n].digest != digests[n]) look[n] = 1;
    const bool anyLooked = std::find(look.begin(), look.end(), 1) != look.end();
    // A record's UID changes without its bytes only where the mapping was
    // renumbered (packing shrinks the store, see above) or given by this
    // sync; LUMO.UID rewritten while no record changed is something else,
    // and every record is looked at.
    if (uidsRewritten && !anyLooked) {
      trusted = false;
      std::fill(look.begin(), look.end(), 1);
    }
    needUids = needUids || anyLooked || !trusted;
  }
  // A run with no record to look at and no item changed needs nothing of
  // LUMO.UID, and does not read it.
  if (needUids && !uidsReady()) return false;
  if (trusted) {
    // What this run changed of the items, and what waits for the user.
    auto lookAt = [&](const std::string& uid) {
      const std::int32_t record = uids_.recordFor(uid);
      if (record > 0 && static_cast<std::size_t>(record) < count)
        look[static_cast<std::size_t>(record)] = 1;
    };
    for (const std::string& uid : changedNow) lookAt(uid);
    for (const auto& [href, c] : state_.conflicts) lookAt(c.uid);
  }

  // What was not looked at stays as the last run left it.
  nextRecords_ = SyncRecordTable();
  if (trusted) {
    nextRecords_.records = last;
    nextRecords_.records.resize(count);
    for (std::size_t n = 1; n < count; ++n)
      if (look[n]) nextRecords_.records[n] = RecordSeen();
  } else {
    nextRecords_.records.assign(count, RecordSeen());
  }
  examined_.clear();
  std::unordered_set<std::string> seen;
  std::vector<std::uint64_t> lost;  // UIDs the looked-at records were in step with
  // Every UID first, in one write: a PUT must never reach the server under
  // a UID that a cut could take back.
  if (needUids) uids_.beginBatch();
  auto visit = [&](const Appointment& a) {
    const std::size_t n = static_cast<std::size_t>(a.recordNumber);
    if (!state_.collections.count(a.record.area) || !e_.data_.areas.findById(a.record.area))
      return true;
    std::string uid;
    if (config_.dryRun) {
      uid = uids_.existingUid(a);
      if (uid.empty()) {
        report_.sent.push_back({SyncAction::added, "", a.record});
        return true;
      }
    } else if (!uids_.uidFor(a, &uid)) {
      return false;
    }
    seen.insert(uid);
    examined_.emplace_back(a.recordNumber, uid, n < count ? digests[n] : 0);
    const std::uint64_t fingerprint = syncFingerprint(a.record);
    const SyncItem* item = state_.items.find(uid);
    if (!item || item->fingerprint != fingerprint || item->area != a.record.area)
      work->emplace_back(a, uid);
    return true;
  };
  bool ok = true;
  if (trusted) {
    Appointment a;
    for (std::size_t n = 1; n < count && ok; ++n) {
      if (!look[n]) continue;
      if (n < last.size() && last[n].uidHash) lost.push_back(last[n].uidHash);
      a = Appointment();
      a.recordNumber = static_cast<std::int32_t>(n);
      if (!e_.store_.readAppointment(&a)) {
        ok = false;
        break;
      }
      if (a.record.status != 0) {
        nextRecords_.records[n].digest = digests[n];  // free: nothing to do here
        continue;
      }
      ok = visit(a);
    }
  } else {
    // Free records need nothing; the visit settles the others.
    std::vector<char> inUse(count, 0);
    ok = e_.store_.forEachRecord([&](const Appointment& a) {
      if (static_cast<std::size_t>(a.recordNumber) < count)
        inUse[static_cast<std::size_t>(a.recordNumber)] = 1;
      return visit(a);
    });
    for (std::size_t n = 1; n < count; ++n)
      if (!inUse[n]) nextRecords_.records[n].digest = digests[n];
  }
  if (needUids && !config_.dryRun && !uids_.commit()) ok = false;
  if (!ok) return fail(uids_.problem().empty() ? "Die Termindatei konnte nicht gelesen werden."
                                               : uids_.problem());
  recordsScanned_ = !config_.dryRun;

  // The synchronised items whose appointment is gone.
  if (!trusted) {
    for (const SyncItem* item : state_.items.all())
      if (!seen.count(item->uid)) gone->push_back(*item);
  } else {
    std::set<std::string> candidates;
    for (std::uint64_t hash : lost)
      for (const SyncItem* item : state_.items.withUidHash(hash)) candidates.insert(item->uid);
    for (const std::string& uid : changedNow) candidates.insert(uid);
    for (const auto& [href, c] : state_.conflicts) candidates.insert(c.uid);
    state_.items.forEachLoaded(
        [&](const std::string& uid, const SyncItem&) { candidates.insert(uid); });
    // Without LUMO.UID read: which candidates' UIDs a record not looked at
    // is in step with, as the last run left it (LUMO.UID is as it was
    // then). One pass over the table, the candidates (few) searched in it.
    std::vector<std::uint64_t> wanted, found;
    if (!needUids && !candidates.empty()) {
      UidHashSieve sieve;
      for (const std::string& uid : candidates) {
        wanted.push_back(stateKeyHash(uid));
        sieve.add(wanted.back());
      }
      std::sort(wanted.begin(), wanted.end());
      for (std::size_t n = 1; n < last.size(); ++n) {
        const std::uint64_t hash = last[n].uidHash;
        if (look[n] || !last[n].digest || !hash || !sieve.mayHold(hash)) continue;
        if (std::binary_search(wanted.begin(), wanted.end(), hash)) found.push_back(hash);
      }
      std::sort(found.begin(), found.end());
    }
    for (const std::string& uid : candidates) {
      const SyncItem* item = state_.items.find(uid);
      if (!item || seen.count(uid)) continue;
      // Still on a record not looked at, in step as the last run left it.
      if (!needUids) {
        if (std::binary_search(found.begin(), found.end(), stateKeyHash(uid))) continue;
      } else {
        const std::int32_t record = uids_.recordFor(uid);
        if (record > 0 && static_cast<std::size_t>(record) < last.size() &&
            !look[static_cast<std::size_t>(record)] &&
            last[static_cast<std::size_t>(record)].uidHash == stateKeyHash(uid))
          continue;
      }
      gone->push_back(*item);
    }
  }
  if (state_.items.failed()) return fail(baseProblem());
  return true;
}

bool SyncEngine::Run::writeRecordTable() {
  if (!recordsScanned_ || state_.items.failed()) return true;
  std::vector<RecordSeen>& records = nextRecords_.records;
  const std::size_t count = records.size();
  std::set<std::string> waiting;
  for (const auto& [href, c] : state_.conflicts) waiting.insert(c.uid);
  // In step: the UID still names the record, its item has these contents
  // and nothing waits for the user.
  auto settle = [&](std::size_t n, const std::string& uid, std::uint64_t digest) {
    RecordSeen& r = records[n];
    r = RecordSeen();
    Appointment a;
    a.recordNumber = static_cast<std::int32_t>(n);
    if (!e_.store_.readAppointment(&a)) return;
    if (a.record.status != 0) {
      r.digest = digest;
      return;
    }
    if (uid.empty() || uids_.existingUid(a) != uid) return;
    // Not in step: looked at again next time, and its UID is kept, so
    // that a removal of the record then is not missed.
    r.uidHash = stateKeyHash(uid);
    const SyncItem* item = state_.items.find(uid);
    if (waiting.count(uid) || !item || item->fingerprint != syncFingerprint(a.record) ||
        item->area != a.record.area || !state_.collections.count(a.record.area))
      return;
    r.digest = digest;
  };
  const std::vector<std::uint64_t>& digests = scanDigests_;
  std::vector<char> settled(count, 0);
  for (const auto& [number, uid, digest] : examined_) {
    if (static_cast<std::size_t>(number) >= count) continue;
    settle(static_cast<std::size_t>(number), uid, digest);
    settled[static_cast<std::size_t>(number)] = 1;
  }
  // Items the run changed elsewhere (the days of a longer event that took
  // new UIDs, ETags moved, confirmations): their records are settled anew,
  // or looked at again next time.
  const std::vector<std::string> changed = state_.items.changedThisRun();
  if (!changed.empty()) {
    std::unordered_set<std::uint64_t> hashes;
    UidHashSieve sieve;
    for (const std::string& uid : changed) {
      hashes.insert(stateKeyHash(uid));
      sieve.add(stateKeyHash(uid));
    }
    for (std::size_t n = 1; n < count; ++n)
      if (!settled[n] && records[n].uidHash && sieve.mayHold(records[n].uidHash) &&
          hashes.count(records[n].uidHash))
        records[n].digest = 0;
    for (const std::string& uid : changed) {
      const std::int32_t record = uids_.recordFor(uid);
      if (record <= 0 || static_cast<std::size_t>(record) >= count ||
          settled[static_cast<std::size_t>(record)])
        continue;
      settle(static_cast<std::size_t>(record), uid, digests[static_cast<std::size_t>(record)]);
      settled[static_cast<std::size_t>(record)] = 1;
    }
  }
  nextRecords_.stateDigest = bytesDigest(saved_.data(), saved_.size());
  if (fileSystem().exists(uids_.fileName())) fileSystem().stamp(uids_.fileName(), &nextRecords_.uidStamp);
  nextRecords_.collectionsDigest = collectionsDigest();
  if (saved_.empty()) return true;
  const bool same = recordsTrusted_ && nextRecords_.stateDigest == seenRecords_.stateDigest &&
                    nextRecords_.uidStamp == seenRecords_.uidStamp &&
                    nextRecords_.collectionsDigest == seenRecords_.collectionsDigest &&
                    nextRecords_.records.size() == seenRecords_.records.size() &&
                    std::equal(records.begin(), records.end(), seenRecords_.records.begin(),
                               [](const RecordSeen& x, const RecordSeen& y) {
                                 return x.digest == y.digest && x.uidHash == y.uidHash;
                               });
  if (same) return true;
  std::string why;
  if (!writeSyncRecordTable(e_.store_.fileName(kSyncRecordsFileName), nextRecords_, &why))
    return fail(why);
  return true;
}

bool SyncEngine::Run::send() {
  std::vector<std::pair<Appointment, std::string>> work;
  std::vector<SyncItem> gone;
  if (!scanRecords(&work, &gone)) return false;
  if (!gone.empty() && !uidsReady()) return false;
  int sends = 0;
  std::vector<std::pair<Appointment, std::string>> fresh, others;
  std::set<std::string> waiting;
  for (const auto& [href, c] : state_.conflicts) waiting.insert(c.uid);
  for (auto& entry : work) {
    const bool isNew = !config_.dryRun && !state_.items.count(entry.second) &&
                       !waiting.count(entry.second);
    (isNew ? fresh : others).push_back(std::move(entry));
  }
  if (!sendNew(fresh, &sends)) {
    save();
    return false;
  }
  for (auto& [a, uid] : others) {
    if (!sendOne(a, uid, &sends)) {
      save();
      return false;
    }
  }
  if (!sendDeletes(gone)) {
    save();
    return false;
  }
  return save();
}

bool SyncEngine::Run::sendOne(const Appointment& a, const std::string& uid, int* sends,
                              bool retry) {
  SyncItem* item = state_.items.find(uid);
  // Waiting for the user, or a copy of a server series.
  for (const auto& [href, c] : state_.conflicts)
    if (c.uid == uid) return true;
  const SyncAction action = item ? SyncAction::changed : SyncAction::added;
  if (config_.dryRun) {
    report_.sent.push_back({action, uid, a.record});
    return true;
  }
  if (++*sends % kSendsPerStateWrite == 0 && !save()) return false;
  // Given another UID earlier in this run (a day of a multi-day event that
  // became an occurrence): the next run sends it under that one.
  if (!item && uids_.existingUid(a) != uid) return true;
  // One day of a multi-day all-day event from the server.
  if (item && item->series && uid.find('#') == std::string::npos)
    return sendDayOfLongerEvent(&a, uid);
  // One day of a multi-day occurrence of a server series.
  if (item && item->series && isDayOfLongerOccurrence(uid)) {
    if (item->area == a.record.area) return sendDayOfLongerOccurrence(&a, uid);
    report_.refusals.push_back("\"" + ansiToUtf8(a.record.textString()) +
                               "\" geh\xC3\xB6rt zu einer Terminserie des Servers und bleibt dort "
                               "in ihrem Bereich.");
    return true;
  }

  if (item && item->series && item->area != a.record.area) {
    // One copy of a server series moved to another area: an exception of
    // the series there, a new event of its own in the new collection.
    const std::size_t hash = uid.find('#');
    std::string server, ics, etag;
    if (!serverCopy(item->area, item->href, item->etag, &server) ||
        !excludeOccurrence(server, uid.substr(hash + 1), &ics)) {
      report_.refusals.push_back("\"" + ansiToUtf8(a.record.textString()) +
                                 "\" geh\xC3\xB6rt zu einer Terminserie des Servers und bleibt dort "
                                 "in ihrem Bereich.");
      return true;
    }
    const std::string oldHref = item->href;
    DavResult r = client_.put(oldHref, ics, item->etag, &etag);
    if (!r.ok && r.status == 412) {
      addConflict(ConflictKind::both, item->area, oldHref, "", uid);
      return true;
    }
    if (!r.ok) return fail(r.message);
    state_.items.erase(uid);
    moveEtag(oldHref, etag);
    keepCopy(oldHref, etag, ics);
    item = nullptr;
    if (!save()) return false;
  }
  if (item && item->area != a.record.area) {
    // Moved to another area: out of the old collection, into the new one.
    DavResult r = client_.remove(item->href, item->etag);
    if (!r.ok && r.status == 412) {
      addConflict(ConflictKind::both, item->area, item->href, "", uid);
      return true;
    }
    if (!r.ok) return fail(r.message);
    state_.items.erase(uid);
    item = nullptr;
    if (!save()) return false;
  }
  const std::string href = item ? item->href : hrefFor(a.record.area, uid);
  if (item && !isMemberOf(state_.collections[a.record.area].href, href)) {
    report_.refusals.push_back("\"" + pathOf(href) +
                               "\" liegt nicht in der Sammlung; nichts gesendet.");
    return true;
  }
  std::string ics;
  bool patched = false;
  if (!textToSend(a, uid, item, &ics, &patched)) {
    const std::string text = "\"" + ansiToUtf8(a.record.textString()) + "\" ";
    report_.refusals.push_back(
        isDayOfLongerEvent(uid)
            ? text + "ist ein Tag eines mehrt\xC3\xA4gigen Termins des Servers; ein einzelner Tag "
                     "kann dort nicht ge\xC3\xA4ndert werden, die \xC3\x84nderung wird nicht gesendet."
            : text + "geh\xC3\xB6rt zu einer Terminserie des Servers, deren Text weder hier noch "
                     "auf dem Server zu finden ist; die \xC3\x84nderung wird nicht gesendet.");
    return true;
  }
  std::string etag;
  DavResult r = client_.put(href, ics, item ? item->etag : "", &etag);
  if (!r.ok && r.status == 412) {
    // Someone (perhaps this program, cut off before it noted the answer)
    // wrote there: the same contents are adopted, others are a conflict.
    std::vector<DavResource> now;
    DavResult f = client_.fetch(state_.collections[a.record.area].href, {href}, &now);
    if (!f.ok) return fail(f.message);
    DecodedEvent event;
    std::string why;
    if (!now.empty() && !now[0].missing &&
        e_.codec_.decode(now[0].data, a.record.area, &event, &why) && !event.recurring &&
        event.instances.size() == 1 &&
        syncFingerprint(event.instances[0].record) == syncFingerprint(a.record)) {
      state_.items.put(
          SyncItem{uid, a.record.area, href, now[0].etag, syncFingerprint(a.record), false, true});
      return true;
    }
    if (!now.empty() && now[0].missing && item) {
      addConflict(ConflictKind::deletedThere, a.record.area, href, "", uid);
      return true;
    }
    if (!now.empty() && now[0].missing) return fail(r.message);
    // Only the ETag moved (the server rewrote the resource without
    // changing it): the local change goes out over it, once.
    if (item && !now.empty() && event.instances.size() == 1 && !event.recurring &&
        syncFingerprint(event.instances[0].record) == item->fingerprint) {
      if (!retry) return fail(r.message);
      item->etag = now[0].etag;
      return sendOne(a, uid, sends, false);
    }
    if (!now.empty() && !now[0].missing) seen_[href] = event;
    addConflict(ConflictKind::both, a.record.area, href, now.empty() ? "" : now[0].etag, uid);
    return true;
  }
  if (!r.ok && r.status == 404 && item) {
    addConflict(ConflictKind::deletedThere, a.record.area, href, "", uid);
    return true;
  }
  if (!r.ok) return fail(r.message);
  const bool series = item && item->series;
  state_.items.put(SyncItem{uid, a.record.area, href, etag, syncFingerprint(a.record), series, true});
  if (series) moveEtag(href, etag);
  if (patched) keepCopy(href, etag, ics);
  else state_.copies.erase(href);
  report_.sent.push_back({action, uid, a.record});
  return true;
}

bool SyncEngine::Run::sendNew(std::vector<std::pair<Appointment, std::string>>& fresh,
                              int* sends) {
  for (std::size_t start = 0; start < fresh.size(); start += kNewPerBatch) {
    const std::size_t end = std::min(fresh.size(), start + kNewPerBatch);
    std::vector<std::pair<std::string, std::string>> items;
    for (std::size_t i = start; i < end; ++i) {
      const Appointment& a = fresh[i].first;
      items.emplace_back(hrefFor(a.record.area, fresh[i].second),
                         e_.codec_.encode(a.record, fresh[i].second));
    }
    std::vector<DavResult> results;
    std::vector<std::string> etags;
    client_.putAllNew(items, &results, &etags);
    for (std::size_t i = start; i < end; ++i) {
      const Appointment& a = fresh[i].first;
      const std::string& uid = fresh[i].second;
      const DavResult& r = results[i - start];
      if (!r.ok && r.status == 412) {
        // Already there (a run cut off before it noted the answer, or
        // someone else): the one-by-one way sorts it out.
        if (!sendOne(a, uid, sends)) return false;
        continue;
      }
      if (!r.ok) return fail(r.message);
      state_.items.put(SyncItem{uid, a.record.area, items[i - start].first, etags[i - start],
                                syncFingerprint(a.record), false, true});
      report_.sent.push_back({SyncAction::added, uid, a.record});
    }
    const int before = *sends;
    *sends += static_cast<int>(end - start);
    if (before / kSendsPerStateWrite != *sends / kSendsPerStateWrite && !save()) return false;
  }
  return true;
}

bool SyncEngine::Run::sendDayOfLongerEvent(const Appointment* a, const std::string& uid) {
  const SyncItem item = state_.items.at(uid);
  std::string base = uid;
  int day = 0;
  if (isDayOfLongerEvent(uid)) {
    const std::size_t plus = uid.rfind('+');
    base = uid.substr(0, plus);
    day = std::atoi(uid.c_str() + plus + 1);
  }
  std::string server, series, ics;
  std::int32_t first = 0;
  int days = 0;
  bool made = serverCopy(item.area, item.href, item.etag, &server) &&
              asDailySeries(server, &series, &first, &days) && day < days;
  const std::string key = made ? dayKey(first + day) : "";
  if (made && a) {
    // Its days become a series here, so their times are always written.
    EventChange change = changeFromServer(server, item.area, uid, a->record);
    change.times = true;
    change.rule = false;
    made = patchEvent(series, e_.codec_.encode(a->record, base + "#" + key), key, change, &ics);
  } else if (made) {
    made = excludeOccurrence(series, key, &ics);
  }
  std::string etag;
  bool sent = false;
  if (!putSplitDay(item, uid, a, made, ics, "eines mehrt\xC3\xA4gigen Termins des Servers", &etag,
                   &sent))
    return false;
  if (!sent) return true;
  // Its days are occurrences of a daily series now: their copies here take
  // the UIDs the server's series gives them.
  std::vector<std::string> olds;
  for (const SyncItem* i : state_.items.itemsOf(item.href)) olds.push_back(i->uid);
  for (const std::string& old : olds) {
    SyncItem moved = state_.items.at(old);
    state_.items.erase(old);
    if (old == uid && !a) continue;  // the day deleted here
    int j = 0;
    if (isDayOfLongerEvent(old) && old.compare(0, base.size(), base) == 0)
      j = std::atoi(old.c_str() + old.rfind('+') + 1);
    const std::string now = base + "#" + dayKey(first + j);
    Local local = findLocal(old);
    if (local.found && !uids_.assign(local.appointment, now)) return fail(uids_.problem());
    moved.uid = now;
    moved.etag = etag;
    moved.series = true;
    if (old == uid) moved.fingerprint = syncFingerprint(a->record);
    state_.items.put(moved);
  }
  return splitDaySent(item, a, base + "#" + key, etag, ics);
}

bool SyncEngine::Run::isDayOfLongerOccurrence(const std::string& uid) {
  const std::size_t hash = uid.find('#');
  if (hash == std::string::npos) return false;
  return isDayOfLongerEvent(uid.substr(hash)) || state_.items.count(uid + "+1");
}

bool SyncEngine::Run::sendDayOfLongerOccurrence(const Appointment* a, const std::string& uid) {
  const SyncItem item = state_.items.at(uid);
  const std::size_t hash = uid.find('#');
  const std::string base = uid.substr(0, hash);
  std::string key = uid.substr(hash + 1);
  int day = 0;
  if (const std::size_t plus = key.find('+'); plus != std::string::npos) {
    day = std::atoi(key.c_str() + plus + 1);
    key = key.substr(0, plus);
  }
  const std::string firstUid = base + "#" + key;
  int days = 1;
  while (state_.items.count(firstUid + "+" + std::to_string(days))) ++days;
  std::string server, split, ics;
  bool made = day < days && serverCopy(item.area, item.href, item.etag, &server) &&
              splitOccurrenceIntoDays(server, key, days, &split);
  const std::int32_t first = made ? dayNumberOfKey(key) : 0;
  const std::string dayOwnKey = made ? dayKey(first + day) : "";
  if (made && a) {
    EventChange change = changeFromServer(server, item.area, uid, a->record);
    change.rule = false;
    made = patchEvent(split, e_.codec_.encode(a->record, base + "#" + dayOwnKey), dayOwnKey,
                      change, &ics);
  } else if (made) {
    made = excludeOccurrence(split, dayOwnKey, &ics);
  }
  std::string etag;
  bool sent = false;
  if (!putSplitDay(item, uid, a, made, ics,
                   "eines mehrt\xC3\xA4gigen Termins einer Terminserie des Servers", &etag, &sent))
    return false;
  if (!sent) return true;
  // The occurrence's later days are occurrences of their own now: their
  // copies here take the UIDs the server's series gives them.
  for (int d = 0; d < days; ++d) {
    const std::string old = d == 0 ? firstUid : firstUid + "+" + std::to_string(d);
    const SyncItem* known = state_.items.find(old);
    if (!known) continue;
    SyncItem moved = *known;
    const std::string now = d == 0 ? firstUid : base + "#" + dayKey(first + d);
    state_.items.erase(old);
    if (old == uid && !a) continue;  // the day deleted here
    Local local = findLocal(old);
    if (local.found && now != old && !uids_.assign(local.appointment, now))
      return fail(uids_.problem());
    moved.uid = now;
    moved.etag = etag;
    if (old == uid) moved.fingerprint = syncFingerprint(a->record);
    state_.items.put(moved);
  }
  moveEtag(item.href, etag);
  return splitDaySent(item, a, base + "#" + dayOwnKey, etag, ics);
}

bool SyncEngine::Run::putSplitDay(const SyncItem& item, const std::string& uid,
                                  const Appointment* a, bool made, const std::string& ics,
                                  const std::string& ofWhat, std::string* etag, bool* sent) {
  *sent = false;
  if (!made) {
    report_.refusals.push_back(
        a ? "\"" + ansiToUtf8(a->record.textString()) + "\" ist ein Tag " + ofWhat +
                ", der sich dort nicht in einzelne Tage teilen l\xC3\xA4sst; die \xC3\x84nderung "
                "wird nicht gesendet."
          : "Ein Tag " + ofWhat +
                " wurde hier gel\xC3\xB6scht; der Termin l\xC3\xA4sst sich dort nicht in einzelne "
                "Tage teilen und bleibt (" + pathOf(item.href) + ").");
    return true;
  }
  DavResult r = client_.put(item.href, ics, item.etag, etag);
  if (!r.ok && r.status == 412) {
    addConflict(a ? ConflictKind::both : ConflictKind::deletedHere, item.area, item.href, "", uid);
    return true;
  }
  if (!r.ok) return fail(r.message);
  *sent = true;
  return true;
}

bool SyncEngine::Run::splitDaySent(const SyncItem& item, const Appointment* a,
                                   const std::string& reported, const std::string& etag,
                                   const std::string& ics) {
  keepCopy(item.href, etag, ics);
  AppointmentRecord none;
  none.area = item.area;
  report_.sent.push_back({a ? SyncAction::changed : SyncAction::removed, reported,
                          a ? a->record : none});
  return save();
}

void SyncEngine::Run::moveEtag(const std::string& href, const std::string& etag) {
  for (SyncItem* i : itemsAt(href)) i->etag = etag;
}

void SyncEngine::Run::keepCopy(const std::string& href, const std::string& etag,
                               const std::string& ics) {
  const ServerCopyRef* known = state_.copies.find(href);
  if (known && known->etag == etag && !etag.empty()) return;
  ServerCopyRef ref;
  std::string why;
  // Without a copy a later change here goes out as our own encoding of the
  // appointment, after the server's text was fetched again; so a failed
  // write only costs a request.
  if (etag.empty() || !copies_.add(href, etag, ics, &ref, &why)) {
    state_.copies.erase(href);
    return;
  }
  state_.copies.put(href, ref);
}

bool SyncEngine::Run::serverCopy(std::int16_t area, const std::string& href,
                                 const std::string& etag, std::string* ics) {
  const ServerCopyRef* known = state_.copies.find(href);
  if (known && known->etag == etag && copies_.read(href, *known, ics))
    return true;
  std::vector<DavResource> now;
  DavResult r = client_.fetch(state_.collections[area].href, {href}, &now);
  if (!r.ok || now.size() != 1 || now[0].missing || now[0].etag != etag) return false;
  *ics = now[0].data;
  keepCopy(href, etag, *ics);
  return true;
}

EventChange SyncEngine::Run::changeFromServer(const std::string& server, std::int16_t area,
                                              const std::string& uid,
                                              const AppointmentRecord& now) {
  EventChange change;
  change.times = change.summary = change.categories = change.rule = true;
  DecodedEvent event;
  std::string why;
  if (!e_.codec_.decode(server, area, &event, &why)) return change;
  for (const DecodedInstance& instance : event.instances) {
    if (instance.uid != uid) continue;
    // What the server's text says of this appointment, as the store holds it.
    const AppointmentRecord& was = instance.record;
    change.times =
        was.date != now.date || was.startTime != now.startTime || was.duration != now.duration;
    change.summary = was.textString() != now.textString();
    change.categories = was.department != now.department;
    std::uint8_t x[RecurrenceRule::kSize], y[RecurrenceRule::kSize];
    was.recurrence.write(x);
    now.recurrence.write(y);
    change.rule = std::memcmp(x, y, sizeof x) != 0;
    break;
  }
  return change;
}

bool SyncEngine::Run::textToSend(const Appointment& a, const std::string& uid,
                                 const SyncItem* item, std::string* ics, bool* patched) {
  *patched = false;
  const std::string ours = e_.codec_.encode(a.record, uid);
  std::string server;
  if (!item || item->etag.empty() || !serverCopy(item->area, item->href, item->etag, &server)) {
    if (item && item->series) return false;
    *ics = ours;
    return true;
  }
  const EventChange change = changeFromServer(server, item->area, uid, a.record);
  const std::size_t hash = uid.find('#');
  const std::string occurrence = item->series && hash != std::string::npos ? uid.substr(hash + 1) : "";
  if (item->series && occurrence.empty()) return false;
  if (!patchEvent(server, ours, occurrence, change, ics)) {
    if (item->series) return false;
    *ics = ours;
    return true;
  }
  *patched = true;
  return true;
}

bool SyncEngine::Run::sendDeletes(const std::vector<SyncItem>& found) {
  std::vector<SyncItem> gone;
  for (const SyncItem& item : found) {
    if (!e_.data_.areas.findById(item.area)) continue;  // an area deleted here: its collection stays
    gone.push_back(item);
  }
  for (const SyncItem& item : gone) {
    // Given another UID earlier in this run: the next run looks at it.
    if (!state_.items.count(item.uid)) continue;
    bool waiting = false;
    for (const auto& [href, c] : state_.conflicts) waiting = waiting || c.uid == item.uid;
    if (waiting) continue;
    AppointmentRecord none;
    none.area = item.area;
    auto collection = state_.collections.find(item.area);
    if (collection == state_.collections.end() || !isMemberOf(collection->second.href, item.href)) {
      report_.refusals.push_back("\"" + pathOf(item.href) +
                                 "\" liegt nicht in der Sammlung; nichts gel\xC3\xB6scht.");
      if (!config_.dryRun) state_.items.erase(item.uid);
      continue;
    }
    if (config_.dryRun) {
      report_.sent.push_back({SyncAction::removed, item.uid, none});
      continue;
    }
    if (item.series && item.uid.find('#') == std::string::npos) {
      if (!sendDayOfLongerEvent(nullptr, item.uid)) return false;
      continue;
    }
    if (item.series && isDayOfLongerOccurrence(item.uid)) {
      if (!sendDayOfLongerOccurrence(nullptr, item.uid)) return false;
      continue;
    }
    if (item.series) {
      // One dated copy of a server series: an exception of the series.
      const std::size_t hash = item.uid.find('#');
      std::string server, ics;
      const SyncItem now = state_.items.at(item.uid);  // an earlier one may have moved the ETag
      if (hash == std::string::npos || !serverCopy(now.area, now.href, now.etag, &server) ||
          !excludeOccurrence(server, item.uid.substr(hash + 1), &ics)) {
        report_.refusals.push_back(
            isDayOfLongerEvent(item.uid)
                ? "Ein Tag eines mehrt\xC3\xA4gigen Termins des Servers wurde hier gel\xC3\xB6scht; "
                  "ein einzelner Tag kann dort nicht gel\xC3\xB6scht werden, der Termin bleibt (" +
                      pathOf(item.href) + ")."
                : "Ein Termin einer Terminserie des Servers wurde hier gel\xC3\xB6scht; die Serie "
                  "auf dem Server bleibt (" + pathOf(item.href) + ").");
        continue;
      }
      std::string etag;
      DavResult r = client_.put(now.href, ics, now.etag, &etag);
      if (!r.ok && r.status == 412) {
        addConflict(ConflictKind::deletedHere, item.area, item.href, "", item.uid);
        continue;
      }
      if (!r.ok) return fail(r.message);
      state_.items.erase(item.uid);
      moveEtag(now.href, etag);
      keepCopy(now.href, etag, ics);
      report_.sent.push_back({SyncAction::removed, item.uid, none});
      continue;
    }
    DavResult r = client_.remove(item.href, item.etag);
    if (!r.ok && r.status == 412) {
      addConflict(ConflictKind::deletedHere, item.area, item.href, "", item.uid);
      continue;
    }
    if (!r.ok) return fail(r.message);
    state_.items.erase(item.uid);
    state_.copies.erase(item.href);
    report_.sent.push_back({SyncAction::removed, item.uid, none});
  }
  return true;
}
