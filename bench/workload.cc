// Generator of the benchmark's appointments (see workload.h).
#include "workload.h"

#include "masterdata/master_data.h"

namespace {

// Computes every generated appointment from its index alone, so separate processes build equal
// stores without exchanging data. benchAppointment places the index on a grid of days and areas
// and takes duration and text from a hash of it, while holdsSearchWord uses a second hash to
// choose the texts with the search word. addWorkloadMasterData supplies the departments and areas,
// sharing departmentOfArea with the generator so that both agree.
constexpr std::size_t kCellCount = static_cast<std::size_t>(kDayCount) * kAreaCount;
// Coprime with kCellCount (4 * 5 * 13 * 281 * 5): consecutive indexes land
// on scattered days and areas, as appointments are entered in real life.
constexpr std::size_t kCellStride = 7919;

// splitmix64: a cheap, well-mixed hash of the index.
std::uint64_t mix(std::uint64_t x) {
  // Unsigned arithmetic wraps at 64 bits by definition, so the same index gives the same value on
  // every platform.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Some literals are split because a hex escape takes in every hex digit that follows: unsplit, the
// b and e of "bergabe" would become part of the character code.
const char* const kSubjects[] = {
    "Besprechung", "Kundentermin", "Wartung", "Schulung", "Telefonat",
    "\xDC" "bergabe",  // Übergabe
    "Pr\xFC" "fung",   // Prüfung
    "Planung", "Vorstellung", "Abnahme", "Beratung", "Inventur",
};
const char* const kWith[] = {
    "mit Frau M\xFC" "ller", "mit Herrn Sch\xE4" "fer", "Team Nord", "Projekt L\xFC" "beck",
    "mit Familie Wei\xDF", "Abteilung Einkauf", "Filiale S\xFC" "d", "mit Dr. Kr\xF6" "ger",
    "Baustelle Hafenstra\xDF" "e", "Lieferant Gro\xDF" "mann",
};
// One remainder out of 100 makes about one text in a hundred a hit.
constexpr std::uint64_t kSearchHitModulus = 100;
constexpr std::uint64_t kSearchHitRemainder = 42;

template <typename T, std::size_t n>
constexpr std::size_t countOf(T (&)[n]) { return n; }

}  // namespace

std::int16_t departmentOfArea(std::int16_t area) {
  // Areas count from 1 and are dealt out to the departments in turn; area kDepartmentCount + 1 is
  // back at department 1.
  return static_cast<std::int16_t>((area - 1) % kDepartmentCount + 1);
}

std::int32_t dayNumberOfDate(int year, int month, int day) {
  // The usual integer form of the Gregorian-to-JDN conversion.
  int a = (14 - month) / 12;
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the end of the year: January 2025 gives y = 6824 and m = 10.
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  // 10 March 2025 has y = 6825 and m = 0, which gives 2460745.
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool holdsSearchWord(std::size_t index) {
  // Hashes another number than benchAppointment does, so being a hit does not go together with
  // particular subjects or times.
  return mix(index * 3 + 1) % kSearchHitModulus == kSearchHitRemainder;
}

BenchAppointment benchAppointment(std::size_t index) {
  // Counts how often the whole grid has been filled before this index; each further round moves to
  // the next hour.
  std::size_t rank = index / kCellCount;
  // Because the stride is coprime with the cell count, the indexes of one round all reach
  // different cells, so no two appointments of the same rank share a day and an area.
  std::size_t cell = (index % kCellCount) * kCellStride % kCellCount;
  std::uint64_t h = mix(index);

  BenchAppointment a;
  a.date = kFirstDay + static_cast<std::int32_t>(cell / kAreaCount);
  a.area = static_cast<std::int16_t>(cell % kAreaCount + 1);
  a.department = departmentOfArea(a.area);
  // About one in ten gets -1 in place of a time of day.
  if (h % 10 == 0) {
    a.startTime = -1;
    a.duration = 5;
  } else {
    // One hour per rank, at most 55 minutes long: never an overlap.
    a.startTime = static_cast<std::int16_t>(360 + 60 * rank);
    // The remainder is 0 to 8, so durations run from 15 to 55 minutes. Rank 0 starts at 360, which
    // is 06:00, and ends by 06:55, before rank 1 starts at 07:00.
    a.duration = static_cast<std::int16_t>(15 + 5 * ((h >> 8) % 9));
  }
  // Subject, partner and number each read the hash from a different bit on, so they vary
  // separately.
  a.text = kSubjects[(h >> 16) % countOf(kSubjects)];
  a.text += ' ';
  if (holdsSearchWord(index)) a.text += "Revision ";
  a.text += kWith[(h >> 24) % countOf(kWith)];
  a.text += " Nr. ";
  a.text += std::to_string((h >> 32) % 100000);
  return a;
}

const BenchQueries& benchQueries() {
  // The values are assigned by position, so they must keep the order of the fields in
  // BenchQueries.
  static const BenchQueries queries = {
      dayNumberOfDate(2025, 3, 1), dayNumberOfDate(2025, 3, 31),
      dayNumberOfDate(2025, 3, 10), dayNumberOfDate(2025, 3, 16),
      7, 2, "revision",
  };
  return queries;
}

void addWorkloadMasterData(MasterData* data) {
  for (int d = 1; d <= kDepartmentCount; ++d) {
    Department department;
    department.id = static_cast<MasterId>(d);
    department.name = "Abteilung " + std::to_string(d);
    data->departments.add(department);
  }
  for (int a = 1; a <= kAreaCount; ++a) {
    Area area;
    area.id = static_cast<MasterId>(a);
    area.name = "Raum " + std::to_string(a);
    // Taken from the same function as the generated appointments, so an appointment's department
    // matches that of its area.
    area.departmentId = departmentOfArea(static_cast<std::int16_t>(a));
    area.normalDuration = 30;
    area.symbol = static_cast<std::uint8_t>('A' + a - 1);
    data->areas.add(area);
  }
}
