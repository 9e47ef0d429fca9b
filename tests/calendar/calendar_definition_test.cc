// Loading and saving the calendar definition file: the shipped file, every
// kind of damaged file, the save question, the backup, and saves that fail
// or are cut short.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calendar/calendar_definition.h"
#include "calendar/test_calendar.h"
#include "common/atomic_write.h"
#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "support/temp_dir.h"

namespace {

// Loads and saves definition files in a temporary directory, with every message box answered and
// recorded by scripted prompts. Most tests build a calendar in memory, turn it into bytes with
// definitionFileBytes, and put those bytes on disk whole or damaged before loadCalendar reads
// them. The save tests run the other way and compare the file with the same bytes. Names are
// Latin-1 in memory and code page 850 on disk, so the expected strings differ between the two. All
// file access goes through fileSystem(), which lets the last tests put a failing one in its place.
std::string readFile(const std::string& path) {
  std::string contents;
  if (readWholeFile(path, &contents) != kIoOk) return "<missing>";
  return contents;
}

// Returns void because the ASSERT macros need it; a failed one ends this helper, not the calling
// test. Empty contents skip the write and leave a file of length zero.
void writeFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<File> file;
  ASSERT_EQ(fileSystem().create(path, &file), kIoOk);
  if (!contents.empty()) {
    ASSERT_EQ(file->writeAt(0, contents.data(), contents.size()), kIoOk);
  }
  file->close();
}

// In a common year day 227 is 15 August and day 128 is 8 May. The weekend is set to Friday alone,
// with the second day switched off, so that a save or load that loses these settings shows up.
std::unique_ptr<Calendar> sampleCalendar() {
  auto calendar = testCalendar({makeHoliday("Neujahr", 'D', 1),
                                makeHoliday("Mari\xE4 Himmelfahrt", 'D', 227, false, 1950, 2100),
                                makeHoliday("Muttertag", 'W', 128, false, 0, 0, 6)});
  calendar->setWeekend(0, 4, true);
  calendar->setWeekend(1, 6, false);
  return calendar;
}

std::string sampleBytes() { return definitionFileBytes(*sampleCalendar()); }

// scope_ refers to scripted_ and must be declared after it: members are destroyed in reverse, so
// the scope ends while the prompts still exist. Calendars local to a test body are gone before
// either.
class CalendarDefinition : public ::testing::Test {
 protected:
  std::string path(const char* name = "G_KAL.GK3") const { return dir_.path() + name; }
  TempDir dir_;
  ScriptedPrompts scripted_;
  ScopedPrompts scope_{scripted_};
};

