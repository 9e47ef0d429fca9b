// The paste of the three clipboard forms.
#include "clipboard/paste.h"

#include "clipboard/duration_rounding.h"
#include "clipboard/lumorask_form.h"
#include "clipboard/rasktk2_form.h"
#include "clipboard/text_form.h"
#include "common/prompts.h"
#include "common/string_table.h"

namespace {

constexpr std::size_t kHeadingLength = 60;
// Minutes of a whole day; it bounds both a duration and, in two of the checks below, the end of an
// appointment.
constexpr int kMaxDuration = 1440;

std::string headingOf(const Appointment& a) { return a.record.textString().substr(0, kHeadingLength); }

constexpr int kDamagedText = 8501;  // "Ungültige Termindaten in der Zwischenablage!"

}  // namespace

// For a duration the user chose to keep: the start must lie on the five-minute grid, the duration
// need not, but the end may not pass midnight. Start 1430 with 7 minutes ends at 1437 and passes;
// 1435 with 7 gives 1442 and fails.
bool plausibleKeptTiming(std::int16_t startTime, std::int16_t duration) {
  return startTime >= 0 && startTime <= 1435 && startTime % 5 == 0 && duration >= 1 &&
         startTime + duration <= kMaxDuration;
}

// The widest check: neither start nor duration needs the grid, so 601 with 23 minutes passes.
// Without a start time (-1) the duration is not looked at.
bool plausibleRecordTiming(std::int16_t startTime, std::int16_t duration) {
  if (startTime == -1) return true;
  return startTime >= 0 && startTime < kMaxDuration && duration >= 1 &&
         startTime + duration <= kMaxDuration;
}

// Start and duration must both lie on the grid. The duration is limited by itself, not by the end
// of the day: 1380 with 120 minutes passes here.
bool plausibleTiming(std::int16_t startTime, std::int16_t duration) {
  if (startTime == -1) return true;
  return startTime >= 0 && startTime <= 1435 && startTime % 5 == 0 && duration >= 5 &&
         duration <= kMaxDuration && duration % 5 == 0;
}

Paste::Paste(const Calendar& calendar, const MasterData& masterData, PasteQuestions& questions,
             PasteTarget& target)
    : calendar_(calendar), masterData_(masterData), questions_(questions), target_(target) {}

// Gives the values that an entry keeps where its form brings none: the current date and the
// department of the first area, or 0 when there are no areas.
Appointment Paste::newAppointment() const {
  std::int16_t department = 0;
  if (!masterData_.areas.empty()) department = masterData_.areas.at(0).departmentId;
  return Appointment::makeNew(calendar_.currentDate(), department);
}

// Asks for the area unless an earlier answer holds for all. "Yes" and "no" both accept the chosen
// area, "no" merely has the next entry ask again; any other answer stops the paste and leaves
// area_ as it was.
Paste::Step Paste::askArea(Appointment* a) {
  if (!areaForAll_) {
    MasterId id = questions_.selectArea(headingOf(*a));
    if (id == kNoId) return Step::stop;
    MessageResult answer = questions_.askUseForFurther(82);
    if (answer == MessageResult::yes) {
      areaForAll_ = true;
    } else if (answer != MessageResult::no) {
      return Step::stop;
    }
    area_ = id;
  }
  a->record.area = area_;
  return Step::ok;
}

// Works like askArea but with its own flag, so one area can hold for all while the department is
// still asked for each entry.
Paste::Step Paste::askDepartment(Appointment* a) {
  if (!departmentForAll_) {
    MasterId id = questions_.selectDepartment(headingOf(*a));
    if (id == kNoId) return Step::stop;
    MessageResult answer = questions_.askUseForFurther(83);
    if (answer == MessageResult::yes) {
      departmentForAll_ = true;
    } else if (answer != MessageResult::no) {
      return Step::stop;
    }
    department_ = id;
  }
  a->record.department = department_;
  return Step::ok;
}

