// "WDVBEIDES": the next month whose day d falls on a given weekday.
#include <QComboBox>

#include "recurrence/recurrence_kind.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"

namespace {

// Edits a kind-9 rule, a day of the month paired with a weekday. The constructor fills both
// controls from the stored rule, and readValues puts their contents into the rule it is handed.
constexpr int kDay = 101;
constexpr int kWeekday = 102;
constexpr int kDayMessage = 76;

class DayOnWeekdayRuleDialog : public RuleDialog {
 public:
  DayOnWeekdayRuleDialog(QWidget* parent, const RecurrenceRule& stored)
      : RuleDialog("WDVBEIDES", {103, 104, 105, 108, 106, 107}, ruleCalendar(), stored,
                   stored.kind == static_cast<std::uint8_t>(RecurrenceKind::DayOnWeekday),
                   parent) {
    numberEdit(kDay);
    // In a rule of another kind param(1) means something else, such as an interval, so the field
    // is filled only for this kind.
    if (ownKind()) showNumber(kDay, stored.param(1));
    weekdayList(kWeekday, ownKind() ? stored.param(2) : 0);
    finishLayout(row({makeLabelFor(kDay), control<QWidget>(kDay), makeLabelFor(kWeekday),
                      control<QWidget>(kWeekday), makeUnnamed(0)}));
  }

 protected:
  bool readValues(RecurrenceRule& rule) override {
    rule.kind = static_cast<std::uint8_t>(RecurrenceKind::DayOnWeekday);
    // The list position is stored directly as the weekday number, so the list must keep the order
    // 0..6.
    rule.setParam(2, static_cast<std::int16_t>(control<QComboBox>(kWeekday)->currentIndex()));
    std::int16_t day = 0;
    // A day outside 1..31 makes readValues return false.
    if (!readNumber(kDay, 1, 31, false, kDayMessage, &day)) return false;
    rule.setParam(1, day);
    return true;
  }
};

}  // namespace

bool editDayOnWeekdayRule(QWidget* parent, RecurrenceRule& rule) {
  DayOnWeekdayRuleDialog dialog(parent, rule);
  return dialog.run(rule);
}
