// The free-appointment wish "WUNSCHDLG" (command 111).
#include "scheduling/ui/appointment_wish_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "calendar/date_text.h"
#include "calendar/ui/calendar_windows.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "masterdata/master_data.h"
#include "masterdata/ui/master_selection.h"
#include "common/string_table.h"
#include "scheduling/free_slots.h"
#include "scheduling/ui/clash_dialogs.h"
#include "store/appointment_store.h"
#include "store/ui/edit_appointment_dialog.h"
#include "store/ui/whole_number_text.h"

namespace {

// Works on its own copy of the wish. Date and area go into wish_ as soon as they are picked, but
// the typed duration only when acceptClicked has passed it, so wish() is complete only after
// exec() returned Accepted. A cancelled dialog leaves the caller's appointment as it was.
class AppointmentWishDialog : public ResourceDialog {
 public:
  AppointmentWishDialog(QWidget* parent, const Appointment& wish)
      : ResourceDialog("WUNSCHDLG", parent), wish_(wish) {
    auto* duration = static_cast<QLineEdit*>(make(103));
    duration->setText(QString::number(wish_.record.duration));
    duration->setFixedWidth(duration->fontMetrics().horizontalAdvance("88888") + 12);
    auto* grid = new QGridLayout;
    grid->addWidget(make(101), 0, 0);
    grid->addWidget(make(102), 0, 1);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(duration);
    durationRow->addWidget(makeUnnamed(0));  // "min"
    durationRow->addStretch();
    grid->addWidget(makeLabelFor(103), 1, 0);
    grid->addLayout(durationRow, 1, 1);
    grid->addWidget(make(104), 2, 0);
    auto* area = static_cast<QLabel*>(make(105));
    area->setFrameShape(QFrame::StyledPanel);
    area->setMinimumWidth(area->fontMetrics().horizontalAdvance(QString(24, 'n')));
    grid->addWidget(area, 2, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = makeButtonRow({1, 2, 500});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The duration edit is made first to size it; Tab still goes down the
    // form from the date button.
    setTabOrder(control<QWidget>(101), duration);
    connect(control<QPushButton>(101), &QPushButton::clicked, this, [this] { pickWishedDate(); });
    connect(control<QPushButton>(104), &QPushButton::clicked, this, [this] { pickArea(); });
    showDate();
    showArea();
    duration->setFocus();
    duration->selectAll();
  }

  const Appointment& wish() const { return wish_; }

 protected:
  // Takes the place of a plain accept: the dialog closes only with a duration that is a multiple
  // of 5 from 5 to 1440. For example 45 passes, while 47, 0 and 1445 bring the message and put the
  // cursor back into the selected field.
  void acceptClicked() override {
    QLineEdit* edit = control<QLineEdit>(103);
    int duration = 0;
    if (!readWholeNumber(fromQt(edit->text()), &duration) || duration < 5 || duration > 1440 ||
        duration % 5 != 0) {
      prompts().messageBox(utf8ToAnsi("Dauer ungültig (5 - 1440 in 5-Minuten-Schritten)!"),
                           stringText(40), MessageIcon::exclamation, MessageButtons::ok);
      edit->setFocus();
      edit->selectAll();
      return;
    }
    // The range test above has to come first: it keeps the value within 16 bits, so the cast
    // cannot cut it.
    wish_.record.duration = static_cast<std::int16_t>(duration);
    accept();
  }

 private:
  void pickWishedDate() {
    Calendar* calendar = programCalendar();
    if (!calendar) return;
    const DayNumber chosen = pickDate(this, *calendar, utf8ToAnsi("Gewünschtes Datum:"));
    // 0 means that no day was chosen; the former date then stays.
    if (chosen == 0) return;
    wish_.record.date = chosen;
    showDate();
  }

  void pickArea() {
    std::int16_t id = kNoId;
    if (!selectArea(this, &id) || id == kNoId) return;
    wish_.record.area = id;
    // The area's normal duration replaces whatever was typed before, so a duration of one's own
    // has to be entered after the area. If the id is not in the list, the area is still taken and
    // the duration stays.
    if (const Area* area = masterData().areas.findById(id)) {
      wish_.record.duration = area->normalDuration;
      control<QLineEdit>(103)->setText(QString::number(area->normalDuration));
    }
    // The labels do not follow wish_ by themselves; each change of date or area has to be shown by
    // its own call.
    showArea();
  }

  void showDate() { control<QLabel>(102)->setText(toQt(dateText(wish_.record.date))); }
  void showArea() {
    control<QLabel>(105)->setText(toQt(nameOf(masterData().areas, wish_.record.area)));
  }

  Appointment wish_;
};

}  // namespace

// Runs the command in three steps, each of which can end it without a message from here: the wish
// dialog, the search for a slot, then the edit dialog. The wish starts with the calendar's current
// date, or the first day number without a calendar, and with the first area of the list if there
// is one.
void wishFreeAppointment(QWidget* parent) {
  AppointmentStore* store = programStore();
  if (!store) return;
  const Calendar* calendar = programCalendar();
  const AreaList& areas = masterData().areas;
  Appointment wish = Appointment::makeNew(calendar ? calendar->currentDate() : kFirstDayNumber,
                                          areas.count() > 0 ? areas.at(0).departmentId : 0);
  if (areas.count() > 0) wish.record.area = areas.at(0).id;

  AppointmentWishDialog dialog(parent, wish);
  if (dialog.exec() != QDialog::Accepted) return;
  wish = dialog.wish();
  // The dialog changes the area but not the department, which would otherwise remain that of the
  // first area. It is therefore looked up again, with 0 for an area not found.
  const Area* area = areas.findById(wish.record.area);
  wish.record.department = area ? area->departmentId : 0;

  // Questions already installed on the store take precedence; the desktop dialogs step in only
  // when it has none, because the search needs someone to ask.
  StoreQuestions* questions = store->questions();
  if (!questions) questions = &dialogStoreQuestions();
  if (!searchFreeSlot(*store, *questions, wish)) return;
  editAppointment(parent, wish);
}
