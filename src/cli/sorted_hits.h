// Appointments gathered in any order and given back in list order
// (appointmentListBefore; equal ones in the order they came), holding at
// most `kSortedHitsInMemory` of them in memory at any N: each full run is
// sorted and written to an unnamed temporary file, and the runs are merged
// at the end, a small buffer per run. For a text search, whose hits come in
// record order and may be the whole store.
#pragma once

#include <cstdio>
#include <cstdint>
#include <functional>
#include <vector>

#include "store/appointment_record.h"

constexpr std::size_t kSortedHitsInMemory = 20000;

class SortedHits {
 public:
  SortedHits() = default;
  ~SortedHits();
  SortedHits(const SortedHits&) = delete;
  SortedHits& operator=(const SortedHits&) = delete;

  // False when memory ran out or the temporary file could not be written
  // (after its message).
  bool add(const Appointment& appointment);
  // Calls `visit` with the appointments in list order, in batches. False
  // when the temporary file could not be read back.
  bool finish(const std::function<void(const std::vector<Appointment>&)>& visit);

 private:
  bool spill();

  std::vector<Appointment> hits_;
  std::FILE* spill_ = nullptr;
  // Where each written run begins, in entries; the last one is the end.
  std::vector<long> runStarts_;
  bool failed_ = false;
};
