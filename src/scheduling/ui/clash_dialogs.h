// The desktop program's answers to the store's questions after a clash:
// "TERMANPASSEN" (shorten, look for a free slot, or give up), "TERMSEL"
// (the free slots of the week) and "ZEITSEL" (a start time within a slot).
//
// Each dialog is owned by the window that is active when the store asks
// (the edit-appointment dialog's owner, usually the main frame).
#pragma once

#include <string>

#include "store/store_questions.h"

class DialogStoreQuestions : public StoreQuestions {
 public:
  ClashChoice askClash(const Appointment& appointment, std::int16_t longestDuration) override;
  int chooseFreeSlot(const Appointment& appointment, const std::vector<FreeSlot>& found) override;
  int chooseStartTime(const FreeSlot& slot) override;
};

// The one instance the program installs on its store.
StoreQuestions& dialogStoreQuestions();

// The line of "TERMANPASSEN" that names the appointment: date, ", ", start,
// " - ", end, ": ", the area's symbol, " " and the text (Windows-1252).
std::string clashLine(const Appointment& appointment);
