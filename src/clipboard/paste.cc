// The paste of the three clipboard forms.
#include "clipboard/paste.h"

#include "clipboard/duration_rounding.h"
#include "clipboard/lumorask_form.h"
#include "clipboard/rasktk2_form.h"
#include "clipboard/text_form.h"
#include "common/prompts.h"
#include "resources/string_table.h"

namespace {

constexpr std::size_t kHeadingLength = 60;
constexpr int kMaxDuration = 1440;

std::string headingOf(const Appointment& a) { return a.record.textString().substr(0, kHeadingLength); }

void showDamaged() {
  prompts().messageBox(stringText(8501), stringText(40), MessageIcon::exclamation,
                       MessageButtons::ok);
}

}  // namespace

bool plausibleTiming(std::int16_t startTime, std::int16_t duration) {
  if (startTime == -1) return true;
  return startTime >= 0 && startTime <= 1435 && startTime % 5 == 0 && duration >= 5 &&
         duration <= kMaxDuration && duration % 5 == 0;
}

Paste::Paste(const Calendar& calendar, const MasterData& masterData, PasteQuestions& questions,
             PasteTarget& target)
    : calendar_(calendar), masterData_(masterData), questions_(questions), target_(target) {}

Appointment Paste::newAppointment() const {
  std::int16_t department = 0;
  if (!masterData_.areas.empty()) department = masterData_.areas.at(0).departmentId;
  return Appointment::makeNew(calendar_.currentDate(), department);
}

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
    if (!questions_.pickDate(title, &date) || !Calendar::isInRange(date)) return Step::stop;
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

Paste::Step Paste::fixDuration(Appointment* a) {
  std::int16_t& duration = a->record.duration;
  if (a->record.startTime == -1 || duration % 5 == 0) return Step::ok;
  if (roundForAll_) {
    duration = roundedDuration(duration, roundUp_);
    return Step::ok;
  }
  DurationChoice choice =
      questions_.askDuration(a->record.textString().substr(0, AppointmentRecord::kMaxTextLength));
  if (choice.action == DurationChoice::keep) return Step::ok;
  bool up = choice.action == DurationChoice::roundUp;
  duration = roundedDuration(duration, up);
  if (choice.forAll) {
    roundForAll_ = true;
    roundUp_ = up;
  }
  return Step::ok;
}

Paste::Step Paste::store(Appointment* a) {
  a->recordNumber = 0;
  a->deleteMark = 0;
  a->record.status = 0;
  if (!plausibleTiming(a->record.startTime, a->record.duration)) {
    showDamaged();
    end_ = PasteEnd::damaged;
    return Step::stop;
  }
  if (!target_.store(a)) {
    end_ = PasteEnd::refused;
    return Step::stop;
  }
  ++stored_;
  return Step::ok;
}

PasteOutcome Paste::stop(PasteEnd why) {
  if (end_ == PasteEnd::complete) end_ = why;
  PasteOutcome outcome{stored_, end_};
  stored_ = 0;
  end_ = PasteEnd::complete;
  return outcome;
}

PasteOutcome Paste::pasteLumorask(const std::string& block) {
  LumoraskReader reader(block);
  AppointmentRecord record;
  bool last = false;
  while (reader.next(&record, &last)) {
    Appointment a = newAppointment();
    a.record = record;
    // A length byte beyond the text field is cut to the field.
    a.record.setText(record.textString());
    if (!Calendar::isInRange(a.record.date) &&
        askDate(headingOf(a), last, &a) == Step::stop)
      return stop(PasteEnd::cancelled);
    if (masterData_.areas.findById(a.record.area) == nullptr &&
        askArea(&a) == Step::stop)
      return stop(PasteEnd::cancelled);
    if (masterData_.departments.findById(a.record.department) == nullptr &&
        askDepartment(&a) == Step::stop)
      return stop(PasteEnd::cancelled);
    if (store(&a) == Step::stop) return stop(PasteEnd::refused);
  }
  return stop(PasteEnd::complete);
}

PasteOutcome Paste::pasteRasktk2(const std::string& block) {
  Rasktk2Reader reader(block);
  Rasktk2Entry entry;
  while (reader.next(&entry)) {
    Appointment a = newAppointment();
    a.record.setText(entry.text);
    a.record.recurrence = entry.rule;
    a.record.duration = entry.duration;
    a.record.startTime = entry.startTime;
    a.record.date = entry.date;
    if (!entry.timeValid) {
      showDamaged();
      return stop(PasteEnd::damaged);
    }
    if (!Calendar::isInRange(a.record.date) &&
        askDate(headingOf(a), entry.last, &a) == Step::stop)
      return stop(PasteEnd::cancelled);
    if (askArea(&a) == Step::stop || askDepartment(&a) == Step::stop)
      return stop(PasteEnd::cancelled);
    fixDuration(&a);
    if (store(&a) == Step::stop) return stop(PasteEnd::refused);
  }
  return stop(PasteEnd::complete);
}

PasteOutcome Paste::pasteText(const std::string& block) {
  TextLineReader reader(block);
  std::string line;
  bool last = false;
  while (reader.next(&line, &last)) {
    TextEntry entry = parseTextLine(calendar_, line);
    Appointment a = newAppointment();
    a.record.setText(entry.text);
    if (entry.hasDate) {
      a.record.date = entry.date;
    } else if (askDate(entry.dateTitle, last, &a) == Step::stop) {
      return stop(PasteEnd::cancelled);
    }
    a.record.startTime = entry.startTime;
    if (askArea(&a) == Step::stop || askDepartment(&a) == Step::stop)
      return stop(PasteEnd::cancelled);
    if (store(&a) == Step::stop) return stop(PasteEnd::refused);
  }
  return stop(PasteEnd::complete);
}
