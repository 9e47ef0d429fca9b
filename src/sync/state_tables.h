// The two large parts of the sync's state, its items (by UID) and the
// references to the server's copies (by href), as a run sees them: what
// LUMOSYNC.IDX holds (state_index_file.h), read only where the run looks,
// with what changed since on top (the lines of LUMOSYNC.DAT and what the
// run changes). A look-up that meets a damaged LUMOSYNC.IDX finds nothing
// and leaves `problem()` set; the run then stops with that message.
//
// Pointers handed out stay valid for the table's life (an erased entry is
// only marked), so the engine may hold them across a save.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "sync/sync_state_lines.h"

class StateIndexFile;

template <typename Value>
class StateTable {
 public:
  StateTable() = default;
  StateTable(const StateTable&) = delete;
  StateTable& operator=(const StateTable&) = delete;
  // Empty, without a base.
  virtual void reset() {
    entries_.clear();
    lookUp_ = nullptr;
    hasBase_ = allLoaded_ = failed_ = false;
  }

  // The values the base holds for `key`: false when it could not be read.
  using BaseLookUp = std::function<bool(const std::string& key, bool* found, Value* value)>;

  Value* find(const std::string& key) {
    Entry* e = entry(key);
    return e && e->present ? &e->value : nullptr;
  }
  bool count(const std::string& key) { return find(key) != nullptr; }
  const Value& at(const std::string& key) { return *find(key); }
  Value& put(const std::string& key, const Value& value) {
    Entry& e = *entry(key, true);
    e.present = true;
    e.value = value;
    return e.value;
  }
  void erase(const std::string& key) {
    if (Entry* e = entry(key)) e->present = false;
  }

  // Lines of LUMOSYNC.DAT.
  void loadChanged(const std::string& key, Value value) {
    Entry& e = entries_[key];
    e.present = e.startPresent = true;
    e.value = e.start = std::move(value);
    e.changed = e.maybeInBase = true;
    afterLoad(key, e.value);
  }
  void loadGone(const std::string& key) {
    Entry& e = entries_[key];
    e.present = e.startPresent = false;
    e.changed = e.maybeInBase = true;
  }