TEST_F(CalendarDefinition, ShippedFileHoldsTheGermanCalendar) {
  auto calendar = loadCalendar(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3");
  ASSERT_NE(calendar, nullptr);
  EXPECT_TRUE(calendar->isLoaded());
  EXPECT_TRUE(scripted_.shown().empty());
  EXPECT_EQ(calendar->kind(), kKindPlain);
  EXPECT_EQ(calendar->weekdayName(0), "Montag");
  EXPECT_EQ(calendar->monthName(3), "M\xE4rz");
  EXPECT_EQ(calendar->weekendDay(0), 5);
  EXPECT_EQ(calendar->weekendDay(1), 6);
  EXPECT_TRUE(calendar->isWeekendActive(0) && calendar->isWeekendActive(1));
  auto free = [&](int d, int m, int y) {
    return calendar->isFreeDayNumber(Calendar::dayNumberOf(d, m, y));
  };
  EXPECT_EQ(calendar->holidayNameOf(Calendar::dayNumberOf(3, 10, 1990)), "Tag der Deutschen Einheit");
  // A Tuesday, so neither the weekend nor a rule without a first year can hide a mistake here.
  EXPECT_FALSE(free(3, 10, 1989));
  EXPECT_TRUE(free(16, 11, 1994));  // Buß- und Bettag, a Wednesday
  // From 1995 the day is still listed, as the next check shows, but is no longer free.
  EXPECT_FALSE(free(22, 11, 1995));
  // holidaysOfDay gives indices into holidays(), not names; an unused place holds -1.
  EXPECT_EQ(calendar->holidays()[calendar->holidaysOfDay(Calendar::dayOfYear(22, 11, 1995), 1995)[0]].name,
            "Bu\xDF- und Bettag");
  EXPECT_TRUE(free(29, 3, 2024));   // Karfreitag
  EXPECT_TRUE(free(1, 4, 2024));    // Ostermontag
  EXPECT_TRUE(free(9, 5, 2024));    // Christi Himmelfahrt
  EXPECT_TRUE(free(20, 5, 2024));   // Pfingstmontag
  EXPECT_FALSE(free(30, 5, 2024));  // Fronleichnam is shown only
  // This Tuesday and the Monday below are ordinary weekdays, so the weekend cannot affect the
  // answer.
  EXPECT_FALSE(free(24, 12, 2024));
  EXPECT_FALSE(free(6, 1, 2025));
  const HolidayIndices mothersDay = calendar->holidaysOfDay(Calendar::dayOfYear(12, 5, 2024), 2024);
  EXPECT_EQ(calendar->holidays()[mothersDay[0]].name, "Muttertag");
  EXPECT_NE(calendar->holidaysOfDay(60, 2024)[0], -1);  // Schalttag
  // The names are stored in code page 850.
  const std::string bytes = readFile(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3");
  EXPECT_NE(bytes.find("Bu\xE1- und Bettag"), std::string::npos);
  EXPECT_NE(bytes.find("K\x94nige"), std::string::npos);
}

TEST_F(CalendarDefinition, NotFound) {
  EXPECT_EQ(loadCalendar(path("NIRGENDS.GK3")), nullptr);
  ASSERT_EQ(scripted_.shown().size(), 1u);
  EXPECT_EQ(scripted_.shown()[0].text, "Datei " + path("NIRGENDS.GK3") + " nicht gefunden!");
  EXPECT_EQ(scripted_.shown()[0].icon, MessageIcon::exclamation);
}

TEST_F(CalendarDefinition, NameWithoutExtensionFindsTheFile) {
  writeFile(path(), sampleBytes());
  std::string name = path("G_KAL");
  // The name is passed by reference and comes back with the extension added.
  EXPECT_EQ(checkDefinitionFile(name), kKindPlain);
  EXPECT_EQ(name, path());
  auto calendar = loadCalendar(path("G_KAL"));
  ASSERT_NE(calendar, nullptr);
  // The calendar must remember the completed name, since a later save goes to the file named
  // there.
  EXPECT_EQ(calendar->fileName(), path());
}

// The header decides the outcome: if it is short or wrong there is no calendar at all, while
// damage after a valid header gives a calendar that is not loaded.
TEST_F(CalendarDefinition, DamagedFilesAreRefusedOrReadAsFarAsTheyGo) {
  const std::string good = sampleBytes();
  // Each call starts from a fresh copy of the good bytes, so a case has exactly one changed byte.
  auto withByte = [&](std::size_t offset, char value) {
    std::string bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  const std::string invalid = "Ung\xFCltige Kalender-Definitionsdatei (" + path() + ")!";
  const std::string readError = "Fehler beim Lesen - Wiederholen?";
  // Where the holiday part starts: header, 7 + 12 names.
  std::size_t namesEnd = kHeaderSize;
  // Each name is a length byte followed by its characters, so a name of six letters moves the
  // offset by 7. The cast keeps lengths above 127 from turning negative where char is signed.
  for (int i = 0; i < 19; ++i) namesEnd += 1 + static_cast<unsigned char>(good[namesEnd]);

  struct Case {
    const char* what;
    std::string bytes;
    bool calendarExpected;  // a calendar (not loaded) rather than none
    std::string message;    // text or caption of the one box shown
  };
  // The changed holiday count byte is the high one of a signed 16-bit number. 0x80 makes the count
  // negative, which the header check refuses. 0x7F over the sample's 3 gives 0x7F03 = 32515
  // holidays, which passes that check and then runs out of file. Likewise a name length of 0xFF
  // promises 255 characters where only 39 follow.
  const Case cases[] = {
      {"empty file", "", false, readError},
      {"short header", good.substr(0, kHeaderSize - 1), false, readError},
      {"kind letter J", withByte(kKindOffset, 'J'), false, invalid},
      {"kind letter g", withByte(kKindOffset, 'g'), false, invalid},
      {"signature end byte", withByte(kSignatureOffset + kSignatureLength - 1, 0x1B), false, invalid},
      {"signature text", withByte(10, 'x'), false, invalid},
      {"signature length", withByte(0, 64), false, invalid},
      {"six weekdays", withByte(kWeekdayCountOffset, 6), false, invalid},
      {"thirteen months", withByte(kMonthCountOffset, 13), false, invalid},
      {"negative holiday count", withByte(kHolidayCountOffset + 1, '\x80'), false, invalid},
      {"header only", good.substr(0, kHeaderSize), true, readError},
      {"cut in a weekday name", good.substr(0, kHeaderSize + 3), true, readError},
      {"name longer than the file", withByte(kHeaderSize, '\xFF').substr(0, kHeaderSize + 40), true,
       readError},
      {"cut in the holiday names", good.substr(0, namesEnd + 2), true, readError},
      {"cut in the rules", good.substr(0, good.size() - 1), true, readError},
      {"huge holiday count", withByte(kHolidayCountOffset + 1, 0x7F), true, readError},
  };
  for (const Case& c : cases) {
    scripted_.clear();
    writeFile(path(), c.bytes);
    auto calendar = loadCalendar(path());
    // Exactly one box means that a failed read is neither repeated nor reported a second time.
    ASSERT_EQ(scripted_.shown().size(), 1u) << c.what;
    const ScriptedPrompts::Shown& box = scripted_.shown()[0];
    // The retry box has its question in the caption and the path in the text; the plain message
    // has no caption.
    EXPECT_EQ(box.caption.empty() ? box.text : box.caption, c.message) << c.what;
    if (c.message == readError) {
      EXPECT_EQ(box.text, path()) << c.what;
    }
    ASSERT_EQ(calendar != nullptr, c.calendarExpected) << c.what;
    if (calendar) {
      // A calendar read in part must not answer from half a list: 1 January 2024, a Monday, counts
      // as an ordinary day.
      EXPECT_FALSE(calendar->isLoaded()) << c.what;
      EXPECT_FALSE(calendar->hasHolidayList()) << c.what;
      EXPECT_FALSE(calendar->isFreeDayNumber(Calendar::dayNumberOf(1, 1, 2024))) << c.what;
      // With the flag cleared, destroying the calendar has nothing to ask about.
      calendar->setModified(false);
    }
  }
}

// A calendar read only in part keeps the file it came from: a save would
// write the header's counts over the short lists.
TEST_F(CalendarDefinition, APartlyReadCalendarIsNotSavedOverItsFile) {
  const std::string good = sampleBytes();
  // Five bytes off the end leave the header and the names intact, so the load still yields a
  // calendar.
  const std::string cut = good.substr(0, good.size() - 5);
  writeFile(path(), cut);
  auto calendar = loadCalendar(path());
  ASSERT_NE(calendar, nullptr);
  ASSERT_FALSE(calendar->isLoaded());
  calendar->setModified(true);
  scripted_.clear();
  // A plain save refuses and keeps the changes marked as unsaved.
  EXPECT_FALSE(calendar->saveDefinition(false));
  EXPECT_TRUE(calendar->isModified());
  ASSERT_EQ(scripted_.shown().size(), 1u);
  EXPECT_EQ(scripted_.shown()[0].text,
            "Die Datei " + path() +
                " wurde nicht vollst\xE4ndig gelesen; die \xC4nderungen werden nicht in ihr "
                "gespeichert.");
  // At the end of the program the save gives way, and nothing is asked.
  EXPECT_TRUE(calendar->saveDefinition(true));
  EXPECT_FALSE(calendar->isModified());
  // The second box is the notice for the save at the end; it is shown although that save returns
  // true.
  EXPECT_EQ(scripted_.shown().size(), 2u);
  // Destroyed before the file is read, so a write from the destructor would be noticed too.
  calendar.reset();
  EXPECT_EQ(readFile(path()), cut);
  EXPECT_FALSE(fileSystem().exists(path("G_KAL.GK~")));
}

TEST_F(CalendarDefinition, NoHolidaysLoads) {
  auto empty = testCalendar();
  writeFile(path(), definitionFileBytes(*empty));
  auto calendar = loadCalendar(path());
  ASSERT_NE(calendar, nullptr);
  EXPECT_TRUE(calendar->isLoaded());
  EXPECT_TRUE(calendar->holidays().empty());
  // A Saturday is free through the weekend alone, and the Monday below shows that New Year is not
  // built in.
  EXPECT_TRUE(calendar->isFreeDayNumber(Calendar::dayNumberOf(6, 1, 2024)));
  EXPECT_FALSE(calendar->isFreeDayNumber(Calendar::dayNumberOf(1, 1, 2024)));
}

TEST_F(CalendarDefinition, KindELoadsAsSubstituteDayCalendar) {
  // Day 359 is 25 December in a common year such as 2021.
  auto substitute = testCalendar({makeHoliday("1. Weihnachtstag", 'D', 359)}, true);
  writeFile(path(), definitionFileBytes(*substitute));
  auto calendar = loadCalendar(path());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->kind(), kKindSubstitute);
  // 25 December 2021 is a Saturday: Monday the 27th is free.
  EXPECT_TRUE(calendar->isFreeDayNumber(Calendar::dayNumberOf(27, 12, 2021)));
}

TEST_F(CalendarDefinition, SaveAndLoadAgain) {
  writeFile(path(), "old");
  auto original = sampleCalendar();
  original->setFileName(path());
  original->setModified(true);
  // The first round replaces "old" and moves it into the backup. The later rounds save an
  // unmodified calendar and must not put the new contents over that backup, which is checked
  // below.
  for (int save = 0; save < 3; ++save) {
    ASSERT_TRUE(original->saveDefinition(false));
    EXPECT_FALSE(original->isModified());
  }
  EXPECT_TRUE(scripted_.shown().empty());
  const std::string bytes = readFile(path());
  // 0x84 is the code page 850 form of the letter that is 0xE4 in memory.
  EXPECT_NE(bytes.find("Mari\x84 Himmelfahrt"), std::string::npos);
  EXPECT_EQ(readFile(path("G_KAL.GK~")), "old");
  EXPECT_TRUE(temporaryFilesIn(dir_.path()).empty());

  auto loaded = loadCalendar(path());
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->isLoaded());
  EXPECT_EQ(loaded->header(), original->header());
  EXPECT_EQ(loaded->weekdayNames(), original->weekdayNames());
  EXPECT_EQ(loaded->monthNames(), original->monthNames());
  ASSERT_EQ(loaded->holidays().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded->holidays()[i].name, original->holidays()[i].name);
    EXPECT_EQ(loaded->holidays()[i].rule, original->holidays()[i].rule);
  }
  // Friday and the switched-off second day come from sampleCalendar.
  EXPECT_EQ(loaded->weekendDay(0), 4);
  EXPECT_FALSE(loaded->isWeekendActive(1));
}

