// The moon-phase computation: a table of blocks of lunations, the offsets of
// each lunation in a block, and correction terms by anomaly.
#include "calendar/moon_phases.h"

#include <cmath>
#include <cstdio>

#include "calendar/date_text.h"

namespace {

struct Block {
  DayNumber startDay;
  int startHundredths;
  int moonAnomaly;  // 1/400 of a circle
  int sunAnomaly;
};

// The last row only ends the search.
constexpr Block kBlocks[] = {
    {2293856, 64, 244, 111}, {2304428, 59, 113, 88},  {2311013, 92, 110, 100},
    {2321585, 87, 379, 78},  {2332157, 82, 249, 55},  {2342729, 77, 118, 33},
    {2353301, 72, 387, 10},  {2363873, 67, 257, 387}, {2374445, 62, 126, 365},
    {2385017, 57, 396, 342}, {2395589, 52, 265, 320}, {2406161, 47, 134, 297},
    {2416733, 42, 4, 275},   {2427305, 37, 273, 252}, {2433890, 70, 270, 264},
    {2444462, 65, 139, 241}, {2455034, 60, 9, 219},   {2465606, 55, 278, 196},
    {2476178, 50, 148, 174}, {2486750, 45, 17, 151},  {2497322, 40, 287, 129},
    {2507894, 35, 156, 106}, {2518466, 30, 25, 84},   {2529038, 25, 295, 61},
    {2539610, 20, 164, 39},  {2550182, 15, 34, 16},   {2560754, 10, 303, 394},
    {2571326, 5, 173, 371},  {2577911, 37, 169, 383}, {2588483, 32, 39, 360},
    {3000000, 0, 0, 0},
};
constexpr int kBlockCount = sizeof kBlocks / sizeof kBlocks[0];

constexpr int kLunationsPerBlock = 360;

// Correction terms by a fortieth of a circle; hundredths of a day except
// the full moon's whole days.
constexpr int kNewMoonMoonTerm[40] = {
    44, 38, 32, 26, 21, 16, 12, 8,  6,  4,  3,  3,  4,  6,  9,  13, 18, 24, 30, 37,
    44, 50, 57, 63, 69, 74, 78, 81, 83, 84, 84, 83, 81, 79, 75, 71, 66, 61, 55, 49};
constexpr int kNewMoonSunTerm[40] = {
    17, 20, 23, 26, 28, 30, 32, 33, 34, 35, 35, 35, 34, 33, 31, 30, 27, 25, 23, 20,
    17, 15, 12, 10, 7,  5,  4,  2,  1,  0,  0,  0,  1,  2,  3,  5,  7,  9,  12, 15};
constexpr int kFullMoonDays[40] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15};
constexpr int kFullMoonMoonTerm[40] = {
    30, 37, 43, 48, 53, 56, 59, 60, 61, 61, 59, 57, 54, 50, 45, 40, 35, 29, 23, 18,
    12, 6,  0,  95, 91, 87, 84, 81, 80, 79, 80, 81, 84, 87, 92, 97, 3,  9,  16, 23};
constexpr int kFullMoonSunTerm[40] = {
    22, 25, 27, 29, 31, 33, 34, 35, 35, 35, 34, 33, 32, 30, 28, 26, 24, 21, 18, 16,
    13, 11, 8,  6,  4,  3,  1,  1,  0,  0,  0,  1,  3,  4,  6,  8,  11, 14, 16, 19};

struct Lunation {
  int days;
  int hundredths;
  int moonAnomaly;
  int sunAnomaly;
};

// Offsets of the b-th lunation of a block (index b - 1).
struct LunationTable {
  Lunation entries[kLunationsPerBlock];
  LunationTable() {
    for (int i = 0; i < kLunationsPerBlock; ++i) {
      const long long total = std::llround(i * 2953.0588861);
      entries[i].days = static_cast<int>(total / 100);
      entries[i].hundredths = static_cast<int>(total % 100);
      entries[i].moonAnomaly = static_cast<int>(std::llround(i * 28.6854168) % 400);
      entries[i].sunAnomaly = static_cast<int>(std::llround(i * 32.33928521) % 400);
    }
    entries[165].moonAnomaly = 338;
  }
};

const LunationTable& lunations() {
  static const LunationTable table;
  return table;
}

int lunationsBetween(const Block& from, const Block& to) {
  const double days = (to.startDay - from.startDay) + (to.startHundredths - from.startHundredths) / 100.0;
  return static_cast<int>(std::lround(days / 29.530588861));
}

// Anomaly sum (1/400) to a fortieth of a circle, halves rounded upward.
int fortieth(int anomalySum) { return ((anomalySum + 5) / 10) % 40; }

MoonPhase phaseAt(DayNumber day, int hundredths) {
  while (hundredths > 100) {
    hundredths -= 100;
    ++day;
  }
  while (hundredths < 0) {
    hundredths += 100;
    --day;
  }
  MoonPhase phase;
  if (!Calendar::isInRange(day)) return phase;
  Calendar::dateOf(day, phase.day, phase.month, phase.year);
  const int minutes = hundredths * 1440 / 100;
  phase.hour = minutes / 60;
  phase.minute = minutes % 60;
  return phase;
}

}  // namespace

MoonPhaseTable moonPhases(int month, int year) {
  MoonPhaseTable table{};
  const DayNumber first = Calendar::dayNumberOf(1, month, year);
  int a = 0;
  while (a + 1 < kBlockCount && kBlocks[a + 1].startDay < first) ++a;
  // Before the first block or beyond the last there is nothing to tell.
  if (kBlocks[a].startDay >= first || a == kBlockCount - 1) return table;
  const LunationTable& offsets = lunations();
  int b = 0;
  while (b + 1 < kLunationsPerBlock && kBlocks[a].startDay + offsets.entries[b + 1].days < first)
    ++b;

  for (int i = 0; i < 3; ++i) {
    const Block& block = kBlocks[a];
    const Lunation& lunation = offsets.entries[b];
    const int m = fortieth(block.moonAnomaly + lunation.moonAnomaly);
    const int s = fortieth(block.sunAnomaly + lunation.sunAnomaly);
    const DayNumber day = block.startDay + lunation.days;
    const int hundredths = block.startHundredths + lunation.hundredths;
    table[kFirstNewMoon + i] =
        phaseAt(day, hundredths + kNewMoonMoonTerm[m] + kNewMoonSunTerm[s]);
    table[kFirstFullMoon + i] = phaseAt(day + kFullMoonDays[m],
                                        hundredths + kFullMoonMoonTerm[m] + kFullMoonSunTerm[s]);
    if (++b == kLunationsPerBlock) {
      // The sentinel row is never a block of its own.
      if (a + 2 >= kBlockCount) break;
      // Blocks start 358 or 223 lunations apart, fewer than a block's 360:
      // the lunation after the block's last is a later one of the next
      // block, not its first (which would repeat a phase already listed).
      b -= lunationsBetween(kBlocks[a], kBlocks[a + 1]);
      ++a;
    }
  }
  return table;
}

std::string moonText(const MoonPhaseTable& table, int first, int month) {
  std::string text;
  for (int i = first; i < first + 3 && i < static_cast<int>(table.size()); ++i) {
    const MoonPhase& phase = table[i];
    if (phase.month != month || phase.day == 0) continue;
    char time[32];
    std::snprintf(time, sizeof time, ", %02d:%02d", phase.hour, phase.minute);
    if (!text.empty()) text += ", ";
    text += dateTextOf(phase.day, phase.month, phase.year) + time;
  }
  return text;
}
