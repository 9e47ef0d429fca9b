// "WDVMONATWOCHE" and "WDVMONATWT": every n-th month on a weekday of a
// given week, or on the k-th given weekday. The two differ only in their
// resource and kind, so one dialog class serves both.
#include <QComboBox>
#include <QVBoxLayout>

#include "recurrence/recurrence_kind.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"

namespace {

// Serves two kinds whose params have the same layout: interval, week or ordinal, and weekday
// index. The public functions choose the resource and the kind, and editMonthWeekKind builds the
// dialog and runs it. The kind passed in decides whether the stored values are shown, and
// readValues later writes that same kind into the new rule.
constexpr int kInterval = 101;
constexpr int kWeek = 102;
constexpr int kWeekday = 103;
constexpr int kIntervalMessage = 75;
constexpr int kWeekMessage = 77;

class MonthWeekRuleDialog : public RuleDialog {
 public:
  MonthWeekRuleDialog(QWidget* parent, const char* resourceName, RecurrenceKind kind,
                      const RecurrenceRule& stored)
      : RuleDialog(resourceName, {104, 105, 106, 109, 107, 108}, ruleCalendar(), stored,
                   stored.kind == static_cast<std::uint8_t>(kind), parent),
        kind_(kind) {
    numberEdit(kInterval);
    numberEdit(kWeek);
    if (ownKind()) {
      showNumber(kInterval, stored.param(1));
      showNumber(kWeek, stored.param(2));
    }
    // A rule of another kind starts on index 0, the first weekday name.
    weekdayList(kWeekday, ownKind() ? stored.param(3) : 0);

    // "WDVMONATWT" reads "am 2." and so has a full stop after the ordinal.
    auto* first = row({makeLabelFor(kInterval), control<QWidget>(kInterval), makeLabelFor(kWeek),
                       control<QWidget>(kWeek)});
    // The row has four widgets at 0 to 3 and a stretch at 4, so the extra label lands directly
    // after the ordinal edit.
    if (kind == RecurrenceKind::MonthWeekday) first->insertWidget(4, makeUnnamed(0));
    auto* values = new QVBoxLayout;
    values->addLayout(first);
    values->addLayout(row({makeLabelFor(kWeekday), control<QWidget>(kWeekday)}));
    finishLayout(values);
  }

 protected:
  bool readValues(RecurrenceRule& rule) override {
    rule.kind = static_cast<std::uint8_t>(kind_);
    // Setting the weekday before the checks does no harm: the rule is a local of acceptClicked and
    // is dropped when a later check fails.
    rule.setParam(3, static_cast<std::int16_t>(control<QComboBox>(kWeekday)->currentIndex()));
    std::int16_t interval = 0;
    std::int16_t week = 0;
    if (!readNumber(kInterval, 1, 999, false, kIntervalMessage, &interval)) return false;
    // Negative values down to -5 are accepted as well as 1 to 5; only 0 inside that range is
    // refused.
    if (!readNumber(kWeek, -5, 5, true, kWeekMessage, &week)) return false;
    rule.setParam(1, interval);
    rule.setParam(2, week);
    return true;
  }

 private:
  // Kept from the constructor because readValues runs much later, when O&k is clicked.
  RecurrenceKind kind_;
};

bool editMonthWeekKind(QWidget* parent, RecurrenceRule& rule, const char* resourceName,
                       RecurrenceKind kind) {
  MonthWeekRuleDialog dialog(parent, resourceName, kind, rule);
  return dialog.run(rule);
}

}  // namespace

bool editMonthWeekRule(QWidget* parent, RecurrenceRule& rule) {
  return editMonthWeekKind(parent, rule, "WDVMONATWOCHE", RecurrenceKind::MonthWeek);
}

bool editMonthWeekdayRule(QWidget* parent, RecurrenceRule& rule) {
  return editMonthWeekKind(parent, rule, "WDVMONATWT", RecurrenceKind::MonthWeekday);
}