TEST_F(CalendarDefinition, TheSaveQuestion) {
  auto calendar = sampleCalendar();
  calendar->setFileName(path());
  calendar->setModified(true);
  scripted_.answer(MessageResult::cancel);
  // Cancel makes the save return false, which tells the caller not to go on; the changes stay
  // marked.
  EXPECT_FALSE(calendar->saveDefinition(true));
  EXPECT_TRUE(calendar->isModified());
  ASSERT_EQ(scripted_.shown().size(), 1u);
  EXPECT_EQ(scripted_.shown()[0].text, "\xC4nderungen in Datei " + path() + " speichern?");
  EXPECT_EQ(scripted_.shown()[0].caption, "Achtung!");
  EXPECT_EQ(scripted_.shown()[0].buttons, MessageButtons::yesNoCancel);

  scripted_.answer(MessageResult::no);
  // No counts as settled: the result is true and the changes are given up without a file being
  // made.
  EXPECT_TRUE(calendar->saveDefinition(true));
  EXPECT_FALSE(calendar->isModified());
  EXPECT_FALSE(fileSystem().exists(path()));

  // Saving where no file exists any more simply makes one, with no backup.
  calendar->setModified(true);
  scripted_.answer(MessageResult::yes);
  EXPECT_TRUE(calendar->saveDefinition(true));
  EXPECT_FALSE(calendar->isModified());
  EXPECT_EQ(readFile(path()), definitionFileBytes(*calendar));
  EXPECT_FALSE(fileSystem().exists(path("G_KAL.GK~")));
  // Destroying an unmodified calendar asks nothing.
  scripted_.clear();
  calendar.reset();
  EXPECT_TRUE(scripted_.shown().empty());
}

