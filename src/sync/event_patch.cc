/*
 * Edits calendar text as a list of raw lines rather than building it anew from a parsed tree, so
 * untouched lines keep their wording, order and folding. Text is split into lines and component
 * spans, and libical is asked only for the occurrence keys, where keys[i] belongs to events[i].
 * The editing functions pick the master event (empty key) or an override by that key, assemble a
 * new line list and hand it to join. asDailySeries skips the keys, since it accepts a lone event
 * only. No state is kept between calls, and output parameters are written only just before
 * returning true.
 */
#include "sync/event_patch.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <libical/ical.h>

#include "calendar/calendar.h"
#include "ical/ical_event.h"

namespace {

// One content line with its folded continuations and its line end, as the
// text has it.
struct Line {
  // The only member that join writes out; name and value merely serve the searches. A Line built
  // for insertion may therefore leave both empty, and its raw may even hold several content lines.
  std::string raw;
  std::string name;   // upper-case
  std::string value;  // unfolded, for BEGIN and END
};

// Cuts at LF and leaves the line end in raw, so a CR before it stays too. Text behind the last LF
// becomes a line of its own, and empty text gives no lines.
std::vector<Line> splitLines(const std::string& text) {
  std::vector<Line> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string physical = text.substr(pos, end - pos);
    pos = end;
    // A leading space or tab marks a folded continuation. It joins the previous entry, so dropping
    // or copying that entry takes the whole folded property along.
    if (!out.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
      out.back().raw += physical;
      continue;
    }
    Line line;
    line.raw = physical;
    // The name ends at the first ';' (parameters follow) or ':' (the value follows).
    // "DTSTART;VALUE=DATE:20240305" gives DTSTART; a line with neither sign gets an empty name and
    // so matches no property.
    const std::size_t stop = physical.find_first_of(";:");
    line.name = physical.substr(0, stop == std::string::npos ? 0 : stop);
    for (char& c : line.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The value is filled only when no parameters precede it, which is enough for lines such as
    // "BEGIN:VEVENT". For other properties with parameters it stays empty, so their values must be
    // read from raw.
    if (stop != std::string::npos && physical[stop] == ':') {
      line.value = physical.substr(stop + 1);
      while (!line.value.empty() && (line.value.back() == '\n' || line.value.back() == '\r'))
        line.value.pop_back();
      for (char& c : line.value)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    out.push_back(line);
  }
  return out;
}

// Lines end in CRLF, as iCalendar wants: the text came through XML,
// which turns every CRLF into LF.
std::string join(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) {
    for (std::size_t i = 0; i < l.raw.size(); ++i) {
      // Only an LF without a CR before it gains one, so text that already has CRLF is not doubled.
      // The test runs over every character because raw can contain line ends in its middle, from
      // folding or an inserted time zone.
      if (l.raw[i] == '\n' && (i == 0 || l.raw[i - 1] != '\r')) out += '\r';
      out += l.raw[i];
    }
    // A last line without a line end gets one, otherwise a line inserted behind it would run into
    // it.
    if (!l.raw.empty() && l.raw.back() != '\n') out += "\r\n";
  }
  return out;
}

// A top-level component: the lines [begin, end] from BEGIN to END.
struct Span {
  std::size_t begin = 0, end = 0;
  std::string kind;
};

// Depth 0 is outside the VCALENDAR and depth 1 directly inside it, so a BEGIN met at depth 1 opens
// a top-level component. A VALARM inside a VEVENT begins at depth 2 and is not listed.
std::vector<Span> topLevel(const std::vector<Line>& lines) {
  std::vector<Span> out;
  int depth = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].name == "BEGIN") {
      // Until its END is found the span has end equal to begin, which makes loops over its inner
      // lines run zero times.
      if (depth == 1) out.push_back(Span{i, i, lines[i].value});
      ++depth;
    } else if (lines[i].name == "END") {
      --depth;
      if (depth == 1 && !out.empty()) out.back().end = i;
    }
  }
  return out;
}

bool isOwn(const std::string& name) { return name.rfind("X-LUMORASK-", 0) == 0; }

