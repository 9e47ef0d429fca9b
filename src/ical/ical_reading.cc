// Reading a file into the appointments its events stand for: the cut into
// events (folded lines, damage), the three walks and the sources.
#include "ical/ical_calendar.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <strings.h>

#include "ical/local_time_zone.h"
#include "store/uid_lines.h"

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

struct Block {
  int line = 0;
  std::string text;
  std::vector<LogicalLine> lines;
  std::string broken;  // why it cannot be read; "" when whole
};

// Cuts a file, fed one physical line at a time, into its VEVENTs (handed
// to `onEvent` as each ends or breaks), its VTIMEZONEs and its METHOD.
class Cutter {
 public:
  explicit Cutter(std::function<void(Block&)> onEvent) : onEvent_(std::move(onEvent)) {}

  bool sawCalendar = false;
  std::string zones;   // every VTIMEZONE of the file, back to back
  std::string method;  // METHOD of the (first) VCALENDAR, in capitals

  void physical(std::string physical) {
    ++number_;
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    // A UTF-8 byte-order mark before the first line is no content.
    if (number_ == 1 && physical.compare(0, 3, "\xEF\xBB\xBF") == 0) physical.erase(0, 3);
    if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t') && pending_) {
      // Beyond the bound of one event a fold is not kept: the event breaks.
      if (pendingLine_.raw.size() < kMaxIcalFileSize) {
        pendingLine_.text.append(physical, 1, std::string::npos);
        pendingLine_.raw += physical + "\r\n";
      }
      return;
    }
    flush();
    if (physical.empty()) return;
    pendingLine_ = LogicalLine{number_, physical, physical + "\r\n"};
    pending_ = true;
  }

  void end() {
    flush();
    if (event_) breakEvent("END:VEVENT fehlt");
  }

 private:
  void flush() {
    if (!pending_) return;
    pending_ = false;
    logical(pendingLine_);
  }

  void breakEvent(const std::string& why) {
    if (!event_) return;
    if (block_.broken.empty()) block_.broken = why;
    event_ = false;
    deliver();
  }

  void deliver() {
    onEvent_(block_);
    block_ = Block();
  }

  void keep(const LogicalLine& l) {
    if (event_) {
      if (block_.text.size() + l.raw.size() > kMaxIcalFileSize) {
        if (block_.broken.empty()) block_.broken = "Termin größer als 64 MB";
      } else {
        block_.text += l.raw;
        block_.lines.push_back(l);
      }
    }
    if (inZone_) zone_ += l.raw;
  }

  void logical(const LogicalLine& l) {
    std::string name;
    if (boundary(l.text, "BEGIN:", &name)) {
      if (stack_.empty() && name != "VCALENDAR") return;  // text around the calendar
      if (name == "VCALENDAR" && !stack_.empty()) {
        // A calendar inside a calendar: what is open is given up.
        breakEvent("BEGIN:VCALENDAR innerhalb eines Termins");
        stack_.clear();
        inZone_ = false;
      }
      if (name == "VEVENT" && event_) {
        breakEvent("BEGIN:VEVENT ohne END:VEVENT");
        stack_.resize(eventDepth_);
      }
      if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) {
        breakEvent("zu tief geschachtelt");
        return;
      }
      stack_.push_back(name);
      if (name == "VCALENDAR") sawCalendar = true;
      if (name == "VEVENT" && !inZone_) {
        block_ = Block{l.line, std::string(), {}, std::string()};
        event_ = true;
        eventDepth_ = stack_.size() - 1;
      } else if (name == "VTIMEZONE" && !event_ && !inZone_) {
        inZone_ = true;
        zoneDepth_ = stack_.size() - 1;
        zone_.clear();
      }
      keep(l);
      return;
    }
    if (boundary(l.text, "END:", &name)) {
      if (stack_.empty()) return;
      if (stack_.back() != name) {
        // An END that closes nothing open: the event around it is broken.
        if (event_) breakEvent("END:" + name + " ohne passendes BEGIN");
        bool open = false;
        for (const std::string& s : stack_) open = open || s == name;
        if (!open) return;
        while (!stack_.empty() && stack_.back() != name) stack_.pop_back();
      }
      keep(l);
      stack_.pop_back();
      if (event_ && stack_.size() == eventDepth_) {
        event_ = false;
        deliver();
      }
      if (inZone_ && stack_.size() == zoneDepth_) {
        inZone_ = false;
        zones += zone_;
      }
      if (stack_.empty()) breakEvent("END:VCALENDAR innerhalb eines Termins");
      return;
    }
    keep(l);
    if (!event_ && !inZone_ && stack_.size() == 1 && method.empty() &&
        strncasecmp(l.text.c_str(), "METHOD:", 7) == 0) {
      method = upperName(l.text, 7);
    }
  }

  std::function<void(Block&)> onEvent_;
  int number_ = 0;
  bool pending_ = false;
  LogicalLine pendingLine_;
  std::vector<std::string> stack_;  // open components, outermost first
  bool event_ = false;
  Block block_;
  std::size_t eventDepth_ = 0;
  bool inZone_ = false;
  std::size_t zoneDepth_ = 0;
  std::string zone_;
};

