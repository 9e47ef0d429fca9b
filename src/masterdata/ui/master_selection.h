// The two selection dialogs "ABTSEL" and "BERSEL": pick one department or
// one area of the program-wide lists (masterData()), shown in list order
// with the first one selected.
//
// Used by the appointment dialogs, the clipboard and the deletion of master
// data. Nothing is changed by a selection.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

// Shows "ABTSEL" owned by `owner` with `heading` (Windows-1252, up to 255
// characters) above the list. True on OK or a double click, with the chosen
// department's id in `*departmentId`; false on Abbruch or when the list is
// empty, and `*departmentId` is then 32767 (no department).
bool selectDepartment(QWidget* owner, std::int16_t* departmentId,
                      const std::string& heading = std::string());

// The same for the areas, with "BERSEL".
bool selectArea(QWidget* owner, std::int16_t* areaId,
                const std::string& heading = std::string());
