// The sync's iCalendar steps over the iCalendar layer (src/ical/): one
// appointment out as a VCALENDAR with its VEVENT, one server resource in as
// the appointments the import would make of it (an open-ended series
// expanded over the import's window from today, times converted to the
// store's zone, durations rounded up to the five-minute grid, texts with
// readable stand-ins for what the store's character set cannot hold).
#pragma once

#include "sync/event_codec.h"

class Calendar;
struct MasterData;

class IcalEventCodec : public EventCodec {
 public:
  // `calendar` names holidays in rules; may be null.
  IcalEventCodec(const MasterData& data, const Calendar* calendar)
      : data_(data), calendar_(calendar) {}

  std::string encode(const AppointmentRecord& a, const std::string& uid) override;
  bool decode(const std::string& ics, std::int16_t area, DecodedEvent* event,
              std::string* why) override;

 private:
  const MasterData& data_;
  const Calendar* calendar_;
};
