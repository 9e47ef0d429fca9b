// What a paste asks the user, and where it stores what it read.
//
// The paste itself is plain logic on a byte block; the selection dialogs,
// the date dialog, the duration dialog and the yes/no/cancel questions come
// through `PasteQuestions` (dialogs in the desktop program, fixed answers
// from the command line, a script in the tests), and every appointment goes
// out through `PasteTarget` (the store in the programs, memory in the tests
// and fuzz targets).
#pragma once

#include <string>

#include "calendar/calendar.h"
#include "common/prompts.h"
#include "masterdata/department.h"
#include "store/appointment_record.h"

// What the duration dialog CLIPDAUER gave.
struct DurationChoice {
  enum Action { roundUp, roundDown, keep } action = roundUp;
  // "Alle Termine einzeln bestätigen" left unchecked: round the rest of the
  // paste the same way without asking.
  bool forAll = false;
};

class PasteQuestions {
 public:
  virtual ~PasteQuestions() = default;
  // BERSEL / ABTSEL with the appointment's text as heading; kNoId when the
  // user cancelled.
  virtual MasterId selectArea(const std::string& heading) = 0;
  virtual MasterId selectDepartment(const std::string& heading) = 0;
  // The date dialog titled `title`; false when cancelled.
  virtual bool pickDate(const std::string& title, DayNumber* date) = 0;
  // Whether the answer just given serves the further appointments: the
  // question of string 82 (area), 83 (department) or 84 (date).
  virtual MessageResult askUseForFurther(int stringNumber) = 0;
  // CLIPDAUER for an appointment whose duration is off the grid.
  virtual DurationChoice askDuration(const std::string& text) = 0;
};

// The question of string `stringNumber` as a message box through prompts():
// caption "Achtung!", question icon, Yes/No/Cancel.
MessageResult askUseForFurtherWithPrompts(int stringNumber);

class PasteTarget {
 public:
  virtual ~PasteTarget() = default;
  // Stores the appointment as a new one; false when the store refused or
  // failed (the paste then ends).
  virtual bool store(Appointment* appointment) = 0;
};
