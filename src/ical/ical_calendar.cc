// Writing a VCALENDAR, and cutting a file into its events for reading.
#include "ical/ical_calendar.h"

#include <cstdlib>
#include <map>
#include <set>
#include <strings.h>

#include "calendar/calendar.h"
#include "ical/local_time_zone.h"

namespace {

constexpr int kMaxDepth = 16;

std::string upperName(const std::string& line, std::size_t from) {
  std::string name;
  for (std::size_t i = from; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') continue;
    name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return name;
}

// "BEGIN:X" or "END:X" (any case) gives true and X in capitals.
bool boundary(const std::string& line, const char* word, std::string* name) {
  const std::size_t n = std::strlen(word);
  if (line.size() <= n || strncasecmp(line.c_str(), word, n) != 0) return false;
  *name = upperName(line, n);
  return !name->empty();
}

struct LogicalLine {
  int line = 0;      // of its first physical line
  std::string text;  // unfolded
  std::string raw;   // as in the file, with its folds, ending in CR LF
};

std::vector<LogicalLine> logicalLines(const std::string& text) {
  std::vector<LogicalLine> lines;
  std::size_t pos = 0;
  int number = 0;
  // A UTF-8 byte-order mark before the first line is no content.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  while (pos < text.size()) {
    ++number;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string physical = text.substr(pos, end - pos);
    pos = end + 1;
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t') && !lines.empty()) {
      lines.back().text += physical.substr(1);
      lines.back().raw += physical + "\r\n";
      continue;
    }
    if (physical.empty()) continue;
    lines.push_back(LogicalLine{number, physical, physical + "\r\n"});
  }
  return lines;
}

struct Block {
  int line = 0;
  std::string text;
  std::vector<LogicalLine> lines;
  std::string broken;  // why it cannot be read; "" when whole
};

struct FileParts {
  bool sawCalendar = false;
  std::vector<Block> events;
  std::string zones;  // every VTIMEZONE of the file, back to back
  std::string method;  // METHOD of the (first) VCALENDAR, in capitals
};

FileParts cutIntoParts(const std::string& text) {
  FileParts parts;
  std::vector<std::string> stack;  // open components, outermost first
  Block* event = nullptr;
  std::size_t eventDepth = 0;
  bool inZone = false;
  std::size_t zoneDepth = 0;
  std::string zone;
  auto breakEvent = [&](const std::string& why) {
    if (event && event->broken.empty()) event->broken = why;
    event = nullptr;
  };
  for (const LogicalLine& l : logicalLines(text)) {
    std::string name;
    if (boundary(l.text, "BEGIN:", &name)) {
      if (stack.empty() && name != "VCALENDAR") continue;  // text around the calendar
      if (name == "VCALENDAR" && !stack.empty()) {
        // A calendar inside a calendar: what is open is given up.
        breakEvent("BEGIN:VCALENDAR innerhalb eines Termins");
        stack.clear();
        inZone = false;
      }
      if (name == "VEVENT" && event) {
        breakEvent("BEGIN:VEVENT ohne END:VEVENT");
        stack.resize(eventDepth);
      }
      if (stack.size() >= static_cast<std::size_t>(kMaxDepth)) {
        breakEvent("zu tief geschachtelt");
        continue;
      }
      stack.push_back(name);
      if (name == "VCALENDAR") parts.sawCalendar = true;
      if (name == "VEVENT" && !inZone) {
        parts.events.push_back(Block{l.line, std::string(), {}, std::string()});
        event = &parts.events.back();
        eventDepth = stack.size() - 1;
      } else if (name == "VTIMEZONE" && !event && !inZone) {
        inZone = true;
        zoneDepth = stack.size() - 1;
        zone.clear();
      }
      if (event) {
        event->text += l.raw;
        event->lines.push_back(l);
      }
      if (inZone) zone += l.raw;
      continue;
    } else if (boundary(l.text, "END:", &name)) {
      if (stack.empty()) continue;
      if (stack.back() != name) {
        // An END that closes nothing open: the event around it is broken.
        if (event) breakEvent("END:" + name + " ohne passendes BEGIN");
        bool open = false;
        for (const std::string& s : stack) open = open || s == name;
        if (!open) continue;
        while (!stack.empty() && stack.back() != name) stack.pop_back();
      }
      if (event) {
        event->text += l.raw;
        event->lines.push_back(l);
      }
      if (inZone) zone += l.raw;
      stack.pop_back();
      if (event && stack.size() == eventDepth) event = nullptr;
      if (inZone && stack.size() == zoneDepth) {
        inZone = false;
        parts.zones += zone;
      }
      if (stack.empty()) {
        breakEvent("END:VCALENDAR innerhalb eines Termins");
      }
      continue;
    }
    if (event) {
      event->text += l.raw;
      event->lines.push_back(l);
    }
    if (inZone) zone += l.raw;
    if (!event && !inZone && stack.size() == 1 && parts.method.empty() &&
        strncasecmp(l.text.c_str(), "METHOD:", 7) == 0) {
      parts.method = upperName(l.text, 7);
    }
  }
  if (event) breakEvent("END:VEVENT fehlt");
  return parts;
}

