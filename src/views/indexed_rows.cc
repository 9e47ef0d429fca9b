// The lines of a list of all time, read from the index as they are shown.
#include "views/indexed_rows.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "store/appointment_scan.h"
#include "store/appointment_store.h"

namespace {

// Rows between the notes a walk leaves of where days begin: a fetch or a
// change walks at most about this far once the list has been walked.
constexpr int kMarkSpacing = 256;
// Lines fetched around the one asked for (whole days, so often more).
constexpr int kBlockRows = 96;
// Days handed to visitDays per walk.
constexpr std::size_t kDaysPerWalk = 4096;

// -1 ranks as 65536, above 32767, the largest 16-bit time, so untimed lines sort behind the timed
// ones.
int timeRank(std::int16_t time) { return time == -1 ? 0x10000 : time; }

}  // namespace

// --- WidthTally ---------------------------------------------------------------

void WidthTally::add(std::uint16_t width) {
  // The table comes with the first width and has a slot for every 16-bit value, so no index into
  // it needs a range check.
  if (counts_.empty()) counts_.assign(65536, 0);
  ++counts_[width];
  if (!stale_ && width > widest_) widest_ = width;
}

void WidthTally::remove(std::uint16_t width) {
  // A width that is not counted is ignored, which keeps the counts from going below zero.
  if (counts_.empty() || counts_[width] == 0) return;
  // The search for the next width down is put off until widest() is asked. With widths 5, 9 and 9,
  // taking out one 9 changes nothing; taking out the second sets stale_, and widest() then steps
  // down from 9 to 5.
  if (--counts_[width] == 0 && width >= widest_) stale_ = true;
}

int WidthTally::widest() const {
  if (stale_) {
    int w = widest_;
    while (w > 0 && counts_[static_cast<std::size_t>(w)] == 0) --w;
    widest_ = w;
    stale_ = false;
  }
  return widest_;
}

void WidthTally::clear() {
  counts_.clear();
  widest_ = 0;
  stale_ = false;
}

// --- IndexedRows ----------------------------------------------------------------

IndexedRows::IndexedRows(AppointmentStore& store, IndexKind kind, std::int16_t id,
                         std::int32_t firstDay, std::int32_t lastDay)
    : store_(store),
      kind_(kind),
      id_(id),
      first_(static_cast<std::uint32_t>(std::max(firstDay, 0))),
      last_(static_cast<std::uint32_t>(std::max(lastDay, 0))) {}

// Date keys open with the day, department and area keys with id_ and then the day. Day last_ + 1
// may be 2^31, which turns into INT_MIN here; such keys sort behind those of INT_MAX, so a walk
// down from there still meets the last listed days.
IndexKey IndexedRows::keyAtDay(std::uint32_t day) const {
  const auto d = static_cast<std::int32_t>(day);
  return kind_ == IndexKind::date ? dateRangeKey(d, 0x00) : shortFirstRangeKey(id_, d, 0x00);
}

// The key the record should stand under in this list's index; orderDay compares it with the key
// the walk gave to tell whether index and record agree.
IndexKey IndexedRows::keyOf(const AppointmentRecord& record) const {
  switch (kind_) {
    case IndexKind::department: return departmentKeyOf(record);
    case IndexKind::area: return areaKeyOf(record);
    case IndexKind::date: break;
  }
  return dateKeyOf(record);
}

bool IndexedRows::takes(const AppointmentRecord& record) const {
  // A negative date turns into 2^31 or more, while last_ is at most INT_MAX, so the range test
  // also turns away days below 0.
  const auto day = static_cast<std::uint32_t>(record.date);
  if (day < first_ || day > last_) return false;
  if (kind_ == IndexKind::department) return record.department == id_;
  if (kind_ == IndexKind::area) return record.area == id_;
  return true;
}

bool IndexedRows::entryOf(const Appointment& a, Entry* entry) const {
  if (!takes(a.record)) return false;
  entry->day = static_cast<std::uint32_t>(a.record.date);
  entry->time = a.record.startTime;
  entry->reference = a.recordNumber;
  entry->key = keyOf(a.record);
  return true;
}