// Decides both which server lines go out and which of our lines come in, so the two sides stay
// matched. Names must already be upper-case, as splitLines makes them.
bool replaced(const std::string& name, const EventChange& c) {
  // These properties are exchanged whatever the change flags say, even with all four false.
  if (isOwn(name)) return true;
  // The three go together because an event may state its end as DTEND or as DURATION. Replacing
  // only one kind could leave both in the event.
  if (c.times && (name == "DTSTART" || name == "DTEND" || name == "DURATION")) return true;
  if (c.summary && name == "SUMMARY") return true;
  if (c.categories && name == "CATEGORIES") return true;
  if (c.rule && name == "RRULE") return true;
  return false;
}

// The properties of the event's own level (not of a VALARM inside).
template <typename F>
void forOwnLines(const std::vector<Line>& lines, const Span& s, F f) {
  int depth = 0;
  for (std::size_t i = s.begin + 1; i < s.end; ++i) {
    // BEGIN raises the depth before the test and END lowers it after, so neither the nested
    // component's contents nor its own BEGIN and END lines reach f.
    if (lines[i].name == "BEGIN") ++depth;
    if (depth == 0) f(i);
    if (lines[i].name == "END") --depth;
  }
}

// The occurrence key of each top-level VEVENT, in order ("" for one
// without RECURRENCE-ID); false when libical reads a different number.
bool eventKeys(const std::string& text, std::size_t count, std::vector<std::string>* keys) {
  icalcomponent* root = icalparser_parse_string(text.c_str());
  if (!root) return false;
  for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
    keys->push_back(recurrenceIdKey(e));
  icalcomponent_free(root);
  // The keys are matched to the spans by position alone, so a differing count means that a key
  // could be assigned to the wrong event.
  return keys->size() == count;
}

// "RECURRENCE-ID:..." or "EXDATE:..." for an occurrence key; "" for a key
// this program does not write (a later day of a multi-day event).
std::string occurrenceLine(const std::string& name, const std::string& key,
                           const std::string& eol) {
  // An empty result tells the callers to refuse the edit. It also covers the empty key, since a
  // master event has no occurrence to name.
  if (key.find('+') != std::string::npos || key.empty()) return "";
  for (char c : key)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != 'T' && c != 'Z') return "";
  // The length tells the form: 8 characters are a date (20240305), 15 a date with time
  // (20240305T090000), 16 the same with a final Z.
  if (key.size() == 8) return name + ";VALUE=DATE:" + key + eol;
  if (key.size() == 15 || key.size() == 16) return name + ":" + key + eol;
  return "";
}

std::string eolOf(const std::vector<Line>&) { return "\r\n"; }

// Searches an upper-case copy of equal length but cuts from the original, so the zone name keeps
// its case for comparison with the VTIMEZONE. "DTSTART;TZID=Europe/Berlin:20240305T090000" gives
// "Europe/Berlin"; without the parameter the result is empty.
std::string tzidOf(const std::string& raw) {
  std::string upper = raw;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t at = upper.find(";TZID=");
  if (at == std::string::npos) return "";
  const std::size_t start = at + 6;
  const std::size_t end = raw.find_first_of(";:", start);
  return raw.substr(start, end - start);
}

// A calendar text split into lines, its events and each event's occurrence
// key ("" for a master event).
struct EventText {
  std::vector<Line> lines;
  std::string eol;
  std::vector<Span> events;
  std::vector<std::string> keys;
};

// False when the text holds no event or its events' keys cannot be read.
bool readEventText(const std::string& server, EventText* t) {
  // Expects a fresh EventText, because events and keys are appended to and must stay the same
  // length.
  t->lines = splitLines(server);
  t->eol = eolOf(t->lines);
  for (const Span& s : topLevel(t->lines))
    if (s.kind == "VEVENT") t->events.push_back(s);
  return !t->events.empty() && eventKeys(server, t->events.size(), &t->keys);
}

}  // namespace

