// What the store asks the user while it stores an appointment.
//
// When the occupancy check finds a clash, the store asks through this
// interface: the adjustment question ("TERMANPASSEN"), then, when a free slot
// is wanted, the choice of a slot ("TERMSEL") and of a start time within it
// ("ZEITSEL"). The desktop program answers with its dialogs; tests with
// `ScriptedStoreQuestions`; lumo refuses every clash and reports the free
// slots instead. Plain messages and the retry question go through prompts().
#pragma once

#include <cstdint>
#include <vector>

#include "store/free_slot.h"
#include "store/appointment_record.h"

enum class ClashChoice {
  searchFreeSlot,  // "&Freien Termin suchen"
  shorten,         // "&Dauer anpassen": take the longest duration that fits
  giveUp,          // "&Abbrechen" or the box closed
};

class StoreQuestions {
 public:
  virtual ~StoreQuestions() = default;
  // The adjustment question for `appointment`. `longestDuration` is the
  // longest duration that would fit, or 0 when its start is occupied (then
  // shortening is not offered, and `shorten` counts as giving up).
  virtual ClashChoice askClash(const Appointment& appointment, std::int16_t longestDuration) = 0;
  // The slot chosen from `slots` (in the order found), or -1.
  virtual int chooseFreeSlot(const Appointment& appointment,
                             const std::vector<FreeSlot>& slots) = 0;
  // For a slot with slack: the line chosen from earliest start, +5, +10 ...
  // up to earliest start + slack (slack / 5 + 1 lines), or -1.
  virtual int chooseStartTime(const FreeSlot& slot) = 0;
};
