// The shared body of the paste fuzz targets: answers to the paste's
// questions drawn from the input's first byte, a target that aborts on any
// appointment the program could not have made itself, and one run of a
// paste over the rest of the input. Header-only, so that each fuzz program
// stays a single source file.
#ifndef LUMO_FUZZ_SUPPORT_PASTE_FUZZ_HARNESS_H_
#define LUMO_FUZZ_SUPPORT_PASTE_FUZZ_HARNESS_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calendar/calendar.h"
#include "clipboard/paste.h"
#include "common/scripted_prompts.h"
#include "masterdata/master_data.h"

namespace paste_fuzz {

// Answers taken from the first bytes of the input, so that the fuzzer
// reaches the cancel, reuse and rounding paths too.
class ByteQuestions : public PasteQuestions {
 public:
  explicit ByteQuestions(std::uint8_t bits) : bits_(bits) {}
  MasterId selectArea(const std::string&) override { return (bits_ & 1) ? kNoId : 3; }
  MasterId selectDepartment(const std::string&) override { return (bits_ & 2) ? kNoId : 0; }
  bool pickDate(const std::string&, DayNumber* date) override {
    if (bits_ & 4) return false;
    *date = (bits_ & 8) ? 0 : 2449809;  // 0: a dialog that gave no valid date
    return true;
  }
  MessageResult askUseForFurther(int) override {
    ++turn_;
    return (bits_ & 16) ? MessageResult::yes : (turn_ % 7 == 0 ? MessageResult::cancel
                                                                 : MessageResult::no);
  }
  DurationChoice askDuration(const std::string&) override {
    return DurationChoice{(bits_ & 32) ? DurationChoice::keep
                                       : (bits_ & 64) ? DurationChoice::roundDown
                                                      : DurationChoice::roundUp,
                          (bits_ & 128) != 0};
  }

 private:
  std::uint8_t bits_;
  int turn_ = 0;
};

class CheckingTarget : public PasteTarget {
 public:
  // `keeping`: CLIPDAUER is answered "Abbruch", which keeps a duration off
  // the grid.
  // `ownRecords`: the record form, whose times and durations are taken as
  // they are when they fit into the day.
  CheckingTarget(bool keeping, bool ownRecords) : keeping_(keeping), ownRecords_(ownRecords) {}
  bool store(Appointment* a) override {
    const AppointmentRecord& r = a->record;
    if (!Calendar::isInRange(r.date)) std::abort();
    if (!plausibleTiming(r.startTime, r.duration) &&
        !(keeping_ && plausibleKeptTiming(r.startTime, r.duration)) &&
        !(ownRecords_ && plausibleRecordTiming(r.startTime, r.duration)))
      std::abort();
    if (r.textLength > AppointmentRecord::kMaxTextLength) std::abort();
    if (a->recordNumber != 0 || a->deleteMark != 0 || r.status != 0) std::abort();
    return ++count_ % 50 != 0;  // now and then the store refuses
  }

 private:
  bool keeping_;
  bool ownRecords_;
  int count_ = 0;
};

using PasteForm = PasteOutcome (Paste::*)(const std::string& block);

// One fuzz input: its first byte picks the answers, the rest is the block
// handed to `form`.
inline int runPaste(const std::uint8_t* data, std::size_t size, PasteForm form) {
  if (size == 0) return 0;
  static ScriptedPrompts prompts(MessageResult::cancel);
  static ScopedPrompts scoped(prompts);
  static Calendar calendar;
  static MasterData masterData = [] {
    MasterData d;
    Department sales;
    sales.name = "Vertrieb";
    d.departments.add(sales);
    Area customer;
    customer.name = "Kunde";
    customer.id = 3;
    d.areas.add(customer);
    return d;
  }();
  prompts.clear();

  ByteQuestions questions(data[0]);
  CheckingTarget target((data[0] & 32) != 0, form == &Paste::pasteLumorask);
  // The block is a copy of exactly the input, so that the sanitizer sees
  // any read beyond its end.
  const std::string block(reinterpret_cast<const char*>(data + 1), size - 1);
  Paste paste(calendar, masterData, questions, target);
  (paste.*form)(block);
  return 0;
}

}  // namespace paste_fuzz

#endif  // LUMO_FUZZ_SUPPORT_PASTE_FUZZ_HARNESS_H_
