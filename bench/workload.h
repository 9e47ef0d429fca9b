// The appointments and queries every benchmark case works on.
//
// The set is generated, not read: appointment i of a set of N is a pure
// function of i, so both engines see exactly the same records in the same
// order of entry, and a run at N = 10 000 is a prefix of the run at 1 000 000.
// The records are spread evenly over ten years (2020-2029) and 20 areas;
// within one area and day the timed appointments never overlap, so the
// occupancy check always finds room and the adding cases never stop for the
// adjustment dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct MasterData;

// One appointment as the generator makes it; texts are Windows-1252.
struct BenchAppointment {
  std::int16_t department = 0;
  std::int16_t area = 0;
  std::string text;
  std::int32_t date = 0;        // Julian Day Number
  std::int16_t startTime = -1;  // minutes since midnight, -1 = no time
  std::int16_t duration = 5;
};

constexpr std::int32_t kFirstDay = 2458850;  // 1 January 2020
constexpr std::int32_t kDayCount = 3653;     // up to 31 December 2029
constexpr int kAreaCount = 20;
constexpr int kDepartmentCount = 5;
// One area-day holds at most this many timed appointments (06:00 .. 23:00,
// one per hour), which bounds N.
constexpr int kRanksPerAreaDay = 17;
constexpr std::size_t kMaxAppointments =
    static_cast<std::size_t>(kDayCount) * kAreaCount * kRanksPerAreaDay;

// Appointment `index` (0-based) of every generated set.
BenchAppointment benchAppointment(std::size_t index);

// The department an area belongs to: areas 1..20, departments 1..5.
std::int16_t departmentOfArea(std::int16_t area);

// The departments and areas the generated appointments name: "Abteilung N"
// and "Raum N", each area in its department, 30 minutes, symbol 'A' + N - 1.
void addWorkloadMasterData(MasterData* data);

// The Julian Day Number of a Gregorian date.
std::int32_t dayNumberOfDate(int year, int month, int day);

// The queries. The month is the one the desktop program would open in the
// middle of the range; the week starts on a Monday inside it.
struct BenchQueries {
  std::int32_t monthFirst;
  std::int32_t monthLast;
  std::int32_t weekFirst;
  std::int32_t weekLast;
  std::int16_t area;
  std::int16_t department;
  // About 1 % of the texts hold this word; searched with case ignored.
  std::string searchWord;
};
const BenchQueries& benchQueries();

// Whether appointment `index` carries the search word (the generator's own
// answer, used to check both engines' hit counts).
bool holdsSearchWord(std::size_t index);
