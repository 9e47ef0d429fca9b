// The reminder dialog.
#include "reminders/ui/reminder_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "masterdata/master_data.h"
#include "reminders/reminder_settings_file.h"

namespace {

// Shows the reminder settings in a dialog and gives back a changed copy only when the input is
// accepted. The constructor fills the controls, updateStates disables those without effect, and
// acceptClicked checks the two text fields before it reads the lists. A refused field keeps the
// dialog open and the held settings as they were. The numbers here are the ids under which
// controls are made and later looked up.
enum : int {
  kEnabled = 101, kLead = 102, kUntimed = 103, kAllAreas = 104, kAreas = 105,
  kAllDepartments = 106, kDepartments = 107,
};

class ReminderDialog : public ResourceDialog {
 public:
  ReminderDialog(QWidget* owner, const MasterData& data, const ReminderSettings& settings)
      : ResourceDialog("ERINNERUNGDLG", owner), settings_(settings) {
    // The casts are unchecked: the dialog resource must define each id as the control type named
    // here.
    auto* enabled = static_cast<QCheckBox*>(make(kEnabled));
    enabled->setChecked(settings.enabled);
    auto* lead = static_cast<QLineEdit*>(make(kLead));
    lead->setText(QString::number(settings.minutesBefore));
    auto* untimed = static_cast<QLineEdit*>(make(kUntimed));
    untimed->setText(toQt(reminderTimeText(settings.untimedTime)));
    for (QLineEdit* edit : {lead, untimed})
      edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("888888") + 12);

    auto* fields = new QGridLayout;
    fields->addWidget(enabled, 0, 0, 1, 2);
    fields->addWidget(makeLabelFor(kLead), 1, 0);
    fields->addWidget(lead, 1, 1);
    fields->addWidget(makeLabelFor(kUntimed), 2, 0);
    fields->addWidget(untimed, 2, 1);

    auto* lists = new QHBoxLayout;
    std::vector<std::pair<MasterId, std::string>> areas, departments;
    for (const Area& a : data.areas.records()) areas.push_back({a.id, a.name});
    for (const Department& d : data.departments.records()) departments.push_back({d.id, d.name});
    lists->addWidget(makeChoice(0, kAllAreas, kAreas, areas, settings.allAreas, settings.areas));
    lists->addWidget(makeChoice(1, kAllDepartments, kDepartments, departments,
                                settings.allDepartments, settings.departments));

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(lists, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(12);
    layout->addLayout(makeButtonColumn({1, 2, 500}));
    connect(enabled, &QCheckBox::toggled, this, [this](bool) { updateStates(); });
    // Comes last, since updateStates looks up controls of both lists and they must exist by then.
    updateStates();
  }

  const ReminderSettings& settings() const { return settings_; }

 protected:
  void acceptClicked() override {
    // Works on a copy, so a refusal halfway leaves settings_ untouched. The copy also carries the
    // old ids that readChoice needs.
    ReminderSettings read = settings_;
    read.enabled = control<QCheckBox>(kEnabled)->isChecked();
    QLineEdit* lead = control<QLineEdit>(kLead);
    bool ok = false;
    const int minutes = lead->text().trimmed().toInt(&ok);
    // toInt clears `ok` for empty or non-numeric text. The range test must precede the cast to 16
    // bits below.
    if (!ok || minutes < 0 || minutes > kMaxReminderLead) {
      refuse(lead, "Bitte geben Sie die Minuten als Zahl von 0 bis " +
                       std::to_string(kMaxReminderLead) + " an!");
      return;
    }
    read.minutesBefore = static_cast<std::int16_t>(minutes);
    QLineEdit* untimed = control<QLineEdit>(kUntimed);
    if (!readReminderTime(fromQt(untimed->text()), &read.untimedTime)) {
      refuse(untimed, "Ung\xFCltige Uhrzeit (SS:MM)!");
      return;
    }
    readChoice(kAllAreas, kAreas, &read.allAreas, &read.areas);
    readChoice(kAllDepartments, kDepartments, &read.allDepartments, &read.departments);
    settings_ = read;
    accept();
  }

