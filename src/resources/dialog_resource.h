// The dialog resources: for each dialog its resource name, caption, help
// context and controls (id, kind, text). The windows build their dialogs
// from these declarations and give every control its id, so that code and
// tests find a control by the number the documentation gives it.
//
// Control ids count from 101 within a dialog; 1 is OK, 2 is Cancel, 3 a
// third choice, 500 "&Hilfe". Static labels that nothing refers to have the
// id -1; a label that names an input field carries that field's id as its
// buddy. Texts are UTF-8.
#pragma once

#include <cstddef>

enum class ControlKind {
  staticText,
  edit,
  pushButton,
  defaultButton,
  radioButton,
  checkBox,
  groupBox,
  listBox,
  dropDownList,
  icon,
  custom,  // drawn by the window itself (the calendar grid)
};

constexpr int kNoControlId = -1;

struct DialogControl {
  int id;
  ControlKind kind;
  const char* text;
  int maxLength = 0;  // edits: most characters accepted, 0 = no limit
  int buddy = 0;      // labels: the id of the field they name
};

struct DialogResource {
  const char* name;
  const char* caption;
  int helpContext;  // 0 = none
  const DialogControl* controls;
  std::size_t controlCount;
};

// The dialog of that resource name, or null.
const DialogResource* findDialogResource(const char* name);
// The control of that id, or null.
const DialogControl* findControl(const DialogResource& dialog, int id);
// Every declared dialog, for checks over all of them.
const DialogResource* allDialogResources(std::size_t* count);