// Feeds every physical line of `source` to `cutter`.
bool cutSource(IcalSource& source, Cutter& cutter) {
  const bool read = source.forEachLine([&](std::string& line) { cutter.physical(std::move(line)); });
  cutter.end();
  return read;
}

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

}  // namespace

bool looksLikeIcal(const std::string& text) {
  std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\r' || text[pos] == '\n' ||
                               text[pos] == '\t')) {
    ++pos;
  }
  return text.size() - pos >= 15 && strncasecmp(text.c_str() + pos, "BEGIN:VCALENDAR", 15) == 0;
}

// --- Sources -------------------------------------------------------------------

bool TextSource::forEachLine(const std::function<void(std::string& line)>& visit) {
  std::size_t pos = 0;
  while (pos < text_.size()) {
    std::size_t end = text_.find('\n', pos);
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(pos, end - pos);
    visit(line);
    pos = end + 1;
  }
  return true;
}

bool FileSource::forEachLine(const std::function<void(std::string& line)>& visit) {
  if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  std::vector<char> buffer(1 << 20);
  std::string line;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') continue;
      // A line beyond the bound of one event is cut there: the event
      // breaks on its size, and memory stays bounded.
      if (line.size() < kMaxIcalFileSize) line.append(buffer.data() + start, i - start);
      visit(line);
      line.clear();
      start = i + 1;
    }
    if (line.size() < kMaxIcalFileSize) line.append(buffer.data() + start, n - start);
  }
  if (!line.empty()) visit(line);
  return !std::ferror(file_);
}

// --- Reading --------------------------------------------------------------------

namespace {

// What the second walk learns of one event, for the third to decide by
// (small: a file of a million events keeps one each).
// What the second walk found of each event, by its place in the file: a
// byte each, and the numbers of the few UID-less events that share a
// derived UID (2, 3, ...).
constexpr std::uint8_t kParsed = 1, kSuperseded = 2;
struct Identities {
  std::vector<std::uint8_t> flags;
  std::unordered_map<std::size_t, int> numbers;
};

std::string paddedNumber(std::uint64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%020llu", static_cast<unsigned long long>(n));
  return text;
}

// The fields of a sorted identity line, split at its separators from the
// right (the UID comes first and may hold anything but the separator).
constexpr char kSep = '\x01';
std::vector<std::string_view> fieldsOf(std::string_view line, std::size_t n) {
  std::vector<std::string_view> out(n);
  for (std::size_t i = n - 1; i > 0; --i) {
    const std::size_t at = line.rfind(kSep);
    out[i] = at == std::string_view::npos ? std::string_view() : line.substr(at + 1);
    line = at == std::string_view::npos ? std::string_view() : line.substr(0, at);
  }
  out[0] = line;
  return out;
}

// The file's VTIMEZONEs as the root the events are parsed under.
icalcomponent* zoneRoot(const std::string& zones, EventReading* out) {
  const std::string zonesText = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + zones + "END:VCALENDAR\r\n";
  icalcomponent* root = icalparser_parse_string(zonesText.c_str());
  if (!root || icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
    if (root) icalcomponent_free(root);
    root = icalcomponent_new_vcalendar();
    if (out) out->problems.push_back({0, "Zeitzonen der Datei nicht lesbar; übergangen.", false});
  }
  return root;
}

icalcomponent* parseEvent(const Block& block, icalcomponent* root) {
  if (!block.broken.empty()) return nullptr;
  icalcomponent* event = icalparser_parse_string(block.text.c_str());
  if (!event || icalcomponent_isa(event) != ICAL_VEVENT_COMPONENT) {
    if (event) icalcomponent_free(event);
    return nullptr;
  }
  icalcomponent_add_component(root, event);
  return event;
}

void dropEvent(icalcomponent* root, icalcomponent* event) {
  icalcomponent_remove_component(root, event);
  icalcomponent_free(event);
}

}  // namespace

