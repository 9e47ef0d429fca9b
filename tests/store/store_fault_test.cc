// Every file step of the record and index files, failed once in turn: the
// retry question names the error and the file, Yes repeats the step and the
// run ends exactly as without the fault, No and Cancel end the operation
// with failure and leave both files sound, the index holding every change
// made before the failure and at most the one under way.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "store/appointment_io.h"
#include "store/index_file.h"
#include "store/record_file.h"
#include "store/store_checker.h"
#include "store/path_log_file_system.h"
#include "store/store_test_support.h"
#include "support/temp_dir.h"

namespace {

using Item = std::pair<std::uint32_t, std::int32_t>;
using Op = FaultFileSystem::Op;

// Each key value is entered twice: i = 5 and i = 1305 both give key 50, with references 10005 and
// 11305. Duplicates are thus present from the start, and only key and reference together identify
// an entry.
constexpr int kBaselineKeys = 2600;

// The baseline is built once per test and kept as bytes, so each run of the sweep starts from
// identical files without repeating the 2600 insertions.
class StoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cache_.setup(), kIoOk);
    {
      RecordFile data;
      ASSERT_EQ(data.create(ter(), 136), kIoOk);
      for (int i = 1; i <= 10; ++i) {
        Appointment appointment = Appointment::makeNew(2451545 + i, 1);
        appointment.record.setText("Termin");
        ASSERT_EQ(addAppointment(data, CharacterSet::ascii, &appointment), kIoOk);
      }
      ASSERT_EQ(data.close(), kIoOk);
      IndexFile index(cache_);
      ASSERT_EQ(index.create(idx(), 10, true), kIoOk);
      for (int i = 0; i < kBaselineKeys; ++i) {
        ASSERT_EQ(index.insertKey(10000 + i, testKey(static_cast<std::uint32_t>(i % 1300) * 10)),
                  kIoOk);
        baselineModel_.insert(Item((i % 1300) * 10, 10000 + i));
      }
      ASSERT_EQ(index.close(), kIoOk);
    }
    // Read only after both files are closed; restoreBaseline puts these exact bytes back.
    baselineTer_ = fileBytes(ter());
    baselineIdx_ = fileBytes(idx());
  }

  std::string ter() const { return dir_.path() + "LUMO.TER"; }
  std::string idx() const { return dir_.path() + "LUMODAT.IDX"; }

  // Call this only while neither file is open, since it replaces the contents beneath any open
  // RecordFile or IndexFile.
  void restoreBaseline() {
    writeFileBytes(ter(), baselineTer_);
    writeFileBytes(idx(), baselineIdx_);
  }

  // The run under test. Stops at the first operation that fails and
  // returns its code; `model` follows every change that succeeded, and
  // `pending` is the change under way when one failed.
  IoCode scenario(std::set<Item>* model, Item* pending) {
    RecordFile data;
    IndexFile index(cache_);
    // This form returns on any nonzero code, so it relies on kIoOk being zero.
    if (IoCode code = data.open(ter(), 136)) return code;
    if (IoCode code = index.open(idx(), 10, true)) return code;
    std::vector<Item> added;
    auto change = [&](int i) -> IoCode {
      // Every third step removes the item added two steps earlier: step 2 takes that of step 0,
      // step 5 that of step 3. Entries stay in `added`, yet none is picked twice because two more
      // are appended between removals.
      if (i % 3 == 2) {
        const Item item = added[added.size() - 2];
        *pending = item;
        // The key goes before the record is freed, so a failure between the two cannot leave the
        // index pointing at a freed record. Adding runs the other way round: record first, then
        // key.
        if (IoCode code = index.removeKey(item.second, testKey(item.first))) return code;
        model->erase(item);
        return data.freeRecord(item.second);
      }
      Appointment appointment = Appointment::makeNew(2451600 + i, 2);
      // The literal is split because a hex escape would otherwise run on into the "b".
      appointment.record.setText("\xDC" "bung");
      if (IoCode code = addAppointment(data, CharacterSet::ascii, &appointment)) return code;
      // Spreads the new keys across the baseline range: steps 0, 1, 3 and 4 give 0, 7919, 10757
      // and 5676. Key 0 already exists there, but with other references.
      const Item item(static_cast<std::uint32_t>((i * 7919) % 13000), appointment.recordNumber);
      *pending = item;
      if (IoCode code = index.insertKey(item.second, testKey(item.first))) return code;
      model->insert(item);
      added.push_back(item);
      return kIoOk;
    };
    for (int i = 0; i < 24; ++i) {
      if (IoCode code = change(i)) return code;
    }
    // A full scan pushes the changed pages out of the cache.
    IndexEntry entry;
    for (index.stepForward(&entry); index.keyFound(); index.stepForward(&entry)) {
    }
    // The scan ends the same way at the last key and on a failed read; only the status tells them
    // apart.
    if (IoCode code = index.status().ioError) return code;
    for (int i = 24; i < 36; ++i) {
      if (IoCode code = change(i)) return code;
    }
    if (IoCode code = index.close()) return code;
    if (IoCode code = index.open(idx(), 10, true)) return code;
    if (IoCode code = index.seekFirstNotBelow(testKey(6000), &entry)) return code;
    for (int i = 0; i < 100 && index.keyFound(); ++i) {
      if (IoCode code = index.stepForward(&entry)) return code;
    }
    if (IoCode code = index.close()) return code;
    return data.close();
  }

  std::set<Item> indexContents() {
    std::set<Item> items;
    IndexFile index(cache_);
    EXPECT_EQ(index.open(idx(), 10, true), kIoOk);
    IndexEntry entry;
    for (index.stepForward(&entry); index.keyFound(); index.stepForward(&entry)) {
      items.insert(Item(testKeyValue(entry.key), entry.reference));
    }
    index.close();
    return items;
  }

  void expectSound() {
    std::vector<std::string> faults;
    // The message is evaluated only when the check fails, so faults[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(checkRecordFile(ter(), 136, &faults)) << faults[0];
    EXPECT_TRUE(checkIndexFile(idx(), 10, true, &faults)) << faults[0];
  }

  // `log` selects the path list matching `op`. The fault-free run yields one path per operation,
  // which sets both the number of faults to try and the file each question must name.
  void sweep(Op op, IoCode code, const std::vector<std::string> PathLogFileSystem::*log) {
    PosixFileSystem posix;
    PathLogFileSystem logged(posix);
    FaultFileSystem faults(logged);
    ScopedFileSystem scope(faults);

    // The run without a fault, for its result and for which file each
    // operation touches.
    restoreBaseline();
    std::set<Item> model = baselineModel_;
    Item pending;
    // Drops anything logged so far, so that paths[n - 1] belongs to the n-th operation of the
    // scenario.
    logged.clear();
    ASSERT_EQ(scenario(&model, &pending), kIoOk);
    const std::vector<std::string> paths = logged.*log;
    const std::vector<std::uint8_t> finalTer = fileBytes(ter());
    const std::vector<std::uint8_t> finalIdx = fileBytes(idx());
    const std::set<Item> finalModel = model;
    ASSERT_FALSE(paths.empty());
    const std::string caption = ioErrorText(code) + " - Wiederholen?";

    for (std::size_t n = 1; n <= paths.size(); ++n) {
      // Two runs per operation: Yes, then No for odd n or Cancel for even n.
      for (MessageResult answer : {MessageResult::yes, n % 2 ? MessageResult::no
                                                             : MessageResult::cancel}) {
        SCOPED_TRACE(testing::Message() << "operation " << n << " answer " << int(answer));
        restoreBaseline();
        model = baselineModel_;
        prompts_.clear();
        prompts_.answer(answer);
        faults.reset();
        faults.failAt(op, static_cast<int>(n), code);
        const IoCode result = scenario(&model, &pending);
        // Disarmed before the checks below, which read the same files and must not meet a fault
        // themselves.
        faults.reset();
        ASSERT_EQ(prompts_.shown().size(), 1u);
        EXPECT_EQ(prompts_.shown()[0].caption, caption);
        EXPECT_EQ(prompts_.shown()[0].text, paths[n - 1]);
        if (answer == MessageResult::yes) {
          ASSERT_EQ(result, kIoOk);
          // Comparing bytes works because the scenario is deterministic: the same dates, texts and
          // keys in the same order.
          EXPECT_EQ(fileBytes(ter()), finalTer);
          EXPECT_EQ(fileBytes(idx()), finalIdx);
          continue;
        }
        EXPECT_EQ(result, code);
        expectSound();
        const std::set<Item> contents = indexContents();
        std::set<Item> changed = model;
        // Toggles the pending item: an insertion under way is missing from the model and gets
        // added, a removal under way is still there and gets erased. The index may hold either
        // state, nothing else.
        if (!changed.insert(pending).second) changed.erase(pending);
        EXPECT_TRUE(contents == model || contents == changed);
        EXPECT_EQ(prompts_.shown().size(), 1u) << "closing asked again";
      }
    }
    (void)finalModel;
  }

  TempDir dir_;
  ScriptedPrompts prompts_;
  // Must follow prompts_, which it refers to: members are constructed in order of declaration and
  // destroyed in reverse.
  ScopedPrompts promptsScope_{prompts_};
  PageCache cache_;
  std::vector<std::uint8_t> baselineTer_;
  std::vector<std::uint8_t> baselineIdx_;
  std::set<Item> baselineModel_;
};

// In each test the operation and the log must be of the same kind, or n would count different
// things in the two.
TEST_F(StoreFaultTest, EveryWrite) { sweep(Op::write, kIoWriteFault, &PathLogFileSystem::writes); }
TEST_F(StoreFaultTest, EveryRead) { sweep(Op::read, kIoHardware, &PathLogFileSystem::reads); }
TEST_F(StoreFaultTest, EveryOpen) { sweep(Op::open, kIoAccessDenied, &PathLogFileSystem::opens); }
TEST_F(StoreFaultTest, EverySize) { sweep(Op::size, kIoHardware, &PathLogFileSystem::sizes); }
TEST_F(StoreFaultTest, EveryClose) { sweep(Op::close, kIoHardware, &PathLogFileSystem::closes); }

}  // namespace
