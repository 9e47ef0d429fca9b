/*
 * Writes the state's records as tab-separated lines and reads them back. On the way out stateLine
 * escapes the fields and joins them with TABs; on the way in splitStateLine cuts at the TABs and
 * undoes the escapes, and itemFromFields or copyFromFields turn the fields into a record. The
 * number readers are strict and store a value only when the whole text is good, so a damaged
 * number is refused rather than half read.
 */
#include "sync/sync_state_lines.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string escape(const std::string& field) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(field.size());
  // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and pass unchanged. The percent
  // sign is escaped too, which keeps reading exact: "5%" becomes "5%25".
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

bool unescape(const char* p, std::size_t n, std::string* out) {
  out->clear();
  out->reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != '%') {
      *out += p[i];
      continue;
    }
    // Two digits must follow: in "%4" n is 2, so i + 2 reaches n and the field is refused.
    if (i + 2 >= n) return false;
    const int hi = hexValue(p[i + 1]), lo = hexValue(p[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool readFingerprint(const std::string& text, std::uint64_t* value) {
  // Sixteen hex digits fill exactly 64 bits, so v cannot overflow; hex16 pads with zeros to give
  // this length.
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

std::string hex16(std::uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

}  // namespace

std::string stateLine(std::initializer_list<std::string> fields) {
  std::string out;
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += '\t';
    out += first ? f : escape(f);
    first = false;
  }
  return out;
}

bool splitStateLine(const std::string& raw, std::vector<std::string>* f) {
  f->clear();
  std::size_t start = 0;
  for (;;) {
    // Cut before unescaping, so a "%09" inside a field becomes a TAB without splitting it. Empty
    // fields are kept, also after a last TAB, because callers check the number of fields.
    const std::size_t tab = raw.find('\t', start);
    const std::size_t end = tab == std::string::npos ? raw.size() : tab;
    std::string value;
    if (!unescape(raw.data() + start, end - start, &value)) return false;
    f->push_back(std::move(value));
    if (tab == std::string::npos) return true;
    start = tab + 1;
  }
}

bool readStateArea(const std::string& text, std::int16_t* area) {
  // Five digits at most keep atol in range; a sign is refused, so areas run from 0 to 32767.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const long v = std::atol(text.c_str());
  if (v > 32767) return false;
  *area = static_cast<std::int16_t>(v);
  return true;
}

bool readStateNumber(const std::string& text, std::uint64_t* value) {
  // Nineteen digits reach at most 9999999999999999999, which still fits in 64 bits; twenty could
  // overflow.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  *value = v;
  return true;
}

std::string itemLine(const SyncItem& i) {
  return stateLine({"item", i.uid, std::to_string(i.area), i.href, i.etag, hex16(i.fingerprint),
                    std::string(i.series ? "s" : "") + (i.unconfirmed ? "u" : "")});
}

bool itemFromFields(const std::vector<std::string>& f, SyncItem* item) {
  if (f.size() != 7 || f[0] != "item") return false;
  SyncItem i;
  i.uid = f[1];
  // Flags are accepted only in the order itemLine writes them, so "su" passes and "us" does not.
  if (i.uid.empty() || !readStateArea(f[2], &i.area) || !readFingerprint(f[5], &i.fingerprint) ||
      (f[6] != "" && f[6] != "s" && f[6] != "u" && f[6] != "su"))
    return false;
  i.href = f[3];
  i.etag = f[4];
  i.series = f[6].find('s') != std::string::npos;
  i.unconfirmed = f[6].find('u') != std::string::npos;
  *item = std::move(i);
  return true;
}

std::string copyLine(const std::string& href, const ServerCopyRef& c) {
  return stateLine({"copy", href, c.etag, std::to_string(c.offset), std::to_string(c.length)});
}

bool copyFromFields(const std::vector<std::string>& f, std::string* href, ServerCopyRef* ref) {
  if (f.size() != 5 || f[0] != "copy") return false;
  ServerCopyRef c;
  if (f[1].empty() || !readStateNumber(f[3], &c.offset) || !readStateNumber(f[4], &c.length))
    return false;
  c.etag = f[2];
  *href = f[1];
  *ref = std::move(c);
  return true;
}
