// LUMOUID.IDX, the marks of LUMO.UID's base kept beside it: whatever state
// it is found in (missing, damaged, cut, of an older base, the base edited
// or damaged behind its back), every lookup gives what the whole check of
// the file gives, damage is still reported with its line, and only a
// writer puts a new index down.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "store_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class UidMarksTest : public StoreFixture {
 public:
  // Open to the cases below, which spoil the files each in its own way.
  using StoreFixture::reopenStore;
  using StoreFixture::store_;
  static constexpr int kCount = 300;  // five stretches of 64 lines in each section

  void SetUp() override {
    StoreFixture::SetUp();
    store_->uids().foldJournalAt(64);
    for (int i = 0; i < kCount; ++i) {
      numbers_.push_back(
          add(makeAppointment(kMonday + i % 5, static_cast<std::int16_t>(480 + i / 5), 1, 1,
                              "T" + std::to_string(i))));
      std::string uid;
      ASSERT_TRUE(store_->uids().uidFor(stored(numbers_.back()), &uid));
    }
    // One more change folds the rest, so that the base holds every entry.
    store_->uids().foldJournalAt(1);
    Appointment a = stored(numbers_[0]);
    a.record.setText("T0, geändert");
    ASSERT_TRUE(store_->storeAppointment(a));
    store_->closeStore(false);
    ASSERT_TRUE(fs::exists(marksPath()));
  }

  Appointment stored(std::int32_t number) {
    Appointment a;
    a.recordNumber = number;
    EXPECT_TRUE(store_->readAppointment(&a));
    return a;
  }
  std::string uidsPath() const { return path(kUidFileName); }
  std::string marksPath() const { return path(kUidMarksFileName); }

  // Every lookup both ways, as a fresh reader of the folder sees them.
  std::vector<std::string> lookups(std::string* problem = nullptr) {
    reopenStore();
    AppointmentUids fresh(dir_.path());
    std::vector<std::string> out;
    if (!fresh.load()) {
      if (problem) *problem = fresh.problem();
      return out;
    }
    for (std::int32_t n : numbers_) {
      const std::string uid = fresh.existingUid(stored(n));
      out.push_back(std::to_string(n) + "=" + uid + ">" +
                    (uid.empty() ? "" : std::to_string(fresh.recordFor(uid))));
    }
    if (problem) *problem = fresh.problem();
    store_->closeStore(false);
    return out;
  }
  std::vector<std::string> lookupsWithoutMarks() {
    const std::string marks = readWhole(marksPath());
    fs::remove(marksPath());
    std::vector<std::string> out = lookups();
    writeWhole(marksPath(), marks);
    return out;
  }

  // The byte offset of the line of LUMO.UID that starts with `prefix`.
  std::size_t lineAt(const std::string& text, const std::string& prefix) {
    const std::size_t at = text.find("\n" + prefix);
    EXPECT_NE(at, std::string::npos) << prefix;
    return at + 1;
  }

  std::vector<std::int32_t> numbers_;
};

struct MarksCase {
  const char* name;
  std::function<void(UidMarksTest&)> spoil;
};

void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

