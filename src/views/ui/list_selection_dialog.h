// The selection dialog "LISTSELDLG" (caption "Liste anzeigen", help
// context 51): whose appointments a new list window shows (everybody, one
// department, one area) and for which period around which day.
#pragma once

#include "views/list_selection.h"

class QWidget;

// Shows the dialog on a copy of `*selection`; on OK the choice replaces
// `*selection` and the result is true. Cancel leaves it as it was.
bool chooseListSelection(QWidget* owner, ListSelection* selection);