Paste::Step Paste::askDate(const std::string& title, bool last, Appointment* a) {
  if (!dateForAll_) {
    DayNumber date = a->record.date;
    // The dialog starts from the entry's own date. A picked date outside the calendar's range
    // stops the paste just as a cancelled dialog does.
    if (!questions_.pickDate(title, &date) || !Calendar::isInRange(date)) return Step::stop;
    // Behind the last entry nothing follows that the date could be used for, so the question is
    // left out.
    if (!last) {
      MessageResult answer = questions_.askUseForFurther(84);
      if (answer == MessageResult::yes) {
        dateForAll_ = true;
      } else if (answer != MessageResult::no) {
        return Step::stop;
      }
    }
    date_ = date;
  }
  a->record.date = date_;
  return Step::ok;
}

// Brings the duration onto the grid before store checks it. Entries without a start time and
// multiples of five pass unasked; a 0 therefore stays 0 and is turned down by store.
Paste::Step Paste::fixDuration(Appointment* a) {
  std::int16_t& duration = a->record.duration;
  durationKept_ = false;
  if (a->record.startTime == -1 || duration % 5 == 0) return Step::ok;
  if (roundForAll_) {
    duration = roundedDuration(duration, roundUp_);
    return Step::ok;
  }
  DurationChoice choice =
      questions_.askDuration(a->record.textString().substr(0, AppointmentRecord::kMaxTextLength));
  // Keeping applies to this entry alone: forAll is not read here, so the next odd duration asks
  // again.
  if (choice.action == DurationChoice::keep) {
    durationKept_ = true;
    return Step::ok;
  }
  bool up = choice.action == DurationChoice::roundUp;
  duration = roundedDuration(duration, up);
  if (choice.forAll) {
    roundForAll_ = true;
    roundUp_ = up;
  }
  return Step::ok;
}

// Checks the timing and hands the entry to the target. An implausible entry is skipped and the
// paste goes on, whereas a refusal by the target ends it.
void Paste::store(Appointment* a, bool takenAsTheyAre) {
  a->recordNumber = 0;
  a->deleteMark = 0;
  a->record.status = 0;
  // Start 600 with 23 minutes fails the grid check and passes only if the user kept the duration
  // or the record is taken as it is.
  const bool plausible =
      plausibleTiming(a->record.startTime, a->record.duration) ||
      (durationKept_ && plausibleKeptTiming(a->record.startTime, a->record.duration)) ||
      (takenAsTheyAre && plausibleRecordTiming(a->record.startTime, a->record.duration));
  // Cleared before either way out, so that a kept duration never loosens the check for the next
  // entry.
  durationKept_ = false;
  if (!plausible) {
    skip(*a, PasteEnd::damaged);
    return;
  }
  if (!target_.store(a)) {
    // A refusal (a clash given up, a declined retry, a full disk) ends the
    // paste: what was stored before stays.
    skip(*a, PasteEnd::refused);
    ended_ = true;
    return;
  }
  ++stored_;
}

// The message names the entry by its number and the start of its text, so
// that the user can find what is missing after the paste.
void Paste::skip(const Appointment& a, PasteEnd why) {
  const bool damaged = why == PasteEnd::damaged;
  std::string text = damaged ? stringText(kDamagedText) + "\n" : std::string();
  text += "Eintrag " + std::to_string(entry_);
  const std::string heading = headingOf(a);
  if (!heading.empty()) text += ": " + heading;
  if (!damaged) text += "\n" "Der Termin wurde nicht eingef\xFCgt.";
  prompts().messageBox(text, stringText(40), MessageIcon::exclamation, MessageButtons::ok);
  ++skipped_;
  // The first reason stays: after a damaged entry a later refusal does not change the result. Only
  // cancel overwrites it.
  if (end_ == PasteEnd::complete) end_ = why;
}

PasteOutcome Paste::pasteLumorask(const std::string& block) {
  begin();
  feedLumorask(block);
  return finish();
}

PasteOutcome Paste::pasteRasktk2(const std::string& block) {
  begin();
  feedRasktk2(block);
  return finish();
}

PasteOutcome Paste::pasteText(const std::string& block) {
  begin();
  feedText(block, true);
  return finish();
}

// Opens the paste for the feed methods, which do nothing once ended_ is set. The for-all answers
// are not reset here or in finish.
void Paste::begin() {
  entry_ = 0;
  ended_ = false;
}

