/*
 * Lets the user edit six times of day and puts them into the settings and the INI file.
 * editWorkingHours opens the dialog on a copy of the current hours and takes that copy back only
 * when the dialog was accepted, so leaving it in another way changes nothing. Edit fields, error
 * messages and the members of WorkingHours are matched purely by position, in the order of
 * kFields.
 */
#include "scheduling/ui/working_hours_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <array>

#include "common/prompts.h"
#include "common/time_text.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "settings/settings_file.h"

namespace {

// The fields 101..106 in reading order, each with the string of its message.
constexpr std::array<int, 6> kFields = {101, 102, 103, 104, 105, 106};
// The message of a field is this number plus its index: field 103 has index 2 and so shows message
// 87.
constexpr int kFirstMessage = 85;

// The pointers lead into `hours` itself, so it must outlive them, and their order must stay that
// of kFields.
std::array<std::int16_t*, 6> fieldsOf(WorkingHours& hours) {
  return {&hours.workdayStart,  &hours.workdayEnd,  &hours.saturdayStart,
          &hours.saturdayEnd,   &hours.freeDayStart, &hours.freeDayEnd};
}

class WorkingHoursDialog : public ResourceDialog {
 public:
  WorkingHoursDialog(QWidget* owner, const WorkingHours& hours)
      : ResourceDialog("ARBEITSZEITDLG", owner), hours_(hours) {
    auto* grid = new QGridLayout;
    grid->addWidget(makeUnnamed(0), 0, 1, Qt::AlignHCenter);
    grid->addWidget(makeUnnamed(1), 0, 2, Qt::AlignHCenter);
    auto current = fieldsOf(hours_);
    // Row r takes fields 2r and 2r+1, so row 1 gets 103 and 104. In the grid each row sits one
    // lower, because grid row 0 holds the two headings.
    for (int row = 0; row < 3; ++row) {
      // The cast is unchecked: the dialog resource must define these numbers as edit fields.
      auto* start = static_cast<QLineEdit*>(make(kFields[2 * row]));
      auto* end = static_cast<QLineEdit*>(make(kFields[2 * row + 1]));
      start->setText(toQt(formatTimeOfDay(*current[2 * row])));
      end->setText(toQt(formatTimeOfDay(*current[2 * row + 1])));
      for (QLineEdit* edit : {start, end})
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("88:888") + 12);
      grid->addWidget(makeLabelFor(kFields[2 * row]), row + 1, 0);
      grid->addWidget(start, row + 1, 1);
      grid->addWidget(end, row + 1, 2);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    auto* buttons = makeButtonColumn({1, 2, 500});
    layout->addSpacing(12);
    layout->addLayout(buttons);
  }

  const WorkingHours& hours() const { return hours_; }

 protected:
  void acceptClicked() override {
    // Parsing goes into a copy, so a bad fourth entry does not leave the first three in hours_.
    WorkingHours read = hours_;
    auto targets = fieldsOf(read);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      QLineEdit* edit = control<QLineEdit>(kFields[i]);
      if (!parseTimeOfDay(fromQt(edit->text()), targets[i])) {
        // The dialog stays open with the entries as typed.
        showTextMessage(kFirstMessage + static_cast<int>(i), 40);
        edit->setFocus();
        edit->selectAll();
        return;
      }
    }
    hours_ = read;
    accept();
  }

 private:
  WorkingHours hours_;
};

}  // namespace

bool editWorkingHours(QWidget* owner, Settings& settings, const std::string& iniPath) {
  WorkingHoursDialog dialog(owner, settings.workingHours);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings.workingHours = dialog.hours();
  writeWorkingHours(iniPath, settings);
  return true;
}
