// The frame's side of the reminders.
#include "reminders/ui/reminder_commands.h"

#include <QDBusConnection>
#include <QTimer>

#include "app/main_frame.h"
#include "masterdata/master_data.h"
#include "reminders/reminder_settings_file.h"
#include "reminders/ui/reminder_dialog.h"
#include "reminders/ui/reminder_service.h"
#include "resources/command_ids.h"
#include "store/ui/edit_appointment_dialog.h"

namespace {

// Ties the reminder service to the main frame: stored settings start it, a reminded appointment
// opens in the edit dialog, and the settings command and packing feed changes back into it. The
// default clock is a function-level static, so it outlives the frame that uses it.
ReminderClock& systemClock() {
  static SystemReminderClock clock;
  return clock;
}

}  // namespace

ReminderService* installReminderCommands(MainFrame& frame, AppointmentStore& store,
                                         const std::string& iniPath, ReminderClock* clock) {
  ReminderSettings settings;
  // The result can be ignored: a failed read leaves the defaults in `settings`.
  readReminderSettings(iniPath, &settings);
  auto* service =
      new ReminderService(store, settings, clock ? *clock : systemClock(),
                          QDBusConnection::sessionBus(), &frame);
  MainFrame* owner = &frame;
  service->setOpenHandler([owner](Appointment& appointment) {
    if (owner->isMinimized()) owner->showNormal();
    owner->raise();
    owner->activateWindow();
    editAppointment(owner, appointment);
  });
  frame.setCommandHandler(kCmdReminders, [owner, service, iniPath] {
    ReminderSettings current;
    // Read afresh each time, so the dialog starts from what the file holds now.
    readReminderSettings(iniPath, &current);
    if (!editReminderSettings(owner, masterData(), &current)) return;
    // A failed write has been reported; the choice holds for this run.
    writeReminderSettings(iniPath, current);
    service->setSettings(current);
  });
  // Packing renumbers the records behind the listeners' backs.
  QObject::connect(&frame, &MainFrame::commandDispatched, service, [service](int command) {
    // The zero timer runs the reload from the event loop, after this dispatch has returned. With
    // the service as context, it is dropped if the service is gone by then.
    if (command == kCmdPack) QTimer::singleShot(0, service, [service] { service->reload(); });
  });
  return service;
}