 private:
  QGroupBox* makeChoice(int group, int allId, int listId,
                        const std::vector<std::pair<MasterId, std::string>>& records, bool all,
                        const std::vector<MasterId>& chosen) {
    auto* box = static_cast<QGroupBox*>(makeUnnamed(group));
    auto* allBox = static_cast<QCheckBox*>(make(allId));
    auto* list = static_cast<QListWidget*>(make(listId));
    // Must precede the selecting below: in the default single selection each setSelected would
    // clear the one before.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setMinimumWidth(fontMetrics().horizontalAdvance('M') * 14);
    for (const auto& [id, name] : records) {
      // A record without a name shows its id, so that its row is not blank.
      auto* item = new QListWidgetItem(toQt(name).isEmpty() ? QString::number(id) : toQt(name));
      // readChoice gets the id back from here; the row's text may be a name.
      item->setData(Qt::UserRole, int(id));
      list->addItem(item);
      // Only after addItem, as selecting an item that belongs to no list has no effect.
      item->setSelected(!all && std::find(chosen.begin(), chosen.end(), id) != chosen.end());
    }
    // Set before the connect: a toggle here would run updateStates while the first group is being
    // built, before the second group's controls exist.
    allBox->setChecked(all);
    connect(allBox, &QCheckBox::toggled, this, [this](bool) { updateStates(); });
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(allBox);
    layout->addWidget(list);
    return box;
  }

  // `*ids` is input and output: it brings the former choice and leaves with the new one. With the
  // box unticked and nothing selected or kept, the result is an empty list, meaning none.
  void readChoice(int allId, int listId, bool* all, std::vector<MasterId>* ids) const {
    *all = control<QCheckBox>(allId)->isChecked();
    if (*all) {
      ids->clear();
      return;
    }
    QListWidget* list = control<QListWidget>(listId);
    // Ids of records deleted meanwhile are no longer listed; they stay.
    std::vector<MasterId> kept;
    // With 3 and 9 chosen before, 3 and 5 listed and only 5 selected, 9 is kept here, 5 is added
    // below and 3 is dropped.
    for (MasterId id : *ids) {
      bool listed = false;
      for (int i = 0; i < list->count(); ++i)
        listed = listed || list->item(i)->data(Qt::UserRole).toInt() == id;
      if (!listed) kept.push_back(id);
    }
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected())
        kept.push_back(static_cast<MasterId>(list->item(i)->data(Qt::UserRole).toInt()));
    // Gives the ascending order that readIdList produces too. Kept ids are not in the list, so no
    // id comes from both loops.
    std::sort(kept.begin(), kept.end());
    *ids = kept;
  }

  // A list is usable only with reminders on and its "all" box unticked. Disabling keeps a
  // control's value, and acceptClicked still reads it, so times and choices survive switching the
  // reminders off.
  void updateStates() {
    const bool on = control<QCheckBox>(kEnabled)->isChecked();
    for (int id : {kLead, kUntimed, kAllAreas, kAllDepartments}) control<QWidget>(id)->setEnabled(on);
    control<QListWidget>(kAreas)->setEnabled(on && !control<QCheckBox>(kAllAreas)->isChecked());
    control<QListWidget>(kDepartments)
        ->setEnabled(on && !control<QCheckBox>(kAllDepartments)->isChecked());
  }

  void refuse(QLineEdit* edit, const std::string& text) {
    // The dialog stays open with the entries as typed.
    prompts().messageBox(text, "Achtung!", MessageIcon::exclamation, MessageButtons::ok);
    // Focus and selection let the next keystroke replace the refused entry.
    edit->setFocus();
    edit->selectAll();
  }

  // Begins as the caller's settings and is replaced only once both text fields have passed their
  // checks.
  ReminderSettings settings_;
};

}  // namespace

bool editReminderSettings(QWidget* owner, const MasterData& data, ReminderSettings* settings) {
  ReminderDialog dialog(owner, data, *settings);
  // On cancel `*settings` stays as the caller passed it.
  if (dialog.exec() != QDialog::Accepted) return false;
  *settings = dialog.settings();
  return true;
}
