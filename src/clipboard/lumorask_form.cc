// The "LUMORASK" form.
#include "clipboard/lumorask_form.h"

#include <cstdint>

std::string buildLumoraskBlock(const std::vector<Appointment>& appointments) {
  if (appointments.empty()) return std::string();
  // The extra byte is the trailing one of the format and stays zero.
  std::string block(appointments.size() * AppointmentRecord::kSize + 1, '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(&block[0]);
  for (std::size_t i = 0; i < appointments.size(); ++i) {
    AppointmentRecord record = appointments[i].record;
    record.status = (i + 1 == appointments.size()) ? -1 : 0;
    record.write(bytes + i * AppointmentRecord::kSize);
  }
  return block;
}

bool LumoraskReader::next(AppointmentRecord* record, bool* last) {
  // The offset is compared first because the unsigned subtraction would wrap around if it were
  // beyond the end.
  if (done_ || offset_ > block_.size() ||
      block_.size() - offset_ < static_cast<std::size_t>(AppointmentRecord::kSize))
    return false;
  record->read(reinterpret_cast<const std::uint8_t*>(block_.data()) + offset_);
  offset_ += AppointmentRecord::kSize;
  *last = record->status == -1;
  if (*last) done_ = true;
  // Cleared only after the mark has been read from it; `done_` keeps the mark for endMarkSeen().
  record->status = 0;
  return true;
}
