// The appointment list window "LRTERMWIN" (help context 507): the
// appointments of one period for one department, one area or everybody,
// one line each, with details of the current line above the list.
//
// The window owns its lines. It never changes appointments itself: edits,
// deletions and date changes go through storeAppointment, and the store's
// notifications (appointmentRemoved / appointmentAdded) bring this and every
// other view up to date, inside the store call. An appointment added
// anywhere appears here when its date, department, area and (for a search
// result) text fit the list.
//
// A line holds only its record number and sort keys (views/list_rows.h);
// its text is read from the store when it is shown. A list of all time
// holds not even that: its lines are read from the index as the list box
// shows them (views/indexed_rows.h), and the widest line, for the
// horizontal scroll range, is measured by a pass over LUMO.TER a stretch at
// a time while the program waits for input. One notification moves one
// line. Inside a run of changes (a planning run, a paste) the lines
// follow each notification as always, and what needs doing once (the
// details, the scroll range) waits for the end of the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/mdi_child.h"
#include "store/appointment_list.h"
#include "views/list_rows.h"

class QTimer;
class ListDetailsArea;
class ListLineDelegate;
class ListLineMeasure;
class ListLinesModel;
class ListLineView;

// The object name and control id of the list box.
constexpr int kListBoxId = 101;

class ListWindow : public MdiChildWindow {
  Q_OBJECT

 public:
  // `query` says what the window lists: its kind, period, day range,
  // department or area and, for a search result, its text filter, as a query
  // of the store leaves them in a list (its entries are not used). `title`
  // is Windows-1252. The lines come with load().
  ListWindow(AppointmentList query, const std::string& title, QWidget* parent = nullptr);
  ~ListWindow() override;

  // Fills the lines for the query. False when the query failed (after its
  // message, if any); the window then shows nothing.
  bool load();

  bool isView() const override { return true; }
  bool handlesCommand(int command) const override;
  void runCommand(int command) override;
  void appointmentRemoved(const Appointment& old) override;
  void appointmentAdded(const Appointment& now) override;
  // New holidays change the holiday named in the details.
  void childMessage(int message, std::intptr_t parameter) override;
  void changesBegun() override;
  void changesEnded() override;

  // What the window lists (kind, period, days, ranges, filter).
  const AppointmentList& query() const { return query_; }
  const ListRows& rows() const;
  ListLineView* listBox() const { return listBox_; }
  ListLinesModel* lines() const { return model_; }
  // What the details area shows now (Windows-1252).
  std::vector<std::string> detailsLines() const;
  // The appointment of the current line. False when there is none.
  bool currentAppointment(Appointment* appointment) const;
  // The selected lines' appointments in list order, or the current line's
  // alone when none is selected; empty when there is no line either.
  std::vector<Appointment> selectedAppointments() const;

  // Whether the pass over LUMO.TER for the widest line (and the walk that
  // notes where days begin) of lines read from the index is still going.
  bool measuring() const;

  // Commands 117 and 118: the period before or after the one shown.
  void stepPeriod(bool forward);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QSize sizeHint() const override;

 private:
  // With `fromIndex` false a list of all time is filled whole as well.
  bool fill(bool fromIndex = true);
  // One stretch of the width pass and of the walk that notes where days
  // begin, for lines read from the index; the rest follows from the timer.
  void measureStretch();
  // Lines read from the index no longer fit it: filled anew.
  void refillStale();
  void showFirstLine();
  void updateDetails();
  void updateWidth();
  void updateTitle();
  void editCurrent();
  void deleteSelected();
  void cutSelected();
  void copySelected();
  void changeDate();
  void previewCurrent();
  void transferSelected();
  void printList();
  bool inRun() const { return runDepth_ > 0; }

  AppointmentList query_;
  ListDetailsArea* details_;
  ListLineView* listBox_;
  ListLineDelegate* delegate_;
  ListLinesModel* model_;
  std::unique_ptr<ListLineMeasure> measure_;
  QTimer* measureTimer_;
  // False after a step to a period outside the calendar: the list stays
  // empty and takes no added appointments until a valid period is shown.
  bool periodValid_ = true;
  // Nesting of runs of changes, and whether the details wait for the end.
  int runDepth_ = 0;
  bool detailsPending_ = false;
};
