// The compact lines of a list window.
#include "views/list_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/prompts.h"
#include "views/indexed_rows.h"

namespace {

// 0x10000 lies above every 16-bit time, so untimed lines rank last within their date.
int timeRank(std::int16_t time) { return time == -1 ? 0x10000 : time; }

}  // namespace

int compareDateAndTime(std::int32_t dateA, std::int16_t timeA, std::int32_t dateB,
                       std::int16_t timeB) {
  // Dates are compared, not subtracted, because the difference of two 32-bit dates can overflow;
  // the time ranks are small enough to subtract.
  if (dateA != dateB) return dateA < dateB ? -1 : 1;
  return timeRank(timeA) - timeRank(timeB);
}

int compareListTexts(const char* a, int lengthA, const char* b, int lengthB) {
  const int n = std::min(lengthA, lengthB);
  const int c = n > 0 ? std::memcmp(a, b, static_cast<std::size_t>(n)) : 0;
  // With an equal common part the lengths decide: "Ab" against "Abc" gives 2 - 3 = -1, so the
  // prefix comes first.
  return c != 0 ? c : lengthA - lengthB;
}

int ListRows::count() const {
  return indexed_ ? indexed_->count() : static_cast<int>(rows_.size());
}

ListRow ListRows::at(int row) const {
  if (indexed_) return indexed_->at(row);
  return rows_[static_cast<std::size_t>(row)];
}

void ListRows::assignIndexed(std::shared_ptr<IndexedRows> lines) {
  // Clearing first drops the lines held here and their marks, so the two sources are never filled
  // together.
  clear();
  indexed_ = std::move(lines);
}

bool ListRows::contains(std::int32_t recordNumber) const {
  if (indexed_) return indexed_->rowOfRecord(recordNumber) >= 0;
  return recordNumber >= 0 && static_cast<std::size_t>(recordNumber) < present_.size() &&
         present_[static_cast<std::size_t>(recordNumber)];
}

void ListRows::mark(std::int32_t recordNumber, bool present) {
  if (recordNumber < 0) return;
  const auto at = static_cast<std::size_t>(recordNumber);
  if (at >= present_.size()) {
    // A number beyond the table already counts as not listed, so unmarking it needs no growth.
    if (!present) return;
    // Grows by at least half, so that rising record numbers don't resize it each time: at size
    // 100, number 100 gives max(101, 150) = 150.
    present_.resize(std::max(at + 1, present_.size() + present_.size() / 2));
  }
  present_[at] = present;
}

int ListRows::find(std::int32_t recordNumber, std::int32_t date, std::int16_t startTime) const {
  if (indexed_) return indexed_->rowOfRecord(recordNumber);
  if (!contains(recordNumber)) return -1;
  const auto low = std::lower_bound(rows_.begin(), rows_.end(), 0, [&](const ListRow& row, int) {
    return compareDateAndTime(row.date, row.startTime, date, startTime) < 0;
  });
  // Lines of equal date and time are ordered by text, not record number, so they are checked one
  // by one.
  for (auto it = low; it != rows_.end() &&
                      compareDateAndTime(it->date, it->startTime, date, startTime) == 0;
       ++it) {
    if (it->recordNumber == recordNumber) return static_cast<int>(it - rows_.begin());
  }
  // Listed under other keys than the caller knows: look everywhere.
  return indexOfRecord(recordNumber);
}

int ListRows::indexOfRecord(std::int32_t recordNumber) const {
  if (indexed_) return indexed_->rowOfRecord(recordNumber);
  if (!contains(recordNumber)) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].recordNumber == recordNumber) return static_cast<int>(i);
  return -1;
}

// Two binary searches on the keys held here bound the run of equal date and time; a third, by
// text, reads one record per step, at most 4 for a run of 8 lines.
int ListRows::insertPosition(const AppointmentRecord& record, const RecordReader& read) const {
  // The lines of the same date and time, then among those by text.
  auto low = std::lower_bound(rows_.begin(), rows_.end(), 0, [&](const ListRow& row, int) {
    return compareDateAndTime(row.date, row.startTime, record.date, record.startTime) < 0;
  });
  auto high = std::upper_bound(low, rows_.end(), 0, [&](int, const ListRow& row) {
    return compareDateAndTime(record.date, record.startTime, row.date, row.startTime) < 0;
  });
  const int length = record.usableTextLength();
  AppointmentRecord other;
  // Lines of the run before `low` don't sort after `record`, those from `high` on do. An equal
  // text moves `low` past it, which puts the newcomer behind its equals.
  while (low < high) {
    const auto middle = low + (high - low) / 2;
    bool after = false;  // whether the line at `middle` sorts after `record`
    if (read && read(middle->recordNumber, &other))
      after = compareListTexts(record.text, length, other.text, other.usableTextLength()) < 0;
    if (after) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return static_cast<int>(low - rows_.begin());
}

bool ListRows::reserveFor(std::int32_t recordNumber) {
  try {
    // Both allocations happen before any line changes, so a failure leaves the lines intact. A
    // full vector of 100 lines gets room for 100 + 50 + 16 = 166; the 16 gives an empty one a
    // start.
    if (rows_.size() == rows_.capacity()) rows_.reserve(rows_.size() + rows_.size() / 2 + 16);
    if (recordNumber >= 0 && static_cast<std::size_t>(recordNumber) >= present_.size())
      present_.resize(std::max(static_cast<std::size_t>(recordNumber) + 1,
                               present_.size() + present_.size() / 2));
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  return true;
}

void ListRows::insertAt(int row, const ListRow& line) {
  rows_.insert(rows_.begin() + row, line);
  mark(line.recordNumber, true);
  // A stale maximum is left alone, since widest() will measure all lines again anyway.
  if (!widestStale_) widest_ = std::max<int>(widest_, line.width);
}

void ListRows::removeAt(int row) {
  // Copied, because erase moves the following lines over this slot while the number and width are
  // still needed.
  const ListRow line = rows_[static_cast<std::size_t>(row)];
  rows_.erase(rows_.begin() + row);
  mark(line.recordNumber, false);
  // Only removing a line as wide as the maximum can lower it; the pass over the lines waits until
  // widest() is asked.
  if (line.width >= widest_) widestStale_ = true;
}

void ListRows::clear() {
  indexed_.reset();
  rows_.clear();
  rows_.shrink_to_fit();
  present_.clear();
  present_.shrink_to_fit();
  widest_ = 0;
  widestStale_ = false;
}

bool ListRows::assign(std::vector<ListRow> lines) {
  // The old lines go before the new table is allocated, so when memory runs out the list ends up
  // empty, not as it was.
  clear();
  std::int32_t highest = 0;
  for (const ListRow& line : lines) highest = std::max(highest, line.recordNumber);
  try {
    // Sized once for the highest number, so the marking below never has to grow it; an empty list
    // still gets one entry.
    present_.assign(static_cast<std::size_t>(highest) + 1, false);
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  rows_ = std::move(lines);
  for (const ListRow& line : rows_) mark(line.recordNumber, true);
  widestStale_ = true;
  return true;
}

int ListRows::widest() const {
  if (indexed_) return indexed_->widest();
  if (widestStale_) {
    widest_ = 0;
    for (const ListRow& line : rows_) widest_ = std::max<int>(widest_, line.width);
    widestStale_ = false;
  }
  return widest_;
}
