#include "sync/sync_engine.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "common/codepage.h"
#include "masterdata/master_data.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "store/store_questions.h"
#include "sync/caldav_client.h"
#include "sync/event_codec.h"
#include "sync/http_transport.h"
#include "sync/sync_url.h"

namespace {

// State writes while sending: the cut between two is recovered from the
// server's answers, so they need not follow every request.
constexpr int kSendsPerStateWrite = 200;

void mix(std::uint64_t* h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    *h ^= p[i];
    *h *= 1099511628211ull;
  }
}

// Records the clash instead of asking: the store then refuses.
class ClashRecorder : public StoreQuestions {
 public:
  ClashChoice askClash(const Appointment&, std::int16_t) override {
    clashed = true;
    return ClashChoice::giveUp;
  }
  int chooseFreeSlot(const Appointment&, const std::vector<FreeSlot>&) override { return -1; }
  int chooseStartTime(const FreeSlot&) override { return -1; }
  bool clashed = false;
};

// Puts the store's questions back when the run ends.
class QuestionsSwap {
 public:
  QuestionsSwap(AppointmentStore& store, StoreQuestions* replacement)
      : store_(store), previous_(store.questions()) {
    store.setQuestions(replacement);
  }
  ~QuestionsSwap() { store_.setQuestions(previous_); }

 private:
  AppointmentStore& store_;
  StoreQuestions* previous_;
};

std::string areaName(const MasterData& data, std::int16_t area) {
  const Area* a = data.areas.findById(area);
  return a ? ansiToUtf8(a->name) : "Bereich " + std::to_string(area);
}

}  // namespace

namespace {

std::uint64_t fingerprintOf(const AppointmentRecord& r, bool untimedDuration) {
  std::uint64_t h = 14695981039346656037ull;
  const std::int16_t duration = r.startTime >= 0 || untimedDuration ? r.duration : 0;
  mix(&h, &r.date, sizeof r.date);
  mix(&h, &r.startTime, sizeof r.startTime);
  mix(&h, &duration, sizeof duration);
  mix(&h, &r.area, sizeof r.area);
  mix(&h, &r.department, sizeof r.department);
  const std::string text = r.textString();
  const std::uint8_t length = static_cast<std::uint8_t>(text.size());
  mix(&h, &length, 1);
  mix(&h, text.data(), text.size());
  std::uint8_t rule[RecurrenceRule::kSize];
  r.recurrence.write(rule);
  mix(&h, rule, sizeof rule);
  return h;
}

}  // namespace

std::uint64_t syncFingerprint(const AppointmentRecord& r) { return fingerprintOf(r, true); }

std::uint64_t syncFingerprintOfFirstVersion(const AppointmentRecord& r) {
  return fingerprintOf(r, false);
}

// One run of the sync, with everything it works on.
class SyncEngine::Run {
 public:
  Run(SyncEngine& engine, const SyncConfig& config, SyncReport& report)
      : e_(engine), config_(config), report_(report), client_(engine.transport_),
        uids_(engine.store_.uids()) {}

  bool go();

 private:
  struct Local {
    bool found = false;
    Appointment appointment;
  };

  bool fail(const std::string& message) {
    report_.errors.push_back(message);
    return false;
  }
  bool save() {
    if (config_.dryRun) return true;
    std::string why;
    if (!saveSyncState(e_.statePath(), state_, &why)) return fail(why);
    return true;
  }
  bool loadState();
  void convertFirstVersionFingerprints();
  bool ensureCollections();
  bool applyResolutions();
  bool fetchCollection(std::int16_t area, SyncCollection& collection);
  bool applyResources(std::int16_t area, std::vector<DavResource>& resources);
  bool applyResource(std::int16_t area, const DavResource& resource);
  bool applyRemoval(const std::string& href);
  bool send();
  // `retry`: a failed precondition may be tried once more.
  bool sendOne(const Appointment& a, const std::string& uid, int* sends, bool retry = true);
  bool sendDeletes(const std::set<std::string>& seen);

  // The record LUMO.UID names for `uid`, when it is in use.
  Local liveRecordOf(const std::string& uid);
  Local findLocal(const std::string& uid);
  // After a cut between storing and the UID file: the appointment of the
  // area on that day with these contents and no UID yet.
  Local findByContents(const AppointmentRecord& wanted);
  // The record the UID file names for `uid`, when it holds these contents.
  Local recordOf(const std::string& uid, std::uint64_t fingerprint);
  bool storeLocal(Appointment& a, bool* clashed);
  bool deleteLocal(Appointment a);
  void addConflict(ConflictKind kind, std::int16_t area, const std::string& href,
                   const std::string& etag, const std::string& uid);
  bool resolutionFor(const SyncConflict& c, Resolution* r) const;
  std::string hrefFor(std::int16_t area, const std::string& uid) const;
  void reportConflicts();
  // The resource as the server has it now, for showing a conflict.
  bool serverVersion(const SyncConflict& c, AppointmentRecord* record);

