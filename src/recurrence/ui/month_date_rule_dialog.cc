// "WDVMONATDATUM": every n-th month on a day or on a working day, counted
// from the month's start or (negative) from its end.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

#include "recurrence/recurrence_kind.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"

namespace {

// Edits two kinds in one dialog, with a radio pair that picks between them. The constructor makes
// the edits, fills them from a stored rule of either kind and passes the finished row to
// finishLayout. On O&k the base class calls readValues on a fresh rule, and run copies the result
// to the caller.
constexpr int kInterval = 101;
constexpr int kDay = 102;
constexpr int kDayRadio = 103;
constexpr int kWorkingDayRadio = 104;
constexpr int kIntervalMessage = 75;
constexpr int kDayMessage = 76;

bool isMonthDateKind(const RecurrenceRule& rule) {
  return rule.kind == static_cast<std::uint8_t>(RecurrenceKind::MonthDay) ||
         rule.kind == static_cast<std::uint8_t>(RecurrenceKind::MonthWorkingDay);
}

class MonthDateRuleDialog : public RuleDialog {
 public:
  MonthDateRuleDialog(QWidget* parent, const RecurrenceRule& stored)
      : RuleDialog("WDVMONATDATUM", {105, 106, 107, 110, 108, 109}, ruleCalendar(), stored,
                   isMonthDateKind(stored), parent) {
    numberEdit(kInterval);
    numberEdit(kDay);
    // Another kind uses the same params differently, for example param 1 of a yearly rule is the
    // day, so its values must not appear here.
    if (ownKind()) {
      showNumber(kInterval, stored.param(1));
      showNumber(kDay, stored.param(2));
    }
    auto* day = static_cast<QRadioButton*>(make(kDayRadio));
    auto* workingDay = static_cast<QRadioButton*>(make(kWorkingDayRadio));
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(day);
    kinds->addButton(workingDay);
    // A rule of any other kind, a new one included, starts on the plain day radio.
    const bool working =
        stored.kind == static_cast<std::uint8_t>(RecurrenceKind::MonthWorkingDay);
    (working ? workingDay : day)->setChecked(true);

    auto* radios = new QVBoxLayout;
    radios->addWidget(day);
    radios->addWidget(workingDay);
    auto* values = row({makeLabelFor(kInterval), control<QWidget>(kInterval), makeLabelFor(kDay),
                        control<QWidget>(kDay), makeUnnamed(0)});
    // The row holds five widgets at 0 to 4 and its stretch at 5, so index 5 puts the radios after
    // the last widget and before the stretch.
    values->insertLayout(5, radios);
    finishLayout(values);
  }

 protected:
  bool readValues(RecurrenceRule& rule) override {
    rule.kind = static_cast<std::uint8_t>(control<QRadioButton>(kDayRadio)->isChecked()
                                              ? RecurrenceKind::MonthDay
                                              : RecurrenceKind::MonthWorkingDay);
    std::int16_t interval = 0;
    std::int16_t day = 0;
    if (!readNumber(kInterval, 1, 999, false, kIntervalMessage, &interval)) return false;
    // The sign tells from which end of the month to count, so 0 is refused while -31 and 31 both
    // pass.
    if (!readNumber(kDay, -31, 31, true, kDayMessage, &day)) return false;
    rule.setParam(1, interval);
    rule.setParam(2, day);
    return true;
  }
};

}  // namespace

bool editMonthDateRule(QWidget* parent, RecurrenceRule& rule) {
  MonthDateRuleDialog dialog(parent, rule);
  return dialog.run(rule);
}
