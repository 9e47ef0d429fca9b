// The edit dialogs of a department and an area.
#include "masterdata/ui/master_record_edit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/ui/input_dialog.h"
#include "common/ui/typed_text.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "common/ui/symbol_glyph.h"
#include "masterdata/master_checks.h"
#include "masterdata/master_data.h"
#include "common/string_table.h"

namespace {

constexpr int kCaptionChangeDepartment = 49;  // "Abteilung ändern"
constexpr int kPromptName = 42;               // "Name:"

// Entry n of the symbol list: a blank, the character n (the control codes
// with their DOS pictures), two blanks and "(#n)".
QString symbolEntry(int n) {
  // Entry 65 reads " A  (#65)": the number after the picture identifies characters whose pictures
  // look alike.
  return " " + symbolGlyph(static_cast<std::uint8_t>(n)) + "  (#" + QString::number(n) + ")";
}

// The dialog edits through the caller's pointer but writes to it only in acceptClicked, after the
// checks have passed. It keeps a reference to the master data, and the rows of the department box
// stand for positions in that list, so the list must not change while the dialog is open.
class AreaEditDialog : public ResourceDialog {
 public:
  AreaEditDialog(QWidget* owner, const MasterData& data, Area* area)
      : ResourceDialog("BEREICHEDIT", owner), data_(data), area_(area) {
    name_ = static_cast<QLineEdit*>(make(101));
    duration_ = static_cast<QLineEdit*>(make(102));
    departments_ = static_cast<QComboBox*>(make(103));
    symbols_ = static_cast<QComboBox*>(make(104));

    name_->setText(toQt(area->name));
    duration_->setText(QString::number(area->normalDuration));
    for (const Department& department : data.departments.records())
      departments_->addItem(toQt(department.name));
    // indexOf gives -1 when the area's department is no longer in the list; the box then shows no
    // selection, and acceptClicked leaves the id alone.
    departments_->setCurrentIndex(data.departments.indexOf(area->departmentId));
    for (int n = 1; n <= 255; ++n) symbols_->addItem(symbolEntry(n));
    // The entries start at character 1, so a symbol stands one row above its code: symbol 65 is
    // row 64. Symbol 0 has no entry and selects nothing.
    symbols_->setCurrentIndex(area->symbol == 0 ? -1 : area->symbol - 1);
    symbols_->setMaxVisibleItems(16);

    const QFontMetrics metrics = fontMetrics();
    name_->setMinimumWidth(metrics.horizontalAdvance('M') * 20);
    duration_->setMaximumWidth(metrics.horizontalAdvance("14400") + 16);
    departments_->setMinimumWidth(metrics.horizontalAdvance('M') * 14);

    auto* fields = new QGridLayout;
    fields->addWidget(makeLabelFor(101), 0, 0);
    fields->addWidget(name_, 0, 1, 1, 2);
    fields->addWidget(makeLabelFor(102), 1, 0);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(duration_);
    durationRow->addWidget(makeUnnamed(0));
    durationRow->addStretch();
    fields->addLayout(durationRow, 1, 1, 1, 2);
    fields->addWidget(makeLabelFor(103), 2, 0);
    fields->addWidget(departments_, 2, 1, 1, 2);
    fields->addWidget(makeLabelFor(104), 3, 0);
    fields->addWidget(symbols_, 3, 1);
    fields->setColumnStretch(2, 1);

    auto* buttons = makeButtonColumn({1, 2, kHelpButton});

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    name_->setFocus();
  }

 protected:
  void acceptClicked() override {
    if (!acceptTypedText(name_)) return;
    const std::string name = fromQt(name_->text());
    std::int16_t duration = 0;
    // The area's own id goes along so that keeping its present name does not count as a clash with
    // itself. The duration arrives in a local variable, so a failed check leaves the area as it
    // was.
    const int failed = checkArea(data_.areas, area_->id, name, fromQt(duration_->text()), &duration);
    if (failed != 0) {
      showMasterMessage(failed);
      (failed == kMsgBadDuration ? duration_ : name_)->setFocus();
      return;
    }
    area_->name = name;
    area_->normalDuration = duration;
    // The box was filled in list order, so its row is the index into the list. The range test
    // covers the row -1 of an empty selection.
    const int department = departments_->currentIndex();
    if (department >= 0 && department < data_.departments.count())
      area_->departmentId = data_.departments.at(department).id;
    if (symbols_->currentIndex() >= 0)
      area_->symbol = static_cast<std::uint8_t>(symbols_->currentIndex() + 1);
    accept();
  }

 private:
  static constexpr int kHelpButton = 500;

  const MasterData& data_;
  Area* area_;
  QLineEdit* name_;
  QLineEdit* duration_;
  QComboBox* departments_;
  QComboBox* symbols_;
};

}  // namespace

bool editDepartment(QWidget* owner, const DepartmentList& departments, Department* department) {
  // The loop works on a copy of the name, so cancelling after a refused entry still leaves the
  // department unchanged.
  std::string text = department->name;
  for (;;) {
    // The input dialog takes one character less than an area's name field.
    if (!inputText(owner, stringText(kCaptionChangeDepartment), stringText(kPromptName), &text,
                   static_cast<int>(kMaxNameLength) - 1))
      return false;
    // The department's own id is passed, so confirming the unchanged name is accepted.
    const int failed = checkDepartmentName(departments, department->id, text);
    if (failed == 0) break;
    showMasterMessage(failed);
  }
  department->name = text;
  return true;
}

bool editArea(QWidget* owner, const MasterData& data, Area* area) {
  // The dialog lives only for this call; the area has its new values by the time exec returns
  // Accepted.
  AreaEditDialog dialog(owner, data, area);
  return dialog.exec() == QDialog::Accepted;
}
