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

namespace {

// A character the store cannot hold is refused and the dialog stays open
// for the text to be mended.
class InputDialog : public ResourceDialog {
 public:
  explicit InputDialog(QWidget* parent) : ResourceDialog("INPUTDIALOG", parent) {}
  QLineEdit* edit = nullptr;

 protected:
  void acceptClicked() override {
    if (acceptTypedText(edit)) accept();
  }
};

}  // namespace

bool inputText(QWidget* parent, const std::string& caption, const std::string& prompt,
               std::string* text, int maxLength) {
  InputDialog dialog(parent);
  dialog.setWindowTitle(toQt(caption));
  auto* edit = static_cast<QLineEdit*>(dialog.make(101));
  dialog.edit = edit;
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

  if (dialog.exec() != QDialog::Accepted) return false;
  *text = fromQt(edit->text());
  return true;
}
