// Filling a list window's lines by range query or by one pass over the file.
#include "views/list_rows_fill.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/codepage.h"
#include "common/prompts.h"
#include "common/character_set.h"
#include "store/appointment_scan.h"
#include "store/appointment_store.h"
#include "store/index_key_count.h"
#include "views/indexed_rows.h"
#include "views/list_selection.h"
#include "views/text_search.h"

namespace {

// One hit of a scan until the list is sorted.
struct ScanHit {
  std::int32_t recordNumber;
  std::int32_t date;
  std::int16_t startTime;
  std::uint16_t width;
  std::uint16_t firstTie;
  std::uint16_t secondTie;
  std::uint32_t text;  // where the text lies in the TextStore
  std::uint8_t textLength;
  // The first 8 bytes of the text, high byte first, zeros behind a shorter
  // one: most text comparisons end here, away from the scattered texts.
  std::uint64_t textHead;
};

std::uint64_t textHeadOf(const char* text, std::size_t length) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = (head << 8) | (i < length ? static_cast<unsigned char>(text[i]) : 0u);
  return head;
}

// The order by date, time and the index's ties as one 64-bit number, where
// the dates of the hits span less than 2^20 days and every time is -1 or
// 0..2046 (always so for a store this program wrote): 20 bits of day, 12
// of time (untimed last), 16 and 16 of the ties.
bool packOrderKeys(const std::vector<ScanHit>& hits, std::vector<std::uint64_t>* keys) {
  if (hits.empty()) return true;
  std::int32_t first = hits.front().date;
  std::int32_t last = first;
  for (const ScanHit& h : hits) {
    first = std::min(first, h.date);
    last = std::max(last, h.date);
    if (h.startTime < -1 || h.startTime > 2046) return false;
  }
  if (static_cast<std::int64_t>(last) - first >= (std::int64_t{1} << 20)) return false;
  keys->resize(hits.size());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const ScanHit& h = hits[i];
    const std::uint64_t day = static_cast<std::uint64_t>(h.date - first);
    const std::uint64_t time = h.startTime == -1 ? 0xFFF : static_cast<std::uint64_t>(h.startTime);
    (*keys)[i] = (day << 44) | (time << 32) | (std::uint64_t{h.firstTie} << 16) | h.secondTie;
  }
  return true;
}

// The order of `hits` sorted stably by `keys` (hits come in record order,
// which thus decides among equal keys): four passes of 16 bits, least
// significant first, over hit numbers, so that the hits themselves never
// move or get copied. `keys` is used up.
std::vector<std::uint32_t> radixOrder(std::vector<std::uint64_t>* keys) {
  const std::size_t n = keys->size();
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  if (n == 0) return order;
  std::vector<std::uint32_t> next(n);
  std::vector<std::uint32_t> counts(65536);
  const std::vector<std::uint64_t>& k = *keys;
  for (int pass = 0; pass < 4; ++pass) {
    const int shift = 16 * pass;
    std::fill(counts.begin(), counts.end(), 0u);
    for (std::size_t i = 0; i < n; ++i) ++counts[(k[order[i]] >> shift) & 0xFFFF];
    // A digit that is the same for every hit (the ties of a list of all,
    // mostly) moves nothing.
    if (counts[(k[order[0]] >> shift) & 0xFFFF] == n) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : counts) {
      const std::uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (std::size_t i = 0; i < n; ++i) next[counts[(k[order[i]] >> shift) & 0xFFFF]++] = order[i];
    order.swap(next);
  }
  keys->clear();
  keys->shrink_to_fit();
  return order;
}

// The hits' texts, in blocks that never move, so that growing costs no
// copy of what is there.
class TextStore {
 public:
  static constexpr std::size_t kBlockBits = 20;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;

  std::uint32_t add(const char* text, std::size_t length) {
    if (blocks_.empty() || used_ + length > kBlockSize) {
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      used_ = 0;
    }
    std::memcpy(blocks_.back().get() + used_, text, length);
    const auto at = static_cast<std::uint32_t>(((blocks_.size() - 1) << kBlockBits) | used_);
    used_ += length;
    return at;
  }
  const char* at(std::uint32_t where) const {
    return blocks_[where >> kBlockBits].get() + (where & (kBlockSize - 1));
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
};

bool wholeRange(const AppointmentList& query) {
  return query.firstDay <= kAllFirstDay && query.lastDay >= kAllLastDay;
}

}  // namespace

