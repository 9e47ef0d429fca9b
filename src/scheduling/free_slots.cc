#include "scheduling/free_slots.h"

#include <algorithm>
#include <functional>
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

  // Hands each blocking appointment, in date and time order, to `take`
  // until it gives false; when the area has no more, calls `take` once
  // with null. False when a file step was declined.
  bool forEach(const std::function<bool(const Appointment*)>& take) {
    const auto blocks = [&](std::int32_t recordNumber, bool timed) {
      const bool own = wish_.recordNumber != 0 && recordNumber == wish_.recordNumber;
      return timed && !own;
    };
    if (listed_) {
      for (int i = 0; i < list_.count(); ++i) {
        const Appointment& a = list_.at(i);
        if (blocks(a.recordNumber, a.record.startTime != -1) && !take(&a)) return true;
      }
      take(nullptr);
      return true;
    }
    bool more = true;
    bool read = true;
    const IndexKey from = shortFirstRangeKey(wish_.record.area, wish_.record.date, 0x00);
    const bool walked = store_.visitKeys(
        IndexKind::area, from, AppointmentStore::KeyDirection::up, [&](const IndexEntry& entry) {
          if (shortFromKeyPart(entry.key.bytes) != wish_.record.area) return false;
          if (!blocks(entry.reference, shortFromKeyPart(entry.key.bytes + 6) != -1)) return true;
          Appointment blocking;
          blocking.recordNumber = entry.reference;
          read = store_.readAppointment(&blocking);
          more = read && take(&blocking);
          return more;
        });
    if (!walked || !read) return false;
    if (more) take(nullptr);
    return true;
  }

 private:
  AppointmentStore& store_;
  const Appointment& wish_;
  bool listed_ = false;
  AppointmentList list_;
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
  // Each blocking appointment closes the gap before it; null, the area's
  // end, closes the rest of the week. On until the week is done.
  return blocking.forEach([&](const Appointment* b) {
    const bool found = b != nullptr;
    // Days beyond the week add nothing, so a blocking appointment far
    // ahead counts as lying just behind it.
    const DayNumber blockDay = found ? std::min(b->record.date, lastDay + 1) : lastDay + 1;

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
      const int blockStart = b->record.startTime;
      if (blockStart > end) {
        if (end - t >= duration) collector.add(day, t, end - t - duration);
      } else if (t < blockStart && blockStart - t >= duration) {
        collector.add(day, t, blockStart - t - duration);
      }
    }
    if (found) t = std::max(t, b->record.startTime + b->record.duration);
    return day <= lastDay && found;
  });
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
