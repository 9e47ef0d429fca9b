/*
 * Folds an appointment's fields, in a fixed order, into one 64-bit FNV-1a hash. Both public
 * functions take this path and differ only in whether an untimed appointment's duration counts.
 */
#include "sync/sync_fingerprint.h"

#include <string>

namespace {

void mix(std::uint64_t* h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    *h ^= p[i];
    *h *= 1099511628211ull;
  }
}


std::uint64_t fingerprintOf(const AppointmentRecord& r, bool untimedDuration) {
  std::uint64_t h = 14695981039346656037ull;
  // With startTime -1 and duration 30, the current form hashes 30 and the first-version form 0;
  // from startTime 0 up, both hash the duration.
  const std::int16_t duration = r.startTime >= 0 || untimedDuration ? r.duration : 0;
  mix(&h, &r.date, sizeof r.date);
  mix(&h, &r.startTime, sizeof r.startTime);
  mix(&h, &duration, sizeof duration);
  mix(&h, &r.area, sizeof r.area);
  mix(&h, &r.department, sizeof r.department);
  const std::string text = r.textString();
  const std::uint8_t length = static_cast<std::uint8_t>(text.size());
  mix(&h, &length, 1);
  mix(&h, text.data(), text.size());
  std::uint8_t rule[RecurrenceRule::kSize];
  r.recurrence.write(rule);
  mix(&h, rule, sizeof rule);
  return h;
}

}  // namespace

std::uint64_t syncFingerprint(const AppointmentRecord& r) { return fingerprintOf(r, true); }

std::uint64_t syncFingerprintOfFirstVersion(const AppointmentRecord& r) {
  return fingerprintOf(r, false);
}
