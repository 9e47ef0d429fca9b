// The lines of a list of all time (every appointment, or every one of a
// department or an area) read from the store's index as the window shows
// them, instead of being gathered and sorted whole before the first line
// appears.
//
// The index walks its keys by date, start time (as the key holds it),
// department and area, then record number: the order the list shows
// except inside a day, where lines stand by start time (untimed last)
// and, at equal times, by text. A day's keys are therefore always read
// whole and put in that order before its lines are handed out; the lines
// of a day that sort equal keep the index's order, as in the list filled
// at once. An appointment that comes in while the list is open goes behind
// every line of its day, time and text, as the list filled at once places
// it: its key's place in the index does not count.
//
// Positions: the count is known from the start (the index's key count for
// every appointment, one walk for a department or an area), and the row
// at which a day begins is noted now and then as walks pass it (a day and
// the number of lines before it). Fetching a line walks from the nearest
// note, the list's beginning or its end, and keeps the days fetched until
// the next change. Changes keep the notes right: a line in or out moves
// the notes of later days by one.
//
// The window tells of every change it takes up (removed with the version
// that was listed, before the store takes its keys out; placeFor and
// inserted with the version now stored, whose keys are in already). A line
// whose key is still in the index but was told removed is passed over.
//
// The widest line: the widths of every line are tallied by a pass over
// LUMO.TER that the window runs a stretch at a time (measureStretch);
// until it is done the widest is that of the lines measured so far.
//
// What the index gives is checked against the records read for the lines
// shown; a key whose record does not carry it, a walk that ends before the
// count or goes beyond it, or a repair of the indexes meanwhile makes
// `stale` true: the window then fills the list anew.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "store/appointment_keys.h"
#include "store/appointment_record.h"
#include "views/list_rows.h"

class AppointmentStore;
struct IndexEntry;

// The widths of a list's lines, by number of lines of each width, so that
// the widest stays known as lines go.
class WidthTally {
 public:
  void add(std::uint16_t width);
  void remove(std::uint16_t width);
  int widest() const;
  void clear();

 private:
  std::vector<std::int32_t> counts_;
  mutable int widest_ = 0;
  mutable bool stale_ = false;
};

class IndexedRows {
 public:
  // The lines of every appointment whose key in the index of `kind` lies
  // in the days `firstDay` .. `lastDay` (both at least 0), for `kind`
  // department or area those of `id` alone.
  IndexedRows(AppointmentStore& store, IndexKind kind, std::int16_t id, std::int32_t firstDay,
              std::int32_t lastDay);

  // Counts the lines: `knownKeys` is the index's key count when it is
  // complete and the range is every day (the whole list), else -1 and the
  // lines are counted by one walk. False when a read was declined.
  bool start(std::int32_t knownKeys);

  int count() const { return count_; }
  // Line `row`; record number 0 when it lies beyond what the index gave.
  ListRow at(int row) const;
  // The row of `a` as listed now (its keys as given), or -1.
  int rowOf(const Appointment& a) const;
  // The row of record `recordNumber` as it is stored now, or -1.
  int rowOfRecord(std::int32_t recordNumber) const;
  // Whether `record` (a stored version) is one of the list's: its day and,
  // for a department or an area list, its department or area.
  bool takes(const AppointmentRecord& record) const;

  // Where `now` goes (its keys in the index already); -1 when it is not
  // one of the list's. Then `inserted` with the same version.
  int placeFor(const Appointment& now) const;
  void inserted(const Appointment& now, std::uint16_t width);
  // After rowOf found `old`, which the store is taking out.
  void removed(const Appointment& old, std::uint16_t width);

  // Walks on where no walk went yet, noting where days begin, for about
  // `steps` keys. False when the whole list has been walked.
  bool markStretch(int steps);
  // Measures `records` more records of LUMO.TER for the widest line. False
  // when the pass is done (or a read was declined: the widest is then
  // that of the lines measured).
  bool measureStretch(int records, const LineWidth& width);
  bool measured() const { return measuredTo_ < 0; }
  int widest() const { return widths_.widest(); }

