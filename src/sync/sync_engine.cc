#include "sync/sync_engine.h"

#include <algorithm>
#include <set>

#include "calendar/calendar.h"
#include "common/byte_digest.h"
#include "common/codepage.h"
#include "masterdata/master_data.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "sync/caldav_client.h"
#include "sync/event_codec.h"
#include "sync/sync_fingerprint.h"
#include "sync/sync_run.h"
#include "sync/sync_url.h"

namespace {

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

}  // namespace

const char* syncActionText(SyncAction action) {
  switch (action) {
    case SyncAction::added: return "neu";
    case SyncAction::changed: return "ge\xC3\xA4ndert";
    case SyncAction::removed: return "gel\xC3\xB6scht";
  }
  return "neu";
}

std::string syncAreaName(const MasterData& data, std::int16_t area) {
  const Area* a = data.areas.findById(area);
  return a ? ansiToUtf8(a->name) : "Bereich " + std::to_string(area);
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
  if (!loadState()) return false;
  if (!applyResolutions()) return false;
  if (!ensureCollections()) return false;
  bool ok = true;
  {
    // A new day moves the window of the series: each is read again, from
    // its copy where there is one, so that its copies reach as far ahead
    // as the import's.
    std::map<std::string, std::int16_t> moved;
    const std::int32_t today = Calendar::todayDayNumber();
    if (!config_.dryRun && state_.expandedOn != today) {
      for (const SyncItem* item : state_.items.series()) {
        if (moved.count(item->href)) continue;
        const ServerCopyRef* copy = state_.copies.find(item->href);
        if (copy && copy->etag == item->etag) moved[item->href] = item->area;
        else refetch_.insert(item->href);
      }
    }
    // One PROPFIND of the home tells which collections changed since their
    // token; the others are not asked. An area with something to look at
    // again (a conflict, a skipped or pending resource, what the user wants
    // from the server, what was sent unconfirmed) is always fetched.
    std::map<std::string, std::string> tokens;
    bool anyToken = false;
    for (const auto& [area, collection] : state_.collections)
      anyToken = anyToken || (!collection.token.empty() && collection.token != "-");
    if (anyToken) {
      const DavResult r = client_.collectionTokens(state_.home, &tokens);
      // A refused login or a server gone is the end of the run; a server
      // that cannot list its tokens is asked collection by collection.
      if (!r.ok && (r.status == 401 || (r.status == 0 && !r.unusableAnswer)))
        return fail(r.message);
      if (!r.ok) tokens.clear();
    }
    std::set<std::int16_t> busy;
    // Items sent unconfirmed are always in LUMOSYNC.DAT, so in memory.
    state_.items.forEachLoaded([&](const std::string&, const SyncItem& item) {
      if (item.unconfirmed) busy.insert(item.area);
    });
    for (const auto& [href, c] : state_.conflicts) busy.insert(c.area);
    for (const auto& [href, k] : state_.skipped) busy.insert(k.area);
    const bool again = !state_.pending.empty() || !refetch_.empty();
    for (auto& [area, collection] : state_.collections) {
      if (!e_.data_.areas.findById(area)) continue;
      if (collection.token == "-") continue;  // not made (dry run)
      const std::string href = resolveHref(state_.home, collection.href);
      auto known = tokens.find(href.empty() || href.back() == '/' ? href : href + "/");
      if (!again && !busy.count(area) && !collection.token.empty() && known != tokens.end() &&
          known->second == collection.token)
        continue;
      ok = fetchCollection(area, collection) && ok;
    }
    std::map<std::int16_t, std::vector<DavResource>> fromCopies;
    for (const auto& [href, area] : moved) {
      if (!ok || seen_.count(href)) continue;  // read from the server this run
      const ServerCopyRef* copy = state_.copies.find(href);
      DavResource res;
      res.href = href;
      res.etag = copy ? copy->etag : "";
      if (copy && copies_.read(href, *copy, &res.data)) fromCopies[area].push_back(std::move(res));
      else refetch_.insert(href);  // next run
    }
    for (auto& [area, resources] : fromCopies) ok = applyResources(area, resources) && ok;
    if (ok && !config_.dryRun) state_.expandedOn = today;
  }
  if (!ok) {
    reportSkipped();
    reportConflicts();
    return false;
  }
  ok = send();
  if (ok && !config_.dryRun) {
    std::string why;
    bool wanted = false;
    if (!copies_.wantsCompaction(state_.copies.liveBytes(state_.copyBytesAtStart), &wanted, &why)) {
      ok = fail(why);
    } else if (wanted) {
      std::map<std::string, ServerCopyRef> refs = state_.copies.all();
      if (state_.copies.failed()) ok = fail(baseProblem());
      else if (!copies_.compact(&refs, &why)) ok = fail(why);
      else state_.copies.replaceAll(refs);
      ok = ok && save();
    }
  }
  if (ok && !config_.dryRun) ok = writeRecordTable();
  reportSkipped();
  reportConflicts();
  return ok;
}

