/*
 * Creates Qt widgets from the control records of a dialog resource. The make methods look a record
 * up in `resource_` and end in makeFrom, which creates the widget as a child of the dialog,
 * connects the buttons with a fixed role and sets the names. Placing the widgets is left to the
 * caller; only the column and row helpers return a layout. Widgets are found again by object name,
 * so a field has to be made before the label that refers to it. An unknown resource or id gives an
 * empty dialog or null.
 */
#include "common/ui/resource_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/ui/help_system.h"
#include "resources/help_contexts.h"

namespace {

// Stands in for an unknown name with a resource of no controls, so that `resource_` is never null.
// It is static because the dialog keeps a pointer to it.
const DialogResource& resourceOrEmpty(const char* name) {
  static const DialogResource empty{"", "", 0, nullptr, 0};
  const DialogResource* found = findDialogResource(name);
  return found ? *found : empty;
}

// The text a person reads on a label or button, as assistive technology
// should say it: without the mnemonic marks and the closing colon.
QString spokenText(const char* text) {
  QString spoken;
  const QString raw = QString::fromUtf8(text);
  for (int i = 0; i < raw.size(); ++i) {
    // Skips the mark and takes the next character as it is: "O&k" gives "Ok" and "&&" gives "&". A
    // mark at the very end is kept.
    if (raw[i] == '&' && i + 1 < raw.size()) ++i;
    spoken += raw[i];
  }
  // Trimmed before and after the colons go, so that "Name : " ends as "Name".
  spoken = spoken.trimmed();
  while (spoken.endsWith(':')) spoken.chop(1);
  return spoken.trimmed();
}

}  // namespace

QString controlName(int id) { return QString::number(id); }

// Tries the control's own text, then its label, then the caption. A static text stops at its own
// text even when that is empty, so a blank label does not take the dialog's caption.
QString ResourceDialog::accessibleNameOf(const DialogControl& declaration) const {
  QString name = spokenText(declaration.text);
  if (!name.isEmpty() || declaration.kind == ControlKind::staticText) return name;
  // A field is named by the label declared for it, else by the dialog.
  if (declaration.id != kNoControlId)
    for (std::size_t i = 0; i < resource_->controlCount; ++i) {
      const DialogControl& label = resource_->controls[i];
      if (label.kind == ControlKind::staticText && label.buddy == declaration.id)
        return spokenText(label.text);
    }
  return spokenText(resource_->caption);
}

ResourceDialog::ResourceDialog(const char* resourceName, QWidget* parent)
    : QDialog(parent), resource_(&resourceOrEmpty(resourceName)) {
  setObjectName(QString::fromUtf8(resourceName));
  setWindowTitle(QString::fromUtf8(resource_->caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// Each call makes a new widget. A second call for the same id leaves two children with the same
// object name, and control() then returns just one of them.
QWidget* ResourceDialog::make(int id) {
  const DialogControl* declaration = findControl(*resource_, id);
  return declaration ? makeFrom(*declaration) : nullptr;
}

QWidget* ResourceDialog::makeUnnamed(int n) {
  for (std::size_t i = 0; i < resource_->controlCount; ++i) {
    const DialogControl& declaration = resource_->controls[i];
    // Labels tied to a field are not counted; makeLabelFor makes those. Adding a plain label or
    // group box to the resource shifts the numbers after it.
    if (declaration.id != kNoControlId || declaration.buddy != 0) continue;
    if (n-- == 0) return makeFrom(declaration);
  }
  return nullptr;
}

QLabel* ResourceDialog::makeLabelFor(int fieldId) {
  for (std::size_t i = 0; i < resource_->controlCount; ++i) {
    const DialogControl& declaration = resource_->controls[i];
    if (declaration.kind == ControlKind::staticText && declaration.buddy == fieldId) {
      // The cast holds because makeFrom creates a QLabel for every staticText.
      auto* label = static_cast<QLabel*>(makeFrom(declaration));
      // Works only if the field has been made already; otherwise the label has no buddy and its
      // mnemonic does not lead to the field.
      if (QWidget* field = control<QWidget>(fieldId)) label->setBuddy(field);
      return label;
    }
  }
  return nullptr;
}

// The layout is returned without a parent, so the caller must add it to the dialog's own. Ids that
// are not declared are passed over.
QVBoxLayout* ResourceDialog::makeButtonColumn(std::initializer_list<int> ids) {
  auto* column = new QVBoxLayout;
  for (int id : ids)
    if (QWidget* button = make(id)) column->addWidget(button);
  column->addStretch();
  return column;
}

QHBoxLayout* ResourceDialog::makeButtonRow(std::initializer_list<int> ids) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (int id : ids)
    if (QWidget* button = make(id)) row->addWidget(button);
  return row;
}

QWidget* ResourceDialog::makeFrom(const DialogControl& declaration) {
  const QString text = QString::fromUtf8(declaration.text);
  QWidget* widget = nullptr;
  switch (declaration.kind) {
    case ControlKind::staticText: {
      auto* label = new QLabel(text, this);
      // Only texts of more than 60 characters wrap; shorter ones stay on one line.
      label->setWordWrap(text.size() > 60);
      widget = label;
      break;
    }
    case ControlKind::edit: {
      auto* edit = new QLineEdit(this);
      // A length of 0 keeps Qt's own limit rather than blocking all input.
      if (declaration.maxLength > 0) edit->setMaxLength(declaration.maxLength);
      widget = edit;
      break;
    }
    case ControlKind::pushButton:
    case ControlKind::defaultButton: {
      auto* button = new QPushButton(text, this);
      // Push buttons in a QDialog are auto-default, so a focused one would take over Enter.
      // Switched off, Enter stays with the declared default button.
      button->setAutoDefault(false);
      if (declaration.kind == ControlKind::defaultButton) button->setDefault(true);
      // Goes through a lambda to the virtual acceptClicked, so a derived dialog can validate
      // before it closes.
      if (declaration.id == 1)
        connect(button, &QPushButton::clicked, this, [this] { acceptClicked(); });
      else if (declaration.id == 2)
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
      else if (declaration.id == kHelpButtonId)
        connect(button, &QPushButton::clicked, this,
                [this] { helpSystem().showContext(helpContext()); });
      widget = button;
      break;
    }
    case ControlKind::radioButton: widget = new QRadioButton(text, this); break;
    case ControlKind::checkBox: widget = new QCheckBox(text, this); break;
    case ControlKind::groupBox: widget = new QGroupBox(text, this); break;
    case ControlKind::listBox: widget = new QListWidget(this); break;
    case ControlKind::dropDownList: widget = new QComboBox(this); break;
    case ControlKind::icon: {
      // Starts without a picture; the caller sets it.
      auto* label = new QLabel(this);
      widget = label;
      break;
    }
    case ControlKind::custom: widget = new QWidget(this); break;
  }
  const QString spoken = accessibleNameOf(declaration);
  if (!spoken.isEmpty()) widget->setAccessibleName(spoken);
  if (declaration.id != kNoControlId) {
    widget->setObjectName(controlName(declaration.id));
    widget->setProperty("controlId", declaration.id);
  }
  return widget;
}

// Searches all descendants, not just direct children, and takes a null window.
QWidget* findControlWidget(QWidget* window, int id) {
  return window ? window->findChild<QWidget*>(controlName(id)) : nullptr;
}
