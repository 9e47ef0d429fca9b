// An import cut short never doubles: the import of a file is cut after its
// n-th write, for every n (the fault-injecting file system drops every
// later change, as a power loss or a kill would), and the same file is then
// imported again. The second import must refuse nothing and leave the store
// exactly as one uncut import does: each appointment once, with its UID.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/fault_file_system.h"
#include "ical/ical_exchange.h"
#include "ical/local_time_zone.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "store/store_fixture.h"
#include "support/temp_dir.h"
#include "support/views_fixtures.h"

namespace {

// The second version of the file: the series moved and shortened, one
// event changed, one gone from the file (it stays), one cancelled.
std::string fileOfChanges() {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n";
  auto event = [&](const std::string& uid, const std::string& body) {
    text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250102T000000Z\r\nSEQUENCE:1\r\n" + body +
            "END:VEVENT\r\n";
  };
  event("eins@test", "DTSTART:20250602T100000Z\r\nDURATION:PT1H\r\nSUMMARY:Eins, später\r\n");
  event("reihe@test",
        "DTSTART:20250603T120000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=2\r\nSUMMARY:Reihe\r\n");
  event("zwei@test", "DTSTART:20250611T120000Z\r\nDURATION:PT45M\r\nSTATUS:CANCELLED\r\nSUMMARY:Zwei\r\n");
  return text + "END:VCALENDAR\r\n";
}

std::string fileOfEvents() {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n";
  auto event = [&](const std::string& uid, const std::string& body) {
    text += "BEGIN:VEVENT\r\n" + (uid.empty() ? std::string() : "UID:" + uid + "\r\n") +
            "DTSTAMP:20250101T000000Z\r\n" + body + "END:VEVENT\r\n";
  };
  event("eins@test", "DTSTART:20250602T080000Z\r\nDURATION:PT1H\r\nSUMMARY:Eins\r\n");
  event("reihe@test",
        "DTSTART:20250603T080000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=4\r\nSUMMARY:Reihe\r\n");
  event("", "DTSTART;VALUE=DATE:20250610\r\nSUMMARY:Ohne UID\r\n");
  event("", "DTSTART;VALUE=DATE:20250610\r\nSUMMARY:Ohne UID\r\n");
  event("zwei@test", "DTSTART:20250611T120000Z\r\nDURATION:PT45M\r\nSUMMARY:Zwei\r\n");
  return text + "END:VCALENDAR\r\n";
}

// Every stored appointment with its UID: "date time text uid", counted.
std::map<std::string, int> contents(AppointmentStore& store) {
  std::map<std::string, int> out;
  AppointmentList list;
  EXPECT_TRUE(store.listByDate(list, 0, 2147483647));
  for (const Appointment& a : list.entries()) {
    ++out[std::to_string(a.record.date) + " " + std::to_string(a.record.startTime) + " " +
          a.record.textString() + " " + store.uids().existingUid(a)];
  }
  return out;
}

class IcalImportCrash : public ::testing::Test {
 protected:
  IcalImportCrash() : calendar_(makeGermanCalendar()), data_(sampleMasterData()) {
    options_.hasArea = true;
    options_.area = 3;
    options_.read.until = Calendar::dayNumberOf(31, 12, 2025);
    options_.read.localZone = zoneByName("Europe/Berlin");
  }

  IcalImportSummary importInto(const std::string& dir, const std::string& file = fileOfEvents()) {
    auto store = AppointmentStore::open(dir);
    EXPECT_NE(store, nullptr);
    if (!store) return {};
    const IcalImportSummary summary = importCalendar(*store, data_, *calendar_, file, options_);
    store->closeStore(false);
    return summary;
  }

  std::map<std::string, int> contentsOf(const std::string& dir) {
    auto store = AppointmentStore::open(dir);
    EXPECT_NE(store, nullptr);
    return store ? contents(*store) : std::map<std::string, int>{};
  }

