// "WDVWOCHE": every n-th week on a weekday.
#include <QComboBox>

#include "recurrence/recurrence_kind.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"

namespace {

// Edits a weekly rule through an interval edit and a weekday list. The constructor fills both from
// a stored weekly rule, or leaves the interval without a stored value and the list on its first
// name. readValues writes back the same params that the constructor reads: 1 for the interval, 2
// for the weekday.
constexpr int kInterval = 101;
constexpr int kWeekday = 102;
constexpr int kIntervalMessage = 75;

class WeekRuleDialog : public RuleDialog {
 public:
  WeekRuleDialog(QWidget* parent, const RecurrenceRule& stored)
      : RuleDialog("WDVWOCHE", {103, 104, 105, 108, 106, 107}, ruleCalendar(), stored,
                   stored.kind == static_cast<std::uint8_t>(RecurrenceKind::Week), parent) {
    numberEdit(kInterval);
    if (ownKind()) showNumber(kInterval, stored.param(1));
    weekdayList(kWeekday, ownKind() ? stored.param(2) : 0);
    finishLayout(row({makeLabelFor(kInterval), control<QWidget>(kInterval),
                      makeLabelFor(kWeekday), control<QWidget>(kWeekday)}));
  }

 protected:
  bool readValues(RecurrenceRule& rule) override {
    rule.kind = static_cast<std::uint8_t>(RecurrenceKind::Week);
    // The list index is stored as the weekday, which relies on weekdayList adding the names in
    // calendar order from 0.
    rule.setParam(2, static_cast<std::int16_t>(control<QComboBox>(kWeekday)->currentIndex()));
    std::int16_t interval = 0;
    if (!readNumber(kInterval, 1, 999, false, kIntervalMessage, &interval)) return false;
    rule.setParam(1, interval);
    return true;
  }
};

}  // namespace

bool editWeekRule(QWidget* parent, RecurrenceRule& rule) {
  WeekRuleDialog dialog(parent, rule);
  return dialog.run(rule);
}