// Works in three steps: collect our replacement lines and zones, write them into the found event
// or a new override, then add zones still lacking. With an empty occurrence the target is the
// master itself.
bool patchEvent(const std::string& server, const std::string& ours, const std::string& occurrence,
                const EventChange& change, std::string* out) {
  EventText text;
  if (!readEventText(server, &text)) return false;
  auto& [lines, eol, events, keys] = text;
  const std::vector<Line> mine = splitLines(ours);

  // Our lines that go in, and the zones they name.
  const std::vector<Span> ourSpans = topLevel(mine);
  std::vector<std::string> incoming;
  std::vector<std::string> zonesWanted;
  std::vector<std::pair<std::string, std::string>> ourZones;  // TZID, text
  for (const Span& s : ourSpans) {
    if (s.kind == "VTIMEZONE") {
      std::string tzid, text;
      for (std::size_t i = s.begin; i <= s.end; ++i) {
        text += mine[i].raw;
        if (mine[i].name == "TZID" && tzid.empty()) {
          const std::size_t colon = mine[i].raw.find(':');
          tzid = mine[i].raw.substr(colon + 1);
          while (!tzid.empty() && (tzid.back() == '\n' || tzid.back() == '\r')) tzid.pop_back();
        }
      }
      ourZones.emplace_back(tzid, text);
      continue;
    }
    if (s.kind != "VEVENT") continue;
    forOwnLines(mine, s, [&](std::size_t i) {
      if (!replaced(mine[i].name, change)) return;
      // The rule belongs to the series' event; an override stands for one occurrence and carries
      // none.
      if (!occurrence.empty() && mine[i].name == "RRULE") return;
      incoming.push_back(mine[i].raw);
      const std::string tzid = tzidOf(mine[i].raw);
      if (!tzid.empty()) zonesWanted.push_back(tzid);
    });
  }

  // An index equal to events.size() means not found. The first match wins for both master and
  // target.
  std::size_t target = events.size();
  std::size_t master = events.size();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (keys[i].empty() && master == events.size()) master = i;
    if (keys[i] == occurrence && target == events.size()) target = i;
  }

  std::vector<Line> result;
  // No event has this key yet. The override needs a master to copy from and a key that can be
  // written as RECURRENCE-ID, else the call fails with the output untouched.
  if (target == events.size()) {
    // A new override, made from the series' event.
    if (occurrence.empty() || master == events.size()) return false;
    const std::string rid = occurrenceLine("RECURRENCE-ID", occurrence, eol);
    if (rid.empty()) return false;
    const Span& m = events[master];
    std::vector<Line> made;
    made.push_back(lines[m.begin]);
    bool placed = false;
    int depth = 0;
    for (std::size_t i = m.begin + 1; i < m.end; ++i) {
      const std::string& name = lines[i].name;
      if (lines[i].name == "BEGIN") ++depth;
      // Taken after a BEGIN has raised the depth and before an END lowers it, so the lines of a
      // nested VALARM, its frame included, are copied unfiltered.
      const bool own = depth == 0;
      if (lines[i].name == "END") --depth;
      if (own) {
        // The master's recurrence lines would turn the override into a series of its own, and its
        // times are those of the series' start, not of this occurrence. Both are left out; the
        // times come from our encoding.
        if (name == "RRULE" || name == "RDATE" || name == "EXDATE" || name == "EXRULE" ||
            replaced(name, change) ||
            ((name == "DTSTART" || name == "DTEND" || name == "DURATION") && !change.times))
          continue;
      }
      // Properties have to stand before nested components, so RECURRENCE-ID goes in ahead of the
      // first one, or at the end of the properties when there is none.
      if (!placed && (lines[i].name == "BEGIN")) {
        made.push_back(Line{rid, "RECURRENCE-ID", ""});
        placed = true;
      }
      made.push_back(lines[i]);
    }
    if (!placed) made.push_back(Line{rid, "RECURRENCE-ID", ""});
    // An override needs its times even when only the text changed.
    EventChange all = change;
    all.times = true;
    std::vector<Line> extra;
    for (const Span& s : ourSpans) {
      if (s.kind != "VEVENT") continue;
      forOwnLines(mine, s, [&](std::size_t i) {
        const std::string& name = mine[i].name;
        // With times forced on, this yields what incoming does not already hold. If only the
        // summary changed, incoming has SUMMARY and this adds DTSTART and its end; if the times
        // changed too, the comparison keeps them from appearing twice.
        if (name == "RRULE" || !replaced(name, all) ||
            std::find(incoming.begin(), incoming.end(), mine[i].raw) != incoming.end())
          return;
        extra.push_back(mine[i]);
        const std::string tzid = tzidOf(mine[i].raw);
        if (!tzid.empty()) zonesWanted.push_back(tzid);
      });
    }
    // The new lines before the first nested component (or the END).
    std::size_t at = made.size();
    // Starts at 1 to pass over the event's own BEGIN, which would otherwise count as a nested
    // component.
    for (std::size_t i = 1; i < made.size(); ++i)
      if (made[i].name == "BEGIN") {
        at = i;
        break;
      }
    std::vector<Line> add;
    for (const std::string& raw : incoming) add.push_back(Line{raw, "", ""});
    for (const Line& l : extra) add.push_back(l);
    made.insert(made.begin() + static_cast<long>(at), add.begin(), add.end());
    made.push_back(lines[m.end]);
    // Behind the last top-level VEVENT.
    const std::size_t after = events.back().end + 1;
    result.assign(lines.begin(), lines.begin() + static_cast<long>(after));
    result.insert(result.end(), made.begin(), made.end());
    result.insert(result.end(), lines.begin() + static_cast<long>(after), lines.end());
  } else {
    const Span& t = events[target];
    result.assign(lines.begin(), lines.begin() + static_cast<long>(t.begin) + 1);
    bool placed = false;
    int depth = 0;
    // Runs at the first of three points reached: a replaced line, a nested component or the
    // event's END. The flag keeps the new lines from being put in again. With a changed summary,
    // UID, SUMMARY:old, LOCATION becomes UID, SUMMARY:new, LOCATION, with the X-LUMORASK- lines in
    // the same block.
    auto place = [&] {
      if (placed) return;
      for (const std::string& raw : incoming) result.push_back(Line{raw, "", ""});
      placed = true;
    };
    for (std::size_t i = t.begin + 1; i < t.end; ++i) {
      if (lines[i].name == "BEGIN") {
        // Nothing has been replaced before the first nested component, so the new lines must go in
        // now to remain among the event's properties.
        if (depth == 0) place();
        ++depth;
      }
      const bool own = depth == 0;
      if (lines[i].name == "END") --depth;
      if (own && replaced(lines[i].name, change)) {
        // At the place of the first line replaced, so the event reads as before.
        place();
        continue;
      }
      result.push_back(lines[i]);
    }
    // Covers an event with neither a replaced line nor a nested component.
    place();
    result.insert(result.end(), lines.begin() + static_cast<long>(t.end), lines.end());
  }

  // Zones our lines name that the server's text lacks: before the first event.
  std::vector<std::string> have;
  // Looks at the patched lines, so a zone the server already defines is found and its own
  // definition stays in force.
  for (const Span& s : topLevel(result)) {
    if (s.kind != "VTIMEZONE") continue;
    for (std::size_t i = s.begin; i <= s.end; ++i)
      if (result[i].name == "TZID") {
        std::string tzid = result[i].raw.substr(result[i].raw.find(':') + 1);
        while (!tzid.empty() && (tzid.back() == '\n' || tzid.back() == '\r')) tzid.pop_back();
        have.push_back(tzid);
      }
  }
  std::string zones;
  for (const auto& [tzid, text] : ourZones) {
    if (std::find(zonesWanted.begin(), zonesWanted.end(), tzid) == zonesWanted.end()) continue;
    if (std::find(have.begin(), have.end(), tzid) != have.end()) continue;
    zones += text;
    // Recording the zone keeps a second definition with the same TZID in our text from being added
    // as well.
    have.push_back(tzid);
  }
  if (!zones.empty()) {
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (result[i].name == "BEGIN" && result[i].value == "VEVENT") {
        // The zones go in as a single entry with many lines in raw. The loop must stop here, since
        // the insertion moves the event on by one and it would be met again.
        result.insert(result.begin() + static_cast<long>(i), Line{zones, "", ""});
        break;
      }
    }
  }
  *out = join(result);
  return true;
}

