// Entering many appointments in one go (a bulk load of a new store, a large
// import of trusted records): the records are appended in runs of many per
// file step, and the three indexes are built bottom-up at the end, as a
// rebuild does, instead of taking every key into every tree on the way.
//
// Each add is what addNew does (no check, no notification, no backup): a
// freed record is reused first, the record number is set at once. A small
// load into a large store takes its keys one by one at the end, which is
// then cheaper than building the trees anew.
//
// Crashes: the index marker is set before the first record; a load cut
// short leaves it, and the next open builds the indexes from LUMO.TER (a
// run of records torn at the end of the file is cut off at open).
#pragma once

#include <cstdint>
#include <vector>

#include "store/appointment_store.h"
#include "store/index_rebuild.h"

class BulkLoad {
 public:
  explicit BulkLoad(AppointmentStore& store);
  // Finishes when finish was not called.
  ~BulkLoad();
  BulkLoad(const BulkLoad&) = delete;
  BulkLoad& operator=(const BulkLoad&) = delete;

  // False when a file step was declined; what was added stays.
  bool add(Appointment* appointment);
  // Writes what is pending and completes the indexes. False when a step
  // was declined: the indexes then wait for the next open's rebuild.
  bool finish();

 private:
  bool writePending();

  AppointmentStore& store_;
  std::int32_t keysBefore_ = 0;
  std::vector<std::uint8_t> pending_;
  std::int32_t pendingCount_ = 0;
  std::vector<KeySource> added_;
  bool wasTrusted_ = false;
  bool changeBegun_ = false;
  bool ok_ = true;
  bool finished_ = false;
};