bool rowsFromList(const AppointmentList& list, const LineWidth& width, ListRows* rows) {
  std::vector<ListRow> lines;
  try {
    lines.reserve(list.entries().size());
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  for (const Appointment& a : list.entries())
    lines.push_back({a.recordNumber, a.record.date, a.record.startTime,
                     width ? width(a.record) : std::uint16_t{0}});
  return rows->assign(std::move(lines));
}

bool scanRows(AppointmentStore& store,
              const std::function<bool(const AppointmentRecord&)>& wanted, RowTies ties,
              const LineWidth& width, ListRows* rows) {
  rows->clear();
  WaitCursor wait;
  std::vector<ScanHit> hits;
  TextStore texts;
  bool ok = true;
  try {
    const bool scanned = scanAppointments(store, [&](const Appointment& a) {
      const AppointmentRecord& r = a.record;
      if (!wanted(r)) return true;
      ScanHit hit;
      hit.recordNumber = a.recordNumber;
      hit.date = r.date;
      hit.startTime = r.startTime;
      hit.width = width ? width(r) : std::uint16_t{0};
      // Index keys hold their parts big-endian: as unsigned numbers.
      const auto department = static_cast<std::uint16_t>(r.department);
      const auto area = static_cast<std::uint16_t>(r.area);
      hit.firstTie = ties == RowTies::areaThenDepartment ? area : department;
      hit.secondTie = ties == RowTies::areaThenDepartment ? department : area;
      hit.textLength = static_cast<std::uint8_t>(r.usableTextLength());
      hit.text = texts.add(r.text, hit.textLength);
      hit.textHead = textHeadOf(r.text, hit.textLength);
      hits.push_back(hit);
      return true;
    });
    if (!scanned) return false;
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    showOutOfMemory();
    return false;
  }
  // By date and time first, with the index's order among equals; then each
  // run of one date and time, mostly a few lines, stably by text. Comparing
  // texts only inside such runs keeps the texts' scattered memory out of
  // most comparisons. Hit numbers are sorted, so that the hits are never
  // copied.
  std::vector<std::uint32_t> order;
  try {
    std::vector<std::uint64_t> keys;
    if (packOrderKeys(hits, &keys)) {
      order = radixOrder(&keys);
    } else {
      order.resize(hits.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
      std::sort(order.begin(), order.end(), [&hits](std::uint32_t x, std::uint32_t y) {
        const ScanHit& a = hits[x];
        const ScanHit& b = hits[y];
        if (int c = compareDateAndTime(a.date, a.startTime, b.date, b.startTime)) return c < 0;
        if (a.firstTie != b.firstTie) return a.firstTie < b.firstTie;
        if (a.secondTie != b.secondTie) return a.secondTie < b.secondTie;
        return a.recordNumber < b.recordNumber;
      });
    }
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  const auto byText = [&texts, &hits](std::uint32_t x, std::uint32_t y) {
    const ScanHit& a = hits[x];
    const ScanHit& b = hits[y];
    if (a.textHead != b.textHead) return a.textHead < b.textHead;
    return compareListTexts(texts.at(a.text), a.textLength, texts.at(b.text), b.textLength) < 0;
  };
  const auto sameDateAndTime = [&hits](std::uint32_t x, std::uint32_t y) {
    return compareDateAndTime(hits[x].date, hits[x].startTime, hits[y].date, hits[y].startTime) ==
           0;
  };
  for (auto run = order.begin(); run != order.end();) {
    auto end = run + 1;
    while (end != order.end() && sameDateAndTime(*run, *end)) ++end;
    if (end - run > 1) std::stable_sort(run, end, byText);
    run = end;
  }
  std::vector<ListRow> lines;
  try {
    lines.reserve(hits.size());
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  for (std::uint32_t i : order) {
    const ScanHit& hit = hits[i];
    lines.push_back({hit.recordNumber, hit.date, hit.startTime, hit.width});
  }
  hits.clear();
  hits.shrink_to_fit();
  return rows->assign(std::move(lines));
}

namespace {

// Whether `pattern` (compiled, upper-cased when case is ignored) matches a
// text in the file's DOS form exactly where it matches the converted text,
// so that a search need convert only its hits. So it is when the pattern is
// plain ASCII, the conversion keeps every ASCII byte, and no other byte
// becomes one the pattern holds (the DOS box-drawing characters all become
// "?"): the match compares bytes and upper-cases a-z only.
bool matchesUnconverted(const std::string& pattern, bool ignoreCase) {
  for (char c : pattern)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    oemToAnsiInPlace(&c, 1);
    if (byte < 0x80) {
      if (c != static_cast<char>(byte)) return false;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) continue;
    const char seen = ignoreCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (pattern.find(seen) != std::string::npos) return false;
  }
  return true;
}

// The text search's lines: every record in use whose text matches.
bool scanTextRows(AppointmentStore& store, const AppointmentList& query, const LineWidth& width,
                  ListRows* rows) {
  const SearchPattern pattern{query.textFilter};
  const TextMatcher matcher(pattern, query.ignoreCase);
  const bool convert = storedCharacterSet() == CharacterSet::ascii;
  const bool rawMatch = !convert || matchesUnconverted(pattern.bytes, query.ignoreCase);
  std::vector<Appointment> hits;
  bool memory = true;
  const bool scanned = scanRecordImages(store, [&](std::int32_t number, const std::uint8_t* image) {
    // Only a record in use (status 0 in all four bytes) is searched.
    const std::uint8_t* status = image + AppointmentRecord::kStatusOffset;
    if (status[0] | status[1] | status[2] | status[3]) return true;
    const std::size_t length = std::min<std::size_t>(
        image[AppointmentRecord::kTextLengthOffset], AppointmentRecord::kMaxTextLength);
    const char* raw = reinterpret_cast<const char*>(image + AppointmentRecord::kTextOffset);
    char text[AppointmentRecord::kMaxTextLength];
    if (!rawMatch) {
      std::memcpy(text, raw, length);
      oemToAnsiInPlace(text, length);
      raw = text;
    }
    if (!matcher.matches(std::string_view(raw, length))) return true;
    Appointment a;
    a.recordNumber = number;
    a.record.read(image);
    if (convert && a.record.textLength > 0)
      oemToAnsiInPlace(a.record.text, static_cast<std::size_t>(a.record.usableTextLength()));
    try {
      hits.push_back(a);
    } catch (const std::bad_alloc&) {
      memory = false;
      return false;
    }
    return true;
  });
  if (!memory) showOutOfMemory();
  if (!scanned || !memory) return false;
  // Hits come in record order; a stable sort keeps that order among equals,
  // as the store's own search does.
  std::stable_sort(hits.begin(), hits.end(), appointmentListBefore);
  std::vector<ListRow> lines;
  lines.reserve(hits.size());
  for (const Appointment& a : hits)
    lines.push_back({a.recordNumber, a.record.date, a.record.startTime,
                     width ? width(a.record) : std::uint16_t{0}});
  return rows->assign(std::move(lines));
}

}  // namespace

bool startIndexedRows(AppointmentStore& store, AppointmentList& query, ListRows* rows) {
  if (query.hasTextFilter || !wholeRange(query) || !store.indexesInUse()) return false;
  IndexKind kind = IndexKind::date;
  std::int16_t id = 0;
  if (query.listKind == kListOneDepartment) {
    kind = IndexKind::department;
    id = query.departmentFrom;
  } else if (query.listKind == kListOneArea) {
    kind = IndexKind::area;
    id = query.areaFrom;
  }
  // Only an index that holds a key for every record in use gives the
  // lines a pass over LUMO.TER would.
  const std::int32_t keys = indexKeyCount(store, kind);
  if (keys < 0) return false;
  std::shared_ptr<IndexedRows> lines;
  try {
    lines = std::make_shared<IndexedRows>(store, kind, id, query.firstDay, query.lastDay);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool whole = kind == IndexKind::date && query.firstDay <= kAllFirstDay &&
                     query.lastDay >= kAllLastDay;
  if (!lines->start(whole ? keys : -1)) return false;
  if (kind == IndexKind::department) query.departmentTo = id;
  if (kind == IndexKind::area) query.areaTo = id;
  rows->assignIndexed(std::move(lines));
  return true;
}

bool fillListRows(AppointmentStore& store, AppointmentList& query, const LineWidth& width,
                  ListRows* rows) {
  rows->clear();
  if (query.hasTextFilter) return scanTextRows(store, query, width, rows);
  const std::int32_t first = query.firstDay;
  const std::int32_t last = query.lastDay;
  if (wholeRange(query)) {
    // What the range query would record in the list.
    switch (query.listKind) {
      case kListOneDepartment: {
        const std::int16_t department = query.departmentFrom;
        query.departmentTo = department;
        return scanRows(
            store,
            [=](const AppointmentRecord& r) {
              return r.department == department && r.date >= first && r.date <= last;
            },
            RowTies::departmentThenArea, width, rows);
      }
      case kListOneArea: {
        const std::int16_t area = query.areaFrom;
        query.areaTo = area;
        return scanRows(
            store,
            [=](const AppointmentRecord& r) {
              return r.area == area && r.date >= first && r.date <= last;
            },
            RowTies::areaThenDepartment, width, rows);
      }
      default:
        return scanRows(
            store, [=](const AppointmentRecord& r) { return r.date >= first && r.date <= last; },
            RowTies::departmentThenArea, width, rows);
    }
  }
  AppointmentList list;
  bool ok;
  switch (query.listKind) {
    case kListOneDepartment:
      ok = store.listByDepartment(list, query.departmentFrom, first, last);
      break;
    case kListOneArea: ok = store.listByArea(list, query.areaFrom, first, last); break;
    default: ok = store.listByDate(list, first, last); break;
  }
  if (!ok) return false;
  query.departmentFrom = list.departmentFrom;
  query.departmentTo = list.departmentTo;
  query.areaFrom = list.areaFrom;
  query.areaTo = list.areaTo;
  return rowsFromList(list, width, rows);
}
