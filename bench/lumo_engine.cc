// LumoRask store engine (see lumo_engine.h).
#include "lumo_engine.h"

#include <memory>

#include "common/prompts.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"
#include "store/bulk_load.h"
#include "store/packing.h"
#include "views/text_search.h"
#include "workload.h"

namespace {

// Nobody sits at the screen: a failed file step is not retried, the
// packing's backup question is answered Yes, and the last box shown is kept
// so that a failure can say what went wrong.
class BenchPrompts : public Prompts {
 public:
  MessageResult messageBox(const std::string& text, const std::string& caption, MessageIcon,
                           MessageButtons buttons) override {
    last_ = caption.empty() ? text : caption + ": " + text;
    // The answer depends on the buttons alone, not on the text. Any set other than ok and yesNo
    // gets cancel, which is what ends a retry question.
    switch (buttons) {
      case MessageButtons::ok: return MessageResult::ok;
      case MessageButtons::yesNo: return MessageResult::yes;
      default: return MessageResult::cancel;
    }
  }
  void setWaitCursor(bool) override {}
  void beep() override {}
  const std::string& last() const { return last_; }

 private:
  std::string last_;
};

class LumoEngine : public StoreEngine {
 public:
  LumoEngine() : scopedPrompts_(prompts_) {}
  // Closes through closeStore first; merely dropping store_ would skip that call and its flush
  // argument.
  ~LumoEngine() override { close(); }

  const char* name() const override { return "lumo"; }

  // Opening a directory without LUMO.TER creates the empty store.
  bool create(const std::string& directory) override { return open(directory); }

  bool open(const std::string& directory) override {
    // An engine holds one store at a time, so one still open is closed before the next is opened.
    close();
    store_ = AppointmentStore::open(directory + "/");
    // fail returns false, so the || both records the error and gives the result. The other methods
    // use the same form.
    return store_ != nullptr || fail("openStore");
  }

  bool close() override {
    // Closing twice is harmless and succeeds, which open and the destructor rely on.
    if (store_ == nullptr) return true;
    bool ok = store_->closeStore(false);
    // The store is let go even when closeStore failed, so the engine counts as closed either way.
    store_.reset();
    return ok || fail("closeStore");
  }

  // Adds the numbers from first up to but not including last, and needs an open store. It stops at
  // the first failure; the appointments added before it stay.
  bool addChecked(std::size_t first, std::size_t last) override {
    for (std::size_t i = first; i < last; ++i) {
      Appointment a = appointmentOf(benchAppointment(i));
      if (!store_->storeAppointment(a)) return fail("storeAppointment");
    }
    return true;
  }

  // Records appended in runs, the indexes built bottom-up at the end.
  bool bulkLoad(const std::string& directory, std::size_t n) override {
    if (!create(directory)) return false;
    BulkLoad load(*store_);
    for (std::size_t i = 0; i < n; ++i) {
      Appointment a = appointmentOf(benchAppointment(i));
      if (!load.add(&a)) return fail("BulkLoad::add");
    }
    return load.finish() || fail("BulkLoad::finish");
  }

  bool addUnchecked(std::size_t first, std::size_t last) override {
    for (std::size_t i = first; i < last; ++i) {
      Appointment a = appointmentOf(benchAppointment(i));
      if (!store_->addNew(&a)) return fail("addNew");
    }
    return true;
  }

  long listByDate(std::int32_t firstDay, std::int32_t lastDay) override {
    AppointmentList list;
    // The comma operator records the error and then yields -1, the value that callers read as
    // failure.
    if (!store_->listByDate(list, firstDay, lastDay)) return fail("listByDate"), -1;
    return list.count();
  }

  long listByArea(std::int16_t area, std::int32_t firstDay, std::int32_t lastDay) override {
    AppointmentList list;
    if (!store_->listByArea(list, area, firstDay, lastDay)) return fail("listByArea"), -1;
    return list.count();
  }

  long listByDepartment(std::int16_t department, std::int32_t firstDay,
                        std::int32_t lastDay) override {
    AppointmentList list;
    if (!store_->listByDepartment(list, department, firstDay, lastDay)) {
      return fail("listByDepartment"), -1;
    }
    return list.count();
  }

  // The search command with its check box left unchecked: case ignored.
  long searchText(const std::string& word) override {
    AppointmentList list;
    if (!listByText(*store_, list, compilePattern(word, true), true)) {
      return fail("listByText"), -1;
    }
    return list.count();
  }

  bool rebuildIndexes() override {
    return store_->rebuildIndexes() || fail("rebuildIndexes");
  }

  // As a list window deletes: the stored appointment with its delete mark
  // through storeAppointment.
  bool deleteEveryTenth() override {
    RecordFile& data = store_->dataFile();
    // Record numbers 10, 20, 30 and so on are visited while they lie below recordCount: with a
    // count of 35 the last one is 30.
    for (std::int32_t r = 10; r < data.recordCount(); r += 10) {
      Appointment a;
      a.recordNumber = r;
      if (!store_->readAppointment(&a)) return fail("readAppointment");
      // A record whose status is not 0 is passed over and not stored again.
      if (a.record.status != 0) continue;
      a.deleteMark = 1;
      if (!store_->storeAppointment(a)) return fail("storeAppointment (delete)");
    }
    return true;
  }

  // Command 104 without windows to close; the backup question is answered
  // Yes by BenchPrompts.
  bool pack() override {
    PackResult result = packStore(*store_, {});
    if (result == PackResult::packed) return true;
    // The temporary string lives until fail has returned, and fail copies its text, so handing
    // over the pointer is enough.
    return fail(("packStore (result " + std::to_string(static_cast<int>(result)) + ")").c_str());
  }

  long count() override { return store_ != nullptr ? store_->dataFile().usedCount() : -1; }

 private:
  // Both ways of adding build their appointments here, so they store the same content for the same
  // number and differ only in the store call.
  static Appointment appointmentOf(const BenchAppointment& b) {
    Appointment a = Appointment::makeNew(b.date, b.department);
    a.record.area = b.area;
    a.record.startTime = b.startTime;
    a.record.duration = b.duration;
    a.record.setText(b.text);
    return a;
  }

  // Adds the last box shown, if there was one, as in "closeStore failed (caption: text)".
  bool fail(const char* what) {
    std::string text = what;
    text += " failed";
    if (!prompts_.last().empty()) text += " (" + prompts_.last() + ")";
    setError(text);
    return false;
  }

  // The order of these members matters. prompts_ must exist before scopedPrompts_ takes it, and
  // since members are destroyed in reverse, the store goes first, while the prompts are still in
  // place.
  BenchPrompts prompts_;
  ScopedPrompts scopedPrompts_;
  std::unique_ptr<AppointmentStore> store_;
};

}  // namespace

std::unique_ptr<StoreEngine> makeLumoEngine() { return std::make_unique<LumoEngine>(); }
