// The questions of a deletion as dialogs: "LOESCHABT" / "LOESCHBEREICH"
// ask whether the appointments of the department or area are deleted or
// moved, the selection dialog asks where to.
#pragma once

#include "masterdata/master_deletion.h"

class QWidget;

class DialogDeletionChooser : public DeletionChooser {
 public:
  explicit DialogDeletionChooser(QWidget* owner) : owner_(owner) {}

  // Abbruch (or closing the dialog) cancels the deletion.
  AffectedAction chooseAction(bool area, const std::string& name) override;
  // The selection dialog without a heading; kNoId when it was cancelled.
  MasterId chooseTarget(bool area) override;

 private:
  QWidget* owner_;
};