// The line of the property a libical message names ("... in DTEND
// property ..." or "... property name: FOO"), else the event's line.
int lineOfProperty(const Block& block, const std::string& message) {
  std::string name;
  std::size_t at = message.find("property name: ");
  if (at != std::string::npos) {
    name = message.substr(at + 15);
  } else if ((at = message.find(" property")) != std::string::npos) {
    const std::size_t start = message.rfind(' ', at - 1);
    if (start != std::string::npos) name = message.substr(start + 1, at - start - 1);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) return block.line;
  for (const LogicalLine& l : block.lines) {
    if (l.text.size() > name.size() && strncasecmp(l.text.c_str(), name.c_str(), name.size()) == 0 &&
        (l.text[name.size()] == ':' || l.text[name.size()] == ';')) {
      return l.line;
    }
  }
  return block.line;
}

// Whether `a` is a later version of the same event than `b`.
bool laterVersion(icalcomponent* a, icalcomponent* b) {
  const int sa = icalcomponent_get_sequence(a), sb = icalcomponent_get_sequence(b);
  if (sa != sb) return sa > sb;
  const icaltimetype ta = icalcomponent_get_dtstamp(a), tb = icalcomponent_get_dtstamp(b);
  const bool hasA = !icaltime_is_null_time(ta), hasB = !icaltime_is_null_time(tb);
  if (hasA && hasB && icaltime_compare(ta, tb) != 0) return icaltime_compare(ta, tb) > 0;
  return true;  // the later in the file
}

}  // namespace

bool looksLikeIcal(const std::string& text) {
  std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\r' || text[pos] == '\n' ||
                               text[pos] == '\t')) {
    ++pos;
  }
  return text.size() - pos >= 15 && strncasecmp(text.c_str() + pos, "BEGIN:VCALENDAR", 15) == 0;
}

