// lumo's store commands end to end: the demo directory checks clean and
// lists in the list window's order; a clash is refused with exit code 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

// Drives lumo's store commands as separate processes and checks their printed lines and exit
// codes: 0 for done, 1 for a refusal, 2 for a clash. Between two runs the data directory carries
// the state, so the commands of a test build on each other and their order matters. lines splits
// the output, and orderKey turns a list line into a sortable string that serves both the order
// check and the month arithmetic.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final newline adds no empty element and an empty text gives none, so size() is the number of
  // printed lines.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// "rec\tdd.\tmm.\tyyyy\thh:mm\t..." -> a sortable (date, untimed, time) key.
std::string orderKey(const std::string& line) {
  std::vector<std::string> f;
  std::istringstream in(line);
  for (std::string part; std::getline(in, part, '\t');) f.push_back(part);
  // A line with too few fields gets an empty key, which sorts before the others.
  if (f.size() < 5) return "";
  // " 3." becomes "03" and "12." becomes "12", so that days and months compare correctly as text.
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s.size() < 2 ? "0" + s : s;
  };
  // 4. 6. 2024 at 11:00 gives "20240604011:00", the same day without a time "202406041". The digit
  // after the date puts untimed appointments behind the timed ones of their day.
  return f[3].substr(f[3].size() - 4) + trim(f[2]) + trim(f[1]) + (f[4].empty() ? "1" : "0" + f[4]);
}

TEST(StoreCommandsTest, DemoChecksCleanAndListsInOrder) {
  TempDir dir;
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  const LumoRun check = runLumo(dir.path(), "check");
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_EQ(runLumo(dir.path(), "demo").exitCode, 1);  // only an empty directory

  const LumoRun all = runLumo(dir.path(), "list --all");
  ASSERT_EQ(all.exitCode, 0);
  EXPECT_GT(lines(all.out).size(), 100u);

  const LumoRun month = runLumo(dir.path(), "list --month");
  ASSERT_EQ(month.exitCode, 0);
  const std::vector<std::string> rows = lines(month.out);
  ASSERT_FALSE(rows.empty());
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Equal keys are allowed, since appointments in different areas can start at the same moment.
    EXPECT_LE(orderKey(rows[i - 1]), orderKey(rows[i])) << rows[i - 1] << " / " << rows[i];
  }
}

// The whole list is read in pieces of days; joined, they must give the same
// lines as the month lists, whose pieces fall elsewhere.
TEST(StoreCommandsTest, WholeListIsTheMonthListsJoined) {
  TempDir dir;
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  const LumoRun all = runLumo(dir.path(), "list --all");
  ASSERT_EQ(all.exitCode, 0);
  const std::vector<std::string> rows = lines(all.out);
  ASSERT_GT(rows.size(), 100u);
  const auto monthOf = [](const std::string& line) {
    const std::string key = orderKey(line);  // yyyymmdd...
    // Numbers the months without a gap at the turn of the year: June 2024 is 2024 * 12 + 6 - 1 =
    // 24293, and the loop below gets back 24293 / 12 = 2024 and 24293 % 12 + 1 = 6.
    return std::stoi(key.substr(0, 4)) * 12 + std::stoi(key.substr(4, 2)) - 1;
  };
  std::string joined;
  for (int m = monthOf(rows.front()); m <= monthOf(rows.back()); ++m) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-15", m / 12, m % 12 + 1);
    const LumoRun month = runLumo(dir.path(), std::string("list --month --date ") + date);
    ASSERT_EQ(month.exitCode, 0) << date;
    joined += month.out;
  }
  // Comparing the whole text finds a line lost, doubled or out of order where two pieces meet.
  EXPECT_EQ(joined, all.out);
}

// A department with the area 0 in it, as every appointment needs.
void addArea(const std::string& dir) {
  ASSERT_EQ(runLumo(dir, "departments add Verwaltung").exitCode, 0);
  ASSERT_EQ(runLumo(dir, "areas add Raum --department 0 --symbol 32").exitCode, 0);
}