// Number and key must both fit, because a record that moves can have two keys in the index for a
// while: the old one is skipped, the new one under the same number is not.
bool IndexedRows::passedOver(const Entry& entry) const {
  if (placing_ && placing_->reference == entry.reference && placing_->key == entry.key)
    return true;
  if (removed_.empty()) return false;
  const auto found = removed_.find(entry.reference);
  return found != removed_.end() && found->second == entry.key;
}

bool IndexedRows::usable() const {
  if (!store_.isOpen() || !store_.indexesInUse()) return false;
  switch (kind_) {
    case IndexKind::department: return store_.useDepartmentIndex();
    case IndexKind::area: return store_.useAreaIndex();
    case IndexKind::date: break;
  }
  return store_.useDateIndex();
}

// The date index holds the day in bytes 0 to 3 and the start time in 4 and 5; the other two put
// the id in bytes 0 and 1, which moves day and time up by two.
bool IndexedRows::entryOf(const IndexEntry& e, Entry* x) const {
  const std::uint8_t* k = e.key.bytes;
  if (kind_ == IndexKind::date) {
    x->day = static_cast<std::uint32_t>(longFromKeyPart(k));
    x->time = shortFromKeyPart(k + 4);
  } else {
    if (shortFromKeyPart(k) != id_) return false;
    x->day = static_cast<std::uint32_t>(longFromKeyPart(k + 2));
    x->time = shortFromKeyPart(k + 6);
  }
  x->reference = e.reference;
  x->key = e.key;
  return true;
}

// Passed-over keys do not reach the visitor, so the rows its callers count agree with count_,
// which removed() has already lowered. Callers take false as a failed read or an unusable index,
// and a walk that their visitor stopped as a success.
bool IndexedRows::walkUp(std::uint64_t fromDay,
                         const std::function<bool(const Entry&)>& visit) const {
  // A store being closed (the end of the program, a question of it open)
  // gives no lines, and that is no damage.
  if (!usable()) return false;
  if (fromDay > last_) return true;
  const bool ok = store_.visitKeys(
      kind_, keyAtDay(static_cast<std::uint32_t>(fromDay)), AppointmentStore::KeyDirection::up,
      [&](const IndexEntry& e) {
        Entry x;
        if (!entryOf(e, &x)) return false;
        // Keys ascend by day, so the first day past last_ ends the walk; days below 0, read as
        // 2^31 or more, end it too.
        if (x.day > last_) return false;
        if (passedOver(x)) return true;
        return visit(x);
      });
  if (!ok) damaged_ = true;
  return ok;
}

bool IndexedRows::walkDown(std::uint64_t beforeDay,
                           const std::function<bool(const Entry&)>& visit) const {
  if (!usable()) return false;
  if (beforeDay <= first_) return true;
  const bool ok = store_.visitKeys(
      kind_, keyAtDay(static_cast<std::uint32_t>(beforeDay)), AppointmentStore::KeyDirection::down,
      [&](const IndexEntry& e) {
        Entry x;
        if (!entryOf(e, &x)) return false;
        if (x.day < first_) return false;
        // Upwards such a key ends the walk; downwards the listed days are still to come, so it is
        // merely skipped.
        if (x.day > last_) return true;
        if (passedOver(x)) return true;
        return visit(x);
      });
  if (!ok) damaged_ = true;
  return ok;
}

// --- Marks ------------------------------------------------------------------------

void IndexedRows::marksAroundRow(int row, Mark* below, Mark* above) const {
  *below = Mark{first_, 0};
  *above = Mark{last_ + 1, count_};
  // Rows ascend with days; several marks may share a row (empty days).
  auto it = std::upper_bound(marks_.begin(), marks_.end(), row,
                             [](int r, const Mark& m) { return r < m.row; });
  // With marks for day 40 at row 300 and day 90 at row 600, row 450 gets these two, while row 700
  // gets day 90 below and the list's end above. Of several marks at one row the last counts as the
  // one below.
  if (it != marks_.begin()) *below = *(it - 1);
  if (it != marks_.end()) *above = *it;
}

