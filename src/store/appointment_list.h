// A sorted list of appointment copies, filled by the store's range queries
// and kept by a view.
//
// Order: by date; on one date two entries with the same start time by text
// (byte by byte, a prefix first); otherwise timed entries before untimed ones
// and times ascending. Entries that compare equal are all kept, a new one
// behind those already there. Besides the entries the list records what
// query filled it (day, area and department ranges, list kind, text filter)
// and the period its window shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/appointment_record.h"

// What `listKind` says about the query that filled a list.
constexpr int kListOneDepartment = 0;
constexpr int kListOneArea = 1;
constexpr int kListAll = 2;

// True when `a` sorts before `b` in an AppointmentList.
bool appointmentListBefore(const Appointment& a, const Appointment& b);

class AppointmentList {
 public:
  static constexpr int kInitialCapacity = 100;

  AppointmentList();

  // Inserts a copy in sort order. False (after "Zuwenig Speicherplatz!")
  // when memory ran out; the list is then as it was.
  bool insert(const Appointment& appointment);
  // Removes the entry at `index`; an index out of range shows the list error
  // and changes nothing.
  bool removeAt(int index);
  // The position of the entry with `recordNumber`, or -1.
  int indexOfRecord(std::int32_t recordNumber) const;
  void clear() { entries_.clear(); }
  // An empty list takes over `sorted` (already in sort order, stable)
  // instead of copying it entry by entry; a list with entries inserts them.
  bool takeSorted(std::vector<Appointment>&& sorted);

  int count() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  const Appointment& at(int index) const { return entries_[index]; }
  const std::vector<Appointment>& entries() const { return entries_; }

  // What the views record in the list.
  std::string textFilter;
  bool hasTextFilter = false;
  bool ignoreCase = false;
  std::int32_t firstDay = 0;
  std::int32_t lastDay = 2147483647;
  std::int16_t areaFrom = 0;
  std::int16_t areaTo = 32767;
  std::int16_t departmentFrom = 0;
  std::int16_t departmentTo = 32767;
  int period = 0;
  int listKind = 0;

 private:
  std::vector<Appointment> entries_;
};
