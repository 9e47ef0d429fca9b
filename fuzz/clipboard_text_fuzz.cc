// Fuzz target for the paste of the plain-text clipboard form: any block,
// with any answers to the paste's questions, must paste without a crash, a
// hang or a read beyond the block, and everything stored must be an
// appointment the program could have made itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calendar/calendar.h"
#include "clipboard/paste.h"
#include "common/scripted_prompts.h"
#include "masterdata/master_data.h"

namespace {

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
  bool store(Appointment* a) override {
    const AppointmentRecord& r = a->record;
    if (!Calendar::isInRange(r.date)) std::abort();
    if (!plausibleTiming(r.startTime, r.duration)) std::abort();
    if (r.textLength > AppointmentRecord::kMaxTextLength) std::abort();
    if (a->recordNumber != 0 || a->deleteMark != 0 || r.status != 0) std::abort();
    return ++count_ % 50 != 0;  // now and then the store refuses
  }

 private:
  int count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  CheckingTarget target;
  // The block is a copy of exactly the input, so that the sanitizer sees
  // any read beyond its end.
  const std::string block(reinterpret_cast<const char*>(data + 1), size - 1);
  Paste paste(calendar, masterData, questions, target);
  paste.pasteText(block);
  return 0;
}