void IndexedRows::marksAroundDay(std::uint32_t day, Mark* below, Mark* above) const {
  *below = Mark{first_, 0};
  *above = Mark{last_ + 1, count_};
  // A mark on `day` itself counts as below, so a walk up from it begins right at that day.
  auto it = std::upper_bound(marks_.begin(), marks_.end(), day,
                             [](std::uint32_t d, const Mark& m) { return d < m.day; });
  if (it != marks_.begin()) *below = *(it - 1);
  if (it != marks_.end()) *above = *it;
}

bool IndexedRows::note(std::uint32_t day, int row, bool keep) const {
  // The first day needs no mark: the lookups supply first_ at row 0 themselves, as they do last_ +
  // 1 at count_.
  if (day <= first_ || day > last_) return false;
  auto it = std::lower_bound(marks_.begin(), marks_.end(), day,
                             [](const Mark& m, std::uint32_t d) { return m.day < d; });
  if (it != marks_.end() && it->day == day) {
    // Two walks that count a day's beginning differently: the index lost
    // or gained keys behind the list's back.
    if (it->row != row) damaged_ = true;
    return false;
  }
  if (!keep) return false;
  marks_.insert(it, Mark{day, row});
  return true;
}

// The day's own mark stays, since a line in or out does not move where its day begins. With day 40
// at row 300 and day 90 at row 600, a line added on day 40 leaves 300 and makes the other 601.
void IndexedRows::shiftMarks(std::uint32_t afterDay, int by) {
  auto it = std::upper_bound(marks_.begin(), marks_.end(), afterDay,
                             [](std::uint32_t d, const Mark& m) { return d < m.day; });
  for (; it != marks_.end(); ++it) it->row += by;
}

// --- Counting and walking ahead -------------------------------------------------------

bool IndexedRows::start(std::int32_t knownKeys) {
  // Taken before the index is opened, so that a repair from here on, even one made while opening
  // it, makes stale() true.
  repairsAtStart_ = store_.indexRepairs();
  const bool open = kind_ == IndexKind::date         ? store_.useDateIndex()
                    : kind_ == IndexKind::department ? store_.useDepartmentIndex()
                                                     : store_.useAreaIndex();
  if (!open || !store_.indexesInUse()) return false;
  if (knownKeys >= 0 && kind_ == IndexKind::date && first_ == 0 &&
      last_ == static_cast<std::uint32_t>(INT_MAX)) {
    // Keys of days below 0 (a damaged record) sort last as the key holds
    // them; the list does not show them.
    int below = 0;
    if (!store_.visitKeys(kind_, dateRangeKey(INT_MIN, 0x00), AppointmentStore::KeyDirection::up,
                          [&](const IndexEntry&) {
                            ++below;
                            return true;
                          }))
      return false;
    // 1000 known keys with 3 below day 0 give 997 lines. No marks are left this way, and
    // marksDone_ stays false so that markStretch can walk the list later.
    count_ = knownKeys - below;
    damaged_ = false;
    return true;
  }
  // One walk counts and leaves its marks.
  count_ = 0;
  int rows = 0;
  int lastNote = 0;
  bool have = false;
  std::uint32_t current = 0;
  if (!walkUp(first_, [&](const Entry& x) {
        // Days of 200, 100 and 50 lines begin at rows 0, 200 and 300: row 200 is too near the
        // start for a mark, row 300 gets one because it is at least 256 further on.
        if (have && x.day != current && note(x.day, rows, rows - lastNote >= kMarkSpacing))
          lastNote = rows;
        have = true;
        current = x.day;
        ++rows;
        return true;
      }))
    return false;
  count_ = rows;
  marksDone_ = true;
  damaged_ = false;
  return true;
}