  SyncEngine& e_;
  const SyncConfig& config_;
  SyncReport& report_;
  CalDavClient client_;
  AppointmentUids& uids_;
  SyncState state_;
  std::set<std::string> refetch_;
  // Server versions met during the run, by href: what conflicts show.
  std::map<std::string, DecodedEvent> seen_;
  ClashRecorder clashes_;
  // While the collections are fetched: the UIDs of the items of each href, so
  // that a first sync meeting many resources does not walk every item for
  // each. Entries are checked against the item before use.
  std::unordered_map<std::string, std::vector<std::string>> hrefIndex_;
  bool indexed_ = false;
  std::vector<SyncItem*> itemsAt(const std::string& href);
};

std::vector<SyncItem*> SyncEngine::Run::itemsAt(const std::string& href) {
  if (!indexed_) return state_.itemsOf(href);
  std::vector<SyncItem*> out;
  auto it = hrefIndex_.find(href);
  if (it == hrefIndex_.end()) return out;
  for (const std::string& uid : it->second) {
    auto item = state_.items.find(uid);
    if (item == state_.items.end() || item->second.href != href) continue;
    if (std::find(out.begin(), out.end(), &item->second) == out.end()) out.push_back(&item->second);
  }
  return out;
}

SyncEngine::SyncEngine(AppointmentStore& store, const MasterData& data, EventCodec& codec,
                       HttpTransport& transport)
    : store_(store), data_(data), codec_(codec), transport_(transport) {}

SyncEngine::~SyncEngine() = default;

std::string SyncEngine::statePath() const { return store_.fileName(kSyncStateFileName); }

bool SyncEngine::run(const SyncConfig& config, SyncReport* report) {
  *report = SyncReport();
  Run run(*this, config, *report);
  QuestionsSwap swap(store_, nullptr);
  const bool done = run.go();
  report->completed = done && report->errors.empty();
  return report->completed;
}

bool SyncEngine::Run::go() {
  QuestionsSwap swap(e_.store_, &clashes_);
  if (!uids_.load()) return fail(uids_.problem());
  if (!loadState()) return false;
  if (!applyResolutions()) return false;
  if (!ensureCollections()) return false;
  bool ok = true;
  {
    // Built once for all collections; what the fetch adopts is added as it
    // goes, and what it drops is checked out in itemsAt.
    hrefIndex_.clear();
    for (const auto& [uid, item] : state_.items) hrefIndex_[item.href].push_back(uid);
    indexed_ = true;
    struct Unindex {
      Run& run;
      ~Unindex() {
        run.indexed_ = false;
        run.hrefIndex_.clear();
      }
    } unindex{*this};
    for (auto& [area, collection] : state_.collections) {
      if (!e_.data_.areas.findById(area)) continue;
      if (collection.token == "-") continue;  // not made (dry run)
      ok = fetchCollection(area, collection) && ok;
    }
  }
  if (!ok) {
    reportConflicts();
    return false;
  }
  ok = send();
  reportConflicts();
  return ok;
}

// An appointment that the old fingerprint finds unchanged since the last
// sync gets the new one, so that the duration now taken into the
// fingerprint neither sends every untimed appointment again nor turns a
// change on the server into a conflict. One whose old fingerprint differs
// changed here and keeps a fingerprint that cannot match.
void SyncEngine::Run::convertFirstVersionFingerprints() {
  for (auto& [uid, item] : state_.items) {
    const Local local = findLocal(uid);
    if (local.found && syncFingerprintOfFirstVersion(local.appointment.record) == item.fingerprint)
      item.fingerprint = syncFingerprint(local.appointment.record);
  }
  state_.firstVersionFingerprints = false;
}

bool SyncEngine::Run::loadState() {
  std::string why;
  if (!loadSyncState(e_.statePath(), &state_, &why)) return fail(why);
  ParsedUrl url;
  if (!checkServerUrl(config_.serverUrl, &url, &why)) return fail(why);
  const std::string server = resolveHref(originOf(url) + "/", url.path);
  // A state of another server says nothing about this one.
  if (state_.server != server) {
    state_ = SyncState();
    state_.server = server;
  }
  if (state_.firstVersionFingerprints) convertFirstVersionFingerprints();
  if (state_.home.empty()) {
    std::string home;
    DavResult r = client_.findHome(server, &home);
    if (!r.ok) return fail(r.message);
    state_.home = home;
  }
  return true;
}

