// Editing one department (its name, in the one-line input dialog) or one
// area ("BEREICHEDIT"). Both work on the caller's copy and check it against
// its list; they neither change the list nor write it, which is left to
// the list dialog, so a declined edit leaves the list as it was.
#pragma once

class QWidget;
struct Area;
struct Department;
struct MasterData;
class DepartmentList;

// Asks for the name of `department` under "Abteilung ändern" until it is
// accepted or the dialog is cancelled. An empty name (message 50) or the
// name of another department (message 51) shows the input dialog again
// with the text entered. True on an accepted name, set in `*department`.
bool editDepartment(QWidget* owner, const DepartmentList& departments, Department* department);

// Shows BEREICHEDIT for `area`. OK runs the checks in the order duration
// (57), empty name (50), name of another area (54); a failed check keeps the
// dialog open with the entries. True when accepted, with name, normal
// duration, department and symbol set in `*area`. Without a department
// chosen (the department list is empty, or the area's department is gone)
// the area keeps the department it had.
bool editArea(QWidget* owner, const MasterData& data, Area* area);
