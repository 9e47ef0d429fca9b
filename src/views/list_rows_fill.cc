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
};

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
  // most comparisons.
  std::sort(hits.begin(), hits.end(), [](const ScanHit& a, const ScanHit& b) {
    if (int c = compareDateAndTime(a.date, a.startTime, b.date, b.startTime)) return c < 0;
    if (a.firstTie != b.firstTie) return a.firstTie < b.firstTie;
    if (a.secondTie != b.secondTie) return a.secondTie < b.secondTie;
    return a.recordNumber < b.recordNumber;
  });
  const auto byText = [&texts](const ScanHit& a, const ScanHit& b) {
    return compareListTexts(texts.at(a.text), a.textLength, texts.at(b.text), b.textLength) < 0;
  };
  for (auto run = hits.begin(); run != hits.end();) {
    auto end = run + 1;
    while (end != hits.end() &&
           compareDateAndTime(run->date, run->startTime, end->date, end->startTime) == 0)
      ++end;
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
  for (const ScanHit& hit : hits)
    lines.push_back({hit.recordNumber, hit.date, hit.startTime, hit.width});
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
