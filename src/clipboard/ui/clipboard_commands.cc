// The frame's Paste command and the list window's copy hook.
#include "clipboard/ui/clipboard_commands.h"

#include "app/main_frame.h"
#include "clipboard/ui/clipboard_exchange.h"
#include "resources/command_ids.h"
#include "views/ui/list_window_hooks.h"

// Registers paste with the frame and copy with the list window's hooks. The paste handler holds
// the frame's pointer as dialog owner, so the frame must exist whenever it runs.
void installClipboardCommands(MainFrame& frame) {
  MainFrame* owner = &frame;
  frame.setCommandHandler(kCmdPaste, [owner] { pasteAppointments(owner); });
  listWindowHooks().copyAppointments = [](const std::vector<Appointment>& appointments,
                                          int listKind) {
    return copyAppointments(appointments, listKind);
  };
}