// Needs a master event to carry the EXDATE, even when the occurrence has an override. Because the
// key is not empty here, the override found can never be the master.
bool excludeOccurrence(const std::string& server, const std::string& occurrence,
                       std::string* out) {
  EventText text;
  if (!readEventText(server, &text)) return false;
  auto& [lines, eol, events, keys] = text;
  const std::string exdate = occurrenceLine("EXDATE", occurrence, eol);
  if (exdate.empty()) return false;
  std::size_t master = events.size(), override = events.size();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (keys[i].empty() && master == events.size()) master = i;
    if (keys[i] == occurrence) override = i;
  }
  if (master == events.size()) return false;
  std::vector<Line> result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The override goes as a whole, from BEGIN to END; left in, it would still describe an
    // occurrence that the series now excludes.
    if (override != events.size() && i >= events[override].begin && i <= events[override].end)
      continue;
    result.push_back(lines[i]);
    if (i == events[master].begin) {
      // Behind the opening line: seen by every reader, whatever follows.
      result.push_back(Line{exdate, "EXDATE", ""});
    }
  }
  *out = join(result);
  return true;
}

// Gives the same eight digits as an all-day occurrence key, so the results can be compared
// directly with the keys read from events.
std::string dayKey(std::int32_t day) {
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(day, d, m, y);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  return text;
}

