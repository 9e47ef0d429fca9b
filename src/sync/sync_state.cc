#include "sync/sync_state.h"

#include <cstdio>
#include <cstdlib>

#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"

namespace {

const char kHeader[] = "LUMOSYNC 3";
const char kSecondHeader[] = "LUMOSYNC 2";
// The first version's fingerprints left out an untimed appointment's
// duration; its files are read and marked for conversion.
const char kFirstHeader[] = "LUMOSYNC 1";

std::string escape(const std::string& field) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : field) {
    if (c < 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescape(const std::string& field, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      *out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int hi = hexValue(field[i + 1]), lo = hexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool readArea(const std::string& text, std::int16_t* area) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const long v = std::atol(text.c_str());
  if (v > 32767) return false;
  *area = static_cast<std::int16_t>(v);
  return true;
}

bool readFingerprint(const std::string& text, std::uint64_t* value) {
  if (text.size() != 16) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    const int h = hexValue(c);
    if (h < 0) return false;
    v = v * 16 + static_cast<unsigned>(h);
  }
  *value = v;
  return true;
}

bool readNumber(const std::string& text, std::uint64_t* value) {
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  *value = v;
  return true;
}

std::string hex16(std::uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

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
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += '\t';
    out += first ? f : escape(f);
    first = false;
  }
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

std::vector<SyncItem*> SyncState::itemsOf(const std::string& href) {
  std::vector<SyncItem*> out;
  for (auto& [uid, item] : items)
    if (item.href == href) out.push_back(&item);
  return out;
}

std::string serializeSyncState(const SyncState& s) {
  std::string out = std::string(kHeader) + "\n";
  line(out, {"server", s.server});
  line(out, {"home", s.home});
  for (const auto& [area, c] : s.collections)
    line(out, {"collection", std::to_string(area), c.href, c.token});
  for (const auto& [uid, i] : s.items)
    line(out, {"item", i.uid, std::to_string(i.area), i.href, i.etag, hex16(i.fingerprint),
               std::string(i.series ? "s" : "") + (i.unconfirmed ? "u" : "")});
  for (const auto& [href, c] : s.conflicts)
    line(out, {"conflict", conflictKindName(c.kind), std::to_string(c.area), c.href, c.etag,
               c.uid});
  for (const auto& [href, etag] : s.ignored) line(out, {"ignore", href, etag});
  for (const std::string& href : s.pending) line(out, {"pending", href});
  for (const auto& [href, c] : s.copies)
    line(out, {"copy", href, c.etag, std::to_string(c.offset), std::to_string(c.length)});
  if (s.expandedOn) line(out, {"window", std::to_string(s.expandedOn)});
  for (const auto& [href, k] : s.skipped)
    line(out, {"skipped", href, std::to_string(k.area), k.etag, k.why});
  return out;
}

bool parseSyncState(const std::string& text, SyncState* state, std::string* why) {
  SyncState s;
  std::size_t pos = 0;
  int number = 0;
  auto fail = [&](const std::string& what) {
    *why = "LUMOSYNC.DAT, Zeile " + std::to_string(number) + ": " + what;
    return false;
  };
  std::vector<std::string> f;  // the fields of a line, kept for the next
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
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
      } else if (raw != kHeader && raw != kSecondHeader) {
        return fail("keine Synchronisationsdatei dieser Version");
      }
      continue;
    }
    f.clear();
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = raw.find('\t', start);
      std::string value;
      if (!unescape(raw.substr(start, tab == std::string::npos ? std::string::npos : tab - start),
                    &value))
        return fail("ung\xC3\xBCltige %-Folge");
      f.push_back(std::move(value));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    const std::string& kind = f[0];
    auto want = [&](std::size_t n) { return f.size() == n; };
    if (kind == "server" && want(2)) {
      s.server = f[1];
    } else if (kind == "home" && want(2)) {
      s.home = f[1];
    } else if (kind == "collection" && want(4)) {
      std::int16_t area = 0;
      if (!readArea(f[1], &area)) return fail("ung\xC3\xBCltiger Bereich");
      s.collections[area] = SyncCollection{f[2], f[3]};
    } else if (kind == "item" && want(7)) {
      SyncItem i;
      i.uid = f[1];
      if (i.uid.empty() || !readArea(f[2], &i.area) || !readFingerprint(f[5], &i.fingerprint) ||
          (f[6] != "" && f[6] != "s" && f[6] != "u" && f[6] != "su"))
        return fail("ung\xC3\xBCltiger Eintrag");
      i.href = f[3];
      i.etag = f[4];
      i.series = f[6].find('s') != std::string::npos;
      i.unconfirmed = f[6].find('u') != std::string::npos;
      s.items[i.uid] = i;
    } else if (kind == "conflict" && want(6)) {
      SyncConflict c;
      if (!conflictKindFrom(f[1], &c.kind) || !readArea(f[2], &c.area) || f[3].empty())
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
      ServerCopyRef c;
      if (f[1].empty() || !readNumber(f[3], &c.offset) || !readNumber(f[4], &c.length))
        return fail("ung\xC3\xBCltiger Verweis");
      c.etag = f[2];
      s.copies[f[1]] = c;
    } else if (kind == "window" && want(2)) {
      std::uint64_t day = 0;
      if (!readNumber(f[1], &day) || day > 10000000) return fail("ung\xC3\xBCltiger Tag");
      s.expandedOn = static_cast<std::int32_t>(day);
    } else if (kind == "skipped" && want(5)) {
      SkippedResource k;
      if (f[1].empty() || !readArea(f[2], &k.area)) return fail("ung\xC3\xBCltiger Eintrag");
      k.etag = f[3];
      k.why = f[4];
      s.skipped[f[1]] = k;
    } else {
      return fail("unbekannter Eintrag \"" + kind + "\"");
    }
  }
  if (number == 0) return fail("die Datei ist leer");
  *state = std::move(s);
  return true;
}

bool loadSyncState(const std::string& path, SyncState* state, std::string* why,
                   std::string* text) {
  std::string own;
  if (!text) text = &own;
  text->clear();
  FileSystem& fs = fileSystem();
  if (!fs.exists(path)) {
    *state = SyncState();
    return true;
  }
  if (const IoCode code = readWholeFile(path, text); code != kIoOk) {
    *why = path + ": " + ansiToUtf8(ioErrorText(code));
    return false;
  }
  return parseSyncState(*text, state, why);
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
