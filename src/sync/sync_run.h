// The inside of one run of the sync (sync_engine.h): the state it works on
// and its steps, each in a file of its own: the run and its collections
// (sync_engine.cc), the user's resolutions (sync_resolutions.cc), the
// fetch (sync_fetch.cc), the send (sync_send.cc), the store's side
// (sync_local.cc) and the conflicts (sync_conflicts.cc). Only the engine's
// own files include this header.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/appointment_record.h"
#include "store/store_questions.h"
#include "sync/caldav_client.h"
#include "sync/event_patch.h"
#include "sync/event_codec.h"
#include "sync/server_copies.h"
#include "sync/sync_engine.h"
#include "sync/sync_record_table.h"
#include "sync/sync_state.h"

class AppointmentUids;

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


// The area's name for messages (UTF-8).
std::string syncAreaName(const MasterData& data, std::int16_t area);

// One run of the sync, with everything it works on.
class SyncEngine::Run {
 public:
  Run(SyncEngine& engine, const SyncConfig& config, SyncReport& report)
      : e_(engine), config_(config), report_(report), client_(engine.transport_),
        uids_(engine.store_.uids()), copies_(engine.store_.fileName(kServerCopiesFileName)) {}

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
  // LUMO.UID read (once), before the first step that needs it: a run with
  // nothing to look at here or there does not read it at all. False (the
  // run's error) when it is damaged.
  bool uidsReady() {
    if (uidsRead_) return true;
    if (!uids_.load()) return fail(uids_.problem());
    uidsRead_ = true;
    return true;
  }
  bool save() {
    if (config_.dryRun) return true;
    std::string why;
    if (state_.items.failed() || state_.copies.failed()) return fail(baseProblem());
    // The copies the state names are durable before the state names them.
    if (!copies_.sync(&why)) return fail(why);
    std::string text = serializeSyncState(state_);
    if (text == saved_) return true;  // nothing changed: no write, no new file time
    if (!writeSyncState(e_.statePath(), text, &why)) return fail(why);
    saved_ = std::move(text);
    if (state_.items.changeCount([](const SyncItem& i) { return i.unconfirmed; }) +
            state_.copies.changeCount() >
        config_.foldStateAfter) {
      if (!foldSyncState(e_.statePath(), &state_, &saved_, &why)) return fail(why);
    }
    return true;
  }
  std::string baseProblem() const {
    return state_.base && !state_.base->problem().empty() ? state_.base->problem()
                                                          : "LUMOSYNC.IDX ist nicht lesbar.";
  }
  bool loadState();
  void convertFirstVersionFingerprints();
  bool ensureCollections();
  bool applyResolutions();
  bool fetchCollection(std::int16_t area, SyncCollection& collection);
  bool applyResources(std::int16_t area, std::vector<DavResource>& resources);
  bool applyResource(std::int16_t area, const DavResource& resource);
  // Multiget that does not let one resource spoil the others: a batch
  // whose answer is too large or unreadable is asked for in halves, and a
  // single resource that still fails is skipped (`skip`).
  DavResult fetchEach(std::int16_t area, const std::string& collection,
                      const std::vector<std::string>& hrefs, std::vector<DavResource>* resources);
  // A resource that could not be taken: reported now and at every later
  // run until it can be read, goes away or the user resolves it.
  void skip(std::int16_t area, const std::string& href, const std::string& etag,
            const std::string& why);
  void reportSkipped();
  // The server's copy of what `href` holds now under `etag`, from
  // LUMOSYNC.ICS or else from the server. False when neither has it.
  bool serverCopy(std::int16_t area, const std::string& href, const std::string& etag,
                  std::string* ics);
  void keepCopy(const std::string& href, const std::string& etag, const std::string& ics);
  // The text to send for `a`: the server's copy with what changed here
  // replaced (event_patch.h), or our own encoding when there is no copy.
  // False when a dated copy of a server series has nothing to go into.
  // What of `now` differs from what the server's text `server` says of
  // the appointment `uid`; everything when the text does not say.
  EventChange changeFromServer(const std::string& server, std::int16_t area,
                               const std::string& uid, const AppointmentRecord& now);
  bool textToSend(const Appointment& a, const std::string& uid, const SyncItem* item,
                  std::string* ics, bool* patched);
  // One day of a multi-day all-day event from the server, changed here
  // (`a`) or deleted (null): the event becomes the daily series of its
  // days on the server, with an override or an exception for that day.
  bool sendDayOfLongerEvent(const Appointment* a, const std::string& uid);
  // A day of an occurrence of a server series whose occurrences span
  // several all-day days ("UID#occurrence", "UID#occurrence+1", ...).
  bool isDayOfLongerOccurrence(const std::string& uid);
  // That day changed here (`a`) or deleted (null): the occurrence is split
  // into its days on the server (splitOccurrenceIntoDays), and that day's
  // override changed or excluded.
  bool sendDayOfLongerOccurrence(const Appointment* a, const std::string& uid);
  // The PUT of the server's event in which one day of a longer event was
  // made its own and changed or excluded (`made` false: it could not be;
  // `ofWhat` names the event in the refusal). `*sent` stays false when
  // nothing went out (refused, or a conflict noted); false on a failure.
  bool putSplitDay(const SyncItem& item, const std::string& uid, const Appointment* a, bool made,
                   const std::string& ics, const std::string& ofWhat, std::string* etag,
                   bool* sent);
  // After it: the server's new text kept, the day reported as `reported`,
  // the state saved.
  bool splitDaySent(const SyncItem& item, const Appointment* a, const std::string& reported,
                    const std::string& etag, const std::string& ics);
  // Gives every item of `href` the new ETag (a series shares one resource).
  void moveEtag(const std::string& href, const std::string& etag);
  bool applyRemoval(const std::string& href);
  bool send();
  // `retry`: a failed precondition may be tried once more.
  bool sendOne(const Appointment& a, const std::string& uid, int* sends, bool retry = true);
  // `gone`: the items whose appointment is no longer here.
  bool sendDeletes(const std::vector<SyncItem>& gone);
  // The records of LUMO.TER that may have changed since the last run (all
  // of them when LUMOSYNC.REC cannot be trusted), the items they and the
  // run's own changes touch, and what each record is now.
  bool scanRecords(std::vector<std::pair<Appointment, std::string>>* work,
                   std::vector<SyncItem>* gone);
  std::uint64_t collectionsDigest() const;
  // LUMOSYNC.REC for the state as the run leaves it.
  bool writeRecordTable();
  // Appointments never sent: PUT in batches, several at once.
  bool sendNew(std::vector<std::pair<Appointment, std::string>>& fresh, int* sends);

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
  ServerCopies copies_;
  std::string saved_;  // the state as the file holds it
  // LUMOSYNC.REC as the run found it (trusted: it holds for the state read)
  // and as the run leaves it (made by the scan of the records).
  SyncRecordTable seenRecords_;
  bool recordsTrusted_ = false;
  SyncRecordTable nextRecords_;
  std::vector<std::uint64_t> scanDigests_;
  bool recordsScanned_ = false;
  bool uidsRead_ = false;
  // Records of the scan whose entry is settled when the run ends: record
  // number, its UID and its digest.
  std::vector<std::tuple<std::int32_t, std::string, std::uint64_t>> examined_;
  std::vector<SyncItem*> itemsAt(const std::string& href) { return state_.items.itemsOf(href); }
};
