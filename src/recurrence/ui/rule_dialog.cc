// The common part of the rule dialogs: layout, holiday mode, count and the
// checked reading of number fields.
#include "recurrence/ui/rule_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/program_objects.h"
#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "recurrence/recurrence_kind.h"

namespace {

// Builds the shared controls around a subclass's value rows and turns the entries into a new rule.
// A subclass constructor makes its own controls first and then calls finishLayout; run shows the
// dialog. O&k leads to acceptClicked, which fills a local rule, lets readValues complete it and
// stores it in result_ only when every check has passed. Only then does run overwrite the caller's
// rule, so a failed check or a cancel leaves it as it was.
constexpr int kCountMessage = 74;

// QButtonGroup gives -1 a meaning of its own, so the modes are kept shifted.
constexpr int kModeShift = 10;

// The position of the holiday group among the controls without an id, as
// makeUnnamed counts them.
int holidayGroupIndex(const DialogResource& resource) {
  int n = 0;
  for (std::size_t i = 0; i < resource.controlCount; ++i) {
    const DialogControl& control = resource.controls[i];
    // The test has to match the way makeUnnamed counts: controls with an id or a buddy take no
    // number. With two plain labels before the group box the result is 2.
    if (control.id != kNoControlId || control.buddy != 0) continue;
    if (control.kind == ControlKind::groupBox) return n;
    ++n;
  }
  return -1;
}

}  // namespace

Calendar& ruleCalendar() {
  if (Calendar* calendar = programCalendar()) return *calendar;
  // Static because dialogs keep a reference to the calendar; a local would be gone while they
  // still use it.
  static Calendar empty;
  return empty;
}

bool parseWholeNumber(const QString& text, int* value) {
  const QString trimmed = text.trimmed();
  // Six characters at most, sign included, keep the result within 999999, so the multiplication
  // below cannot overflow an int.
  if (trimmed.isEmpty() || trimmed.size() > 6) return false;
  int start = (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0;
  // A sign alone is not a number.
  if (start == trimmed.size()) return false;
  int result = 0;
  for (int i = start; i < trimmed.size(); ++i) {
    if (trimmed[i] < '0' || trimmed[i] > '9') return false;
    // For "-12" the loop starts at 1 and result goes 1, 12; the sign is applied after it. On
    // failure *value is left unchanged.
    result = result * 10 + (trimmed[i].unicode() - '0');
  }
  *value = trimmed[0] == '-' ? -result : result;
  return true;
}

RuleDialog::RuleDialog(const char* resourceName, const RuleCommonIds& ids, Calendar& calendar,
                       const RecurrenceRule& stored, bool ownKind, QWidget* parent)
    : ResourceDialog(resourceName, parent),
      ids_(ids),
      calendar_(calendar),
      stored_(stored),
      ownKind_(ownKind) {}

// Needs the ids and the stored rule from the constructor, and takes over the values layout. The
// subclass's controls must exist already, because the dialog's size is fixed at the end.
void RuleDialog::finishLayout(QBoxLayout* values) {
  auto* group = static_cast<QGroupBox*>(makeUnnamed(holidayGroupIndex(resource())));
  auto* groupLayout = new QVBoxLayout(group);
  modes_ = new QButtonGroup(this);
  const std::pair<int, std::int16_t> modes[] = {{ids_.exact, kModeExact},
                                                {ids_.before, kModeWorkdayBefore},
                                                {ids_.after, kModeWorkdayAfter},
                                                {ids_.skip, kModeSkip}};
  for (const auto& [id, mode] : modes) {
    auto* radio = static_cast<QRadioButton*>(make(id));
    groupLayout->addWidget(radio);
    // The shift is taken off again in acceptClicked; both places must use the same one.
    modes_->addButton(radio, mode + kModeShift);
  }
  // A damaged mode shows as "Anzeigen", the mode of a new rule.
  QAbstractButton* checked = modes_->button(stored_.holidayMode + kModeShift);
  (checked ? checked : modes_->button(kModeExact + kModeShift))->setChecked(true);

  // The edit has to be made before the row below looks it up with control.
  numberEdit(ids_.count);
  showNumber(ids_.count, stored_.count);
  // A stored count of 0 leaves the box clear for a rule of this dialog's kind but checks it for
  // any other kind; a count of 5 leaves it clear in both cases.
  auto* unlimited = static_cast<QCheckBox*>(make(ids_.unlimited));
  // A rule of this dialog's kind keeps a count of 0 (a planned copy that no
  // longer carries its series) instead of turning it into "unbegrenzt".
  unlimited->setChecked(ownKind_ ? stored_.count < 0 : stored_.count < 1);
  auto* countColumn = new QVBoxLayout;
  countColumn->addLayout(row({makeLabelFor(ids_.count), control<QLineEdit>(ids_.count)}));
  countColumn->addWidget(unlimited);
  countColumn->addStretch();

  auto* lower = new QHBoxLayout;
  lower->addWidget(group);
  lower->addSpacing(12);
  lower->addLayout(countColumn);
  lower->addStretch();

  auto* left = new QVBoxLayout;
  left->addLayout(values);
  left->addSpacing(8);
  left->addLayout(lower);
  left->addStretch();

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(make(1));
  // weekdayList may have cleared acceptable_ before this button existed, so the state is applied
  // here.
  control<QPushButton>(1)->setEnabled(acceptable_);
  buttons->addWidget(make(2));
  QWidget* noRule = make(3);
  // This ends the dialog without acceptClicked, so invalid entries do not stand in the way of
  // removing the rule.
  connect(static_cast<QPushButton*>(noRule), &QPushButton::clicked, this,
          [this] { done(kNoRuleResult); });
  buttons->addWidget(noRule);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  setFixedSize(sizeHint());
}

bool RuleDialog::run(RecurrenceRule& rule) {
  const int result = exec();
  if (result == QDialog::Accepted) {
    // result_ is filled before accept is called, so it is complete whenever exec gives Accepted.
    rule = result_;
    return true;
  }
  if (result == kNoRuleResult) {
    rule = RecurrenceRule{};
    return true;
  }
  return false;
}

// Makes the edit on the first call and returns the same one afterwards, so showNumber and
// readNumber can call it freely. The width follows the resource's length limit: a limit of 3 gives
// room for four digits plus 14 pixels.
QLineEdit* RuleDialog::numberEdit(int id) {
  auto* edit = control<QLineEdit>(id);
  if (!edit) {
    edit = static_cast<QLineEdit*>(make(id));
    const int digits = edit->maxLength() + 1;
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, '8')) + 14);
  }
  return edit;
}

