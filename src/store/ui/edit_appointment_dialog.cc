// The edit-appointment dialog "EDITTERM" and the new-appointment command.
#include "store/ui/edit_appointment_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "calendar/date_text.h"
#include "calendar/ui/calendar_windows.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/time_text.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "common/ui/typed_text.h"
#include "masterdata/master_data.h"
#include "masterdata/ui/master_selection.h"
#include "recurrence/recurrence_text.h"
#include "recurrence/ui/recurrence_dialogs.h"
#include "common/string_table.h"
#include "store/appointment_store.h"
#include "store/ui/whole_number_text.h"

namespace {

// A start plus its duration may reach 1440 but not pass it, so an appointment ends at midnight at
// the latest.
constexpr int kMinutesPerDay = 1440;

// Date, department, area and rule change only through buttons, so they live in members that the
// show methods copy to the labels; text, time and duration live only in their edits until "O&k".
// The constructor builds the form and fills it from the appointment, the pick methods and editRule
// change members and redraw, and acceptClicked checks everything before it gathers both kinds of
// values into result_.
class EditAppointmentDialog : public ResourceDialog {
 public:
  EditAppointmentDialog(QWidget* parent, const Appointment& appointment)
      : ResourceDialog("EDITTERM", parent),
        date_(appointment.record.date),
        department_(appointment.record.department),
        area_(appointment.record.area),
        rule_(appointment.record.recurrence) {
    auto* text = static_cast<QLineEdit*>(make(101));
    text->setText(toQt(appointment.record.textString()));
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QString(40, 'n')));
    auto* time = static_cast<QLineEdit*>(make(103));
    time->setText(toQt(formatTimeOfDay(appointment.record.startTime)));
    auto* duration = static_cast<QLineEdit*>(make(104));
    duration->setText(QString::number(appointment.record.duration));
    for (QLineEdit* edit : {time, duration})
      edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("88:888") + 12);

    auto* grid = new QGridLayout;
    grid->addWidget(makeLabelFor(101), 0, 0);
    grid->addWidget(text, 0, 1, 1, 2);
    grid->addWidget(make(111), 1, 0);
    grid->addWidget(make(102), 1, 1, 1, 2);

    auto* times = new QHBoxLayout;
    times->addWidget(time);
    times->addWidget(makeUnnamed(0));  // "h"
    times->addSpacing(16);
    times->addWidget(makeLabelFor(104));
    times->addWidget(duration);
    times->addWidget(makeUnnamed(1));  // "min."
    times->addStretch();
    grid->addWidget(makeLabelFor(103), 2, 0);
    grid->addLayout(times, 2, 1, 1, 2);

    grid->addWidget(make(105), 3, 0);
    grid->addWidget(make(107), 3, 1, 1, 2);
    grid->addWidget(make(106), 4, 0);
    grid->addWidget(make(108), 4, 1, 1, 2);
    grid->addWidget(make(109), 5, 0, Qt::AlignTop);
    grid->addWidget(make(110), 5, 1, 1, 2);
    for (int id : {107, 108}) {
      QLabel* name = control<QLabel>(id);
      name->setAlignment(Qt::AlignCenter);
      name->setFrameShape(QFrame::StyledPanel);
    }
    QLabel* ruleText = control<QLabel>(110);
    ruleText->setWordWrap(true);
    ruleText->setMinimumHeight(2 * ruleText->fontMetrics().lineSpacing());
    ruleText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(1, 1);

    auto* buttons = makeButtonRow({1, 2, 500});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(control<QPushButton>(111), &QPushButton::clicked, this, [this] { pickWorkingDate(); });
    connect(control<QPushButton>(105), &QPushButton::clicked, this, [this] { pickArea(); });
    connect(control<QPushButton>(106), &QPushButton::clicked, this, [this] { pickDepartment(); });
    connect(control<QPushButton>(109), &QPushButton::clicked, this, [this] { editRule(); });

    // The edits are made before the date button to size them, which would
    // otherwise send Tab from the text straight to the time; the keyboard
    // walks the controls in the order the form shows them.
    QWidget* previous = text;
    // The text edit is the start of the chain; each pass links the control before to the next one,
    // so a control added to the form needs its id here at its place.
    for (int id : {111, 103, 104, 105, 106, 109, 1, 2, 500}) {
      QWidget* next = control<QWidget>(id);
      setTabOrder(previous, next);
      previous = next;
    }

    showDate();
    showNames();
    showRule();
    text->setFocus();
  }

  // Valid once the dialog was accepted.
  const Appointment& result() const { return result_; }
  // Must be called before exec: acceptClicked overwrites only the fields the form edits, and the
  // rest of the appointment comes from this copy.
  void setBase(const Appointment& appointment) { result_ = appointment; }

 protected:
  // The checks run in the order time, duration, date, text. The first that fails returns with the
  // dialog still open and result_ untouched.
  void acceptClicked() override {
    QLineEdit* timeEdit = control<QLineEdit>(103);
    QLineEdit* durationEdit = control<QLineEdit>(104);
    std::int16_t time = kNoTime;
    // Only the first five characters count, enough for "23:59".
    const std::string timeText = fromQt(timeEdit->text()).substr(0, 5);
    if (!parseTimeOfDay(timeText, &time)) {
      refocus(timeEdit);
      return;
    }
    int duration = 0;
    const bool isNumber = readWholeNumber(fromQt(durationEdit->text()).substr(0, 5), &duration);
    // The duration is checked only when a start time is set. It must be a multiple of 5, at least
    // 5, and end by midnight: with a start of 23:30 (1410), 30 passes because 1410 + 30 = 1440,
    // while 35 gives 1445 and is refused.
    if (time != kNoTime && (!isNumber || duration < 5 || duration % 5 != 0 ||
                            time + duration > kMinutesPerDay)) {
      // The message is already in the ANSI character set, with \xFC for "ü", so it does not go
      // through utf8ToAnsi. The upper limit is what is left of the day: a start of 23:00 (1380)
      // shows 60.
      char message[80];
      std::snprintf(message, sizeof message, "Dauer ung\xFCltig (5 - %d in 5-min-Schritten)!",
                    kMinutesPerDay - time);
      prompts().messageBox(message, stringText(40), MessageIcon::exclamation,
                           MessageButtons::ok);
      refocus(durationEdit);
      return;
    }
    // A damaged record or a foreign block can carry a day the calendar
    // cannot show; it is not written back as it came.
    if (!Calendar::isInRange(date_)) {
      prompts().messageBox(utf8ToAnsi("Datum ungültig!"), stringText(40),
                           MessageIcon::exclamation, MessageButtons::ok);
      // The date has no edit of its own; the button is where the user can replace it.
      control<QPushButton>(111)->setFocus();
      return;
    }
    // A character the character set cannot hold is refused, not turned
    // into "?" behind the user's back.
    if (!acceptTypedText(control<QLineEdit>(101))) return;
    // Every check has passed by here, so the fields are written together and never in part.
    AppointmentRecord& record = result_.record;
    record.setText(fromQt(control<QLineEdit>(101)->text()));
    record.date = date_;
    record.startTime = time;
    record.duration = static_cast<std::int16_t>(duration);
    record.area = area_;
    record.department = department_;
    record.recurrence = rule_;
    accept();
  }

 private:
  void refocus(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
  }

  void pickWorkingDate() {
    Calendar* calendar = programCalendar();
    if (!calendar) return;
    const DayNumber chosen = pickDate(this, *calendar, "Datum eingeben");
    // 0 means that no day was chosen; the date shown before stays.
    if (chosen == 0) return;
    date_ = chosen;
    showDate();
  }

  // Choosing an area also replaces the duration, even one typed by hand, and the department with
  // the area's own. When the id is not in the master data, only the area changes.
  void pickArea() {
    std::int16_t id = kNoId;
    if (!selectArea(this, &id) || id == kNoId) return;
    area_ = id;
    if (const Area* area = masterData().areas.findById(id)) {
      control<QLineEdit>(104)->setText(QString::number(area->normalDuration));
      department_ = area->departmentId;
    }
    showNames();
  }

  // Leaves area and duration alone. A department that differs from the area's must be chosen after
  // the area, since pickArea sets it again.
  void pickDepartment() {
    std::int16_t id = kNoId;
    if (!selectDepartment(this, &id) || id == kNoId) return;
    department_ = id;
    showNames();
  }

  void editRule() {
    if (editRecurrenceRule(this, rule_)) showRule();
  }

  void showDate() { control<QLabel>(102)->setText(toQt(dateText(date_))); }

  // Redraws both names, because pickArea can change both members at once.
  void showNames() {
    control<QLabel>(107)->setText(toQt(nameOf(masterData().areas, area_)));
    control<QLabel>(108)->setText(toQt(nameOf(masterData().departments, department_)));
  }

  void showRule() { control<QLabel>(110)->setText(toQt(recurrenceText(rule_, programCalendar()))); }

  DayNumber date_;
  std::int16_t department_;
  std::int16_t area_;
  RecurrenceRule rule_;
  // Holds the base from setBase until acceptClicked writes the form's values over it.
  Appointment result_;
};

}  // namespace

