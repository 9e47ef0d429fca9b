// "WDVTAG": every n-th day or every n-th working day.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

#include "recurrence/recurrence_kind.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"

namespace {

// Edits the two daily kinds, which share one interval field and differ only in the radio button
// chosen. The constructor shows the stored rule's values, and readValues turns the chosen button
// into the kind and adds the interval and the calendar's letter.
constexpr int kInterval = 101;
constexpr int kDaysRadio = 102;
constexpr int kWorkingDaysRadio = 103;
constexpr int kIntervalMessage = 75;

// Both kinds count as this dialog's own because param(1) is the interval in each, so it can be
// shown whichever button is set.
bool isDailyKind(const RecurrenceRule& rule) {
  return rule.kind == static_cast<std::uint8_t>(RecurrenceKind::Days) ||
         rule.kind == static_cast<std::uint8_t>(RecurrenceKind::WorkingDays);
}

class DaysRuleDialog : public RuleDialog {
 public:
  DaysRuleDialog(QWidget* parent, const RecurrenceRule& stored)
      : RuleDialog("WDVTAG", {104, 105, 106, 109, 107, 108}, ruleCalendar(), stored,
                   isDailyKind(stored), parent) {
    numberEdit(kInterval);
    if (ownKind()) showNumber(kInterval, stored.param(1));
    auto* days = static_cast<QRadioButton*>(make(kDaysRadio));
    auto* workingDays = static_cast<QRadioButton*>(make(kWorkingDaysRadio));
    // The group is exclusive by default, so checking one button clears the other. readValues
    // relies on this and asks only the days button.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(days);
    kinds->addButton(workingDays);
    // A rule of any other kind, or none, opens with plain days chosen.
    const bool working = stored.kind == static_cast<std::uint8_t>(RecurrenceKind::WorkingDays);
    (working ? workingDays : days)->setChecked(true);

    auto* radios = new QVBoxLayout;
    radios->addWidget(days);
    radios->addWidget(workingDays);
    auto* values = row({makeLabelFor(kInterval), control<QWidget>(kInterval)});
    values->insertLayout(2, radios);
    finishLayout(values);
  }

 protected:
  bool readValues(RecurrenceRule& rule) override {
    rule.kind = static_cast<std::uint8_t>(control<QRadioButton>(kDaysRadio)->isChecked()
                                              ? RecurrenceKind::Days
                                              : RecurrenceKind::WorkingDays);
    std::int16_t interval = 0;
    // The interval must lie in 1..999, the same limits parseRuleSyntax sets for kinds 1 and 2.
    if (!readNumber(kInterval, 1, 999, false, kIntervalMessage, &interval)) return false;
    rule.setParam(1, interval);
    rule.calendarLetter = static_cast<std::uint8_t>(calendar().kind());
    return true;
  }
};

}  // namespace

bool editDailyRule(QWidget* parent, RecurrenceRule& rule) {
  DaysRuleDialog dialog(parent, rule);
  return dialog.run(rule);
}
