/*
 * Keeps appointment copies in one vector that stays sorted by appointmentListBefore. Single
 * entries are placed by insert, while a complete query result can be taken over in one step by
 * takeSorted. Positions shift with each insertion or removal, so a record is found again through
 * indexOfRecord.
 */
#include "store/appointment_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/prompts.h"

namespace {

// Byte by byte as unsigned values, a prefix first.
int compareTexts(const AppointmentRecord& a, const AppointmentRecord& b) {
  const int la = a.usableTextLength();
  const int lb = b.usableTextLength();
  const int n = std::min(la, lb);
  const int c = n > 0 ? std::memcmp(a.text, b.text, static_cast<std::size_t>(n)) : 0;
  // When the shared part is equal the lengths decide: "Arzt" against "Arzttermin" gives 4 - 10 =
  // -6, so the shorter comes first.
  return c != 0 ? c : la - lb;
}

}  // namespace

bool appointmentListBefore(const Appointment& x, const Appointment& y) {
  const AppointmentRecord& a = x.record;
  const AppointmentRecord& b = y.record;
  if (a.date != b.date) return a.date < b.date;
  if (a.startTime == b.startTime) return compareTexts(a, b) < 0;
  // Equal times, two untimed entries included, were settled above, so at most one side is -1 from
  // here on.
  if (a.startTime == -1) return false;
  if (b.startTime == -1) return true;
  return a.startTime < b.startTime;
}

AppointmentList::AppointmentList() { entries_.reserve(kInitialCapacity); }

bool AppointmentList::insert(const Appointment& appointment) {
  // Queries deliver mostly in list order, so the common case appends.
  auto position = entries_.end();
  if (!entries_.empty() && appointmentListBefore(appointment, entries_.back())) {
    // upper_bound lands behind entries that compare equal, matching the append case, so equal
    // entries keep their order of insertion.
    position = std::upper_bound(entries_.begin(), entries_.end(), appointment,
                                appointmentListBefore);
  }
  try {
    entries_.insert(position, appointment);
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  return true;
}

bool AppointmentList::takeSorted(std::vector<Appointment>&& sorted) {
  if (entries_.empty()) {
    // Trades buffers without checking the order; an unsorted vector would break the binary search
    // in insert.
    entries_.swap(sorted);
    sorted.clear();
    return true;
  }
  for (const Appointment& appointment : sorted) {
    // Stops at the first failure; entries inserted before it stay in the list.
    if (!insert(appointment)) return false;
  }
  return true;
}

bool AppointmentList::removeAt(int index) {
  if (index < 0 || index >= count()) {
    showListError();
    return false;
  }
  entries_.erase(entries_.begin() + index);
  return true;
}

int AppointmentList::indexOfRecord(std::int32_t recordNumber) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].recordNumber == recordNumber) return static_cast<int>(i);
  }
  return -1;
}
