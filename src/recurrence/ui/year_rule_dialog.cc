// "WDVJAHR": every n-th year on a day and month, picked with the date
// dialog.
#include <QLabel>
#include <QPushButton>

#include "calendar/date_text.h"
#include "calendar/ui/calendar_windows.h"
#include "common/ui/qt_text.h"
#include "recurrence/recurrence_kind.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"
#include "recurrence/ui/year_rule_date.h"
#include "common/string_table.h"

namespace {

// Lets the user edit a yearly rule as an interval in years plus a day and month. The chosen date
// lives in date_ as a full day number, and the label only displays it: changeDate replaces date_
// and refreshes the label, and readValues takes the day and month from date_, not from the text.
constexpr int kInterval = 101;
constexpr int kChangeDate = 109;
constexpr int kDateText = 110;
constexpr int kIntervalMessage = 75;
constexpr int kDateTitle = 78;

class YearRuleDialog : public RuleDialog {
 public:
  YearRuleDialog(QWidget* parent, const RecurrenceRule& stored)
      : RuleDialog("WDVJAHR", {102, 103, 104, 111, 105, 106}, ruleCalendar(), stored,
                   stored.kind == static_cast<std::uint8_t>(RecurrenceKind::Year), parent),
        date_(yearRuleDate(stored, ruleCalendar())) {
    numberEdit(kInterval);
    // Parameter 3 is the slot readValues fills with the interval; in a rule of another kind it
    // need not be one, so the edit then starts at 1.
    showNumber(kInterval, ownKind() ? stored.param(3) : 1);
    make(kDateText);
    showDate();
    auto* change = static_cast<QPushButton*>(make(kChangeDate));
    connect(change, &QPushButton::clicked, this, [this] { changeDate(); });
    finishLayout(row({makeLabelFor(kInterval), control<QWidget>(kInterval), makeUnnamed(0),
                      control<QWidget>(kDateText), change}));
  }

 protected:
  bool readValues(RecurrenceRule& rule) override {
    rule.kind = static_cast<std::uint8_t>(RecurrenceKind::Year);
    std::int16_t interval = 0;
    if (!readNumber(kInterval, 1, 999, false, kIntervalMessage, &interval)) return false;
    // The year is dropped here: 24.12.2024 with interval 2 is stored as 24, 12, 2.
    const Date date = Calendar::dateOf(date_);
    rule.setParam(1, static_cast<std::int16_t>(date.day));
    rule.setParam(2, static_cast<std::int16_t>(date.month));
    rule.setParam(3, interval);
    return true;
  }

 private:
  // The date text without its year: " 24.12.".
  void showDate() {
    const std::string text = dateText(date_);
    // The size is unsigned, so without the check a text shorter than five characters would wrap
    // around instead of giving an empty label.
    control<QLabel>(kDateText)->setText(toQt(text.substr(0, text.size() > 5 ? text.size() - 5 : 0)));
  }

  void changeDate() {
    const DayNumber picked = pickDate(this, calendar(), stringText(kDateTitle));
    // Day number 0 means no date was picked; date_ and the label stay as they were.
    if (picked == 0) return;
    date_ = picked;
    showDate();
  }

  DayNumber date_;
};

}  // namespace

bool editYearRule(QWidget* parent, RecurrenceRule& rule) {
  YearRuleDialog dialog(parent, rule);
  return dialog.run(rule);
}