TEST_F(CalendarDefinition, FailedWriteLeavesTheOldFile) {
  const std::string old = sampleBytes();
  writeFile(path(), old);
  auto calendar = sampleCalendar();
  calendar->setFileName(path());
  calendar->setHolidays({makeHoliday("Neu", 'D', 5)});
  calendar->setModified(true);

  // The wrapped file system is fetched before the scope installs the failing one, so the faults
  // sit on top of the real one. Both last to the end of the test, so the reads below pass through
  // them as well.
  FaultFileSystem faults(fileSystem());
  ScopedFileSystem scope(faults);
  // The backup's write comes first; fail the definition's own write.
  faults.failAt(FaultFileSystem::Op::write, 2, kIoWriteFault);
  // Cancelling the retry question gives up the save.
  scripted_.answerRetry(answerCancel);
  EXPECT_FALSE(calendar->saveDefinition(false));
  EXPECT_TRUE(calendar->isModified());
  ASSERT_FALSE(scripted_.shown().empty());
  EXPECT_EQ(scripted_.shown().back().caption, "Fehler beim Schreiben - Wiederholen?");
  EXPECT_EQ(readFile(path()), old);
  // The failed attempt must also clear away its temporary file.
  EXPECT_TRUE(temporaryFilesIn(dir_.path()).empty());
  auto reloaded = loadCalendar(path());
  ASSERT_NE(reloaded, nullptr);
  EXPECT_TRUE(reloaded->isLoaded());
  // Three holidays are those of the old sample; the unsaved list has one.
  EXPECT_EQ(reloaded->holidays().size(), 3u);

  // Retrying the failed write saves after all.
  faults.failAt(FaultFileSystem::Op::write, 1, kIoWriteFault);
  // The count of writes starts again with each failAt, and the fault strikes once, so a single
  // retry is enough.
  scripted_.answerRetry(answerRetry);
  EXPECT_TRUE(calendar->saveDefinition(false));
  EXPECT_EQ(readFile(path()), definitionFileBytes(*calendar));
  EXPECT_EQ(readFile(path("G_KAL.GK~")), old);
}

