// The checks an edited department or area must pass before it is taken,
// and the boxes that report a failed check.
//
// A check gives 0 when the entry may be taken, else the number of the string
// that says why not (the dialogs and `lumo` show it with showMasterMessage
// and let the user correct the entry).
#pragma once

#include <cstdint>
#include <string>

#include "masterdata/master_list.h"

constexpr int kMsgNoName = 50;                 // "Kein Name angegeben!"
constexpr int kMsgDepartmentExists = 51;       // "Abteilung bereits vorhanden!"
constexpr int kMsgLastDepartment = 52;         // "Es dürfen nicht alle Abteilungen ..."
constexpr int kMsgAreaExists = 54;             // "Bereich bereits vorhanden!"
constexpr int kMsgLastArea = 55;               // "Es dürfen nicht alle Bereiche ..."
constexpr int kMsgBadDuration = 57;            // "Ungültige Zeitangabe (5-min.-Raster)!"
constexpr int kMsgSameDepartment = 65;         // "Diese Abteilung soll doch gelöscht werden!"
constexpr int kMsgSameArea = 66;               // "Dieser Bereich soll doch gelöscht werden!"
constexpr int kMsgCaptionAttention = 40;       // "Achtung!"

// The department `id` may be named `name`: not empty, and no other
// department has the same name (sameName).
int checkDepartmentName(const DepartmentList& departments, MasterId id,
                        const std::string& name);

// The area `id` may take `name` and the normal duration typed as
// `durationText`. The checks run in the order duration, empty name, same
// name; the first failure is reported. On success `*duration` is set.
int checkArea(const AreaList& areas, MasterId id, const std::string& name,
              const std::string& durationText, std::int16_t* duration);

// A normal duration: an integer 5..1440, a multiple of 5. Surrounding blanks
// are allowed, anything else makes it no number.
bool readNormalDuration(const std::string& text, std::int16_t* duration);

// Shows the message `number` of the checks above under "Achtung!", with the
// stop or exclamation icon that message goes with.
void showMasterMessage(int number);