namespace {

// The date of a DATE value ("YYYYMMDD" behind the last ':'), 0 when it is
// none.
std::int32_t dateValue(const std::string& raw) {
  // The value starts behind the last colon because parameters stand before it.
  // "DTSTART;VALUE=DATE:20240305" gives 20240305, while a date with time is longer than 8
  // characters and yields 0, which is how callers tell an all-day event.
  std::string value = raw.substr(raw.rfind(':') + 1);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  if (value.size() != 8 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const int y = std::stoi(value.substr(0, 4)), m = std::stoi(value.substr(4, 2)),
            d = std::stoi(value.substr(6, 2));
  if (y < Calendar::firstYear() || y > Calendar::lastYear() || m < 1 || m > 12 || d < 1 ||
      d > 31)
    return 0;
  return Calendar::dayNumberOf(d, m, y);
}

// Days of a DURATION value in whole days or weeks ("P3D", "P1W"), 0 else.
int durationDays(const std::string& raw) {
  std::string value = raw.substr(raw.rfind(':') + 1);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  if (value.size() < 3 || value[0] != 'P') return 0;
  const char unit = value.back();
  const std::string number = value.substr(1, value.size() - 2);
  // At most four digits, so the conversion cannot overflow even when multiplied by 7. A time part
  // such as in "PT24H" fails the digit test and gives 0.
  if (number.empty() || number.size() > 4 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  if (unit == 'D') return std::stoi(number);
  if (unit == 'W') return 7 * std::stoi(number);
  return 0;
}

}  // namespace

// Refuses a resource with more than one event, and one that already recurs or is itself an
// override, since a daily rule may only be added to a plain event.
bool asDailySeries(const std::string& server, std::string* out, std::int32_t* firstDay,
                   int* days) {
  std::vector<Line> lines = splitLines(server);
  std::vector<Span> events;
  for (const Span& s : topLevel(lines))
    if (s.kind == "VEVENT") events.push_back(s);
  if (events.size() != 1) return false;
  const Span& e = events[0];
  std::size_t start = lines.size(), end = lines.size();
  bool rule = false;
  forOwnLines(lines, e, [&](std::size_t i) {
    const std::string& name = lines[i].name;
    if (name == "DTSTART") start = i;
    if (name == "DTEND" || name == "DURATION") end = i;
    if (name == "RRULE" || name == "RDATE" || name == "RECURRENCE-ID") rule = true;
  });
  if (rule || start == lines.size() || end == lines.size()) return false;
  const std::int32_t first = dateValue(lines[start].raw);
  if (!first) return false;
  int count = 0;
  if (lines[end].name == "DTEND") {
    const std::int32_t last = dateValue(lines[end].raw);
    // DTEND names the day after the last one: 20240305 to 20240308 is 3 days. An end that is no
    // date gives 0 and is refused below.
    count = last ? last - first : 0;
  } else {
    count = durationDays(lines[end].raw);
  }
  // A single day needs no series, and the range test covers the day after the last one.
  if (count < 2 || count > 366 || !Calendar::isInRange(first + count)) return false;
  // This must happen before the insertion below, which shifts the index when the end line stands
  // behind DTSTART. The form is kept: DTEND stays DTEND and DURATION stays DURATION, now one day
  // long.
  lines[end] = Line{lines[end].name == "DTEND" ? "DTEND;VALUE=DATE:" + dayKey(first + 1) + "\r\n"
                                               : std::string("DURATION:P1D\r\n"),
                    lines[end].name, ""};
  lines.insert(lines.begin() + static_cast<long>(start) + 1,
               Line{"RRULE:FREQ=DAILY;COUNT=" + std::to_string(count) + "\r\n", "RRULE", ""});
  *out = join(lines);
  *firstDay = first;
  *days = count;
  return true;
}

// For 20240305 and 3 days the master gets an RDATE for the 6th and 7th, and three one-day
// overrides are added, keyed 5th, 6th and 7th.
bool splitOccurrenceIntoDays(const std::string& server, const std::string& occurrence, int days,
                             std::string* out) {
  EventText text;
  if (!readEventText(server, &text)) return false;
  auto& [lines, eol, events, keys] = text;
  const std::int32_t first = occurrence.size() == 8 ? dateValue(":" + occurrence) : 0;
  // The limit includes first + days because the last override's DTEND falls on that day.
  if (!first || days < 2 || days > 366 || !Calendar::isInRange(first + days)) return false;
  std::size_t master = events.size(), own = events.size();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (keys[i].empty() && master == events.size()) master = i;
    if (keys[i] == occurrence) own = i;
    // A later day that already has an override would end up with two events under one key, so the
    // split is refused.
    for (int d = 1; d < days; ++d)
      if (keys[i] == dayKey(first + d)) return false;
  }
  if (master == events.size()) return false;
  // The lines every day's override takes from its model: all but the
  // recurrence and the times, which each day gets of its own.
  const Span& model = events[own != events.size() ? own : master];
  std::vector<Line> body;
  int depth = 0;
  for (std::size_t i = model.begin + 1; i < model.end; ++i) {
    const std::string& name = lines[i].name;
    if (name == "BEGIN") ++depth;
    const bool top = depth == 0;
    if (name == "END") --depth;
    if (top && (name == "RRULE" || name == "RDATE" || name == "EXDATE" || name == "EXRULE" ||
                name == "RECURRENCE-ID" || name == "DTSTART" || name == "DTEND" ||
                name == "DURATION"))
      continue;
    body.push_back(lines[i]);
  }
  std::vector<Line> made;
  for (int d = 0; d < days; ++d) {
    const std::string key = dayKey(first + d);
    made.push_back(lines[model.begin]);
    made.push_back(Line{"RECURRENCE-ID;VALUE=DATE:" + key + eol, "RECURRENCE-ID", ""});
    made.push_back(Line{"DTSTART;VALUE=DATE:" + key + eol, "DTSTART", ""});
    // The end is exclusive, so a one-day event ends on the following day.
    made.push_back(Line{"DTEND;VALUE=DATE:" + dayKey(first + d + 1) + eol, "DTEND", ""});
    made.insert(made.end(), body.begin(), body.end());
    made.push_back(lines[model.end]);
  }
  std::string rdate = "RDATE;VALUE=DATE:";
  // Starts at 1: the first day already is an occurrence of the series and needs only its override.
  for (int d = 1; d < days; ++d) rdate += (d > 1 ? "," : "") + dayKey(first + d);
  // Folded at 75 octets, as the format asks.
  for (std::size_t at = 75; at < rdate.size(); at += 77) rdate.insert(at, eol + " ");
  std::vector<Line> result;
  const std::size_t after = events.back().end + 1;
  for (std::size_t i = 0; i < after; ++i) {
    // The old override is dropped because the first day's new one has the same key.
    if (own != events.size() && i >= events[own].begin && i <= events[own].end) continue;
    result.push_back(lines[i]);
    if (i == events[master].begin) result.push_back(Line{rdate + eol, "RDATE", ""});
  }
  result.insert(result.end(), made.begin(), made.end());
  result.insert(result.end(), lines.begin() + static_cast<long>(after), lines.end());
  *out = join(result);
  return true;
}

std::int32_t dayNumberOfKey(const std::string& key) {
  return key.size() == 8 ? dateValue(":" + key) : 0;
}