bool IndexedRows::markStretch(int steps) {
  if (marksDone_) return false;
  if (!usable()) {
    marksDone_ = true;
    return false;
  }
  Mark from{first_, 0};
  // The frontier is kept as a day and its row read from the mark noted there, because inserted()
  // and removed() shift marks between stretches; a row kept apart would go out of date.
  if (frontierDay_ > first_) {
    Mark above;
    marksAroundDay(static_cast<std::uint32_t>(frontierDay_), &from, &above);
  }
  int r = from.row;
  int walked = 0;
  int lastNote = r;
  bool have = false;
  bool stopped = false;
  std::uint32_t current = 0;
  const bool ok = walkUp(from.day, [&](const Entry& x) {
    if (have && x.day != current) {
      // A stretch ends at a change of day, since a mark needs the row where a day begins. With 500
      // steps from row 0 and a day over rows 450 to 699, it stops at row 700.
      if (walked >= steps) {
        note(x.day, r);
        frontierDay_ = x.day;
        stopped = true;
        return false;
      }
      if (note(x.day, r, r - lastNote >= kMarkSpacing)) lastNote = r;
    }
    have = true;
    current = x.day;
    ++r;
    ++walked;
    return true;
  });
  if (!ok || !stopped) {
    // A failed walk ends the marking as well, so that the caller does not go on asking. After a
    // full walk r must equal count_.
    marksDone_ = true;
    if (ok && r != count_) damaged_ = true;
    return false;
  }
  return true;
}

bool IndexedRows::measureStretch(int records, const LineWidth& width) {
  if (measuredTo_ < 0) return false;
  if (!usable()) {
    measuredTo_ = -1;
    return false;
  }
  std::int32_t next = -1;
  const bool ok = scanAppointmentStretch(
      store_, measuredTo_, records,
      [&](const Appointment& a) {
        // Without a width function a line is tallied with width 0.
        if (takes(a.record)) widths_.add(width ? width(a.record) : std::uint16_t{0});
      },
      &next);
  // A failed scan ends the pass like a finished one; from then on inserted() and removed() tally
  // whatever record they are given.
  measuredTo_ = ok ? next : -1;
  return measuredTo_ >= 0;
}

// Either flag calls for a new list, but damaged() reports damaged_ alone, so a read at a bad
// moment is not laid to the index.
bool IndexedRows::stale() const {
  return damaged_ || unsettled_ || store_.indexRepairs() != repairsAtStart_;
}

// --- Days ---------------------------------------------------------------------------

void IndexedRows::orderDay(std::vector<Entry>& day, const Entry* newest,
                           std::vector<ListRow>* lines, int* newestAt) const {
  struct Item {
    const Entry* entry;
    std::uint64_t arrival;
    Appointment stored;
  };
  std::vector<Item> items;
  items.reserve(day.size() + 1);
  for (const Entry& e : day) {
    // Lines that were there from the start get arrival 0 and so come before those numbered from 1;
    // the newest gets the largest value to stand behind them all.
    const auto found = arrivals_.find(e.reference);
    items.push_back({&e, found == arrivals_.end() ? 0 : found->second, Appointment()});
  }
  if (newest) items.push_back({newest, std::numeric_limits<std::uint64_t>::max(), Appointment()});
  // Lines that came in while the list was open go behind the others, in
  // the order they came; the rest keep the index's order.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.arrival < b.arrival; });
  for (Item& item : items) {
    item.stored.recordNumber = item.entry->reference;
    // A line that cannot be read stays in the day: dropping it would make the day shorter than the
    // rows counted for it.
    if (!usable()) {
      unsettled_ = true;
      continue;
    }
    const bool read = store_.readAppointment(&item.stored);
    if (!read || item.stored.record.status != 0 || keyOf(item.stored.record) != item.entry->key) {
      // The index does not fit its record: damaged, or read in the middle
      // of a change (a question of it open meanwhile).
      if (store_.inChange()) {
        unsettled_ = true;
      } else {
        damaged_ = true;
      }
      // With length 0 the line sorts by an empty text instead of by one that may belong to another
      // version.
      item.stored.record.textLength = 0;
    }
  }
  // Being stable, this sort leaves arrival and then index order standing among equals. Of "B" and
  // "A" from the index and an "A" that came in later, all at 540, it makes index "A", later "A",
  // "B".
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    const int ta = timeRank(a.entry->time);
    const int tb = timeRank(b.entry->time);
    if (ta != tb) return ta < tb;
    const AppointmentRecord& ra = a.stored.record;
    const AppointmentRecord& rb = b.stored.record;
    return compareListTexts(ra.text, ra.usableTextLength(), rb.text, rb.usableTextLength()) < 0;
  });
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Entry& e = *items[i].entry;
    // A position in `lines`; placeFor hands in an empty vector, so there it is the offset within
    // the day.
    if (newest && &e == newest && newestAt) *newestAt = static_cast<int>(lines->size());
    lines->push_back(ListRow{e.reference, static_cast<std::int32_t>(e.day), e.time, 0});
  }
}