bool readCalendarStream(IcalSource& source, const EventReadOptions& options,
                        CalendarReading* result,
                        const std::function<bool(EventReading&)>& onEvent) {
  setUpIcal();
  *result = CalendarReading();
  // First walk: the zones and the METHOD, which may stand anywhere.
  Cutter scan([](Block&) {});
  if (!cutSource(source, scan)) {
    result->unreadable = true;
    result->reading.problems.push_back({0, "Die Datei konnte nicht gelesen werden.", true});
    return false;
  }
  if (!scan.sawCalendar) {
    result->unreadable = true;
    result->reading.problems.push_back({0, "Keine iCalendar-Daten (BEGIN:VCALENDAR fehlt).", true});
    return false;
  }
  icalcomponent* root = zoneRoot(scan.zones, &result->reading);

  // Second walk: the identity of every event. Of two with the same UID (and
  // RECURRENCE-ID) the higher SEQUENCE wins, then the later DTSTAMP, then
  // the later in the file. Events without a UID are never merged: those
  // that would derive the same identity are numbered.
  // The identities go through a sort that spills to disk, so that a file
  // of any size costs a byte per event here, not its UIDs.
  Identities identities;
  std::map<std::string, std::set<std::string>> replaced;
  {
    LineSort sorted;
    Cutter identify([&](Block& block) {
      std::uint8_t flags = 0;
      icalcomponent* event = parseEvent(block, root);
      if (event) {
        flags = kParsed;
        const std::string uid = eventUid(event);
        const std::string index = paddedNumber(identities.flags.size());
        if (!hasOwnUid(event)) {
          sorted.add("D" + uid + kSep + index);
        } else {
          const icaltimetype stamp = icalcomponent_get_dtstamp(event);
          const std::string stampKey =
              icaltime_is_null_time(stamp)
                  ? std::string("-")
                  : paddedNumber(static_cast<std::uint64_t>(
                        icaltime_as_timet_with_zone(stamp, icaltimezone_get_utc_timezone()) +
                        (std::int64_t{1} << 40)));
          const std::int64_t sequence = icalcomponent_get_sequence(event);
          sorted.add("O" + uid + kSep + recurrenceIdKey(event) + kSep + index + kSep +
                     paddedNumber(static_cast<std::uint64_t>(sequence + (std::int64_t{1} << 32))) +
                     kSep + stampKey);
        }
        dropEvent(root, event);
      }
      identities.flags.push_back(flags);
    });
    cutSource(source, identify);
    // Equal identities come together, in file order. Of two with the same
    // UID (and RECURRENCE-ID) the higher SEQUENCE wins, then the later
    // DTSTAMP, then the later in the file; UID-less ones are numbered.
    std::string line, group;
    int inGroup = 0;
    std::size_t winner = 0;
    std::string winnerSequence, winnerStamp;
    while (sorted.next(&line)) {
      const bool own = line[0] == 'O';
      const std::vector<std::string_view> f =
          own ? fieldsOf(std::string_view(line).substr(1), 5)
              : fieldsOf(std::string_view(line).substr(1), 2);
      const std::size_t index = std::stoull(std::string(f[own ? 2 : 1]));
      const std::string key = own ? "O" + std::string(f[0]) + kSep + std::string(f[1])
                                  : "D" + std::string(f[0]);
      if (key != group) {
        group = key;
        inGroup = 0;
        if (own && !f[1].empty()) replaced[std::string(f[0])].insert(std::string(f[1]));
      }
      ++inGroup;
      if (!own) {
        if (inGroup > 1) identities.numbers[index] = inGroup;
        continue;
      }
      const std::string sequence(f[3]), stamp(f[4]);
      if (inGroup > 1) {
        bool later = sequence != winnerSequence ? sequence > winnerSequence : true;
        if (sequence == winnerSequence && stamp != "-" && winnerStamp != "-" &&
            stamp != winnerStamp)
          later = stamp > winnerStamp;
        if (!later) {
          identities.flags[index] |= kSuperseded;
          continue;
        }
        identities.flags[winner] |= kSuperseded;
      }
      winner = index;
      winnerSequence = sequence;
      winnerStamp = stamp;
    }
  }
  result->events = static_cast<int>(identities.flags.size());

  // Third walk: each event read, expanded and handed on, one at a time.
  static const std::set<std::string> kNone;
  EventReadOptions eventOptions = options;
  // The store's zone is looked up once for the file, not once an event
  // (it reads the system's zone files).
  if (!eventOptions.localZone) eventOptions.localZone = localTimeZone();
  eventOptions.cancelAll = eventOptions.cancelAll || scan.method == "CANCEL";
  std::size_t index = 0;
  bool goOn = true;
  Cutter read([&](Block& block) {
    const std::size_t at = index++;
    const std::uint8_t flags = at < identities.flags.size() ? identities.flags[at] : 0;
    if (!goOn) return;
    EventReading one;
    if (!block.broken.empty()) {
      one.problems.push_back({block.line, "Fehlerhafter Termin nicht übernommen: " + block.broken,
                              true});
    } else if (icalcomponent* event = (flags & kParsed) ? parseEvent(block, root) : nullptr) {
      std::string uid = eventUid(event);
      auto numbered = identities.numbers.find(at);
      if (numbered != identities.numbers.end()) uid += "-" + std::to_string(numbered->second);
      if (flags & kSuperseded) {
        one.problems.push_back(
            {block.line, "Ältere Fassung von " + uid + " übergangen (SEQUENCE, DTSTAMP)", false});
        dropEvent(root, event);
        goOn = onEvent(one);
        return;
      }
      auto it = replaced.find(uid);
      const std::set<std::string>& keys = it == replaced.end() ? kNone : it->second;
      appointmentsFromEvent(event, block.line, eventOptions, keys, &one, uid);
      for (EventMaster& m : one.masters) {
        for (const std::string& key : keys) m.overrides.insert(m.uid + "#" + key);
      }
      for (EventProblem& problem : one.problems) {
        if (problem.text.find("property") != std::string::npos)
          problem.line = lineOfProperty(block, problem.text);
        problem.text = germanIcalMessage(problem.text);
      }
      dropEvent(root, event);
    } else {
      one.problems.push_back({block.line, "Fehlerhafter Termin nicht übernommen: nicht lesbar",
                              true});
    }
    goOn = onEvent(one);
  });
  const bool whole = cutSource(source, read);
  icalcomponent_free(root);
  return whole && goOn;
}

CalendarReading readCalendar(const std::string& text, const EventReadOptions& options) {
  TextSource source(text);
  CalendarReading result;
  EventReading all;
  readCalendarStream(source, options, &result, [&](EventReading& one) {
    for (auto& a : one.appointments) all.appointments.push_back(std::move(a));
    for (auto& p : one.problems) all.problems.push_back(std::move(p));
    for (auto& c : one.cancels) all.cancels.push_back(std::move(c));
    for (auto& m : one.masters) all.masters.push_back(std::move(m));
    return true;
  });
  for (auto& p : all.problems) result.reading.problems.push_back(std::move(p));
  result.reading.appointments = std::move(all.appointments);
  result.reading.cancels = std::move(all.cancels);
  result.reading.masters = std::move(all.masters);
  return result;
}
