#include "scheduling/free_slots.h"

#include <algorithm>
#include <new>

#include "calendar/date_text.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/time_text.h"
#include "common/string_table.h"
#include "scheduling/working_hours.h"
#include "store/appointment_keys.h"
#include "store/appointment_store.h"
#include "store/store_questions.h"

namespace {

constexpr int kWeekLength = 7;
constexpr std::size_t kMaxSlotLineLength = 60;
constexpr std::size_t kSlotListCapacity = 100;

// Walks the area index from the wished day and hands out the appointments
// that block time: of the wished area, timed, and not the wished
// appointment's own record.
class BlockingAppointments {
 public:
  BlockingAppointments(AppointmentStore& store, const Appointment& wish)
      : store_(store), wish_(wish) {}

  // A store without usable indexes (a reader beside a missing or stale
  // index) answers from its query of the area's days instead.
  bool useList(DayNumber lastDay) {
    listed_ = true;
    return store_.listByArea(list_, wish_.record.area, wish_.record.date, lastDay);
  }

  // The first (`first`) or next blocking appointment; `*found` false when
  // the area has no more. False when a file step was declined.
  bool next(bool first, bool* found, Appointment* blocking) {
    *found = false;
    if (listed_) {
      for (; at_ < list_.count(); ++at_) {
        const Appointment& a = list_.at(at_);
        const bool own = wish_.recordNumber != 0 && a.recordNumber == wish_.recordNumber;
        if (a.record.startTime != -1 && !own) {
          *blocking = a;
          *found = true;
          ++at_;
          return true;
        }
      }
      return true;
    }
    IndexFile& index = store_.areaIndex();
    IndexEntry entry;
    IoCode code = first ? index.seekFirstNotBelow(
                              shortFirstRangeKey(wish_.record.area, wish_.record.date, 0x00), &entry)
                        : index.stepForward(&entry);
    for (;;) {
      if (code != kIoOk) return false;
      if (!index.keyFound()) return true;
      if (shortFromKeyPart(entry.key.bytes) != wish_.record.area) return true;
      const bool timed = shortFromKeyPart(entry.key.bytes + 6) != -1;
      const bool own = wish_.recordNumber != 0 && entry.reference == wish_.recordNumber;
      if (timed && !own) break;
      code = index.stepForward(&entry);
    }
    blocking->recordNumber = entry.reference;
    if (!store_.readAppointment(blocking)) return false;
    *found = true;
    return true;
  }

 private:
  AppointmentStore& store_;
  const Appointment& wish_;
  bool listed_ = false;
  AppointmentList list_;
  int at_ = 0;
};

class SlotCollector {
 public:
  SlotCollector(const Calendar& calendar, const WorkingHours& hours, std::int16_t duration,
                std::vector<FreeSlot>* slots)
      : calendar_(calendar), hours_(hours), duration_(duration), slots_(slots) {}

  std::int16_t startOf(DayNumber day) const { return workStartOf(calendar_, hours_, day); }
  std::int16_t endOf(DayNumber day) const { return workEndOf(calendar_, hours_, day); }
  // A day with an empty start or end field has no working time at all.
  bool hasHours(DayNumber day) const { return startOf(day) != -1 && endOf(day) != -1; }

  void add(DayNumber day, int start, int slack) {
    slots_->push_back(FreeSlot{day, static_cast<std::int16_t>(start),
                               static_cast<std::int16_t>(slack)});
  }

