/*
 * Edits a holiday's rule in two modal steps. chooseKind returns an entry of the static kind table,
 * and RuleDialog builds the fields which that kind needs and fills them from the present rule. On
 * OK the dialog reads the fields into a copy and keeps the copy only if they can all be read. The
 * holiday itself is written once, after both dialogs were accepted, so a cancel at either step has
 * nothing to undo.
 */
#include "calendar/ui/holiday_rule_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "calendar/date_text.h"
#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"

namespace {

// Ties a radio button of the first dialog to the letter stored in the rule and to the resource of
// the second dialog.
struct RuleKind {
  int radioId;
  char letter;
  const char* resource;
};

const RuleKind kKinds[] = {
    {101, kRuleAdvent, "FTADV"},  {102, kRuleEaster, "FTOSTERN"}, {103, kRuleDate, "FTDATUM"},
    {104, kRuleWeekday, "FTWTAG"}, {105, kRuleLeapDay, "FTSJ"},
};

// ABHG1: the radio button of the rule's letter is preselected; a rule
// without a letter counts as Advent.
const RuleKind* chooseKind(QWidget* owner, const HolidayRule& rule) {
  ResourceDialog dialog("ABHG1", owner);
  auto* group = static_cast<QGroupBox*>(dialog.makeUnnamed(0));
  auto* groupLayout = new QVBoxLayout(group);
  // The first entry stays the preset when no letter in the table matches.
  const RuleKind* preset = &kKinds[0];
  for (const RuleKind& kind : kKinds) {
    auto* radio = static_cast<QRadioButton*>(dialog.make(kind.radioId));
    groupLayout->addWidget(radio);
    if (kind.letter == rule.letter) preset = &kind;
  }
  dialog.control<QRadioButton>(preset->radioId)->setChecked(true);
  auto* layout = new QHBoxLayout(&dialog);
  layout->addWidget(group);
  auto* buttons = dialog.makeButtonColumn({1, 2, 500});
  layout->addLayout(buttons);
  // A null result stands for Cancel; otherwise the pointer leads into kKinds and stays valid after
  // this dialog is gone.
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  for (const RuleKind& kind : kKinds)
    if (dialog.control<QRadioButton>(kind.radioId)->isChecked()) return &kind;
  return nullptr;
}

// The second dialog. Its fields depend on the kind: all have the two years and the check box, all
// but the leap-day kind have field 104, and the weekday kind adds the combo box 112.
class RuleDialog : public ResourceDialog {
 public:
  RuleDialog(QWidget* owner, Calendar& calendar, const RuleKind& kind, const Holiday& holiday)
      : ResourceDialog(kind.resource, owner), calendar_(calendar), kind_(kind) {
    auto* name = static_cast<QLabel*>(make(111));
    name->setText(toQt(holiday.name));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* grid = new QGridLayout;
    int row = 0;
    for (int id : {101, 102}) {
      make(id);
      grid->addWidget(makeLabelFor(id), row, 0);
      grid->addWidget(control<QWidget>(id), row++, 1);
    }
    const HolidayRule& rule = holiday.rule;
    control<QLineEdit>(101)->setText(QString::number(rule.firstYear));
    control<QLineEdit>(102)->setText(QString::number(rule.lastYear));
    // The parameter is a plain number for Advent and Easter but a day of the year for the date and
    // weekday kinds, so it is shown only if the kind is unchanged. Going from an Easter rule with
    // 49 to a date rule therefore starts at "1.1." instead of turning 49 into a date.
    const bool sameKind = rule.letter == kind.letter;
    if (kind.letter != kRuleLeapDay) {
      auto* field = static_cast<QLineEdit*>(make(104));
      grid->addWidget(makeLabelFor(104), row, 0);
      grid->addWidget(field, row++, 1);
      if (kind.letter == kRuleAdvent || kind.letter == kRuleEaster)
        field->setText(sameKind ? QString::number(rule.parameter) : "0");
      else
        field->setText(sameKind ? toQt(dayOfYearText(calendar, rule.parameter)).trimmed()
                                : "1.1.");
    }
    if (kind.letter == kRuleWeekday) {
      auto* weekdays = static_cast<QComboBox*>(make(112));
      for (const std::string& weekday : calendar.weekdayNames()) weekdays->addItem(toQt(weekday));
      // A stored weekday beyond the calendar's list falls back to the first entry.
      weekdays->setCurrentIndex(sameKind && rule.weekday < weekdays->count() ? rule.weekday : 0);
      grid->addWidget(makeLabelFor(112), row, 0);
      grid->addWidget(weekdays, row++, 1);
    }
    auto* active = static_cast<QCheckBox*>(make(105));
    active->setChecked(rule.isDayOff());
    grid->addWidget(active, row++, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(make(1));
    buttons->addWidget(make(2));
    layout->addLayout(buttons);
    // Fields that the dialog doesn't show keep the values of this copy when OK is pressed.
    rule_ = rule;
  }

  const HolidayRule& rule() const { return rule_; }

 protected:
  void acceptClicked() override {
    // Works on a local copy, so a failed reading leaves rule_ as it was.
    HolidayRule rule = rule_;
    std::int16_t first = 0, last = 0, parameter = 0;
    bool ok = readSigned16(fromQt(control<QLineEdit>(101)->text()), &first) &&
              readSigned16(fromQt(control<QLineEdit>(102)->text()), &last);
    if (ok && (kind_.letter == kRuleAdvent || kind_.letter == kRuleEaster)) {
      ok = readSigned16(fromQt(control<QLineEdit>(104)->text()), &parameter);
    } else if (ok && (kind_.letter == kRuleDate || kind_.letter == kRuleWeekday)) {
      parameter = static_cast<std::int16_t>(
          parseDayMonthText(calendar_, fromQt(control<QLineEdit>(104)->text())));
      // The text is resolved to a day of the year by the calendar; 0 means it could not be read.
      ok = parameter != 0;
    }
    // An unreadable field keeps the dialog open with the entries as typed.
    if (!ok) return prompts().beep();
    rule.letter = kind_.letter;
    rule.firstYear = first;
    rule.lastYear = last;
    rule.dayOff = control<QCheckBox>(105)->isChecked() ? 1 : 0;
    // A leap-day rule has no field 104, so the old parameter stays in place rather than being
    // overwritten with 0.
    if (kind_.letter != kRuleLeapDay) rule.parameter = parameter;
    if (kind_.letter == kRuleWeekday) {
      const int weekday = control<QComboBox>(112)->currentIndex();
      // The index is -1 when the combo box has no entries; the old weekday is then kept.
      if (weekday >= 0) rule.weekday = static_cast<std::uint8_t>(weekday);
    }
    rule_ = rule;
    accept();
  }

 private:
  Calendar& calendar_;
  // Refers to an entry of the static table, which outlives the dialog.
  const RuleKind& kind_;
  HolidayRule rule_;
};

}  // namespace

// Writes `value` only on success. "  -12 " gives -12, while an empty or blank text, a lone sign
// and "1 2" are refused.
bool readSigned16(const std::string& text, std::int16_t* value) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  std::size_t end = text.find_last_not_of(' ') + 1;
  std::string number = text.substr(begin, end - begin);
  std::size_t digits = (number[0] == '-' || number[0] == '+') ? 1 : 0;
  // At most six digits pass, so strtol cannot overflow even a 32-bit long. "40000" gets through
  // here and fails the range check below; "-32768" passes both.
  if (digits == number.size() || number.size() - digits > 6 ||
      number.find_first_not_of("0123456789", digits) != std::string::npos)
    return false;
  long parsed = std::strtol(number.c_str(), nullptr, 10);
  if (parsed < -32768 || parsed > 32767) return false;
  *value = static_cast<std::int16_t>(parsed);
  return true;
}

bool editHolidayRule(QWidget* owner, Calendar& calendar, Holiday& holiday) {
  const RuleKind* kind = chooseKind(owner, holiday.rule);
  if (!kind) return false;
  RuleDialog dialog(owner, calendar, *kind, holiday);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Only the rule is replaced; the holiday's name is shown in the dialog but not edited.
  holiday.rule = dialog.rule();
  return true;
}
