// The frame handlers of the appointment commands.
#include "store/ui/appointment_commands.h"

#include "app/main_frame.h"
#include "resources/command_ids.h"
#include "scheduling/ui/appointment_wish_dialog.h"
#include "scheduling/ui/clash_dialogs.h"
#include "store/appointment_store.h"
#include "store/ui/edit_appointment_dialog.h"

void installAppointmentCommands(MainFrame& frame, AppointmentStore& store) {
  // Both commands need the program's store to have its questions by the time they save. The
  // handlers keep a plain pointer to the frame, which must therefore outlive them.
  store.setQuestions(&dialogStoreQuestions());
  MainFrame* owner = &frame;
  frame.setCommandHandler(kCmdNewAppointment, [owner] { newAppointment(owner); });
  frame.setCommandHandler(kCmdFreeSlot, [owner] { wishFreeAppointment(owner); });
}