std::string SyncEngine::Run::hrefFor(std::int16_t area, const std::string& uid) const {
  auto it = state_.collections.find(area);
  std::string base = it == state_.collections.end() ? "" : it->second.href;
  return base + encodePathSegment(uid) + ".ics";
}

bool SyncEngine::Run::ensureCollections() {
  for (const Area& area : e_.data_.areas.records()) {
    std::string wanted;
    if (auto it = config_.collectionOf.find(area.id); it != config_.collectionOf.end()) {
      wanted = resolveHref(state_.home, it->second);
      if (wanted.empty()) return fail("Die Sammlung f\xC3\xBCr " + areaName(e_.data_, area.id) +
                                      " liegt nicht auf dem Server " + state_.server + ".");
      if (wanted.back() != '/') wanted += '/';
    }
    auto known = state_.collections.find(area.id);
    if (known != state_.collections.end()) {
      if (wanted.empty() || wanted == known->second.href) continue;
      // Another collection chosen: what was synchronised with the old one
      // goes to the new one as new.
      for (auto it = state_.items.begin(); it != state_.items.end();)
        it = it->second.area == area.id ? state_.items.erase(it) : std::next(it);
      for (auto it = state_.conflicts.begin(); it != state_.conflicts.end();)
        it = it->second.area == area.id ? state_.conflicts.erase(it) : std::next(it);
    }
    if (wanted.empty()) wanted = state_.home + "lumorask-bereich-" + std::to_string(area.id) + "/";
    if (config_.dryRun) {
      report_.created.push_back(wanted);
      state_.collections[area.id] = SyncCollection{wanted, "-"};
      continue;
    }
    DavResult r = client_.makeCalendar(wanted, areaName(e_.data_, area.id));
    if (!r.ok) return fail(r.message);
    if (r.status != 405 && r.status != 409) report_.created.push_back(wanted);
    state_.collections[area.id] = SyncCollection{wanted, ""};
    if (!save()) return false;
  }
  return true;
}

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
  if (config_.dryRun) return true;
  bool changed = false;
  for (auto it = state_.conflicts.begin(); it != state_.conflicts.end();) {
    const SyncConflict c = it->second;
    Resolution r;
    if (!resolutionFor(c, &r)) {
      ++it;
      continue;
    }
    it = state_.conflicts.erase(it);
    changed = true;
    auto item = state_.items.find(c.uid);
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
          SyncItem& i = state_.items[c.uid];
          if (i.uid.empty()) i = SyncItem{c.uid, c.area, c.href, "", 0, false, false};
          i.etag = c.etag;
          i.fingerprint = 0;
        } else {
          Local local = findLocal(c.uid);
          if (item != state_.items.end() && local.found) {
            item->second.fingerprint = syncFingerprint(local.appointment.record);
            item->second.etag.clear();
          } else if (item == state_.items.end() && local.found) {
            // Never synchronised: the server's version replaces it.
            if (!deleteLocal(local.appointment)) return false;
          }
          refetch_.insert(c.href);
        }
        break;
      case ConflictKind::deletedHere:
        // Gone here, changed there.
        if (r == Resolution::keepMine) {
          if (item != state_.items.end()) item->second.etag = c.etag;
        } else {
          if (item != state_.items.end()) state_.items.erase(item);
          refetch_.insert(c.href);
        }
        break;
      case ConflictKind::deletedThere:
        // Changed here, gone there.
        if (r == Resolution::keepMine) {
          if (item != state_.items.end()) state_.items.erase(item);
        } else {
          Local local = findLocal(c.uid);
          if (local.found && !deleteLocal(local.appointment)) return false;
          if (item != state_.items.end()) state_.items.erase(item);
        }
        break;
    }
  }
  return !changed || save();
}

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
    if (!uids_.existingUid(a).empty()) continue;
    out.found = true;
    out.appointment = a;
    return out;
  }
  return out;
}

bool SyncEngine::Run::storeLocal(Appointment& a, bool* clashed) {
  clashes_.clashed = false;
  const bool stored = e_.store_.storeAppointment(a);
  *clashed = clashes_.clashed;
  if (!stored && !*clashed)
    return fail("Der Termin \"" + ansiToUtf8(a.record.textString()) +
                "\" konnte nicht gespeichert werden.");
  return true;
}