namespace {

std::string textOf(icalcomponent* component) {
  char* text = icalcomponent_as_ical_string_r(component);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace

std::string calendarHead(icaltimezone* zone, int firstTimedYear) {
  setUpIcal();
  if (!zone) zone = localTimeZone();
  std::string head =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//LumoRask//LumoRask//DE\r\nCALSCALE:GREGORIAN\r\n";
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  if (firstTimedYear == 0 || zone == utc) return head;
  icalcomponent* source = icaltimezone_get_component(zone);
  if (!source) return head;
  icalcomponent* vtimezone = icalcomponent_new_clone(source);
  icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
  if (tzid) icalproperty_set_tzid(tzid, zoneTzid(zone).c_str());
  // The zone's history from the year before the first appointment on:
  // enough for every time of the file, and short.
  icaltimetype from = icaltime_null_time();
  from.year = firstTimedYear - 1;
  from.month = 1;
  from.day = 1;
  from.zone = utc;
  icaltimezone_truncate_vtimezone(vtimezone, from, icaltime_null_time(), 0);
  head += textOf(vtimezone);
  icalcomponent_free(vtimezone);
  return head;
}

std::string calendarEventText(const CalendarEntry& entry, icaltimezone* zone, icaltimetype stamp) {
  setUpIcal();
  if (!zone) zone = localTimeZone();
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  if (icaltime_is_null_time(stamp)) stamp = icaltime_current_time_with_zone(utc);
  stamp.zone = utc;
  icalcomponent* event = eventFromAppointment(entry.appointment, entry.extras, zone, stamp);
  std::string text = textOf(event);
  icalcomponent_free(event);
  return text;
}

std::string calendarTail() { return "END:VCALENDAR\r\n"; }

int firstTimedYear(const Appointment& a, int soFar) {
  if (a.record.startTime < 0) return soFar;
  int day, month, year;
  Calendar::dateOf(a.record.date, day, month, year);
  return soFar == 0 || year < soFar ? year : soFar;
}

std::string calendarText(const std::vector<CalendarEntry>& entries, icaltimezone* zone,
                         icaltimetype stamp) {
  setUpIcal();
  if (!zone) zone = localTimeZone();
  if (icaltime_is_null_time(stamp))
    stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
  int firstYear = 0;
  for (const CalendarEntry& entry : entries) firstYear = firstTimedYear(entry.appointment, firstYear);
  std::string out = calendarHead(zone, firstYear);
  for (const CalendarEntry& entry : entries) out += calendarEventText(entry, zone, stamp);
  return out + calendarTail();
}

CalendarReading readCalendar(const std::string& text, const EventReadOptions& options) {
  setUpIcal();
  CalendarReading result;
  if (text.size() > kMaxIcalFileSize) {
    result.unreadable = true;
    result.reading.problems.push_back(
        {0, "Die Datei ist zu groß (mehr als " + std::to_string(kMaxIcalFileSize / 1024 / 1024) +
                " MB).", true});
    return result;
  }
  FileParts parts = cutIntoParts(text);
  if (!parts.sawCalendar) {
    result.unreadable = true;
    result.reading.problems.push_back({0, "Keine iCalendar-Daten (BEGIN:VCALENDAR fehlt).", true});
    return result;
  }
  result.events = static_cast<int>(parts.events.size());

  // The events live as children of one calendar that holds the file's
  // zones, so that their TZIDs find those zones.
  const std::string zonesText =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + parts.zones + "END:VCALENDAR\r\n";
  icalcomponent* root = icalparser_parse_string(zonesText.c_str());
  if (!root || icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
    if (root) icalcomponent_free(root);
    root = icalcomponent_new_vcalendar();
    result.reading.problems.push_back({0, "Zeitzonen der Datei nicht lesbar; übergangen.", false});
  }

  struct Parsed {
    const Block* block;
    icalcomponent* event;
  };
  std::vector<Parsed> parsed;
  for (const Block& block : parts.events) {
    if (!block.broken.empty()) {
      result.reading.problems.push_back(
          {block.line, "Fehlerhafter Termin nicht übernommen: " + block.broken, true});
      continue;
    }
    icalcomponent* event = icalparser_parse_string(block.text.c_str());
    if (!event || icalcomponent_isa(event) != ICAL_VEVENT_COMPONENT) {
      if (event) icalcomponent_free(event);
      result.reading.problems.push_back(
          {block.line, "Fehlerhafter Termin nicht übernommen: nicht lesbar", true});
      continue;
    }
    icalcomponent_add_component(root, event);
    parsed.push_back({&block, event});
  }

  // One version of each event: of two with the same UID (and the same
  // RECURRENCE-ID) the higher SEQUENCE wins, then the later DTSTAMP, then
  // the later in the file. Events without a UID are never merged: those
  // that would derive the same identity are numbered.
  std::vector<std::string> uids(parsed.size());
  std::vector<bool> superseded(parsed.size(), false);
  {
    std::map<std::string, std::size_t> newest;
    std::map<std::string, int> derived;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      icalcomponent* event = parsed[i].event;
      uids[i] = eventUid(event);
      if (!hasOwnUid(event)) {
        const int n = ++derived[uids[i]];
        if (n > 1) uids[i] += "-" + std::to_string(n);
        continue;
      }
      const std::string key = uids[i] + "#" + recurrenceIdKey(event);
      auto found = newest.find(key);
      if (found == newest.end()) {
        newest[key] = i;
        continue;
      }
      const std::size_t other = found->second;
      if (laterVersion(event, parsed[other].event)) {
        superseded[other] = true;
        found->second = i;
      } else {
        superseded[i] = true;
      }
    }
  }
  std::map<std::string, std::set<std::string>> replaced;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (superseded[i]) continue;
    const std::string key = recurrenceIdKey(parsed[i].event);
    if (!key.empty()) replaced[uids[i]].insert(key);
  }
  static const std::set<std::string> kNone;
  // The store's zone is looked up once for the file, not once an event
  // (it reads the system's zone files).
  EventReadOptions eventOptions = options;
  if (!eventOptions.localZone) eventOptions.localZone = localTimeZone();
  eventOptions.cancelAll = eventOptions.cancelAll || parts.method == "CANCEL";
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const Parsed& p = parsed[i];
    if (superseded[i]) {
      result.reading.problems.push_back(
          {p.block->line, "Ältere Fassung von " + uids[i] + " übergangen (SEQUENCE, DTSTAMP)",
           false});
      continue;
    }
    const std::size_t before = result.reading.problems.size();
    auto it = replaced.find(uids[i]);
    appointmentsFromEvent(p.event, p.block->line, eventOptions,
                          it == replaced.end() ? kNone : it->second, &result.reading, uids[i]);
    for (std::size_t k = before; k < result.reading.problems.size(); ++k) {
      EventProblem& problem = result.reading.problems[k];
      if (problem.text.find("property") != std::string::npos)
        problem.line = lineOfProperty(*p.block, problem.text);
      problem.text = germanIcalMessage(problem.text);
    }
  }
  icalcomponent_free(root);
  return result;
}
