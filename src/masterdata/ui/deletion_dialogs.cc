// LOESCHABT, LOESCHBEREICH and the choice of the replacement.
#include "masterdata/ui/deletion_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "masterdata/ui/master_selection.h"

// Puts the questions of a deletion to the user and turns the outcome into a value for the deletion
// code. chooseAction builds its dialog by hand, with two radio buttons for the appointments' fate,
// while chooseTarget hands over to the selection dialogs. Both report a cancel as a value of its
// own, and neither changes any master data.
AffectedAction DialogDeletionChooser::chooseAction(bool area, const std::string& name) {
  ResourceDialog dialog(area ? "LOESCHBEREICH" : "LOESCHABT", owner_);
  auto* nameText = static_cast<QLabel*>(dialog.make(101));
  nameText->setText(toQt(name));
  QFont bold = nameText->font();
  bold.setBold(true);
  nameText->setFont(bold);
  auto* remove = static_cast<QRadioButton*>(dialog.make(102));
  auto* move = static_cast<QRadioButton*>(dialog.make(103));
  remove->setChecked(true);

  auto* choices = new QVBoxLayout;
  choices->addWidget(nameText);
  choices->addSpacing(6);
  choices->addWidget(remove);
  choices->addWidget(move);
  choices->addStretch();
  auto* buttons = dialog.makeButtonColumn({1, 2, 500});
  auto* layout = new QHBoxLayout(&dialog);
  layout->addLayout(choices, 1);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  remove->setFocus();

  // The cancel is tested before the radio buttons because one of them is checked from the start
  // and would otherwise pass for an answer.
  if (dialog.exec() != QDialog::Accepted) return AffectedAction::cancel;
  return move->isChecked() ? AffectedAction::move : AffectedAction::remove;
}

MasterId DialogDeletionChooser::chooseTarget(bool area) {
  MasterId target = kNoId;
  const bool chosen = area ? selectArea(owner_, &target) : selectDepartment(owner_, &target);
  // Falling back to kNoId here keeps the result independent of what a cancelled selection left in
  // target.
  return chosen ? target : kNoId;
}