  // The days passed so far to a walk that knows only where dates change
  // (type-to-find): `visit(date, firstRow, rows)` for each day from the one
  // of `fromRow` on, until it gives false or the list ends.
  bool visitDays(int fromRow,
                 const std::function<bool(std::int32_t date, int firstRow, int rows)>& visit) const;

  // What was read does not fit the index any more (see above).
  bool stale() const;
  // The index itself gave what cannot be (not a read in the middle of a
  // change): to be reported to the store.
  bool damaged() const { return damaged_; }

 private:
  struct Entry {
    std::uint32_t day;
    std::int16_t time;
    std::int32_t reference;
    IndexKey key;
  };
  // Where a day begins: its lines start at `row`.
  struct Mark {
    std::uint32_t day;
    int row;
  };

  // The store and the index are open and read by index.
  bool usable() const;
  IndexKey keyAtDay(std::uint32_t day) const;
  IndexKey keyOf(const AppointmentRecord& record) const;
  bool entryOf(const Appointment& a, Entry* entry) const;
  bool passedOver(const Entry& entry) const;
  // The entry of an index key; false for a key of another department or
  // area (the walk has left this list's keys).
  bool entryOf(const IndexEntry& e, Entry* x) const;
  // Every listed entry from the first of day `fromDay` upwards, or from the
  // last before day `beforeDay` downwards, until `visit` gives false.
  bool walkUp(std::uint64_t fromDay, const std::function<bool(const Entry&)>& visit) const;
  bool walkDown(std::uint64_t beforeDay, const std::function<bool(const Entry&)>& visit) const;
  // The nearest marks at or below and above `row` (the list's ends count
  // as marks), and the same around day `day`.
  void marksAroundRow(int row, Mark* below, Mark* above) const;
  void marksAroundDay(std::uint32_t day, Mark* below, Mark* above) const;
  // Notes that day `day` begins at `row` (with `keep`, else only checks it
  // against a note there); true when a note was added.
  bool note(std::uint32_t day, int row, bool keep = true) const;
  void shiftMarks(std::uint32_t afterDay, int by);
  // The lines of one day's entries (index order) in list order; `newest`
  // (when not null) is placed as one that came in last.
  void orderDay(std::vector<Entry>& day, const Entry* newest, std::vector<ListRow>* lines,
                int* newestAt) const;
  // The day of `day` whole, with the row it begins at; false when a read
  // was declined.
  bool collectDay(std::uint32_t day, std::vector<Entry>* entries, int* firstRow) const;
  void fetch(int row) const;
  bool fetchUp(const Mark& from, int row) const;
  bool fetchDown(const Mark& from, int row) const;

  AppointmentStore& store_;
  IndexKind kind_;
  std::int16_t id_;
  std::uint32_t first_;
  std::uint32_t last_;
  int count_ = 0;
  int repairsAtStart_ = 0;
  mutable bool damaged_ = false;
  // A record that did not fit its key while a change was under way.
  mutable bool unsettled_ = false;

  mutable std::vector<Mark> marks_;  // ascending by day
  // Where markStretch goes on: the day up to which the list was walked.
  std::uint64_t frontierDay_ = 0;
  bool marksDone_ = false;

  // Lines told removed whose key the index may still hold: record -> key.
  std::unordered_map<std::int32_t, IndexKey> removed_;
  // Lines that came in while the list is open, in the order they came.
  std::unordered_map<std::int32_t, std::uint64_t> arrivals_;
  std::uint64_t nextArrival_ = 1;
  // The entry placeFor is placing, passed over by its walks.
  mutable const Entry* placing_ = nullptr;

  // The days fetched last: lines blockFirst_ .. blockFirst_ + size - 1.
  mutable int blockFirst_ = 0;
  mutable std::vector<ListRow> block_;

  WidthTally widths_;
  // The next record of the width pass; -1 when it is done.
  std::int32_t measuredTo_ = 1;
};