bool editAppointmentValues(QWidget* parent, Appointment& appointment) {
  EditAppointmentDialog dialog(parent, appointment);
  dialog.setBase(appointment);
  if (dialog.exec() != QDialog::Accepted) return false;
  appointment = dialog.result();
  return true;
}

bool editAppointment(QWidget* parent, Appointment& appointment) {
  AppointmentStore* store = programStore();
  if (!store) return false;
  // The dialog and the store both work on this copy, so a cancel or a refused store leaves the
  // caller's appointment as it was. It is copied back only after storing, which hands the caller
  // what the store adjusted.
  Appointment edited = appointment;
  if (!editAppointmentValues(parent, edited)) return false;
  if (!store->storeAppointment(edited)) return false;
  appointment = edited;
  return true;
}

void newAppointment(QWidget* parent) {
  const Calendar* calendar = programCalendar();
  // Without a calendar the first day number stands in for the current date; the user can still
  // cancel.
  Appointment appointment =
      Appointment::makeNew(calendar ? calendar->currentDate() : kFirstDayNumber, 0);
  const AreaList& areas = masterData().areas;
  // With no areas in the master data the appointment keeps the values makeNew gave it.
  if (areas.count() > 0) {
    const Area& first = areas.at(0);
    appointment.record.department = first.departmentId;
    appointment.record.area = first.id;
    appointment.record.duration = first.normalDuration;
  }
  // The result is not needed: after a cancel or a refusal the local appointment is simply dropped.
  editAppointment(parent, appointment);
}
