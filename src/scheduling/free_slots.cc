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
  // Keeps references to the store and the wish, so both must outlive this object.
  BlockingAppointments(AppointmentStore& store, const Appointment& wish)
      : store_(store), wish_(wish) {}

  // The area's days from the range query instead of the index: for a
  // store without usable indexes (a reader beside a missing or stale
  // index), and after the walk found the index damaged (the query then
  // reads the rebuilt index or LUMO.TER).
  bool useList(DayNumber lastDay) {
    listed_ = true;
    list_.clear();
    return store_.listByArea(list_, wish_.record.area, wish_.record.date, lastDay);
  }

  enum class Outcome { done, failed, damaged };
  // Hands each blocking appointment, in date and time order, to `take`
  // until it gives false; when the area has no more, calls `take` once
  // with null. `failed` when a file step was declined; `damaged` when the
  // walk found the index damaged: what `take` was given is to be dropped,
  // and the appointments come from useList.
  Outcome forEach(const std::function<bool(const Appointment*)>& take) {
    const auto blocks = [&](const Appointment& a) {
      const bool own = wish_.recordNumber != 0 && a.recordNumber == wish_.recordNumber;
      return a.record.startTime != -1 && !own;
    };
    if (listed_) {
      for (int i = 0; i < list_.count(); ++i) {
        const Appointment& a = list_.at(i);
        if (blocks(a) && !take(&a)) return Outcome::done;
      }
      take(nullptr);
      return Outcome::done;
    }
    bool more = true;
    const IndexKey from = shortFirstRangeKey(wish_.record.area, wish_.record.date, 0x00);
    const auto walk = store_.visitKeys(
        IndexKind::area, from, AppointmentStore::KeyDirection::up,
        [&](const IndexEntry& entry, const Appointment& blocking) {
          if (shortFromKeyPart(entry.key.bytes) != wish_.record.area) return false;
          if (!blocks(blocking)) return true;
          more = take(&blocking);
          return more;
        });
    using Walk = AppointmentStore::KeyWalk;
    if (walk == Walk::damaged) return Outcome::damaged;
    if (walk == Walk::failed) return Outcome::failed;
    if (more) take(nullptr);
    return Outcome::done;
  }

 private:
  AppointmentStore& store_;
  const Appointment& wish_;
  bool listed_ = false;
  AppointmentList list_;
};

// Bundles what the collecting loop needs to know of a day's hours, and appends the slots to the
// caller's list.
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

// One pass over the blocking appointments from the wished day on.
BlockingAppointments::Outcome collectPass(BlockingAppointments& blocking,
                                          SlotCollector& collector, const Appointment& wish,
                                          DayNumber lastDay) {
  DayNumber day = wish.record.date;
  int t = collector.startOf(day);
  const int duration = collector.duration_;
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

bool collect(AppointmentStore& store, SlotCollector& collector, const Appointment& wish) {
  // The week is cut at the calendar's last day: a slot after it could not
  // be booked.
  const DayNumber lastDay =
      std::min<DayNumber>(wish.record.date + kWeekLength - 1, Calendar::lastDayNumber());
  BlockingAppointments blocking(store, wish);
  if (!store.indexesInUse()) {
    if (!blocking.useList(lastDay)) return false;
  } else if (!store.useAreaIndex()) {
    return false;
  }
  const std::size_t before = collector.slots_->size();
  using Outcome = BlockingAppointments::Outcome;
  Outcome outcome = collectPass(blocking, collector, wish, lastDay);
  if (outcome == Outcome::damaged) {
    // Slots found before the damage showed may stand on hidden
    // appointments: the week is collected again from the records.
    collector.slots_->erase(collector.slots_->begin() + static_cast<std::ptrdiff_t>(before),
                            collector.slots_->end());
    if (!blocking.useList(lastDay)) return false;
    outcome = collectPass(blocking, collector, wish, lastDay);
  }
  return outcome == Outcome::done;
}

}  // namespace

// True with no slots means that nothing is free; false means that the search was broken off, and
// `slots` may then hold part of the result. The list is added to, not cleared.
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

// The tabs separate the columns. The second time is the latest start, not the end of the gap, and
// is left out when there is just one possible start.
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

// The appointment is written to only after both choices are made, so false leaves it as it was.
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
  // An index outside the list counts as no choice.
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

// True means that the appointment now has a new time or a shorter duration; false means that it is
// unchanged.
bool adjustAppointment(AppointmentStore& store, StoreQuestions& questions,
                       Appointment& appointment, std::int16_t longestDuration) {
  switch (questions.askClash(appointment, longestDuration)) {
    case ClashChoice::searchFreeSlot:
      return searchFreeSlot(store, questions, appointment);
    case ClashChoice::shorten:
      // With no time left before the clash there is nothing to shorten to.
      if (longestDuration <= 0) return false;
      appointment.record.duration = longestDuration;
      return true;
    case ClashChoice::giveUp:
      break;
  }
  return false;
}