// `day` must lie in first_ .. last_, as it does once takes() has accepted it; otherwise the
// unsigned distances to the marks could wrap. A day without entries still gives a row, the one its
// first line would have.
bool IndexedRows::collectDay(std::uint32_t day, std::vector<Entry>* entries, int* firstRow) const {
  entries->clear();
  Mark below, above;
  marksAroundDay(day, &below, &above);
  // Without knowing where the day lies between the two, the nearer one by
  // days is the better guess.
  const bool up = day - below.day <= static_cast<std::uint64_t>(above.day) - day;
  // Day 50 between marks at 40 and 90 is 10 from one and 40 from the other, so the walk goes up.
  // Here r counts the entries of earlier days and ends at the row where `day` begins.
  if (up) {
    int r = below.row;
    int lastNote = r;
    bool have = false;
    std::uint32_t current = 0;
    if (!walkUp(below.day, [&](const Entry& x) {
          if (x.day > day) {
            note(x.day, r + static_cast<int>(entries->size()));
            return false;
          }
          if (x.day == day) {
            if (entries->empty()) note(day, r);
            entries->push_back(x);
            return true;
          }
          if (have && x.day != current && note(x.day, r, r - lastNote >= kMarkSpacing))
            lastNote = r;
          have = true;
          current = x.day;
          ++r;
          return true;
        }))
      return false;
    *firstRow = r;
    return true;
  }
  // r falls by one with each entry, so when the day changes it stands at the first row of the day
  // just left, which is what a mark needs.
  int r = above.row;
  int lastNote = r;
  bool have = false;
  std::uint32_t current = 0;
  if (!walkDown(above.day, [&](const Entry& x) {
        if (x.day < day) return false;
        if (have && x.day != current) {
          // `current` begins at r.
          if (current != day && note(current, r, lastNote - r >= kMarkSpacing)) lastNote = r;
        }
        have = true;
        current = x.day;
        --r;
        if (x.day == day) entries->push_back(x);
        return true;
      }))
    return false;
  // The walk down gathered the day backwards, and orderDay relies on index order for lines that
  // sort equal.
  std::reverse(entries->begin(), entries->end());
  *firstRow = r;
  if (have && current == day) note(day, r);
  return true;
}

void IndexedRows::fetch(int row) const {
  if (row >= blockFirst_ && row < blockFirst_ + static_cast<int>(block_.size())) return;
  // Emptied before the walk, so that after a failed fetch at() gives an empty row and not lines of
  // another place.
  block_.clear();
  blockFirst_ = 0;
  Mark below, above;
  marksAroundRow(row, &below, &above);
  // Nearness is measured in rows, the number of entries to walk: row 400 between marks at 300 and
  // 600 is reached from below.
  if (row - below.row <= above.row - row) {
    fetchUp(below, row);
  } else {
    fetchDown(above, row);
  }
}

