/*
 * Answers queries on items and server copies by merging records from a base file into entries_,
 * which then decides the answer. Queries by href, UID hash or series first pull matching base
 * records through entry(), which leaves a key already in memory untouched, and then collect from
 * entries_. A failed base read sets failed_ but still returns what memory holds, so callers must
 * check that flag before trusting a result to be complete.
 */
#include "sync/state_tables.h"

#include <algorithm>
#include <set>

#include "sync/state_index_file.h"

void SyncItems::attach(StateIndexFile* base) {
  file_ = base;
  // False means only that the base could not be read; a UID that is not there returns true with
  // *found left false.
  setBase(base && base->isOpen(), [this](const std::string& uid, bool* found, SyncItem* item) {
    std::vector<SyncItem> hits;
    if (!file_->itemsWithUidHash(stateKeyHash(uid), &hits)) return false;
    for (SyncItem& hit : hits) {
      // Different UIDs can share a hash, so the full UID decides.
      if (hit.uid != uid) continue;
      *found = true;
      *item = std::move(hit);
    }
    return true;
  });
}

void SyncItems::afterLoad(const std::string& uid, const SyncItem& item) {
  byHref_[item.href].push_back(uid);
  byHash_[stateKeyHash(uid)].push_back(uid);
}

SyncItem& SyncItems::put(const SyncItem& item) {
  const bool known = entries_.count(item.uid) != 0;
  SyncItem* before = find(item.uid);
  // Compared before the put below, which overwrites the value that before points to.
  const bool sameHref = before && before->href == item.href;
  SyncItem& now = StateTable<SyncItem>::put(item.uid, item);
  if (!sameHref) byHref_[item.href].push_back(item.uid);
  if (!known) byHash_[stateKeyHash(item.uid)].push_back(item.uid);
  return now;
}

std::vector<SyncItem*> SyncItems::itemsOf(const std::string& href) {
  if (hasBase() && !allLoaded()) {
    std::vector<SyncItem> hits;
    if (!file_->itemsWithHrefHash(stateKeyHash(href), &hits)) failed_ = true;
    for (SyncItem& hit : hits) {
      if (hit.href != href) continue;
      entry(hit.uid);  // read by its UID once, so that what changed in memory wins
    }
  }
  std::vector<SyncItem*> out;
  auto it = byHref_.find(href);
  if (it == byHref_.end()) return out;
  for (const std::string& uid : it->second) {
    auto e = entries_.find(uid);
    // Index lists are not trimmed when an item is erased or moves to another href, so each
    // candidate is checked against its current entry.
    if (e == entries_.end() || !e->second.present || e->second.value.href != href) continue;
    // An item that moved from href A to B and back is listed twice under A, but must be returned
    // once.
    if (std::find(out.begin(), out.end(), &e->second.value) == out.end())
      out.push_back(&e->second.value);
  }
  return out;
}

std::vector<SyncItem*> SyncItems::withUidHash(std::uint64_t hash) {
  if (hasBase() && !allLoaded()) {
    std::vector<SyncItem> hits;
    if (!file_->itemsWithUidHash(hash, &hits)) failed_ = true;
    // Must run before byHash_ is searched, because loading an entry adds its UID there through
    // afterLoad.
    for (SyncItem& hit : hits) entry(hit.uid);
  }
  std::vector<SyncItem*> out;
  auto it = byHash_.find(hash);
  if (it == byHash_.end()) return out;
  for (const std::string& uid : it->second) {
    auto e = entries_.find(uid);
    if (e == entries_.end() || !e->second.present) continue;
    if (std::find(out.begin(), out.end(), &e->second.value) == out.end())
      out.push_back(&e->second.value);
  }
  return out;
}

std::vector<SyncItem*> SyncItems::series() {
  if (hasBase() && !allLoaded()) {
    std::vector<SyncItem> hits;
    if (!file_->seriesItems(&hits)) failed_ = true;
    for (SyncItem& hit : hits) entry(hit.uid);
  }
  std::vector<SyncItem*> out;
  for (auto& [uid, e] : entries_)
    if (e.present && e.value.series) out.push_back(&e.value);
  return out;
}

std::vector<SyncItem*> SyncItems::all() {
  if (!loadAll([this](const std::function<void(const std::string&, SyncItem&&)>& add) {
        return file_->forEach([&](SyncItem&& item) { add(item.uid, std::move(item)); },
                              [](std::string&&, ServerCopyRef&&) {});
      }))
    failed_ = true;
  return loaded();
}

std::vector<SyncItem*> SyncItems::loaded() {
  std::vector<SyncItem*> out;
  out.reserve(entries_.size());
  for (auto& [uid, e] : entries_)
    if (e.present) out.push_back(&e.value);
  return out;
}

void SyncCopies::attach(StateIndexFile* base) {
  file_ = base;
  setBase(base && base->isOpen(),
          [this](const std::string& href, bool* found, ServerCopyRef* ref) {
            std::vector<std::pair<std::string, ServerCopyRef>> hits;
            if (!file_->copiesWithHrefHash(stateKeyHash(href), &hits)) return false;
            for (auto& hit : hits) {
              if (hit.first != href) continue;
              *found = true;
              *ref = std::move(hit.second);
            }
            return true;
          });
}

// Entries not in memory are unchanged and add nothing. With atStart 1000, a copy going from 200 to
// 300 bytes gives 1100, and erasing it instead gives 800.
std::uint64_t SyncCopies::liveBytes(std::uint64_t atStart) const {
  std::int64_t delta = 0;
  for (const auto& [href, e] : entries_) {
    if (e.present) delta += static_cast<std::int64_t>(e.value.length);
    if (e.startPresent) delta -= static_cast<std::int64_t>(e.start.length);
  }
  const std::int64_t live = static_cast<std::int64_t>(atStart) + delta;
  // A start value too small for the deltas would otherwise wrap to a huge unsigned number.
  return live < 0 ? 0 : static_cast<std::uint64_t>(live);
}

std::map<std::string, ServerCopyRef> SyncCopies::all() {
  if (!loadAll([this](const std::function<void(const std::string&, ServerCopyRef&&)>& add) {
        return file_->forEach([](SyncItem&&) {},
                              [&](std::string&& href, ServerCopyRef&& ref) {
                                add(href, std::move(ref));
                              });
      }))
    failed_ = true;
  // The caller gets its own values, so compaction can rewrite them without touching the table
  // until replaceAll.
  std::map<std::string, ServerCopyRef> out;
  for (auto& [href, e] : entries_)
    if (e.present) out[href] = e.value;
  return out;
}

// Expects all() to have succeeded first: only entries in memory are marked gone, so an unloaded
// reference missing from refs would survive in the base.
void SyncCopies::replaceAll(const std::map<std::string, ServerCopyRef>& refs) {
  for (auto& [href, e] : entries_)
    if (e.present && !refs.count(href)) e.present = false;
  for (const auto& [href, ref] : refs) put(href, ref);
}
