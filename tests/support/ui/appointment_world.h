// A small world for the appointment dialogs' Qt tests (header-only: each
// *_uitest.cc is a program of its own): a program directory with the
// shipped calendar, two departments and two areas, an open empty store
// installed as the program's store, and a listener that records the
// store's notifications.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "app/program_objects.h"
#include "app/ui/ui_test_support.h"
#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_data.h"
#include "resources/dialog_resource.h"
#include "settings/settings.h"
#include "store/appointment_store.h"
#include "store/store_listener.h"

class RecordingListener : public StoreListener {
 public:
  void appointmentRemoved(const Appointment& old) override { removed.push_back(old); }
  void appointmentAdded(const Appointment& now) override { added.push_back(now); }
  std::vector<Appointment> removed;
  std::vector<Appointment> added;
};

// Areas: "Raum 1" (id 3, department "Verwaltung" id 0, 45 minutes) first,
// then "Labor" (id 7, department "Forschung" id 4, 90 minutes).
class AppointmentWorld {
 public:
  // 2 January 2023, a Monday and a working day.
  static constexpr DayNumber kMonday = 2459947;

  AppointmentWorld() : installedData_(data_) {
    calendar_ = loadCalendar(directory_.calendarFile());
    calendar_->setCurrentDayNumber(kMonday);
    setProgramCalendar(calendar_.get());
    addDepartment("Verwaltung", 0);
    addDepartment("Forschung", 4);
    addArea(u8"Raum 1", 3, 0, 45);
    addArea("Labor", 7, 4, 90);
    store_ = AppointmentStore::open(directory_.path());
    store_->setSchedule(calendar_.get(), &hours_);
    store_->addListener(&listener);
    setProgramStore(store_.get());
  }
  ~AppointmentWorld() {
    setProgramStore(nullptr);
    store_->removeListener(&listener);
    store_->closeStore(false);
    setProgramCalendar(nullptr);
  }

  AppointmentStore& store() { return *store_; }
  Calendar& calendar() { return *calendar_; }

  // Stores a timed appointment directly (no questions).
  Appointment stored(DayNumber day, int start, int duration, std::int16_t area = 3,
                     const std::string& text = "belegt") {
    Appointment a = Appointment::makeNew(day, 0);
    a.record.area = area;
    a.record.startTime = static_cast<std::int16_t>(start);
    a.record.duration = static_cast<std::int16_t>(duration);
    a.record.setText(text);
    store_->storeAppointment(a);
    return a;
  }

  RecordingListener listener;

 private:
  void addDepartment(const char* name, MasterId id) {
    Department d;
    d.name = fromQt(QString::fromUtf8(name));
    d.id = id;
    data_.departments.add(d);
  }
  void addArea(const char* name, MasterId id, MasterId department, int duration) {
    Area a;
    a.name = fromQt(QString::fromUtf8(name));
    a.id = id;
    a.departmentId = department;
    a.normalDuration = static_cast<std::int16_t>(duration);
    data_.areas.add(a);
  }

  TempProgramDirectory directory_;
  MasterData data_;
  ScopedMasterData installedData_;
  std::unique_ptr<Calendar> calendar_;
  WorkingHours hours_;
  std::unique_ptr<AppointmentStore> store_;
};

// The control `id` of `dialog` as a T (fails the test when missing).
template <typename T>
T* controlOf(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QString::number(id));
}

inline QString labelText(QWidget* dialog, int id) {
  QLabel* label = controlOf<QLabel>(dialog, id);
  return label ? label->text() : QString("<no %1>").arg(id);
}

inline void setEditText(QWidget* dialog, int id, const QString& text) {
  if (QLineEdit* edit = controlOf<QLineEdit>(dialog, id)) edit->setText(text);
}

// Presses a button once control is back in the event loop: for buttons
// that open a dialog of their own, which the script then answers.
inline void clickLater(QWidget* dialog, int id) {
  if (QPushButton* button = controlOf<QPushButton>(dialog, id))
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

// Picks row `row` of list 102 and presses OK.
inline void chooseRow(QWidget* dialog, int row) {
  if (QListWidget* list = controlOf<QListWidget>(dialog, 102)) list->setCurrentRow(row);
  clickControl(dialog, "1");
}

inline QStringList listLines(QWidget* dialog) {
  QStringList lines;
  if (QListWidget* list = controlOf<QListWidget>(dialog, 102))
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// The declared controls of `dialog` (by its resource name) that are not
// shown exactly once: a control made twice leaves a stray copy that the
// user never sees but code may read.
inline QStringList controlProblems(QWidget* dialog) {
  QStringList problems;
  const DialogResource* resource =
      findDialogResource(dialog->objectName().toUtf8().constData());
  if (!resource) return {"no resource " + dialog->objectName()};
  for (std::size_t i = 0; i < resource->controlCount; ++i) {
    const int id = resource->controls[i].id;
    if (id == kNoControlId) continue;
    const QList<QWidget*> found = dialog->findChildren<QWidget*>(QString::number(id));
    if (found.size() != 1 || !found[0]->isVisible())
      problems << QString("%1: %2 made, %3").arg(id).arg(found.size())
                      .arg(found.value(0) && found[0]->isVisible() ? "shown" : "not shown");
  }
  return problems;
}