TEST_F(CalendarDefinition, SaveCutShortAtAnyPointLeavesALoadableFile) {
  const std::string old = sampleBytes();
  auto calendar = sampleCalendar();
  calendar->setHolidays({makeHoliday("Neu", 'D', 5)});
  // This calendar only supplies the expected new bytes; every round saves one of its own.
  const std::string updated = definitionFileBytes(*calendar);
  // Each round lets one more write through than the last, until a save completes without being
  // stopped. Every possible point of interruption is thus tried once.
  for (int writes = 0;; ++writes) {
    writeFile(path(), old);
    // Without this a backup from the round before would change what the next save finds.
    fileSystem().remove(path("G_KAL.GK~"));
    bool finished = false;
    {
      // The block ends before the file is examined, so the checks use the real file system. The
      // calendar is declared last and destroyed first, while the stopped file system is still in
      // place.
      FaultFileSystem faults(fileSystem());
      ScopedFileSystem scope(faults);
      auto saving = sampleCalendar();
      saving->setFileName(path());
      saving->setHolidays({makeHoliday("Neu", 'D', 5)});
      faults.stopWritesAfter(writes);
      saving->saveDefinition(false);
      // Read here because faults does not outlive the block.
      finished = !faults.stopped();
    }
    const std::string after = readFile(path());
    // Either complete version is acceptable, but never a mixture, an empty file or a missing one.
    ASSERT_TRUE(after == old || after == updated) << "cut after " << writes << " writes";
    scripted_.clear();
    auto loaded = loadCalendar(path());
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->isLoaded());
    if (finished) {
      EXPECT_EQ(after, updated);
      break;
    }
    // Ends the loop with a failure should a save never finish.
    ASSERT_LT(writes, 50);
  }
}

}  // namespace