bool IndexedRows::fetchUp(const Mark& from, int row) const {
  if (!usable()) return false;
  const int low = row - kBlockRows;
  const int high = row + kBlockRows;
  int r = from.row;  // the row of the next entry
  int lastNote = r;
  std::vector<Entry> day;
  std::uint32_t current = 0;
  bool done = false;
  std::vector<ListRow> lines;
  int linesFirst = -1;
  // `day` is whole and begins at r.
  const auto finish = [&]() {
    const int begin = r;
    r += static_cast<int>(day.size());
    // Days that touch the window are kept whole, earlier ones merely counted. For row 1000 the
    // window is 904 to 1096, and a day over rows 880 to 909 makes the block begin at 880.
    if (r > low && begin < high) {
      if (linesFirst < 0) {
        linesFirst = begin;
        note(current, begin);
      }
      orderDay(day, nullptr, &lines, nullptr);
      if (r > row && r >= high) done = true;
    } else if (begin >= high) {
      done = true;
    }
    day.clear();
  };
  const bool ok = walkUp(from.day, [&](const Entry& x) {
    if (!day.empty() && x.day != current) {
      finish();
      if (done) {
        note(x.day, r);
        return false;
      }
      if (note(x.day, r, r - lastNote >= kMarkSpacing)) lastNote = r;
    }
    current = x.day;
    day.push_back(x);
    return true;
  });
  if (!ok) return false;
  if (!done) {
    // No later day comes to close the last one, so it is finished here.
    if (!day.empty()) finish();
    // The index ended: it must have given exactly the lines counted.
    if (!done && r != count_) damaged_ = true;
  }
  // The count promised this row but the walk gave no line for it, so index and count disagree.
  if (linesFirst < 0 || row >= linesFirst + static_cast<int>(lines.size())) {
    damaged_ = true;
    return false;
  }
  blockFirst_ = linesFirst;
  block_ = std::move(lines);
  return true;
}

bool IndexedRows::fetchDown(const Mark& from, int row) const {
  if (!usable()) return false;
  const int low = row - kBlockRows;
  const int high = row + kBlockRows;
  int r = from.row;  // where the lines walked so far begin
  int lastNote = r;
  std::vector<Entry> day;
  std::uint32_t current = 0;
  bool done = false;
  // Days gathered from the top down; put in order at the end.
  std::vector<std::vector<ListRow>> days;
  int linesEnd = -1;
  const auto finish = [&]() {
    const int end = r;
    const int begin = r - static_cast<int>(day.size());
    r = begin;
    if (begin < high && end > low) {
      // Going down, the first day that touches the window is the latest one, so its end is the end
      // of the block.
      if (linesEnd < 0) linesEnd = end;
      std::reverse(day.begin(), day.end());
      days.emplace_back();
      orderDay(day, nullptr, &days.back(), nullptr);
      note(current, begin);
      if (begin <= row && begin <= low) done = true;
    } else if (end <= low) {
      done = true;
    }
    if (note(current, begin, lastNote - begin >= kMarkSpacing)) lastNote = begin;
    day.clear();
  };
  const bool ok = walkDown(from.day, [&](const Entry& x) {
    if (!day.empty() && x.day != current) {
      finish();
      if (done) return false;
    }
    current = x.day;
    day.push_back(x);
    return true;
  });
  if (!ok) return false;
  if (!done) {
    if (!day.empty()) finish();
    // After a walk down to the list's first key r must be 0; anything else means that the index
    // and the row it started from disagree.
    if (!done && r != 0) damaged_ = true;
  }
  std::vector<ListRow> lines;
  for (auto it = days.rbegin(); it != days.rend(); ++it)
    lines.insert(lines.end(), it->begin(), it->end());
  const int linesFirst = linesEnd - static_cast<int>(lines.size());
  if (linesEnd < 0 || row < linesFirst || row >= linesEnd) {
    damaged_ = true;
    return false;
  }
  blockFirst_ = linesFirst;
  block_ = std::move(lines);
  return true;
}

ListRow IndexedRows::at(int row) const {
  if (row < 0 || row >= count_) return ListRow{};
  fetch(row);
  // Asked again because the fetch may have failed and left the block empty.
  if (row < blockFirst_ || row >= blockFirst_ + static_cast<int>(block_.size())) return ListRow{};
  return block_[static_cast<std::size_t>(row - blockFirst_)];
}

int IndexedRows::rowOf(const Appointment& a) const {
  Entry e;
  if (!entryOf(a, &e) || passedOver(e)) return -1;
  // The fetched days answer when they hold the day.
  if (!block_.empty() && block_.front().date <= a.record.date &&
      block_.back().date >= a.record.date) {
    for (std::size_t i = 0; i < block_.size(); ++i)
      if (block_[i].recordNumber == e.reference &&
          static_cast<std::uint32_t>(block_[i].date) == e.day && block_[i].startTime == e.time)
        return blockFirst_ + static_cast<int>(i);
  }
  std::vector<Entry> day;
  int firstRow = 0;
  if (!collectDay(e.day, &day, &firstRow)) return -1;
  // The whole key is compared, so a version whose key has left the index is not found through
  // another entry of the same record on that day.
  const bool listed = std::any_of(day.begin(), day.end(), [&](const Entry& x) {
    return x.reference == e.reference && x.key == e.key;
  });
  if (!listed) return -1;
  std::vector<ListRow> lines;
  orderDay(day, nullptr, &lines, nullptr);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].recordNumber == e.reference) return firstRow + static_cast<int>(i);
  return -1;
}

