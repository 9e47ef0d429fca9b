// "WDVSEL": the choice of the kind of resubmission, which opens the rule
// dialog of that kind; and the description the edit dialog shows.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/program_objects.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "recurrence/recurrence_text.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"

namespace {

// Edits a rule in two modal steps: a choice of kind, then the dialog for that kind, which works on
// the caller's rule and reports whether it wrote it. The radio ids 101 to 108 carry the choice
// through the button group to the switch in editRecurrenceRule, so the id range, choiceOfKind and
// the switch have to change together. Clearing the rule ends the edit at once, without a second
// dialog.
constexpr int kDaily = 101;
constexpr int kLastChoice = 108;

// The choice that edits a stored kind: 0..2 daily, 3..4 month date, then
// one choice per kind.
int choiceOfKind(int kind) {
  if (kind <= 2) return kDaily;
  if (kind <= 4) return 102;
  // Kind 5 gives 103 and kind 10 gives 108; a larger, damaged kind falls through to the daily
  // choice.
  if (kind <= 10) return kind + 98;
  return kDaily;
}

class KindSelectionDialog : public ResourceDialog {
 public:
  KindSelectionDialog(QWidget* parent, int kind) : ResourceDialog("WDVSEL", parent) {
    choices_ = new QButtonGroup(this);
    auto* radios = new QVBoxLayout;
    for (int id = kDaily; id <= kLastChoice; ++id) {
      auto* radio = static_cast<QRadioButton*>(make(id));
      choices_->addButton(radio, id);
      radios->addWidget(radio);
    }
    // The button is used without a null check, which holds because choiceOfKind returns only ids
    // that the loop above has added.
    choices_->button(choiceOfKind(kind))->setChecked(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(make(1));
    buttons->addWidget(make(2));
    auto* noRule = static_cast<QPushButton*>(make(3));
    connect(noRule, &QPushButton::clicked, this, [this] { done(kNoRuleResult); });
    buttons->addWidget(noRule);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(radios);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
  }

  int choice() const { return choices_->checkedId(); }

 private:
  QButtonGroup* choices_;
};

}  // namespace

bool editRecurrenceRule(QWidget* parent, RecurrenceRule& rule) {
  int choice = 0;
  {
    // The inner block destroys this dialog before the rule dialog opens, so the chosen id has to
    // be copied out first.
    KindSelectionDialog selection(parent, rule.kind);
    const int result = selection.exec();
    if (result == kNoRuleResult) {
      rule = RecurrenceRule{};
      return true;
    }
    if (result != QDialog::Accepted) return false;
    choice = selection.choice();
  }
  switch (choice) {
    case 101: return editDailyRule(parent, rule);
    case 102: return editMonthDateRule(parent, rule);
    case 103: return editMonthWeekRule(parent, rule);
    case 104: return editMonthWeekdayRule(parent, rule);
    case 105: return editYearRule(parent, rule);
    case 106: return editWeekRule(parent, rule);
    case 107: return editDayOnWeekdayRule(parent, rule);
    case 108: return editHolidayRule(parent, rule);
    default: return false;
  }
}

QString recurrenceDescription(const RecurrenceRule& rule) {
  return toQt(recurrenceText(rule, programCalendar()));
}