// An appointment that the old fingerprint finds unchanged since the last
// sync gets the new one, so that the duration now taken into the
// fingerprint neither sends every untimed appointment again nor turns a
// change on the server into a conflict. One whose old fingerprint differs
// changed here and keeps a fingerprint that cannot match.
void SyncEngine::Run::convertFirstVersionFingerprints() {
  if (!uidsReady()) return;
  for (SyncItem* item : state_.items.all()) {
    const Local local = findLocal(item->uid);
    if (local.found && syncFingerprintOfFirstVersion(local.appointment.record) == item->fingerprint)
      item->fingerprint = syncFingerprint(local.appointment.record);
  }
  state_.firstVersionFingerprints = false;
}

bool SyncEngine::Run::loadState() {
  std::string why;
  if (!loadSyncState(e_.statePath(), &state_, &why, &saved_)) return fail(why);
  // What the last run saw of the records holds for exactly this state.
  recordsTrusted_ = readSyncRecordTable(e_.store_.fileName(kSyncRecordsFileName), &seenRecords_) &&
                    !saved_.empty() &&
                    seenRecords_.stateDigest == bytesDigest(saved_.data(), saved_.size());
  ParsedUrl url;
  if (!checkServerUrl(config_.serverUrl, &url, &why)) return fail(why);
  const std::string server = resolveHref(originOf(url) + "/", url.path);
  // A state of another server says nothing about this one.
  if (state_.server != server) {
    state_.clear();
    state_.server = server;
    recordsTrusted_ = false;
  }
  if (state_.firstVersionFingerprints) {
    convertFirstVersionFingerprints();
    if (!report_.errors.empty()) return false;
  }
  // An earlier version's file holds every item: written back once as this
  // version (folded into LUMOSYNC.IDX when large), so that later runs do
  // not read it whole.
  if (state_.olderVersion && !config_.dryRun) {
    state_.olderVersion = false;
    if (!save()) return false;
  }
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
      if (wanted.empty()) return fail("Die Sammlung f\xC3\xBCr " + syncAreaName(e_.data_, area.id) +
                                      " liegt nicht auf dem Server " + state_.server + ".");
      if (wanted.back() != '/') wanted += '/';
    }
    auto known = state_.collections.find(area.id);
    if (known != state_.collections.end()) {
      if (wanted.empty() || wanted == known->second.href) continue;
      // Another collection chosen: what was synchronised with the old one
      // goes to the new one as new.
      for (SyncItem* item : state_.items.all())
        if (item->area == area.id) state_.items.erase(item->uid);
      for (auto it = state_.conflicts.begin(); it != state_.conflicts.end();)
        it = it->second.area == area.id ? state_.conflicts.erase(it) : std::next(it);
    }
    if (wanted.empty()) wanted = state_.home + "lumorask-bereich-" + std::to_string(area.id) + "/";
    if (config_.dryRun) {
      report_.created.push_back(wanted);
      state_.collections[area.id] = SyncCollection{wanted, "-"};
      continue;
    }
    DavResult r = client_.makeCalendar(wanted, syncAreaName(e_.data_, area.id));
    if (!r.ok) return fail(r.message);
    if (r.status != 405 && r.status != 409) report_.created.push_back(wanted);
    state_.collections[area.id] = SyncCollection{wanted, ""};
    if (!save()) return false;
  }
  return true;
}
