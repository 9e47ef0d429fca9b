// Every control of every declared dialog has a name for assistive
// technology: its own text, for a field its label's, else the dialog's
// caption; mnemonic marks and the closing colon are not spoken.
#include <QAccessible>
#include <QLabel>
#include <QtTest>

#include "common/ui/resource_dialog.h"

namespace {

QString spoken(const QString& text) {
  QString result = text;
  result.remove(QRegularExpression("&(?=.)"));
  result = result.trimmed();
  while (result.endsWith(':')) result.chop(1);
  return result.trimmed();
}

// Whether the field's label is declared without a text (the window gives it
// one at run time, as the input dialog does with its prompt).
bool labelledByARuntimeText(const DialogResource& resource, int id) {
  if (id == kNoControlId) return false;
  for (std::size_t i = 0; i < resource.controlCount; ++i) {
    const DialogControl& label = resource.controls[i];
    if (label.kind == ControlKind::staticText && label.buddy == id) return !*label.text;
  }
  return false;
}

}  // namespace

class AccessibleNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyControlOfEveryDialogHasAName() {
    std::size_t count = 0;
    const DialogResource* dialogs = allDialogResources(&count);
    QVERIFY(count > 10);
    for (std::size_t d = 0; d < count; ++d) {
      const DialogResource& resource = dialogs[d];
      ResourceDialog dialog(resource.name, nullptr);
      int unnamed = 0;
      for (std::size_t i = 0; i < resource.controlCount; ++i) {
        const DialogControl& declaration = resource.controls[i];
        QWidget* widget = nullptr;
        if (declaration.id != kNoControlId)
          widget = dialog.make(declaration.id);
        else if (declaration.buddy == 0)
          widget = dialog.makeUnnamed(unnamed++);
        else
          widget = dialog.makeLabelFor(declaration.buddy);
        const QString where = QString("%1 control %2 (%3)")
                                  .arg(resource.name)
                                  .arg(declaration.id)
                                  .arg(QString::fromUtf8(declaration.text));
        QVERIFY2(widget, qPrintable(where));
        // A label whose text the window fills in names itself, and its
        // field, then.
        if (declaration.kind == ControlKind::staticText && !*declaration.text) continue;
        if (labelledByARuntimeText(resource, declaration.id)) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(), qPrintable(where));
        QVERIFY2(!face->text(QAccessible::Name).contains('&'), qPrintable(where));
      }
    }
  }

  void aFieldIsNamedByItsLabel() {
    std::size_t count = 0;
    const DialogResource* dialogs = allDialogResources(&count);
    int checked = 0;
    for (std::size_t d = 0; d < count; ++d) {
      const DialogResource& resource = dialogs[d];
      for (std::size_t i = 0; i < resource.controlCount; ++i) {
        const DialogControl& label = resource.controls[i];
        if (label.kind != ControlKind::staticText || label.buddy <= 0) continue;
        const DialogControl* field = findControl(resource, label.buddy);
        if (!field || *field->text) continue;
        ResourceDialog dialog(resource.name, nullptr);
        QWidget* widget = dialog.make(label.buddy);
        QCOMPARE(widget->accessibleName(), spoken(QString::fromUtf8(label.text)));
        ++checked;
      }
    }
    QVERIFY(checked > 5);
  }
};

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_uitest.moc"