  // What differs from the base: the lines LUMOSYNC.DAT keeps.
  template <typename Visit>  // visit(key, const Value* or nullptr for gone)
  void forEachChange(Visit visit) const {
    for (const auto& [key, e] : entries_) {
      if (!needsLine(e)) continue;
      if (e.present) visit(key, &e.value);
      else if (e.maybeInBase && hasBase_) visit(key, nullptr);
    }
  }
  // The lines, but for those a fold keeps (`kept`).
  std::size_t changeCount(const std::function<bool(const Value&)>& kept = nullptr) const {
    std::size_t n = 0;
    for (const auto& [key, e] : entries_)
      n += needsLine(e) && !(e.present && kept && kept(e.value)) ? 1 : 0;
    return n;
  }
  // Keys whose value changed since the run began (present or not now).
  std::vector<std::string> changedThisRun() const {
    std::vector<std::string> out;
    for (const auto& [key, e] : entries_)
      if (e.present != e.startPresent || (e.present && e.value != e.start)) out.push_back(key);
    return out;
  }
  // The start value of a key changed this run (false when it had none).
  bool startValue(const std::string& key, Value* value) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.startPresent) return false;
    *value = it->second.start;
    return true;
  }
  // Everything in memory that is present.
  template <typename Visit>
  void forEachLoaded(Visit visit) {
    for (auto& [key, e] : entries_)
      if (e.present) visit(key, e.value);
  }
  // The whole table: reads what the base holds that is not in memory.
  // False when the base could not be read.
  bool loadAll(const std::function<bool(const std::function<void(const std::string&, Value&&)>&)>&
                   readBase) {
    if (allLoaded_ || !hasBase_) {
      allLoaded_ = true;
      return true;
    }
    const bool ok = readBase([&](const std::string& key, Value&& value) {
      if (entries_.count(key)) return;
      Entry& e = entries_[key];
      e.present = e.startPresent = e.basePresent = e.maybeInBase = true;
      e.value = e.start = e.base = std::move(value);
      afterLoad(key, e.value);
    });
    allLoaded_ = ok;
    return ok;
  }
  bool allLoaded() const { return allLoaded_ || !hasBase_; }

  // After a fold everything present is in the base, but for `keep`.
  void folded(const std::function<bool(const Value&)>& keep) {
    hasBase_ = true;
    for (auto& [key, e] : entries_) {
      e.basePresent = e.present && !keep(e.value);
      e.base = e.value;
      e.maybeInBase = e.basePresent;
      e.changed = e.present && keep(e.value);
    }
  }

  void setBase(bool hasBase, BaseLookUp lookUp) {
    hasBase_ = hasBase;
    lookUp_ = std::move(lookUp);
  }
  bool hasBase() const { return hasBase_; }
  bool failed() const { return failed_; }

 protected:
  struct Entry {
    bool present = false;
    Value value;
    bool startPresent = false;  // at the run's start
    Value start;
    bool basePresent = false;   // in the base file, when loaded from it
    Value base;
    bool changed = false;       // a line of LUMOSYNC.DAT, whatever the base holds
    bool maybeInBase = false;
  };
  static bool needsLine(const Entry& e) {
    return e.changed || e.present != e.basePresent || (e.present && e.value != e.base);
  }
  virtual void afterLoad(const std::string&, const Value&) {}

  // The entry of `key`, read from the base when not in memory; null when
  // there is none (and `create` is false) or the base failed.
  Entry* entry(const std::string& key, bool create = false) {
    auto it = entries_.find(key);
    if (it != entries_.end()) return &it->second;
    bool found = false;
    Value value;
    if (hasBase_ && !allLoaded_ && lookUp_) {
      if (!lookUp_(key, &found, &value)) {
        failed_ = true;
        found = false;
      }
    }
    if (!found && !create) {
      // Remembered as absent, so that the base is asked once.
      Entry& e = entries_[key];
      return &e;
    }
    Entry& e = entries_[key];
    if (found) {
      e.present = e.startPresent = e.basePresent = e.maybeInBase = true;
      e.value = e.start = e.base = value;
      afterLoad(key, e.value);
    }
    return &e;
  }

  std::map<std::string, Entry> entries_;
  BaseLookUp lookUp_;
  bool hasBase_ = false;
  bool allLoaded_ = false;
  bool failed_ = false;

 public:
  virtual ~StateTable() = default;
};

// The items, by UID, with the look-ups by href and by the hash of a UID.
class SyncItems : public StateTable<SyncItem> {
 public:
  void reset() override {
    StateTable<SyncItem>::reset();
    byHref_.clear();
    byHash_.clear();
    file_ = nullptr;
  }
  void attach(StateIndexFile* base);
  StateIndexFile* base() const { return file_; }

  SyncItem& put(const SyncItem& item);
  // Every item of one resource (a series has several).
  std::vector<SyncItem*> itemsOf(const std::string& href);
  // Every item whose UID has this hash (stateKeyHash).
  std::vector<SyncItem*> withUidHash(std::uint64_t hash);
  // The items of series.
  std::vector<SyncItem*> series();
  // Every item; reads the whole base.
  std::vector<SyncItem*> all();
  std::vector<SyncItem*> loaded();

 private:
  void afterLoad(const std::string& uid, const SyncItem& item) override;
  std::unordered_map<std::string, std::vector<std::string>> byHref_;
  std::unordered_map<std::uint64_t, std::vector<std::string>> byHash_;
  StateIndexFile* file_ = nullptr;
};

// The references to the server's copies, by href, with the live bytes they
// name (for the compaction of LUMOSYNC.ICS).
class SyncCopies : public StateTable<ServerCopyRef> {
 public:
  void reset() override {
    StateTable<ServerCopyRef>::reset();
    file_ = nullptr;
  }
  void attach(StateIndexFile* base);
  // The bytes of LUMOSYNC.ICS the copies name: `atStart` as the files said
  // when the run began, corrected by what changed since.
  std::uint64_t liveBytes(std::uint64_t atStart) const;
  std::map<std::string, ServerCopyRef> all();
  // Replaces every reference (after a compaction).
  void replaceAll(const std::map<std::string, ServerCopyRef>& refs);

 private:
  StateIndexFile* file_ = nullptr;
};