PasteOutcome Paste::finish() {
  ended_ = true;
  // The counts are copied out before they are zeroed for the next paste.
  PasteOutcome outcome{stored_, skipped_, end_};
  stored_ = 0;
  skipped_ = 0;
  durationKept_ = false;
  end_ = PasteEnd::complete;
  return outcome;
}

// Takes one piece of a block and returns true while the end mark has not been seen, so more may
// follow. The reader lives only for this call: each piece must hold whole records, as a remainder
// is not carried over.
bool Paste::feedLumorask(const std::string& piece) {
  if (ended_) return false;
  LumoraskReader reader(piece);
  AppointmentRecord record;
  bool last = false;
  while (reader.next(&record, &last)) {
    ++entry_;
    Appointment a = newAppointment();
    a.record = record;
    // A length byte beyond the text field is cut to the field.
    a.record.setText(record.textString());
    // Asks only for what the record lacks or what is unknown here, in the order date, area,
    // department; the first stop ends the chain before the entry is stored.
    if ((!Calendar::isInRange(a.record.date) && askDate(headingOf(a), last, &a) == Step::stop) ||
        (masterData_.areas.findById(a.record.area) == nullptr && askArea(&a) == Step::stop) ||
        (masterData_.departments.findById(a.record.department) == nullptr &&
         askDepartment(&a) == Step::stop)) {
      return cancel();
    }
    // The program's own records are taken as they are: it makes times and
    // durations off the grid itself (a duration kept in CLIPDAUER).
    store(&a, true);
    if (ended_) return false;
  }
  ended_ = reader.endMarkSeen();
  return !ended_;
}

bool Paste::feedRasktk2(const std::string& piece) {
  if (ended_) return false;
  Rasktk2Reader reader(piece);
  Rasktk2Entry entry;
  while (reader.next(&entry)) {
    ++entry_;
    Appointment a = newAppointment();
    a.record.setText(entry.text);
    a.record.recurrence = entry.rule;
    a.record.duration = entry.duration;
    a.record.startTime = entry.startTime;
    a.record.date = entry.date;
    // Tested before the questions, so that the user is not asked about an entry that is skipped
    // anyway.
    if (!entry.timeValid) {
      skip(a, PasteEnd::damaged);
      continue;
    }
    if ((!Calendar::isInRange(a.record.date) &&
         askDate(headingOf(a), entry.last, &a) == Step::stop) ||
        askArea(&a) == Step::stop || askDepartment(&a) == Step::stop) {
      return cancel();
    }
    // Must come directly before store, which uses durationKept_ and clears it.
    fixDuration(&a);
    store(&a, false);
    if (ended_) return false;
  }
  ended_ = reader.endMarkSeen();
  return !ended_;
}

// `final` says that no piece follows. Otherwise the last line of a piece counts as the last entry
// only if the end mark was seen, and askDate still offers its date for further entries.
bool Paste::feedText(const std::string& piece, bool final) {
  if (ended_) return false;
  TextLineReader reader(piece);
  std::string line;
  bool last = false;
  while (reader.next(&line, &last)) {
    ++entry_;
    TextEntry entry = parseTextLine(calendar_, line);
    Appointment a = newAppointment();
    a.record.setText(entry.text);
    if (entry.hasDate) {
      a.record.date = entry.date;
    } else if (askDate(entry.dateTitle, last && (final || reader.endMarkSeen()), &a) ==
               Step::stop) {
      return cancel();
    }
    a.record.startTime = entry.startTime;
    if (askArea(&a) == Step::stop || askDepartment(&a) == Step::stop) return cancel();
    // The duration is the one newAppointment set. A start time off the grid, such as 603, is
    // reported as damaged.
    store(&a, false);
    if (ended_) return false;
  }
  ended_ = reader.endMarkSeen();
  return !ended_;
}

// Returns false so that a feed method can pass it straight on. Entries stored before stay and are
// still counted by finish.
bool Paste::cancel() {
  end_ = PasteEnd::cancelled;
  ended_ = true;
  return false;
}