  std::unique_ptr<Calendar> calendar_;
  MasterData data_;
  IcalImportOptions options_;
  PosixFileSystem posix_;
  // Cancel to every retry question, as after a crash nobody answers.
  struct Answers : Prompts {
    MessageResult messageBox(const std::string&, const std::string&, MessageIcon,
                             MessageButtons buttons) override {
      return buttons == MessageButtons::ok ? MessageResult::ok : MessageResult::cancel;
    }
    void setWaitCursor(bool) override {}
    void beep() override {}
  } prompts_;
  ScopedPrompts scopedPrompts_{prompts_};
};

TEST_F(IcalImportCrash, ASecondImportAfterACutAtAnyWriteAddsNoDouble) {
  std::map<std::string, int> whole;
  int total = 0;
  {
    TempDir dir;
    ScopedFileSystem scope(posix_);
    { auto created = AppointmentStore::open(dir.path()); ASSERT_NE(created, nullptr); }
    FaultFileSystem faults(posix_);
    ScopedFileSystem counted(faults);
    const IcalImportSummary summary = importInto(dir.path());
    ASSERT_EQ(summary.stored, 8) << (summary.problems.empty() ? "" : summary.problems[0].text);
    total = faults.writesDone();
    whole = contentsOf(dir.path());
  }
  ASSERT_EQ(whole.size(), 8u);  // the two equal UID-less events are two, each with its UID
  ASSERT_GT(total, 8);

  for (int n = 0; n <= total; ++n) {
    SCOPED_TRACE("writes before the cut: " + std::to_string(n));
    TempDir dir;
    {
      ScopedFileSystem scope(posix_);
      auto created = AppointmentStore::open(dir.path());
      ASSERT_NE(created, nullptr);
    }
    {
      FaultFileSystem faults(posix_);
      ScopedFileSystem scope(faults);
      faults.stopWritesAfter(n);
      importInto(dir.path());
    }
    ScopedFileSystem scope(posix_);
    const IcalImportSummary again = importInto(dir.path());
    EXPECT_EQ(again.refused, 0) << (again.problems.empty() ? "" : again.problems[0].text);
    EXPECT_EQ(contentsOf(dir.path()), whole);
  }
}

// The same for an update: the changed file cut at any write, then
// imported again, leaves what one uncut update leaves. The UIDs of the
// appointments it changed or deleted come back to them.
TEST_F(IcalImportCrash, ASecondUpdateAfterACutAtAnyWriteLeavesWhatOneUpdateLeaves) {
  std::map<std::string, int> whole;
  int total = 0;
  {
    TempDir dir;
    ScopedFileSystem scope(posix_);
    importInto(dir.path());
    FaultFileSystem faults(posix_);
    ScopedFileSystem counted(faults);
    const IcalImportSummary summary = importInto(dir.path(), fileOfChanges());
    ASSERT_EQ(summary.refused, 0) << (summary.problems.empty() ? "" : summary.problems[0].text);
    total = faults.writesDone();
    whole = contentsOf(dir.path());
  }
  ASSERT_EQ(whole.size(), 5u);  // eins, two of the series, the two UID-less ones
  for (int n = 0; n <= total; ++n) {
    SCOPED_TRACE("writes before the cut: " + std::to_string(n));
    TempDir dir;
    {
      ScopedFileSystem scope(posix_);
      importInto(dir.path());
    }
    {
      FaultFileSystem faults(posix_);
      ScopedFileSystem scope(faults);
      faults.stopWritesAfter(n);
      importInto(dir.path(), fileOfChanges());
    }
    ScopedFileSystem scope(posix_);
    const IcalImportSummary again = importInto(dir.path(), fileOfChanges());
    EXPECT_EQ(again.refused, 0) << (again.problems.empty() ? "" : again.problems[0].text);
    EXPECT_EQ(contentsOf(dir.path()), whole);
  }
}

}  // namespace
