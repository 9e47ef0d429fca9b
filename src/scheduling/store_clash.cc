// The store's clash check (store/clash_check.h): the occupancy check, then
// the adjustment question.
#include "store/clash_check.h"

#include <cstdint>

#include "scheduling/free_slots.h"
#include "scheduling/occupancy.h"

// Two answers leave here: the return value says only whether the check could be made, and *goOn
// whether the store may proceed. A failed check leaves *goOn true, so look at the return value
// first. With questions null, a clash is refused.
bool settleClash(AppointmentStore& store, StoreQuestions* questions, Appointment& appointment,
                 bool* goOn) {
  *goOn = true;
  const OccupancyResult check = checkOccupancy(store, appointment);
  switch (check.occupancy) {
    case Occupancy::free: return true;
    case Occupancy::failed: return false;
    case Occupancy::shorter:
    case Occupancy::occupied: break;
  }
  const std::int16_t longest =
      check.occupancy == Occupancy::shorter ? check.longestDuration : std::int16_t{0};
  *goOn = questions && adjustAppointment(store, *questions, appointment, longest);
  return true;
}
