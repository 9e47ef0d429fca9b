/*
 * Runs modal dialogs over copies of the calendar's names, weekend and holidays. In the list
 * dialogs a row number is also the index into the working vector, so each action changes list and
 * vector together. After OK the copy is compared with the calendar and written back only if it
 * differs. Names and weekend are then announced as a date change, holidays by a message of their
 * own that carries the calendar's address.
 */
#include "calendar/ui/calendar_edit_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <QVBoxLayout>

#include "calendar/ui/calendar_window.h"
#include "calendar/ui/holiday_rule_dialog.h"
#include "common/prompts.h"
#include "common/ui/child_messages.h"
#include "common/ui/input_dialog.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"

namespace {

// Fills control 101 of the dialog. The cast holds only while the dialog resource defines 101 as a
// list box. Items keep the order of `texts`, on which the callers' use of rows as indices depends.
QListWidget* makeList(ResourceDialog& dialog, const std::vector<std::string>& texts) {
  auto* list = static_cast<QListWidget*>(dialog.make(101));
  for (const std::string& text : texts) list->addItem(toQt(text));
  list->setMinimumWidth(list->fontMetrics().horizontalAdvance('M') * 22);
  return list;
}

// Asks for a new name of the selected entry; a missing selection beeps.
// True when the working name was replaced.
bool renameSelected(QWidget* owner, QListWidget* list, const std::string& caption,
                    std::string* name) {
  // The prompt edits a local copy, so cancelling it leaves the working name untouched.
  std::string text = *name;
  if (!inputText(owner, caption, "Name:", &text, 255)) return false;
  *name = text;
  // currentItem() is null without a selection, so callers check the row before they come here.
  list->currentItem()->setText(toQt(text));
  return true;
}

// Shared by weekday and month names; `months` picks the getter and the setter, and `caption`
// titles the rename prompt.
void editNames(QWidget* owner, Calendar& calendar, const char* resource, const char* caption,
               bool months) {
  std::vector<std::string> working = months ? calendar.monthNames() : calendar.weekdayNames();
  ResourceDialog dialog(resource, owner);
  QListWidget* list = makeList(dialog, working);
  if (list->count() > 0) list->setCurrentRow(0);
  // Capturing by reference is sound because exec() below runs the dialog to its end while these
  // locals still exist.
  auto edit = [&] {
    const int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(working.size())) return prompts().beep();
    renameSelected(&dialog, list, caption, &working[row]);
  };
  QObject::connect(static_cast<QPushButton*>(dialog.make(102)), &QPushButton::clicked, &dialog,
                   edit);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, edit);

  auto* layout = new QHBoxLayout(&dialog);
  layout->addWidget(list);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(dialog.control<QWidget>(102));
  buttons->addWidget(dialog.make(1));
  buttons->addWidget(dialog.make(2));
  buttons->addStretch();
  layout->addLayout(buttons);
  if (dialog.exec() != QDialog::Accepted) return;

  const std::vector<std::string>& current = months ? calendar.monthNames() : calendar.weekdayNames();
  // A name changed and then changed back compares equal, so the calendar is not marked as
  // modified.
  if (working == current) return;
  if (months)
    calendar.setMonthNames(working);
  else
    calendar.setWeekdayNames(working);
  calendar.setModified(true);
  postDateChanged(calendar);
}

}  // namespace

void editWeekdayNames(QWidget* owner, Calendar& calendar) {
  // The escape \xE4 is the Windows-1252 a-umlaut; it ends before the n, which is no hexadecimal
  // digit.
  editNames(owner, calendar, "WTDLG", "Wochentage \xE4ndern", false);
}

void editMonthNames(QWidget* owner, Calendar& calendar) {
  editNames(owner, calendar, "MONDLG", "Monate \xE4ndern", true);
}

