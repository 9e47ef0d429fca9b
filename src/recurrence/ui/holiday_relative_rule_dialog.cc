// "WDVFT": a number of days before or after one of the calendar's
// holidays, every year.
#include <QComboBox>

#include "common/ui/qt_text.h"
#include "recurrence/recurrence_kind.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "recurrence/ui/rule_dialog.h"

namespace {

constexpr int kOffset = 101;
constexpr int kHoliday = 102;
constexpr int kOffsetMessage = 79;

// The holiday a stored rule refers to: the first of the list with the same
// rule letter, parameter, reserved bytes and weekday. The day-off flag and
// the year fields are not compared (the first-year field holds the offset).
int storedHolidayIndex(const RecurrenceRule& rule, const Calendar& calendar) {
  const HolidayRule stored = holidayRuleOf(rule);
  const auto& holidays = calendar.holidays();
  for (std::size_t i = 0; i < holidays.size(); ++i) {
    const HolidayRule& candidate = holidays[i].rule;
    if (candidate.letter == stored.letter && candidate.parameter == stored.parameter &&
        candidate.reserved == stored.reserved && candidate.weekday == stored.weekday)
      return static_cast<int>(i);
  }
  return 0;
}

class HolidayRelativeRuleDialog : public RuleDialog {
 public:
  HolidayRelativeRuleDialog(QWidget* parent, const RecurrenceRule& stored)
      : RuleDialog("WDVFT", {103, 104, 105, 108, 106, 107}, ruleCalendar(), stored,
                   stored.kind == static_cast<std::uint8_t>(RecurrenceKind::HolidayRelative),
                   parent) {
    // A rule saved on a calendar of another kind may name a holiday this
    // calendar does not have, so it opens like a new one.
    const bool sameCalendar =
        ownKind() && stored.calendarLetter == static_cast<std::uint8_t>(calendar().kind());
    numberEdit(kOffset);
    if (sameCalendar) showNumber(kOffset, dayOffsetOf(stored));
    auto* list = static_cast<QComboBox*>(make(kHoliday));
    for (const Holiday& holiday : calendar().holidays()) list->addItem(toQt(holiday.name));
    list->setCurrentIndex(sameCalendar ? storedHolidayIndex(stored, calendar()) : 0);
    if (list->count() == 0) setAcceptable(false);
    finishLayout(row({control<QWidget>(kOffset), makeLabelFor(kOffset), makeLabelFor(kHoliday),
                      list}));
  }

 protected:
  bool readValues(RecurrenceRule& rule) override {
    rule.kind = static_cast<std::uint8_t>(RecurrenceKind::HolidayRelative);
    const int index = control<QComboBox>(kHoliday)->currentIndex();
    const auto& holidays = calendar().holidays();
    if (index < 0 || index >= static_cast<int>(holidays.size())) return false;
    std::int16_t offset = 0;
    if (!readNumber(kOffset, -99, 99, false, kOffsetMessage, &offset)) return false;
    setHolidayRule(rule, holidays[index].rule, offset);
    rule.calendarLetter = static_cast<std::uint8_t>(calendar().kind());
    return true;
  }
};

}  // namespace

bool editHolidayRule(QWidget* parent, RecurrenceRule& rule) {
  HolidayRelativeRuleDialog dialog(parent, rule);
  return dialog.run(rule);
}
