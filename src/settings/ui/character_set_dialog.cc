/*
 * Builds the dialog from its resource, starts with the radio button of the current setting checked
 * and runs modally. Cancelling, or confirming the set already in force, leaves everything
 * untouched. Only a different choice reaches changeCharacterSet, which gets the caller's settings,
 * master data and store.
 */
#include "settings/ui/character_set_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/prompts.h"
#include "common/ui/resource_dialog.h"
#include "settings/character_set_change.h"

void chooseCharacterSet(QWidget* owner, Settings& settings, const std::string& directory,
                        MasterData& data, AppointmentStore* store) {
  ResourceDialog dialog("CHARSETDLG", owner);
  auto* layout = new QHBoxLayout(&dialog);
  auto* texts = new QVBoxLayout;
  for (int n = 0; n < 3; ++n) {
    // The cast is unchecked, so the index must match the resource: unnamed controls 0 to 2 have to
    // be labels and 3 the group box.
    auto* label = static_cast<QLabel*>(dialog.makeUnnamed(n));
    label->setWordWrap(true);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance('M') * 26);
    texts->addWidget(label);
  }
  auto* group = static_cast<QGroupBox*>(dialog.makeUnnamed(3));
  auto* groupLayout = new QHBoxLayout(group);
  auto* ascii = static_cast<QRadioButton*>(dialog.make(101));
  auto* ansi = static_cast<QRadioButton*>(dialog.make(102));
  groupLayout->addWidget(ascii);
  groupLayout->addWidget(ansi);
  groupLayout->addStretch();
  (settings.characterSet == CharacterSet::ascii ? ascii : ansi)->setChecked(true);
  texts->addWidget(group);
  layout->addLayout(texts, 1);
  auto* buttons = dialog.makeButtonColumn({1, 2, 500});
  layout->addLayout(buttons);
  if (dialog.exec() != QDialog::Accepted) return;

  const CharacterSet chosen = ascii->isChecked() ? CharacterSet::ascii : CharacterSet::ansi;
  if (chosen == settings.characterSet) return;
  // Being a local, it lives until the function returns and so spans the whole conversion.
  WaitCursor wait;
  changeCharacterSet(chosen, settings, directory, data, store);
}
