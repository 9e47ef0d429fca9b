// How the sync turns an appointment into a calendar object resource and
// back. The engine only needs these two steps; the real one is the
// iCalendar layer (ical_event_codec.h), tests may give their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/appointment_record.h"

struct DecodedInstance {
  // The event's UID for a single event; for the dated copies of a series
  // the UID with "#" and the occurrence behind it.
  std::string uid;
  AppointmentRecord record;  // with area and department
};

struct DecodedEvent {
  std::string uid;
  // The dated appointments the resource stands for: one for a single event,
  // several for a recurring one (expanded as the iCalendar import does).
  std::vector<DecodedInstance> instances;
  // More than one appointment: they belong to the server's series and are
  // not sent back one by one.
  bool recurring = false;
  // For a series: its copies before this day are not among `instances`
  // (an open-ended series is expanded over a window from today on); 0 when
  // all are.
  std::int32_t windowFrom = 0;
};

class EventCodec {
 public:
  virtual ~EventCodec() = default;
  // A VCALENDAR with one VEVENT for `a` under `uid` (UTF-8).
  virtual std::string encode(const AppointmentRecord& a, const std::string& uid) = 0;
  // Reads one resource of the collection of `area`; the area of every
  // instance is `area`, whatever the event says. False with a message
  // (UTF-8) for a resource that cannot become appointments.
  virtual bool decode(const std::string& ics, std::int16_t area, DecodedEvent* event,
                      std::string* why) = 0;
};
