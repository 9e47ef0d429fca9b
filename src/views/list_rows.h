// The lines of a list window as it keeps them: per line only the record
// number, the sort keys date and start time, and the line's measured width;
// the rest of an appointment is read from the store when its line is shown.
// A list of every appointment of a large store thus costs 12 bytes a line.
//
// The order is that of AppointmentList (store/appointment_list.h): by date,
// then start time (untimed last), equal times by text, and an appointment
// inserted later goes behind every line that does not sort after it. Texts
// are needed only to place an appointment among lines of the same date and
// time, and those few are read through a `RecordReader`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "store/appointment_record.h"

struct ListRow {
  std::int32_t recordNumber = 0;
  std::int32_t date = 0;
  std::int16_t startTime = -1;
  // The line's width in pixels as the window measured it.
  std::uint16_t width = 0;
};

// Reads the stored record `recordNumber`, text in memory form. False when it
// cannot be read or is not in use.
using RecordReader = std::function<bool(std::int32_t recordNumber, AppointmentRecord* record)>;
// The width of an appointment's line, measured by the window that shows it.
using LineWidth = std::function<std::uint16_t(const AppointmentRecord& record)>;

// The order of two records by date and start time alone: negative, 0 or
// positive. Untimed (-1) comes after every time of the same date.
int compareDateAndTime(std::int32_t dateA, std::int16_t timeA, std::int32_t dateB,
                       std::int16_t timeB);
// The text order of AppointmentList: byte by byte as unsigned, a prefix
// first.
int compareListTexts(const char* a, int lengthA, const char* b, int lengthB);

class IndexedRows;

// The lines are either held here or, for a list of all time, read from the
// store's index as they are asked for (views/indexed_rows.h); the reading
// functions below answer for both. Changing single lines (insertPosition,
// insertAt, removeAt) is for the lines held here; lines read from the
// index change through IndexedRows.
class ListRows {
 public:
  int count() const;
  bool empty() const { return count() == 0; }
  ListRow at(int row) const;
  std::int32_t recordAt(int row) const { return at(row).recordNumber; }

  // The lines read from the index, or null when they are held here.
  IndexedRows* indexed() const { return indexed_.get(); }
  void assignIndexed(std::shared_ptr<IndexedRows> lines);

  // Whether a line shows record `recordNumber`.
  bool contains(std::int32_t recordNumber) const;
  // The line of record `recordNumber`, or -1. `date` and `startTime` are the
  // record's as it was listed (the version a removal notice carries); with
  // them the search looks at the lines of that date and time only.
  int find(std::int32_t recordNumber, std::int32_t date, std::int16_t startTime) const;
  // The same without the keys: a pass over every line.
  int indexOfRecord(std::int32_t recordNumber) const;

  // Where `record` goes: behind every line that does not sort after it.
  // Lines of the same date and time are read through `read`; one that
  // cannot be read counts as sorting before.
  int insertPosition(const AppointmentRecord& record, const RecordReader& read) const;

  // Makes room for one more line of `recordNumber`. False (after "Zuwenig
  // Speicherplatz!") when memory ran out; the lines are then as they were.
  bool reserveFor(std::int32_t recordNumber);
  // Inserts after reserveFor has made room.
  void insertAt(int row, const ListRow& line);
  void removeAt(int row);
  void clear();
  // Takes `lines`, which are in list order.
  bool assign(std::vector<ListRow> lines);

  // The widest line's width.
  int widest() const;

 private:
  void mark(std::int32_t recordNumber, bool present);

  std::vector<ListRow> rows_;
  std::shared_ptr<IndexedRows> indexed_;
  // Indexed by record number: which records have a line. A removal notice
  // for a record not listed, the common case, costs one look here.
  std::vector<bool> present_;
  mutable int widest_ = 0;
  mutable bool widestStale_ = false;
};
