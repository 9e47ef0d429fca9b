// Dialogs built from the dialog resources (resources/dialog_resource.h).
//
// `ResourceDialog` takes its caption and help context from the resource and
// makes each control on request from its declaration, with the control's id
// as object name and as the property "controlId", so that code and tests
// find it with `control<T>(id)`, and an accessible name: its own text, or
// for a field the text of its label (mnemonic marks and the colon left
// out), or the dialog's caption. Button 1 runs `acceptClicked` (validate,
// then accept), button 2 rejects, button 500 opens the dialog's help topic
// and leaves the dialog open.
#pragma once

#include <QDialog>
#include <QString>
#include <initializer_list>

#include "resources/dialog_resource.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The object name a control of that id carries.
QString controlName(int id);

class ResourceDialog : public QDialog {
  Q_OBJECT

 public:
  ResourceDialog(const char* resourceName, QWidget* parent);

  const DialogResource& resource() const { return *resource_; }
  int helpContext() const { return resource_->helpContext; }

  // Makes the control declared with `id` (a push button, edit, list ...).
  QWidget* make(int id);
  // Makes the n-th declared control that has no id (labels, group boxes),
  // counting from 0 in declaration order.
  QWidget* makeUnnamed(int n);
  // The label declared for the field `fieldId`.
  QLabel* makeLabelFor(int fieldId);
  // The buttons `ids` made in that order, top-down with the free space
  // below them: the button column at the right of a dialog.
  QVBoxLayout* makeButtonColumn(std::initializer_list<int> ids);
  // The buttons `ids` made in that order, pushed to the right end: the
  // button row under a dialog's fields.
  QHBoxLayout* makeButtonRow(std::initializer_list<int> ids);

  template <typename T>
  T* control(int id) const {
    return findChild<T*>(controlName(id));
  }

 protected:
  // OK pressed: the default accepts.
  virtual void acceptClicked() { accept(); }

 private:
  QWidget* makeFrom(const DialogControl& declaration);
  QString accessibleNameOf(const DialogControl& declaration) const;

  const DialogResource* resource_;
};

// The widget of the declared control `id` of any window, or null.
QWidget* findControlWidget(QWidget* window, int id);