void RuleDialog::showNumber(int id, int value) {
  QLineEdit* edit = numberEdit(id);
  const QString text = QString::number(value);
  // With a limit of 3, -31 fits and 1000 leaves the edit empty, which parseWholeNumber then
  // rejects.
  edit->setText(text.size() <= edit->maxLength() ? text : QString());
}

// *value is written only on success. The cast to 16 bits keeps the number as long as low and high
// lie within that range, as with 1 to 999.
bool RuleDialog::readNumber(int id, int low, int high, bool nonZero, int message,
                            std::int16_t* value) {
  QLineEdit* edit = numberEdit(id);
  int number = 0;
  if (parseWholeNumber(edit->text(), &number) && number >= low && number <= high &&
      !(nonZero && number == 0)) {
    *value = static_cast<std::int16_t>(number);
    return true;
  }
  showTextMessage(message, 0);
  edit->setFocus();
  edit->selectAll();
  return false;
}

QComboBox* RuleDialog::weekdayList(int id, int weekday) {
  auto* list = static_cast<QComboBox*>(make(id));
  const auto& names = calendar_.weekdayNames();
  const int count = std::min<int>(static_cast<int>(names.size()), kWeekdayCount);
  for (int i = 0; i < count; ++i) list->addItem(toQt(names[i]));
  // On an empty list the current index stays -1, which is no weekday; O&k is therefore turned off
  // below.
  list->setCurrentIndex(weekday >= 0 && weekday < count ? weekday : 0);
  if (count == 0) setAcceptable(false);
  return list;
}

QBoxLayout* RuleDialog::row(std::initializer_list<QWidget*> widgets) {
  auto* layout = new QHBoxLayout;
  for (QWidget* widget : widgets) layout->addWidget(widget);
  layout->addStretch();
  return layout;
}

// Works before and after finishLayout: the flag is kept for a button still to be made, and an
// existing button changes at once.
void RuleDialog::setAcceptable(bool acceptable) {
  acceptable_ = acceptable;
  if (auto* ok = control<QPushButton>(1)) ok->setEnabled(acceptable);
}

// The count is checked before the subclass's fields, so when both are wrong the count's message
// comes first. A checked "unbegrenzt" skips the count edit, whatever it holds.
void RuleDialog::acceptClicked() {
  RecurrenceRule rule;
  // finishLayout has checked one radio of the group, so there is a checked id to take the shift
  // from.
  rule.holidayMode = static_cast<std::int16_t>(modes_->checkedId() - kModeShift);
  if (control<QCheckBox>(ids_.unlimited)->isChecked())
    rule.count = kCountUnlimited;
  else if (!readNumber(ids_.count, 0, 999, false, kCountMessage, &rule.count))
    return;
  if (!readValues(rule)) return;
  result_ = rule;
  accept();
}
