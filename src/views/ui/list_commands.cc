/*
 * Turns a list selection into a loaded window in the frame and ties the frame's commands to the
 * functions that do the work. The menu command and the start option both end in openListWindow(),
 * the one with the remembered selection, the other with one built on the spot. The store, the
 * calendar and the frame host must exist before a list can open.
 */
#include "views/ui/list_commands.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/main_frame.h"
#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "common/ui/frame_host.h"
#include "masterdata/master_data.h"
#include "resources/command_ids.h"
#include "store/appointment_store.h"
#include "store/ui/edit_appointment_dialog.h"
#include "views/list_title.h"
#include "views/ui/list_selection_dialog.h"
#include "views/ui/list_window.h"
#include "views/ui/list_window_hooks.h"
#include "views/ui/planning_commands.h"
#include "views/ui/text_search_command.h"

ListSelection& programListSelection() {
  static ListSelection selection;
  return selection;
}

ListWindow* openListWindow(const ListSelection& selection) {
  AppointmentStore* store = programStore();
  Calendar* calendar = programCalendar();
  FrameHost* host = frameHost();
  if (!store || !calendar || !host) return nullptr;
  DayRange range;
  // The period is resolved to first and last day before any window is made, so an invalid one
  // leaves nothing to undo.
  if (!listPeriodRange(*calendar, selection.period, selection.date, Calendar::todayDayNumber(),
                       &range)) {
    showInvalidPeriod();
    return nullptr;
  }
  AppointmentList query;
  // Values above the last known one count as "all", for the period here and for the kind below.
  query.period = selection.period <= kPeriodAll ? int(selection.period) : int(kPeriodAll);
  query.listKind = selection.kind <= kListAll ? int(selection.kind) : int(kListAll);
  query.firstDay = range.first;
  query.lastDay = range.last;
  if (query.listKind == kListOneDepartment)
    query.departmentFrom = query.departmentTo = selection.id;
  else if (query.listKind == kListOneArea)
    query.areaFrom = query.areaTo = selection.id;
  // The title reads from the query, so it has to be made before the query is moved into the
  // window.
  const std::string title = listTitle(*calendar, masterData().departments, masterData().areas,
                                      query.listKind, selection.id, query.period, range.first);
  auto* window = new ListWindow(std::move(query), title);
  // Until addChildWindow() the frame does not know the window, so after a failed load it is
  // deleted directly here.
  if (!window->load()) {
    delete window;
    return nullptr;
  }
  host->addChildWindow(window);
  return window;
}

void newListWindow(QWidget* owner) {
  // A reference, not a copy: the dialog works on the remembered selection itself.
  ListSelection& selection = programListSelection();
  if (!chooseListSelection(owner, &selection)) return;
  openListWindow(selection);
}

void installListCommands(MainFrame& frame) {
  MainFrame* owner = &frame;
  // Editing a line is the edit-appointment dialog's own entry, which stores
  // on "O&k"; the clipboard and printing set their hooks themselves.
  if (!listWindowHooks().editAppointment) listWindowHooks().editAppointment = &editAppointment;
  frame.setCommandHandler(kCmdNewList, [owner] { newListWindow(owner); });
  frame.setCommandHandler(kCmdSearchText, [owner] { searchText(owner); });
  frame.setCommandHandler(kCmdPlanFile, [owner] { planFile(owner); });
  // "--liste" on the command line: every appointment at once, as soon as
  // the program has started, without the selection dialog.
  if (QCoreApplication::arguments().contains(kWholeListOption)) {
    // The zero delay puts the list off until the event loop runs. With the frame as context, the
    // call is dropped if the frame is gone by then.
    QTimer::singleShot(0, owner, [] {
      ListSelection whole;
      whole.kind = kListAll;
      whole.id = 0;
      whole.period = kPeriodAll;
      whole.date = 0;
      ListWindow* window = openListWindow(whole);
      if (!window) return;
      // As large as the frame allows, so that many lines are seen at once.
      if (QWidget* sub = window->parentWidget()) sub->showMaximized();
      window->setFocus();
    });
  }
}
