// Commands 101 and 102: after the warning "EDITWARNUNG" and the closing of
// the views, "ABTLISTEDIT" shows the department or the area list of
// masterData() with "&Neu", "&Editieren" and "&Löschen".
//
// Every accepted new entry, edit and deletion is written to the list's file
// at once; when the dialog closes, a list that was modified during the run
// is written once more. Deletions go through the appointment store.
#pragma once

#include <functional>
#include <string>

class AppointmentStore;
class QWidget;

enum class MasterKind { departments, areas };

// `directory` holds LUMO.ABT and LUMO.BER (ending in "/"); `closeViews`
// closes every list window and day overview and runs only after the
// warning was confirmed. Without a store nothing can be deleted.
void editMasterData(QWidget* owner, MasterKind kind, const std::string& directory,
                    AppointmentStore* store, const std::function<void()>& closeViews);

// The warning box; true when it was confirmed with "O&k".
bool confirmMasterDataChange(QWidget* owner);
