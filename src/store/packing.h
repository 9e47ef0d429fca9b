// Packing (command 104): LUMO.TER is written anew without its free records,
// the records in use keeping their order under new consecutive numbers, and
// the three indexes are built anew.
//
// The packed file and its indexes are built under temporary names in the
// program directory and renamed into place only when all four are complete;
// until then the old files are not touched, so a failure leaves them as they
// were and a crash leaves either the old or the packed file (the marker of
// the store makes the next start rebuild the indexes in either case).
// Packing neither sets the store's change flag nor writes LUMO.TE~.
#pragma once

#include <functional>

class AppointmentStore;

enum class PackResult {
  notNeeded,  // "Packen nicht erforderlich!"
  declined,   // the backup question was not answered Yes
  packed,
  failed,     // nothing changed, or the failure message was shown
};

// `closeViews` closes every list window and day overview before the record
// numbers change (CloseViews); it may be empty.
PackResult packStore(AppointmentStore& store, const std::function<void()>& closeViews);
