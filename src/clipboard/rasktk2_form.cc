// The "RASKTK2" form.
#include "clipboard/rasktk2_form.h"

#include <cstring>

#include "clipboard/clipboard_format.h"
#include "store/byte_order.h"

// Packs each appointment into one fixed-size slot of a byte string and unpacks such slots again.
// Both directions use the same offset constants, so a layout change has to be made in both. The
// reader keeps only a reference to the caller's string, which must outlive it, and each call of
// next() moves one slot on.
std::string buildRasktk2Block(const std::vector<Appointment>& appointments) {
  if (appointments.empty()) return std::string();
  // Like the record form, the block is one byte longer than its entries.
  std::string block(appointments.size() * kRasktk2BlockSize + 1, '\0');
  for (std::size_t i = 0; i < appointments.size(); ++i) {
    const AppointmentRecord& r = appointments[i].record;
    auto* b = reinterpret_cast<std::uint8_t*>(&block[i * kRasktk2BlockSize]);
    storeInt32(b + kRasktk2EndMark, i + 1 == appointments.size() ? -1 : 0);
    b[kRasktk2KeyLength] = kRasktk2KeySize;
    // The date goes out highest byte first, as next() reassembles it: 0x00012345 becomes 00 01 23
    // 45.
    auto date = static_cast<std::uint32_t>(r.date);
    b[kRasktk2Date] = static_cast<std::uint8_t>(date >> 24);
    b[kRasktk2Date + 1] = static_cast<std::uint8_t>(date >> 16);
    b[kRasktk2Date + 2] = static_cast<std::uint8_t>(date >> 8);
    b[kRasktk2Date + 3] = static_cast<std::uint8_t>(date);
    // A negative start means no time and sets both bytes to 0xFF; 615 gives 10 and 15.
    if (r.startTime < 0) {
      b[kRasktk2Hour] = 0xFF;
      b[kRasktk2Minute] = 0xFF;
    } else {
      b[kRasktk2Hour] = static_cast<std::uint8_t>(r.startTime / 60);
      b[kRasktk2Minute] = static_cast<std::uint8_t>(r.startTime % 60);
    }
    r.recurrence.write(b + kRasktk2Rule);
    storeInt16(b + kRasktk2Duration, r.duration);
    std::string text = r.textString();
    b[kRasktk2TextLength] = static_cast<std::uint8_t>(text.size());
    std::memcpy(b + kRasktk2Text, text.data(), text.size());
  }
  return block;
}

bool Rasktk2Reader::next(Rasktk2Entry* entry) {
  // The offset is compared first because the unsigned subtraction would wrap. The builder's
  // trailing byte is too short to count as an entry.
  if (done_ || offset_ > block_.size() || block_.size() - offset_ < kRasktk2BlockSize)
    return false;
  const auto* b = reinterpret_cast<const std::uint8_t*>(block_.data()) + offset_;
  offset_ += kRasktk2BlockSize;
  *entry = Rasktk2Entry();
  entry->last = loadInt32(b + kRasktk2EndMark) == -1;
  if (entry->last) done_ = true;
  if (b[kRasktk2KeyLength] != 0) {
    entry->date = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(b[kRasktk2Date]) << 24) |
        (static_cast<std::uint32_t>(b[kRasktk2Date + 1]) << 16) |
        (static_cast<std::uint32_t>(b[kRasktk2Date + 2]) << 8) | b[kRasktk2Date + 3]);
  }
  std::uint8_t hour = b[kRasktk2Hour];
  std::uint8_t minute = b[kRasktk2Minute];
  if (hour == 0xFF && minute == 0xFF) {
    entry->startTime = -1;
  } else if (hour <= 23 && minute <= 59) {
    entry->startTime = static_cast<std::int16_t>(hour * 60 + minute);
  } else {
    // Hour 24, or 0xFF in just one byte, also yields -1; only timeValid tells it from an entry
    // without a time.
    entry->startTime = -1;
    entry->timeValid = false;
  }
  entry->rule.read(b + kRasktk2Rule);
  entry->duration = loadInt16(b + kRasktk2Duration);
  std::size_t length = b[kRasktk2TextLength];
  // The length byte can claim up to 255 characters.
  if (length > static_cast<std::size_t>(AppointmentRecord::kMaxTextLength))
    length = AppointmentRecord::kMaxTextLength;
  entry->text.assign(reinterpret_cast<const char*>(b + kRasktk2Text), length);
  return true;
}