class MarksInAnyState : public UidMarksTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(MarksInAnyState, GiveWhatTheWholeCheckGives) {
  const std::vector<std::string> before = lookups();
  ASSERT_EQ(before.size(), static_cast<std::size_t>(kCount));
  GetParam().spoil(*this);
  const std::vector<std::string> expected = lookupsWithoutMarks();
  EXPECT_EQ(lookups(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarksInAnyState,
    ::testing::Values(
        MarksCase{"Missing", [](UidMarksTest& t) { fs::remove(t.marksPath()); }},
        MarksCase{"Garbage",
                  [](UidMarksTest& t) { writeWhole(t.marksPath(), "LUMOUIDX garbage"); }},
        MarksCase{"CutShort",
                  [](UidMarksTest& t) {
                    const std::string m = readWhole(t.marksPath());
                    writeWhole(t.marksPath(), m.substr(0, m.size() - 9));
                  }},
        MarksCase{"OneByteChanged",
                  [](UidMarksTest& t) {
                    std::string m = readWhole(t.marksPath());
                    m[m.size() / 2] ^= 0x20;
                    writeWhole(t.marksPath(), m);
                  }},
        // A middle entry's fingerprint changed in the base, same length:
        // only the stretch it lies in tells.
        MarksCase{"BaseEditedInTheMiddle",
                  [](UidMarksTest& t) {
                    std::string text = readWhole(t.uidsPath());
                    const std::size_t at =
                        t.lineAt(text, "R\t" + std::to_string(t.numbers_[150]) + "\t");
                    const std::size_t fp = text.find('\t', at + 2) + 1;
                    text[fp] = text[fp] == '0' ? '1' : '0';
                    writeWhole(t.uidsPath(), text);
                  }},
        // The index of an older base of the same length whose middle
        // stretches lie a few bytes apart (a longer SEQUENCE moved from
        // one entry to another): the new base was written by a fold that
        // a crash cut before its index.
        MarksCase{"OfAnOlderBaseOfTheSameLength",
                  [](UidMarksTest& t) {
                    t.reopenStore();
                    AppointmentUids& uids = t.store_->uids();
                    uids.foldJournalAt(1);
                    auto version = [&](std::size_t i, std::int32_t sequence) {
                      const Appointment a = t.stored(t.numbers_[i]);
                      ASSERT_TRUE(uids.assign(a, uids.existingUid(a), UidVersion{sequence, ""}));
                    };
                    version(100, 123456);
                    const std::string old = readWhole(t.marksPath());
                    const std::size_t length = readWhole(t.uidsPath()).size();
                    version(100, -1);
                    version(200, 123456);
                    t.store_->closeStore(false);
                    ASSERT_EQ(readWhole(t.uidsPath()).size(), length);
                    writeWhole(t.marksPath(), old);
                  }},
        // The file of before the run put back (the undo of a run, a
        // restored backup) beside the index of the newer base.
        MarksCase{"FilePutBack",
                  [](UidMarksTest& t) {
                    const std::string old = readWhole(t.uidsPath());
                    t.reopenStore();
                    t.store_->uids().foldJournalAt(1);
                    Appointment a = t.stored(t.numbers_[200]);
                    a.deleteMark = 1;
                    ASSERT_TRUE(t.store_->storeAppointment(a));
                    t.store_->closeStore(false);
                    writeWhole(t.uidsPath(), old);
                  }}),
    [](const ::testing::TestParamInfo<MarksCase>& info) { return info.param.name; });

TEST_F(UidMarksTest, AnEditBehindTheIndexIsSeen) {
  std::string text = readWhole(uidsPath());
  const std::size_t at = lineAt(text, "R\t" + std::to_string(numbers_[150]) + "\t");
  const std::size_t fp = text.find('\t', at + 2) + 1;
  text[fp] = text[fp] == '0' ? '1' : '0';
  writeWhole(uidsPath(), text);
  const std::vector<std::string> seen = lookups();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
  // The entry no longer matches its record; its neighbours still do.
  EXPECT_EQ(seen[150], std::to_string(numbers_[150]) + "=>");
  EXPECT_NE(seen[149].find("@lumorask>"), std::string::npos) << seen[149];
}

TEST_F(UidMarksTest, DamageInAStretchIsReportedWithItsLineAndNothingIsWritten) {
  std::string text = readWhole(uidsPath());
  const std::size_t at = lineAt(text, "R\t" + std::to_string(numbers_[150]) + "\t");
  text[at + 2] = 'x';  // the record number
  writeWhole(uidsPath(), text);
  const std::string marks = readWhole(marksPath());
  const std::int64_t line = 2 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') - 1;

  reopenStore();
  std::string uid;
  EXPECT_FALSE(store_->uids().uidFor(stored(numbers_[150]), &uid));
  EXPECT_NE(store_->uids().problem().find("Zeile " + std::to_string(line)), std::string::npos)
      << store_->uids().problem();
  // A change goes on; the damaged file and its index stay as they were.
  Appointment a = stored(numbers_[151]);
  a.record.setText("T151, geändert");
  EXPECT_TRUE(store_->storeAppointment(a));
  store_->closeStore(false);
  EXPECT_EQ(readWhole(uidsPath()), text);
  EXPECT_EQ(readWhole(marksPath()), marks);
}

TEST_F(UidMarksTest, OnlyAWriterPutsANewIndexDown) {
  fs::remove(marksPath());
  const std::vector<std::string> seen = lookups();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
  EXPECT_FALSE(fs::exists(marksPath()));
  reopenStore();
  Appointment a = stored(numbers_[7]);
  a.record.setText("T7, geändert");
  ASSERT_TRUE(store_->storeAppointment(a));
  store_->closeStore(false);
  EXPECT_TRUE(fs::exists(marksPath()));
  EXPECT_EQ(lookups(), lookupsWithoutMarks());
}

}  // namespace
