// Packing from the menu.
#include "store/ui/pack_command.h"

#include "app/main_frame.h"
#include "resources/command_ids.h"
#include "store/packing.h"

void installPackCommand(MainFrame& frame, AppointmentStore* store) {
  if (!store) return;
  MainFrame* owner = &frame;
  frame.setCommandHandler(kCmdPack, [owner, store] {
    // packStore asks, tells and shows the wait cursor itself; a success
    // needs no message of its own.
    packStore(*store, [owner] { owner->closeViews(); });
  });
}
