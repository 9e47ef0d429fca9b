// The master-data and packing commands of the main frame.
#include "masterdata/ui/master_commands.h"

#include "app/main_frame.h"
#include "masterdata/ui/master_list_dialog.h"
#include "resources/command_ids.h"
#include "store/ui/pack_command.h"

void installMasterDataCommands(MainFrame& frame, const std::string& directory,
                               AppointmentStore* store) {
  MainFrame* owner = &frame;
  auto closeViews = [owner] { owner->closeViews(); };
  frame.setCommandHandler(kCmdEditDepartments, [=] {
    editMasterData(owner, MasterKind::departments, directory, store, closeViews);
  });
  frame.setCommandHandler(kCmdEditAreas, [=] {
    editMasterData(owner, MasterKind::areas, directory, store, closeViews);
  });
  // Packing lives with the store; it is wired here so that the frame gets
  // the whole group of file commands from one place.
  installPackCommand(frame, store);
}
