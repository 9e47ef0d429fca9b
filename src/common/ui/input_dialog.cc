#include "common/ui/input_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "common/ui/typed_text.h"

bool inputText(QWidget* parent, const std::string& caption, const std::string& prompt,
               std::string* text, int maxLength) {
  ResourceDialog dialog("INPUTDIALOG", parent);
  dialog.setWindowTitle(toQt(caption));
  auto* edit = static_cast<QLineEdit*>(dialog.make(101));
  QLabel* label = dialog.makeLabelFor(101);
  label->setText(toQt(prompt));
  // The prompt is the field's label, so it is the field's name as well.
  QString spoken = label->text();
  spoken.remove(QRegularExpression("&(?=.)"));
  edit->setAccessibleName(spoken.remove(':').trimmed());
  if (maxLength > 0) edit->setMaxLength(maxLength);
  edit->setText(toQt(*text));
  edit->selectAll();
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance('M') * 20);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(edit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(dialog.make(1));
  buttons->addWidget(dialog.make(2));
  layout->addLayout(buttons);
  edit->setFocus();

  // A character the store cannot hold is refused and the dialog stays
  // open for the text to be mended.
  while (dialog.exec() == QDialog::Accepted) {
    if (!acceptTypedText(edit)) continue;
    *text = fromQt(edit->text());
    return true;
  }
  return false;
}