TEST(StoreCommandsTest, AddEditMoveDeleteAndAClash) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  addArea(dir.path());
  const LumoRun added = runLumo(dir.path(), "add --date 2024-06-03 --time 10:00 --duration 60 --area 0 "
                                     "--text Besprechung");
  ASSERT_EQ(added.exitCode, 0);
  EXPECT_EQ(added.out, "1\n");
  // 10:30 to 11:00 lies inside the stored 10:00 to 11:00 in the same area, hence the clash code 2;
  // the faulty arguments after it give 1.
  EXPECT_EQ(runLumo(dir.path(), "add --date 3.6.2024 --time 10:30 --duration 30 --area 0").exitCode, 2);
  EXPECT_EQ(runLumo(dir.path(), "add --date 2024-06-03 --time 10:07 --area 0").exitCode, 1);
  EXPECT_EQ(runLumo(dir.path(), "add --date 2024-06-03 --duration 7 --area 0").exitCode, 1);
  EXPECT_EQ(runLumo(dir.path(), "add --date 2024-06-03 --rule kind=3,p1=1,p2=0").exitCode, 1);
  EXPECT_EQ(runLumo(dir.path(), "edit 7 --text x").exitCode, 1);

  ASSERT_EQ(runLumo(dir.path(), "edit 1 --time 11:00").exitCode, 0);
  const LumoRun slots = runLumo(dir.path(), "free --date 2024-06-03 --duration 60 --area 0");
  ASSERT_EQ(slots.exitCode, 0);
  // The appointment now begins at 11:00, so 10:00 is the latest start that leaves 60 minutes free
  // before it.
  EXPECT_EQ(lines(slots.out).front(), "Mo.\t 3. 6. 2024,\t08:00 - 10:00");
  ASSERT_EQ(runLumo(dir.path(), "move 1 --date 2024-06-04").exitCode, 0);
  // The single line shows that the refused adds stored nothing, and that move changed the date but
  // kept the time set by edit.
  EXPECT_EQ(runLumo(dir.path(), "list --all").out, "1\t 4.\t 6.\t 2024\t11:00\t  Verwaltung\tBesprechung\n");
  ASSERT_EQ(runLumo(dir.path(), "delete 1").exitCode, 0);
  EXPECT_EQ(runLumo(dir.path(), "list --all").out, "");
  EXPECT_EQ(runLumo(dir.path(), "pack").exitCode, 0);
  EXPECT_EQ(runLumo(dir.path(), "check").exitCode, 0);
}

// The refused store names the appointment as the adjustment dialog does,
// with the area's symbol between the times and the text.
TEST(StoreCommandsTest, ClashNamesTheAppointmentWithItsAreaSymbol) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "areas add Raum --symbol 42").exitCode, 0);
  const LumoRun areas = runLumo(dir.path(), "areas list");
  ASSERT_EQ(lines(areas.out).size(), 1u);
  // The area's number is the first field of its list line; reading it here spares the test an
  // assumption about which number was given.
  const std::string area = areas.out.substr(0, areas.out.find('\t'));
  ASSERT_EQ(runLumo(dir.path(), "add --date 2024-06-03 --time 10:00 --duration 60 --area " + area +
                                 " --text Erster").exitCode, 0);

  const LumoRun clash = runLumo(dir.path(), "add --date 2024-06-03 --time 10:30 --duration 30 --area " +
                                             area + " --text Zweiter");
  EXPECT_EQ(clash.exitCode, 2);
  const std::vector<std::string> said = lines(clash.all());
  ASSERT_GE(said.size(), 2u) << clash.all();
  // Symbol 42 is the ASCII asterisk. The line describes the appointment that was asked for, not
  // the one already in its place.
  EXPECT_EQ(said[0], " 3. 6. 2024, 10:30 - 11:00: * Zweiter");
  EXPECT_EQ(said[1], "Gew\xC3\xBCnschter Termin ist belegt!");
}

}  // namespace

namespace {

// The slot list ends with the calendar: no day after 31.12.2399 is offered.
TEST(StoreCommandsTest, FreeSlotsStopAtTheCalendarsLastDay) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  addArea(dir.path());
  const LumoRun slots = runLumo(dir.path(), "free --date 2399-12-30 --duration 30 --area 0");
  ASSERT_EQ(slots.exitCode, 0) << slots.err;
  // From 30.12. two days remain, so two lines are expected, the second for the last day.
  ASSERT_EQ(lines(slots.out).size(), 2u) << slots.out;
  EXPECT_NE(lines(slots.out)[1].find("31.12. 2399"), std::string::npos) << slots.out;
}

// Moving the appointments of a deleted area can clash; the clash is told
// as lumo add tells one, and nothing is deleted.
TEST(StoreCommandsTest, AClashWhileMovingAppointmentsIsReportedLikeAdd) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  addArea(dir.path());
  ASSERT_EQ(runLumo(dir.path(), "areas add Saal --department 0 --symbol 42").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "add --date 2027-01-15 --time 10:00 --duration 60 --area 0 "
                                 "--text Erster").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "add --date 2027-01-15 --time 10:30 --duration 60 --area 1 "
                                 "--text Zweiter").exitCode, 0);
  // Erster, 10:00 to 11:00, would join Zweiter, 10:30 to 11:30, in area 1. Its start is free but
  // only 30 minutes remain before Zweiter, so the message is about the duration, not about an
  // occupied time.
  const LumoRun refused = runLumo(dir.path(), "areas delete 0 --appointments move --to 1");
  EXPECT_EQ(refused.exitCode, 2);
  const std::vector<std::string> said = lines(refused.err);
  ASSERT_GE(said.size(), 3u) << refused.err;
  // The asterisk is the symbol of the target area 1; the area being deleted has symbol 32, a
  // space.
  EXPECT_EQ(said[0], "15. 1. 2027, 10:00 - 11:00: * Erster");
  EXPECT_EQ(said[1], "Gew\xC3\xBCnschte Dauer nicht m\xC3\xB6glich (max. 30 min.)!");
  EXPECT_EQ(said[2], "Freie Zeitr\xC3\xA4ume:");
  EXPECT_EQ(said.back(), "Nicht gel\xC3\xB6scht.");
  EXPECT_EQ(lines(runLumo(dir.path(), "areas list").out).size(), 2u);
}

}  // namespace