int IndexedRows::rowOfRecord(std::int32_t recordNumber) const {
  Appointment a;
  a.recordNumber = recordNumber;
  if (!store_.readAppointment(&a) || a.record.status != 0) return -1;
  return rowOf(a);
}

int IndexedRows::placeFor(const Appointment& now) const {
  Entry e;
  if (!entryOf(now, &e)) return -1;
  // The new key is in the index already but not yet in count_ or the marks, so the walk passes it
  // over and orderDay adds it as the newest. placing_ points to a local and must be cleared before
  // returning. With the day at row 300 and two lines ahead of it, the result is 302.
  placing_ = &e;
  std::vector<Entry> day;
  int firstRow = 0;
  const bool ok = collectDay(e.day, &day, &firstRow);
  int at = 0;
  std::vector<ListRow> lines;
  if (ok) orderDay(day, &e, &lines, &at);
  placing_ = nullptr;
  return ok ? firstRow + at : -1;
}

void IndexedRows::inserted(const Appointment& now, std::uint16_t width) {
  Entry e;
  if (!entryOf(now, &e)) return;
  ++count_;
  shiftMarks(e.day, 1);
  arrivals_[e.reference] = nextArrival_++;
  // Forgets an earlier removal, so that a record coming back under its former key is not passed
  // over.
  removed_.erase(e.reference);
  block_.clear();
  // A record the width pass has yet to reach is left to it, or it would be tallied twice: with
  // measuredTo_ at 500, record 120 is added here and record 700 by the pass.
  if (measuredTo_ < 0 || now.recordNumber < measuredTo_) widths_.add(width);
}

void IndexedRows::removed(const Appointment& old, std::uint16_t width) {
  Entry e;
  if (!entryOf(old, &e)) return;
  --count_;
  shiftMarks(e.day, -1);
  // Until the record is inserted again, walks pass this key over and so agree with the lowered
  // count_, whether or not the store has taken it out.
  removed_[e.reference] = e.key;
  arrivals_.erase(e.reference);
  block_.clear();
  if (measuredTo_ < 0 || old.recordNumber < measuredTo_) widths_.remove(width);
}

bool IndexedRows::visitDays(
    int fromRow, const std::function<bool(std::int32_t date, int firstRow, int rows)>& visit) const {
  struct Day {
    std::uint32_t day;
    int first;
    int rows;
  };
  Mark from, above;
  marksAroundRow(std::max(fromRow, 0), &from, &above);
  for (;;) {
    // The walk gathers days first: the visit may fetch lines, which walks
    // the same index.
    std::vector<Day> days;
    int r = from.row;
    bool more = false;
    Mark next{0, 0};
    const bool ok = walkUp(from.day, [&](const Entry& x) {
      if (days.empty() || days.back().day != x.day) {
        // A walk gathers at most 4096 days; the next day found is kept with its row as the start
        // of the following walk.
        if (days.size() >= kDaysPerWalk) {
          next = Mark{x.day, r};
          more = true;
          return false;
        }
        note(x.day, r, false);
        days.push_back(Day{x.day, r, 0});
      }
      ++days.back().rows;
      ++r;
      return true;
    });
    if (!ok) return false;
    if (more) note(next.day, next.row);
    for (const Day& d : days) {
      // The mark started from may lie before fromRow. For fromRow 450, a day of 150 lines from row
      // 300 ends at 449 and is left out.
      if (d.first + d.rows <= fromRow) continue;
      // A visitor that has seen enough still gives true; false is kept for a failed walk.
      if (!visit(static_cast<std::int32_t>(d.day), d.first, d.rows)) return true;
    }
    if (!more) return true;
    from = next;
  }
}