// Slot 0 uses the controls 101 and 102, slot 1 uses 103 and 104: a weekday and whether it is
// active.
void editWeekend(QWidget* owner, Calendar& calendar) {
  ResourceDialog dialog("WEDLG", owner);
  auto* grid = new QGridLayout;
  const int combos[2] = {101, 103};
  const int checks[2] = {102, 104};
  for (int which = 0; which < 2; ++which) {
    auto* combo = static_cast<QComboBox*>(dialog.make(combos[which]));
    for (const std::string& name : calendar.weekdayNames()) combo->addItem(toQt(name));
    const int weekday = calendar.weekendDay(which);
    // With seven names a stored 6 selects the last entry, while a stored 9 gives -1, an empty
    // selection that OK turns back into 9 below.
    combo->setCurrentIndex(weekday < combo->count() ? weekday : -1);
    auto* check = static_cast<QCheckBox*>(dialog.make(checks[which]));
    check->setChecked(calendar.isWeekendActive(which));
    grid->addWidget(dialog.makeLabelFor(combos[which]), which, 0);
    grid->addWidget(combo, which, 1);
    grid->addWidget(check, which, 2);
  }
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(dialog.make(1));
  buttons->addWidget(dialog.make(2));
  layout->addLayout(buttons);
  if (dialog.exec() != QDialog::Accepted) return;

  bool changed = false;
  int weekdays[2];
  bool active[2];
  for (int which = 0; which < 2; ++which) {
    const int chosen = dialog.control<QComboBox>(combos[which])->currentIndex();
    // A weekday the list could not show (a damaged header) stays as it was.
    weekdays[which] = chosen >= 0 ? chosen : calendar.weekendDay(which);
    active[which] = dialog.control<QCheckBox>(checks[which])->isChecked();
    changed = changed || weekdays[which] != calendar.weekendDay(which) ||
              active[which] != calendar.isWeekendActive(which);
  }
  if (!changed) return;
  // Both slots are written even if just one changed; the unchanged one gets its own values again.
  for (int which = 0; which < 2; ++which) calendar.setWeekend(which, weekdays[which], active[which]);
  calendar.setModified(true);
  postDateChanged(calendar);
}

// `working` and the list must stay parallel: every insertion or removal is made in both at the
// same row, since the row is the only link between an item and its holiday.
void editHolidays(QWidget* owner, Calendar& calendar) {
  std::vector<Holiday> working = calendar.holidays();
  ResourceDialog dialog("FTDLG", owner);
  std::vector<std::string> names;
  for (const Holiday& holiday : working) names.push_back(holiday.name);
  QListWidget* list = makeList(dialog, names);
  if (list->count() > 0) list->setCurrentRow(0);
  // Gives the row as a checked index into `working`, or -1, on which the actions beep and do
  // nothing.
  auto selected = [&]() -> int {
    const int row = list->currentRow();
    return (row >= 0 && row < static_cast<int>(working.size())) ? row : -1;
  };

  auto edit = [&] {
    const int row = selected();
    if (row < 0) return prompts().beep();
    renameSelected(&dialog, list, "Feiertage \xE4ndern", &working[row].name);
  };
  auto add = [&] {
    const int row = selected();
    if (row < 0) return prompts().beep();
    Holiday blank;
    blank.name = " ";
    // The new entry goes before the selected one: with row 2 selected it becomes row 2 and the old
    // entry moves to 3.
    working.insert(working.begin() + row, blank);
    list->insertItem(row, " ");
    list->setCurrentRow(row);
  };
  auto remove = [&] {
    const int row = selected();
    if (row < 0) return prompts().beep();
    working.erase(working.begin() + row);
    // takeItem() only detaches the item and hands over its ownership, so it has to be deleted
    // here.
    delete list->takeItem(row);
    // Keeps a selection for the next action: removing row 4 of five leaves four items, and min(4,
    // 3) selects row 3.
    if (list->count() > 0) list->setCurrentRow(std::min(row, list->count() - 1));
  };
  auto position = [&] {
    const int row = selected();
    if (row < 0) return prompts().beep();
    editHolidayRule(&dialog, calendar, working[row]);
  };
  // std::function gives the lambdas, each of a type of its own, one common type for the array.
  const std::pair<int, std::function<void()>> actions[] = {
      {102, edit}, {103, add}, {104, remove}, {105, position}};
  auto* buttons = new QVBoxLayout;
  for (const auto& [id, action] : actions) {
    auto* button = static_cast<QPushButton*>(dialog.make(id));
    QObject::connect(button, &QPushButton::clicked, &dialog, action);
    buttons->addWidget(button);
  }
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, edit);
  buttons->addSpacing(8);
  buttons->addWidget(dialog.make(1));
  buttons->addWidget(dialog.make(2));
  buttons->addWidget(dialog.make(500));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addLayout(buttons);
  if (dialog.exec() != QDialog::Accepted) return;

  const std::vector<Holiday>& current = calendar.holidays();
  // Unequal sizes settle the question and also stop the loop before it could index past the
  // shorter list. Entries are compared by position, so a changed order counts as a change.
  bool changed = working.size() != current.size();
  for (std::size_t i = 0; !changed && i < working.size(); ++i)
    changed = working[i].rule != current[i].rule || working[i].name != current[i].name;
  if (!changed) return;
  // `working` is moved from here and must not be read afterwards.
  calendar.setHolidays(std::move(working));
  calendar.setHasHolidayList(true);
  calendar.setModified(true);
  // The address serves to identify the calendar: the grid window compares it with its own
  // calendar's and ignores the message for others.
  postToChildren(kMsgHolidaysChanged, reinterpret_cast<std::intptr_t>(&calendar));
}