  const Calendar& calendar_;
  const WorkingHours& hours_;
  const int duration_;
  std::vector<FreeSlot>* slots_;
};

bool collect(AppointmentStore& store, SlotCollector& collector, const Appointment& wish) {
  DayNumber day = wish.record.date;
  int t = collector.startOf(day);
  // The week is cut at the calendar's last day: a slot after it could not
  // be booked.
  const DayNumber lastDay = std::min<DayNumber>(day + kWeekLength - 1, Calendar::lastDayNumber());
  const int duration = collector.duration_;

  BlockingAppointments blocking(store, wish);
  if (!store.indexesInUse()) {
    if (!blocking.useList(lastDay)) return false;
  } else if (!store.useAreaIndex()) {
    return false;
  }
  bool first = true;
  bool found = false;
  do {
    Appointment b;
    if (!blocking.next(first, &found, &b)) return false;
    first = false;
    // Days beyond the week add nothing, so a blocking appointment far
    // ahead counts as lying just behind it.
    const DayNumber blockDay = found ? std::min(b.record.date, lastDay + 1) : lastDay + 1;

    while (day < blockDay) {
      const int end = collector.endOf(day);
      if (day <= lastDay && collector.hasHours(day) && t < end && end - t >= duration) {
        collector.add(day, t, end - t - duration);
      }
      ++day;
      t = collector.startOf(day);
    }
    if (day <= lastDay && found && collector.hasHours(day)) {
      const int end = collector.endOf(day);
      const int blockStart = b.record.startTime;
      if (blockStart > end) {
        if (end - t >= duration) collector.add(day, t, end - t - duration);
      } else if (t < blockStart && blockStart - t >= duration) {
        collector.add(day, t, blockStart - t - duration);
      }
    }
    if (found) t = std::max(t, b.record.startTime + b.record.duration);
  } while (day <= lastDay && found);
  return true;
}

}  // namespace

bool collectFreeSlots(AppointmentStore& store, const Calendar& calendar,
                      const WorkingHours& hours, const Appointment& appointment,
                      std::vector<FreeSlot>* slots) {
  try {
    slots->reserve(kSlotListCapacity);
    SlotCollector collector(calendar, hours, appointment.record.duration, slots);
    return collect(store, collector, appointment);
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
}

std::string freeSlotLine(const Calendar& calendar, const FreeSlot& slot) {
  std::string line = calendar.weekdayNameOf(slot.day).substr(0, 2);
  line += ".\t";
  line += dateText(slot.day);
  line += ",\t";
  line += formatTimeOfDay(slot.earliestStart);
  if (slot.slack > 0) {
    line += " - ";
    line += formatTimeOfDay(static_cast<std::int16_t>(slot.earliestStart + slot.slack));
  }
  if (line.size() > kMaxSlotLineLength) line.resize(kMaxSlotLineLength);
  return line;
}

bool searchFreeSlot(AppointmentStore& store, StoreQuestions& questions,
                    Appointment& appointment) {
  static const Calendar defaultCalendar;
  static const WorkingHours defaultHours;
  const Calendar& calendar = store.calendar() ? *store.calendar() : defaultCalendar;
  const WorkingHours& hours = store.workingHours() ? *store.workingHours() : defaultHours;

  std::vector<FreeSlot> slots;
  if (!collectFreeSlots(store, calendar, hours, appointment, &slots)) return false;
  if (slots.empty()) {
    prompts().messageBox(utf8ToAnsi("Kein freier Termin i. d. folgenden Woche!"),
                         stringText(40), MessageIcon::exclamation, MessageButtons::ok);
    return false;
  }
  const int chosen = questions.chooseFreeSlot(appointment, slots);
  if (chosen < 0 || chosen >= static_cast<int>(slots.size())) return false;
  const FreeSlot& slot = slots[static_cast<std::size_t>(chosen)];
  int start = slot.earliestStart;
  if (slot.slack > 0) {
    const int line = questions.chooseStartTime(slot);
    if (line < 0 || line > slot.slack / 5) return false;
    start += 5 * line;
  }
  appointment.record.date = slot.day;
  appointment.record.startTime = static_cast<std::int16_t>(start);
  return true;
}

bool adjustAppointment(AppointmentStore& store, StoreQuestions& questions,
                       Appointment& appointment, std::int16_t longestDuration) {
  switch (questions.askClash(appointment, longestDuration)) {
    case ClashChoice::searchFreeSlot:
      return searchFreeSlot(store, questions, appointment);
    case ClashChoice::shorten:
      if (longestDuration <= 0) return false;
      appointment.record.duration = longestDuration;
      return true;
    case ClashChoice::giveUp:
      break;
  }
  return false;
}
