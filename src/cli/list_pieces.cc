// The piece walk of a list selection.
#include "cli/list_pieces.h"

// Goes from one occupied day to the next, fetching a run of days at a time into one reused list
// and handing it to `visit`. The run starts at seven days and then shrinks or grows with the size
// of the last piece. Where the index cannot name the next day, the rest of the range is fetched at
// once.
bool forEachListPiece(AppointmentStore& store, int kind, std::int16_t id, const DayRange& range,
                      const std::function<bool(const AppointmentList&)>& visit, bool* damaged) {
  const int repairsBefore = store.indexRepairs();
  struct Told {
    AppointmentStore& store;
    int before;
    bool* damaged;
    // Runs on each return path, so repairs are told even after a failed query or an early stop.
    ~Told() {
      if (damaged) *damaged = store.indexRepairs() != before;
    }
  } told{store, repairsBefore, damaged};
  const auto query = [&](AppointmentList& list, std::int32_t first, std::int32_t last) {
    list.clear();
    if (kind == kListOneDepartment) return store.listByDepartment(list, id, first, last);
    if (kind == kListOneArea) return store.listByArea(list, id, first, last);
    return store.listByDate(list, first, last);
  };
  const std::int16_t department = kind == kListOneDepartment ? id : std::int16_t{-1};
  const std::int16_t area = kind == kListOneArea ? id : std::int16_t{-1};
  AppointmentList list;
  // The days per piece adapt to how full the days are.
  std::int64_t step = 7;
  for (std::int32_t from = range.first;;) {
    std::int32_t day = -1;
    if (!store.nextListedDay(department, area, from, &day)) {
      if (!query(list, from, range.last)) return false;
      visit(list);
      return true;
    }
    if (day < 0 || day > range.last) return true;
    // `step` is 64 bits wide, so the sum cannot overflow near the end of the day numbers.
    const std::int32_t last = day + step - 1 >= range.last
                                  ? range.last
                                  : static_cast<std::int32_t>(day + step - 1);
    if (!query(list, day, last)) return false;
    if (!visit(list) || last >= range.last) return true;
    from = last + 1;
    // From 7 days, a piece of 25000 makes the next step 3, one of 9000 makes it 14.
    if (list.count() > kListPieceSize && step > 1) step /= 2;
    else if (list.count() < kListPieceSize / 2 && step < (1 << 24)) step *= 2;
  }
}
