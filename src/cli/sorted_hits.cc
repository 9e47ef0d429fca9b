// Sorting hits in runs on disk and merging them.
#include "cli/sorted_hits.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <queue>

#include "cli/command.h"
#include "common/codepage.h"
#include "common/io_error.h"
#include "common/prompts.h"
#include "store/appointment_list.h"
#include "store/byte_order.h"

namespace {

// An entry of the temporary file: the record number, then the record.
constexpr std::size_t kEntryBytes = 4 + AppointmentRecord::kSize;
// Entries read from a run at a time while merging.
constexpr std::size_t kEntriesPerRead = 64;
// Appointments handed to the visitor at a time.
constexpr std::size_t kBatch = 2000;

void encode(const Appointment& a, std::uint8_t* entry) {
  storeInt32(entry, a.recordNumber);
  a.record.write(entry + 4);
}

void decode(const std::uint8_t* entry, Appointment* a) {
  a->recordNumber = loadInt32(entry);
  a->record.read(entry + 4);
}

void tellSpillFailure() {
  printError(ansiToUtf8(ioErrorText(kIoWriteFault)) + ": (tmpfile)");
}

}  // namespace

SortedHits::~SortedHits() {
  if (spill_) std::fclose(spill_);
}

// A failure is remembered in failed_: later calls of add and finish then return false at once,
// without a second message. The expression `!(failed_ = true)` sets the flag and yields the false
// to return.
bool SortedHits::add(const Appointment& appointment) {
  if (failed_) return false;
  try {
    // Room for a whole run is taken at once, so the vector does not regrow while it fills. spill
    // clears hits_ but keeps its capacity, so for later runs this line costs nothing.
    if (hits_.empty()) hits_.reserve(kSortedHitsInMemory);
    hits_.push_back(appointment);
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return !(failed_ = true);
  }
  if (hits_.size() == kSortedHitsInMemory && !spill()) return !(failed_ = true);
  return true;
}

// Appends hits_ as one sorted run to the end of the file. No seek is needed here, because reading
// starts only in finish, after the last run is written.
bool SortedHits::spill() {
  if (!spill_) {
    spill_ = std::tmpfile();
    if (!spill_) {
      tellSpillFailure();
      return false;
    }
    runStarts_.push_back(0);
  }
  // Stability keeps equal hits in arrival order within the run; the merge in finish keeps it
  // between runs.
  std::stable_sort(hits_.begin(), hits_.end(), appointmentListBefore);
  std::vector<std::uint8_t> buffer(kEntryBytes * kBatch);
  for (std::size_t first = 0; first < hits_.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, hits_.size() - first);
    for (std::size_t i = 0; i < n; ++i) encode(hits_[first + i], buffer.data() + i * kEntryBytes);
    if (std::fwrite(buffer.data(), kEntryBytes, n, spill_) != n) {
      tellSpillFailure();
      return false;
    }
  }
  // Counted in entries, not bytes: after 20000, 20000 and 500 hits the vector holds 0, 20000,
  // 40000, 40500, which bounds three runs.
  runStarts_.push_back(runStarts_.back() + static_cast<long>(hits_.size()));
  hits_.clear();
  return true;
}

bool SortedHits::finish(const std::function<void(const std::vector<Appointment>&)>& visit) {
  if (failed_) return false;
  if (!spill_) {
    // Everything fitted: one sort in memory.
    std::stable_sort(hits_.begin(), hits_.end(), appointmentListBefore);
    for (std::size_t first = 0; first < hits_.size(); first += kBatch) {
      const std::vector<Appointment> batch(
          hits_.begin() + static_cast<long>(first),
          hits_.begin() + static_cast<long>(std::min(first + kBatch, hits_.size())));
      visit(batch);
    }
    hits_.clear();
    return true;
  }
  // The remainder becomes a last, shorter run. When the hits filled the last run exactly, hits_ is
  // empty and no empty run is added.
  if (!hits_.empty() && !spill()) return false;
  hits_.shrink_to_fit();
  // A stream must be flushed or repositioned between writing and reading. Data still buffered is
  // written here, so a full disk shows up now and not as a short read later.
  if (std::fflush(spill_) != 0) {
    tellSpillFailure();
    return false;
  }

  // One cursor per run; the heap gives the run whose next entry sorts
  // first, the earlier run among equal ones (its hits came first).
  struct Run {
    long next;  // next entry to read from the file
    long end;
    std::vector<Appointment> buffered;
    std::size_t at = 0;
  };
  const std::size_t runCount = runStarts_.size() - 1;
  std::vector<Run> runs(runCount);
  std::vector<std::uint8_t> raw(kEntryBytes * kEntriesPerRead);
  bool readFailed = false;
  // An empty `buffered` afterwards means the run is used up or could not be read; either way it
  // does not return to the heap. A run of 20000 entries takes 312 reads of 64 and one of 32.
  const auto refill = [&](Run& run) {
    run.buffered.clear();
    run.at = 0;
    const long n = std::min<long>(static_cast<long>(kEntriesPerRead), run.end - run.next);
    if (n <= 0) return;
    // All runs share one file position and their refills alternate, so each read has to seek
    // first.
    if (std::fseek(spill_, run.next * static_cast<long>(kEntryBytes), SEEK_SET) != 0 ||
        std::fread(raw.data(), kEntryBytes, static_cast<std::size_t>(n), spill_) !=
            static_cast<std::size_t>(n)) {
      readFailed = true;
      return;
    }
    run.buffered.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) decode(raw.data() + i * kEntryBytes, &run.buffered[i]);
    run.next += n;
  };
  // The priority queue puts its greatest element on top, so this answers whether x comes out after
  // y. Both runs must have an entry at `at`, which is why only runs with a filled buffer are
  // pushed.
  const auto after = [&runs](std::size_t x, std::size_t y) {
    const Appointment& a = runs[x].buffered[runs[x].at];
    const Appointment& b = runs[y].buffered[runs[y].at];
    if (appointmentListBefore(b, a)) return true;
    if (appointmentListBefore(a, b)) return false;
    return x > y;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(after)> heap(after);
  for (std::size_t r = 0; r < runCount; ++r) {
    runs[r].next = runStarts_[r];
    runs[r].end = runStarts_[r + 1];
    refill(runs[r]);
    if (!runs[r].buffered.empty()) heap.push(r);
  }
  std::vector<Appointment> batch;
  batch.reserve(kBatch);
  while (!heap.empty() && !readFailed) {
    const std::size_t r = heap.top();
    // The run leaves the heap before its cursor moves, since the comparison reads through that
    // cursor and a change in place would break the heap order.
    heap.pop();
    batch.push_back(runs[r].buffered[runs[r].at++]);
    if (runs[r].at == runs[r].buffered.size()) refill(runs[r]);
    if (!runs[r].buffered.empty()) heap.push(r);
    if (batch.size() == kBatch) {
      visit(batch);
      batch.clear();
    }
  }
  // After a read failure the entries merged so far are still handed over, so a visitor may have
  // seen part of the list when finish returns false.
  if (!batch.empty()) visit(batch);
  if (readFailed) printError(ansiToUtf8(ioErrorText(kIoReadFault)) + ": (tmpfile)");
  return !readFailed;
}