bool SyncEngine::Run::deleteLocal(Appointment a) {
  a.deleteMark = 1;
  if (!e_.store_.storeAppointment(a))
    return fail("Der Termin \"" + ansiToUtf8(a.record.textString()) +
                "\" konnte nicht gel\xC3\xB6scht werden.");
  return true;
}

void SyncEngine::Run::addConflict(ConflictKind kind, std::int16_t area, const std::string& href,
                                  const std::string& etag, const std::string& uid) {
  SyncConflict c;
  c.kind = kind;
  c.area = area;
  c.href = href;
  c.etag = etag;
  c.uid = uid;
  state_.conflicts[href] = c;
}

bool SyncEngine::Run::fetchCollection(std::int16_t area, SyncCollection& collection) {
  DavChanges changes;
  DavResult r = client_.changesSince(collection.href, collection.token, &changes);
  if (!r.ok) return fail(r.message);

  std::set<std::string> wanted;
  std::set<std::string> listed;
  for (const DavMember& m : changes.changed) {
    listed.insert(m.href);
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
  for (const auto& [uid, item] : state_.items) {
    if (item.area != area || !item.unconfirmed) continue;
    if (!listed.count(item.href) && !changes.complete) wanted.insert(item.href);
    confirmed.push_back(uid);
  }
  std::vector<std::string> removed = changes.removed;
  if (changes.complete) {
    // Whatever the state knows of this collection and the listing lacks is gone.
    std::set<std::string> knownHrefs;
    for (const auto& [uid, item] : state_.items)
      if (item.area == area && !listed.count(item.href)) knownHrefs.insert(item.href);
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

  bool ok = true;
  std::vector<DavResource> resources;
  if (!wanted.empty()) {
    std::vector<std::string> hrefs(wanted.begin(), wanted.end());
    r = client_.fetch(collection.href, hrefs, &resources);
    if (!r.ok) return fail(r.message);
    report_.fetched += static_cast<int>(resources.size());
    ok = applyResources(area, resources);
  }
  for (const std::string& href : removed) {
    if (config_.dryRun) {
      for (SyncItem* item : itemsAt(href)) {
        Local local = findLocal(item->uid);
        if (local.found) report_.applied.push_back({"gel\xC3\xB6scht", item->uid, local.appointment.record});
      }
      continue;
    }
    ok = applyRemoval(href) && ok;
  }
  if (!ok) return false;
  for (const std::string& uid : confirmed)
    if (auto it = state_.items.find(uid); it != state_.items.end()) it->second.unconfirmed = false;
  if (!changes.token.empty()) collection.token = changes.token;
  return save();
}

bool SyncEngine::Run::applyResources(std::int16_t area, std::vector<DavResource>& resources) {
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
  if (!config_.dryRun && report_.errors.empty()) {
    for (const DavResource& res : resources) state_.pending.erase(res.href);
    if (!save()) return false;
  }
  return ok && report_.errors.empty();
}

bool SyncEngine::Run::applyResource(std::int16_t area, const DavResource& res) {
  DecodedEvent event;
  std::string why;
  if (!e_.codec_.decode(res.data, area, &event, &why)) {
    // A resource the program cannot read stays on the server untouched.
    report_.refusals.push_back(pathOf(res.href) + ": " + why);
    return true;
  }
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
    } else if (syncFingerprint(local.appointment.record) == item->fingerprint) {
      if (config_.dryRun) {
        report_.applied.push_back({"gel\xC3\xB6scht", uid, local.appointment.record});
        continue;
      }
      if (!deleteLocal(local.appointment)) return false;
      report_.applied.push_back({"gel\xC3\xB6scht", uid, local.appointment.record});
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
    auto itemIt = state_.items.find(uid);
    SyncItem* item = itemIt == state_.items.end() ? nullptr : &itemIt->second;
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
      SyncItem& i = state_.items[uid];
      i.uid = uid;
      i.area = area;
      i.href = res.href;
      i.etag = res.etag;
      i.fingerprint = fingerprint;
      i.series = event.recurring;
      if (indexed_) hrefIndex_[res.href].push_back(uid);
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
      report_.applied.push_back({update ? "ge\xC3\xA4ndert" : "neu", uid, a.record});
      continue;
    }
    bool clashed = false;
    if (!storeLocal(a, &clashed)) return false;
    if (clashed) {
      addConflict(ConflictKind::clash, area, res.href, res.etag, uid);
      continue;
    }
    if (!uids_.assign(a, uid)) return fail(uids_.problem());
    report_.applied.push_back({update ? "ge\xC3\xA4ndert" : "neu", uid, a.record});
    adopt(remote);
  }
  return true;
}

