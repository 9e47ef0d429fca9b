/*
 * Lets the user choose whose appointments and which period a list shows, working on a copy of the
 * caller's selection. Radio buttons hold the choice while the dialog is open. The name box is
 * refilled from the master data when one of the upper buttons is clicked, and a row in it stands
 * for the record at the same place in its table. OK reads the controls back into the copy, which
 * reaches the caller after an accepted dialog.
 */
#include "views/ui/list_selection_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/program_objects.h"
#include "calendar/date_text.h"
#include "calendar/ui/calendar_windows.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "masterdata/master_data.h"

namespace {

constexpr int kAllButton = 101;
constexpr int kDepartmentButton = 102;
constexpr int kAreaButton = 103;
// A period's value is its button's offset from this id, so period 2 is button 106. The four ids
// must stay consecutive and in the order of the period values.
constexpr int kFirstPeriodButton = 104;  // 104..107: day, week, month, all
constexpr int kNameCombo = 108;
constexpr int kDateButton = 109;
constexpr int kDateText = 110;

class ListSelectionDialog : public ResourceDialog {
 public:
  ListSelectionDialog(QWidget* owner, const ListSelection& selection)
      : ResourceDialog("LISTSELDLG", owner), selection_(selection) {
    auto* whose = new QButtonGroup(this);
    auto* whoseBox = static_cast<QGroupBox*>(makeUnnamed(0));
    auto* whoseLayout = new QVBoxLayout(whoseBox);
    for (int id : {kAllButton, kDepartmentButton, kAreaButton}) {
      auto* button = static_cast<QRadioButton*>(make(id));
      whose->addButton(button, id);
      whoseLayout->addWidget(button);
      // clicked comes from the user and not from setChecked, so the constructor has to fill the
      // names itself once the initial button is checked.
      connect(button, &QRadioButton::clicked, this, [this] { fillNames(); });
    }
    names_ = static_cast<QComboBox*>(make(kNameCombo));
    names_->setMinimumContentsLength(20);
    whoseLayout->addWidget(names_);

    auto* period = new QButtonGroup(this);
    auto* periodBox = static_cast<QGroupBox*>(makeUnnamed(1));
    auto* periodLayout = new QVBoxLayout(periodBox);
    for (int id = kFirstPeriodButton; id < kFirstPeriodButton + 4; ++id) {
      auto* button = static_cast<QRadioButton*>(make(id));
      period->addButton(button, id);
      periodLayout->addWidget(button);
    }
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(make(kDateButton));
    dateText_ = static_cast<QLabel*>(make(kDateText));
    dateText_->setMinimumWidth(dateText_->fontMetrics().horizontalAdvance("88.88. 88888") + 8);
    dateRow->addWidget(dateText_);
    periodLayout->addLayout(dateRow);
    connect(control<QPushButton>(kDateButton), &QPushButton::clicked, this,
            [this] { askDate(); });

    // A kind other than the two named falls back to the button for all, and a period above
    // kPeriodAll to the one for kPeriodAll, so both groups start with a button checked.
    const int whoseId = selection_.kind == kListOneDepartment ? kDepartmentButton
                        : selection_.kind == kListOneArea     ? kAreaButton
                                                              : kAllButton;
    control<QRadioButton>(whoseId)->setChecked(true);
    const int periodIndex = selection_.period <= kPeriodAll ? int(selection_.period) : int(kPeriodAll);
    control<QRadioButton>(kFirstPeriodButton + periodIndex)->setChecked(true);
    showDate();
    fillNames();

    auto* groups = new QHBoxLayout;
    groups->addWidget(whoseBox);
    groups->addWidget(periodBox);
    auto* buttons = makeButtonColumn({1, 2, 500});
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(groups);
    layout->addSpacing(8);
    layout->addLayout(buttons);
  }

  const ListSelection& selection() const { return selection_; }

 protected:
  void acceptClicked() override {
    if (control<QRadioButton>(kAllButton)->isChecked()) {
      selection_.kind = kListAll;
      selection_.id = 0;
    } else {
      // The row serves as an index into the table, which holds as long as fillNames adds the names
      // in table order and the box is not sorted.
      const int row = names_->currentIndex();
      // Neither departments nor areas exist: there is nothing to choose.
      if (row < 0) return prompts().beep();
      const bool department = control<QRadioButton>(kDepartmentButton)->isChecked();
      selection_.kind = department ? kListOneDepartment : kListOneArea;
      selection_.id = department ? masterData().departments.at(row).id
                                 : masterData().areas.at(row).id;
    }
    selection_.period = kPeriodAll;
    for (int p = 0; p < 4; ++p)
      if (control<QRadioButton>(kFirstPeriodButton + p)->isChecked()) selection_.period = p;
    accept();
  }

 private:
  void fillNames() {
    names_->clear();
    int kind = kListAll;
    if (control<QRadioButton>(kDepartmentButton)->isChecked()) {
      kind = kListOneDepartment;
      for (const Department& department : masterData().departments.records())
        names_->addItem(toQt(department.name));
    } else if (control<QRadioButton>(kAreaButton)->isChecked()) {
      kind = kListOneArea;
      for (const Area& area : masterData().areas.records()) names_->addItem(toQt(area.name));
    }
    // With kListAll nothing was added and the box stays empty.
    if (names_->count() == 0) return;
    int row = 0;
    // The saved id counts just for the kind it belongs to: switching from a saved department to
    // areas starts at row 0, and switching back finds the department again. An id no longer in the
    // table also gives row 0.
    if (kind == selection_.kind) {
      row = kind == kListOneDepartment ? masterData().departments.indexOf(selection_.id)
                                       : masterData().areas.indexOf(selection_.id);
      if (row < 0) row = 0;
    }
    names_->setCurrentIndex(row);
  }

  // A date outside the calendar is shown as today, while selection_.date keeps its value until a
  // date is picked.
  void showDate() {
    const DayNumber date =
        Calendar::isInRange(selection_.date) ? selection_.date : Calendar::todayDayNumber();
    dateText_->setText(toQt(dateText(date)));
  }

  void askDate() {
    Calendar* calendar = programCalendar();
    if (!calendar) return;
    // The prompt has an umlaut, so its UTF-8 literal is converted to the code page first. A result
    // of 0 leaves the date as it was.
    const DayNumber date = pickDate(this, *calendar, utf8ToAnsi("Gewünschtes Datum:"));
    if (date == 0) return;
    selection_.date = date;
    showDate();
  }

  ListSelection selection_;
  QComboBox* names_;
  QLabel* dateText_;
};

}  // namespace

bool chooseListSelection(QWidget* owner, ListSelection* selection) {
  ListSelectionDialog dialog(owner, *selection);
  if (dialog.exec() != QDialog::Accepted) return false;
  *selection = dialog.selection();
  return true;
}
