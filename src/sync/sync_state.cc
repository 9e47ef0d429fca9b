/*
 * Turns what the sync remembers into tab-separated text and back, and moves its bulk into an index
 * file beside the text. loadSyncState reads the file, has parseSyncState fill the state, then
 * opens the index a base line names and attaches it to the item and copy tables.
 * serializeSyncState writes those two tables as changes against that index, and writeSyncState
 * replaces the file atomically. foldSyncState writes a new index first, marks the tables as
 * folded, raises the generation and then writes the text that names it.
 */
#include "sync/sync_state.h"

#include <cstdio>
#include <cstdlib>

#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "sync/state_index_file.h"

namespace {

const char kHeader[] = "LUMOSYNC 4";
const char kThirdHeader[] = "LUMOSYNC 3";
const char kSecondHeader[] = "LUMOSYNC 2";
// The first version's fingerprints left out an untimed appointment's
// duration; its files are read and marked for conversion.
const char kFirstHeader[] = "LUMOSYNC 1";

// Compares against conflictKindName so that reading and writing share one spelling. A kind added
// to the enum must also be added to this list, or its written lines would be refused on the next
// load.
bool conflictKindFrom(const std::string& text, ConflictKind* kind) {
  for (ConflictKind k : {ConflictKind::clash, ConflictKind::both, ConflictKind::deletedHere,
                         ConflictKind::deletedThere}) {
    if (text == conflictKindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

void line(std::string& out, std::initializer_list<std::string> fields) {
  out += stateLine(fields);
  out += '\n';
}

}  // namespace

const char* conflictKindName(ConflictKind kind) {
  switch (kind) {
    case ConflictKind::clash: return "clash";
    case ConflictKind::both: return "both";
    case ConflictKind::deletedHere: return "deletedHere";
    case ConflictKind::deletedThere: return "deletedThere";
  }
  return "clash";
}

SyncState::SyncState() = default;
SyncState::~SyncState() = default;

// Resets the fields by hand, so a new field needs its reset here too: parsing and loading start
// from this and also use it to drop a half-read state. The two tables are reset before the base
// goes, because loadSyncState gave them a bare pointer to it.
void SyncState::clear() {
  server.clear();
  home.clear();
  collections.clear();
  items.reset();
  conflicts.clear();
  ignored.clear();
  pending.clear();
  copies.reset();
  skipped.clear();
  expandedOn = 0;
  firstVersionFingerprints = false;
  olderVersion = false;
  generation = 0;
  copyBytesAtStart = 0;
  base.reset();
}

// Keeps the slash with the directory: "/data/LUMOSYNC.DAT" yields "/data/" plus the index name,
// and a path without a slash yields the bare name.
std::string syncIndexPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
         kSyncIndexFileName;
}

std::string serializeSyncState(const SyncState& s) {
  std::string out = std::string(kHeader) + "\n";
  line(out, {"server", s.server});
  line(out, {"home", s.home});
  if (s.generation)
    line(out, {"base", std::to_string(s.generation),
               std::to_string(s.copies.liveBytes(s.copyBytesAtStart))});
  for (const auto& [area, c] : s.collections)
    line(out, {"collection", std::to_string(area), c.href, c.token});
  // A null item stands for one deleted since the index was written. It needs its own line, or the
  // index's old entry would show again after the next load.
  s.items.forEachChange([&](const std::string& uid, const SyncItem* i) {
    if (i) {
      out += itemLine(*i);
      out += '\n';
    } else {
      line(out, {"gone", uid});
    }
  });
  for (const auto& [href, c] : s.conflicts)
    line(out, {"conflict", conflictKindName(c.kind), std::to_string(c.area), c.href, c.etag,
               c.uid});
  for (const auto& [href, etag] : s.ignored) line(out, {"ignore", href, etag});
  for (const std::string& href : s.pending) line(out, {"pending", href});
  s.copies.forEachChange([&](const std::string& href, const ServerCopyRef* c) {
    if (c) {
      out += copyLine(href, *c);
      out += '\n';
    } else {
      line(out, {"nocopy", href});
    }
  });
  if (s.expandedOn) line(out, {"window", std::to_string(s.expandedOn)});
  for (const auto& [href, k] : s.skipped)
    line(out, {"skipped", href, std::to_string(k.area), k.etag, k.why});
  return out;
}

bool parseSyncState(const std::string& text, SyncState* state, std::string* why) {
  state->clear();
  SyncState& s = *state;
  bool based = false;
  std::size_t pos = 0;
  int number = 0;
  auto fail = [&](const std::string& what) {
    *why = "LUMOSYNC.DAT, Zeile " + std::to_string(number) + ": " + what;
    state->clear();
    return false;
  };
  std::vector<std::string> f;  // the fields of a line, kept for the next
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The writer ends each line with LF, so a last line without one means a cut-off file. It is
    // refused even if its fields look whole, since a number at its end may have lost digits.
    if (end == std::string::npos) {
      ++number;
      return fail("die Datei endet mitten in einer Zeile");
    }
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (number == 1) {
      if (raw == kFirstHeader) {
        s.firstVersionFingerprints = true;
      } else if (raw != kHeader && raw != kThirdHeader && raw != kSecondHeader) {
        return fail("keine Synchronisationsdatei dieser Version");
      }
      s.olderVersion = raw != kHeader;
      continue;
    }
    // Splitting gives at least one field, so f[0] exists even for an empty line, which then ends
    // in the unknown-entry error. A known kind with a wrong number of fields ends there too.
    if (!splitStateLine(raw, &f)) return fail("ung\xC3\xBCltige %-Folge");
    const std::string& kind = f[0];
    auto want = [&](std::size_t n) { return f.size() == n; };
    if (kind == "server" && want(2)) {
      s.server = f[1];
    } else if (kind == "home" && want(2)) {
      s.home = f[1];
    } else if (kind == "collection" && want(4)) {
      std::int16_t area = 0;
      if (!readStateArea(f[1], &area)) return fail("ung\xC3\xBCltiger Bereich");
      s.collections[area] = SyncCollection{f[2], f[3]};
    } else if (kind == "item" && want(7)) {
      SyncItem i;
      if (!itemFromFields(f, &i)) return fail("ung\xC3\xBCltiger Eintrag");
      // The UID is copied out first because the item is moved in the same call, which could empty
      // i.uid before it is used as the key.
      const std::string uid = i.uid;
      s.items.loadChanged(uid, std::move(i));
    } else if (kind == "gone" && want(2)) {
      if (f[1].empty()) return fail("ung\xC3\xBCltiger Eintrag");
      s.items.loadGone(f[1]);
    } else if (kind == "base" && want(3)) {
      if (!readStateNumber(f[1], &s.generation) || s.generation == 0 ||
          !readStateNumber(f[2], &s.copyBytesAtStart))
        return fail("ung\xC3\xBCltiger Verweis");
      based = true;
    } else if (kind == "conflict" && want(6)) {
      SyncConflict c;
      if (!conflictKindFrom(f[1], &c.kind) || !readStateArea(f[2], &c.area) || f[3].empty())
        return fail("ung\xC3\xBCltiger Konflikt");
      c.href = f[3];
      c.etag = f[4];
      c.uid = f[5];
      s.conflicts[c.href] = c;
    } else if (kind == "ignore" && want(3)) {
      s.ignored[f[1]] = f[2];
    } else if (kind == "pending" && want(2)) {
      s.pending.insert(f[1]);
    } else if (kind == "copy" && want(5)) {
      std::string href;
      ServerCopyRef c;
      if (!copyFromFields(f, &href, &c)) return fail("ung\xC3\xBCltiger Verweis");
      s.copies.loadChanged(href, std::move(c));
    } else if (kind == "nocopy" && want(2)) {
      if (f[1].empty()) return fail("ung\xC3\xBCltiger Verweis");
      s.copies.loadGone(f[1]);
    } else if (kind == "window" && want(2)) {
      std::uint64_t day = 0;
      // The bound keeps the cast to 32 bits from overflowing.
      if (!readStateNumber(f[1], &day) || day > 10000000) return fail("ung\xC3\xBCltiger Tag");
      s.expandedOn = static_cast<std::int32_t>(day);
    } else if (kind == "skipped" && want(5)) {
      SkippedResource k;
      if (f[1].empty() || !readStateArea(f[2], &k.area)) return fail("ung\xC3\xBCltiger Eintrag");
      k.etag = f[3];
      k.why = f[4];
      s.skipped[f[1]] = k;
    } else {
      return fail("unbekannter Eintrag \"" + kind + "\"");
    }
  }
  // With empty text the loop never ran, so the missing header has to be caught here.
  if (number == 0) return fail("die Datei ist leer");
  // Tested after the loop, so a base line may stand anywhere after the header. With one, the byte
  // count it gave stands; without one, two copies of 1200 and 800 bytes give 2000.
  if (!based) {
    // Every copy is in this file: the bytes they name are counted here.
    s.copyBytesAtStart = 0;
    s.copies.forEachLoaded(
        [&](const std::string&, const ServerCopyRef& c) { s.copyBytesAtStart += c.length; });
  }
  return true;
}

bool loadSyncState(const std::string& path, SyncState* state, std::string* why,
                   std::string* text) {
  std::string own;
  if (!text) text = &own;
  text->clear();
  FileSystem& fs = fileSystem();
  // Cleared before the existence check, so that a missing file gives an empty state and not what
  // the object held before.
  state->clear();
  if (!fs.exists(path)) return true;
  if (const IoCode code = readWholeFile(path, text); code != kIoOk) {
    *why = path + ": " + ansiToUtf8(ioErrorText(code));
    return false;
  }
  if (!parseSyncState(*text, state, why)) return false;
  if (state->generation) {
    state->base = std::make_unique<StateIndexFile>();
    if (!state->base->open(syncIndexPath(path), state->generation, why)) {
      state->clear();
      return false;
    }
  }
  state->items.attach(state->base.get());
  state->copies.attach(state->base.get());
  return true;
}

bool foldSyncState(const std::string& path, SyncState* state, std::string* text,
                   std::string* why) {
  std::vector<SyncItem*> all = state->items.all();
  const std::map<std::string, ServerCopyRef> copies = state->copies.all();
  // Checked after both tables were gathered and before anything is written: a table that could not
  // be read in full would otherwise become the new index and lose entries.
  if (state->items.failed() || state->copies.failed()) {
    *why = state->base ? state->base->problem() : "LUMOSYNC.IDX";
    return false;
  }
  std::vector<const SyncItem*> items;
  items.reserve(all.size());
  // Unconfirmed items stay out of the index, and the folded call below picks them with the same
  // test. The two must agree, or an item could end up in neither file.
  for (const SyncItem* i : all)
    if (!i->unconfirmed) items.push_back(i);
  // Holds pointers into the local map copies, which therefore has to live until the index is
  // written.
  std::vector<std::pair<const std::string*, const ServerCopyRef*>> refs;
  refs.reserve(copies.size());
  for (const auto& [href, ref] : copies) refs.emplace_back(&href, &ref);
  const std::uint64_t next = state->generation + 1;
  if (!StateIndexFile::write(syncIndexPath(path), next, items, refs, why)) return false;
  state->items.folded([](const SyncItem& i) { return i.unconfirmed; });
  state->copies.folded([](const ServerCopyRef&) { return false; });
  // Set before serialising, as the base line is built from it: a state at generation 4 writes
  // index 5 and then a text naming 5.
  state->generation = next;
  *text = serializeSyncState(*state);
  return writeSyncState(path, *text, why);
}

bool saveSyncState(const std::string& path, const SyncState& state, std::string* why) {
  return writeSyncState(path, serializeSyncState(state), why);
}

bool writeSyncState(const std::string& path, const std::string& text, std::string* why) {
  if (const IoCode code = writeFileAtomically(path, text); code != kIoOk) {
    *why = path + ": " + ansiToUtf8(ioErrorText(code));
    return false;
  }
  return true;
}