bool SyncEngine::Run::applyRemoval(const std::string& href) {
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
      report_.applied.push_back({"gel\xC3\xB6scht", uid, local.appointment.record});
      state_.items.erase(uid);
    } else {
      addConflict(ConflictKind::deletedThere, item->area, href, "", uid);
    }
  }
  return true;
}

bool SyncEngine::Run::send() {
  // Every UID first, in one write: a PUT must never reach the server under
  // a UID that a cut could take back.
  std::vector<std::pair<Appointment, std::string>> work;
  std::set<std::string> seen;
  uids_.beginBatch();
  bool ok = e_.store_.forEachRecord([&](const Appointment& a) {
    if (!state_.collections.count(a.record.area) || !e_.data_.areas.findById(a.record.area))
      return true;
    std::string uid;
    if (config_.dryRun) {
      uid = uids_.existingUid(a);
      if (uid.empty()) {
        report_.sent.push_back({"neu", "", a.record});
        return true;
      }
    } else if (!uids_.uidFor(a, &uid)) {
      return false;
    }
    seen.insert(uid);
    auto item = state_.items.find(uid);
    if (item == state_.items.end() || item->second.fingerprint != syncFingerprint(a.record) ||
        item->second.area != a.record.area)
      work.emplace_back(a, uid);
    return true;
  });
  if (!config_.dryRun && !uids_.commit()) ok = false;
  if (!ok) return fail(uids_.problem().empty() ? "Die Termindatei konnte nicht gelesen werden."
                                               : uids_.problem());
  int sends = 0;
  for (auto& [a, uid] : work) {
    if (!sendOne(a, uid, &sends)) {
      save();
      return false;
    }
  }
  if (!sendDeletes(seen)) {
    save();
    return false;
  }
  return save();
}

bool SyncEngine::Run::sendOne(const Appointment& a, const std::string& uid, int* sends,
                              bool retry) {
  auto itemIt = state_.items.find(uid);
  SyncItem* item = itemIt == state_.items.end() ? nullptr : &itemIt->second;
  // Waiting for the user, or a copy of a server series.
  for (const auto& [href, c] : state_.conflicts)
    if (c.uid == uid) return true;
  if (item && item->series) {
    report_.refusals.push_back(
        "\"" + ansiToUtf8(a.record.textString()) +
        "\" geh\xC3\xB6rt zu einer Terminserie des Servers; die \xC3\x84nderung hier wird nicht "
        "gesendet.");
    return true;
  }
  const std::string action = item ? "ge\xC3\xA4ndert" : "neu";
  if (config_.dryRun) {
    report_.sent.push_back({action, uid, a.record});
    return true;
  }
  if (++*sends % kSendsPerStateWrite == 0 && !save()) return false;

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
  const std::string ics = e_.codec_.encode(a.record, uid);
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
      SyncItem& i = state_.items[uid];
      i = SyncItem{uid, a.record.area, href, now[0].etag, syncFingerprint(a.record), false, true};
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
  state_.items[uid] =
      SyncItem{uid, a.record.area, href, etag, syncFingerprint(a.record), false, true};
  report_.sent.push_back({action, uid, a.record});
  return true;
}

bool SyncEngine::Run::sendDeletes(const std::set<std::string>& seen) {
  std::vector<SyncItem> gone;
  for (const auto& [uid, item] : state_.items) {
    if (seen.count(uid)) continue;
    if (!e_.data_.areas.findById(item.area)) continue;  // an area deleted here: its collection stays
    gone.push_back(item);
  }
  for (const SyncItem& item : gone) {
    bool waiting = false;
    for (const auto& [href, c] : state_.conflicts) waiting = waiting || c.uid == item.uid;
    if (waiting) continue;
    if (item.series) {
      report_.refusals.push_back(
          "Ein Termin einer Terminserie des Servers wurde hier gel\xC3\xB6scht; die Serie auf "
          "dem Server bleibt (" + pathOf(item.href) + ").");
      continue;
    }
    AppointmentRecord none;
    none.area = item.area;
    if (config_.dryRun) {
      report_.sent.push_back({"gel\xC3\xB6scht", item.uid, none});
      continue;
    }
    DavResult r = client_.remove(item.href, item.etag);
    if (!r.ok && r.status == 412) {
      addConflict(ConflictKind::deletedHere, item.area, item.href, "", item.uid);
      continue;
    }
    if (!r.ok) return fail(r.message);
    state_.items.erase(item.uid);
    report_.sent.push_back({"gel\xC3\xB6scht", item.uid, none});
  }
  return true;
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
    out.hasServer = c.kind != ConflictKind::deletedThere && serverVersion(c, &out.server);
    report_.conflicts.push_back(out);
  }
}
