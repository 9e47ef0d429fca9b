// The appointment list window "LRTERMWIN" (help context 507): the
// appointments of one period for one department, one area or everybody,
// one line each, with details of the current line above the list.
//
// The window owns its list. It never changes appointments itself: edits,
// deletions and date changes go through storeAppointment, and the store's
// notifications (appointmentRemoved / appointmentAdded) bring this and every
// other view up to date, inside the store call. An appointment added
// anywhere appears here when its date, department, area and (for a search
// result) text fit the list.
#pragma once

#include <string>
#include <vector>

#include "common/ui/mdi_child.h"
#include "store/appointment_list.h"

class ListDetailsArea;
class ListLineDelegate;
class QListWidget;

// The object name and control id of the list box.
constexpr int kListBoxId = 101;

class ListWindow : public MdiChildWindow {
  Q_OBJECT

 public:
  // Takes over `list` as the query left it (kind, period, ranges, text
  // filter); `title` is Windows-1252.
  ListWindow(AppointmentList list, const std::string& title, QWidget* parent = nullptr);
  ~ListWindow() override;

  bool isView() const override { return true; }
  bool handlesCommand(int command) const override;
  void runCommand(int command) override;
  void appointmentRemoved(const Appointment& old) override;
  void appointmentAdded(const Appointment& now) override;

  const AppointmentList& list() const { return list_; }
  QListWidget* listBox() const { return listBox_; }
  // What the details area shows now (Windows-1252).
  std::vector<std::string> detailsLines() const;
  // The appointment of the current line, or null.
  const Appointment* currentAppointment() const;
  // The selected lines' appointments in list order, or the current line's
  // alone when none is selected; empty when there is no line either.
  std::vector<Appointment> selectedAppointments() const;

  // Commands 117 and 118: the period before or after the one shown.
  void stepPeriod(bool forward);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QSize sizeHint() const override;

 private:
  void fillListBox();
  void updateDetails();
  void updateTitle();
  bool reload();
  void editCurrent();
  void deleteSelected();
  void cutSelected();
  void copySelected();
  void changeDate();
  void previewCurrent();
  void transferSelected();
  void printList();
  // The record numbers of the selected lines; beeps when there is none.
  std::vector<std::int32_t> selectedRecords();

  AppointmentList list_;
  ListDetailsArea* details_;
  QListWidget* listBox_;
  ListLineDelegate* delegate_;
  // False after a step to a period outside the calendar: the list stays
  // empty and takes no added appointments until a valid period is shown.
  bool periodValid_ = true;
};
