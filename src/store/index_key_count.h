// How many keys an index of the store holds, for a view that counts its
// lines without walking them (the list window of every appointment).
//
// The count is the one each index file keeps in its header and follows
// with every key put in or taken out. It is handed out only when it says
// that the index is complete: it must equal the number of records in use
// of LUMO.TER, as the store's open checks it. Otherwise (an index written
// by the DOS edition, which keeps no count; one that lags behind LUMO.TER
// after a failed step; a reader that answers from LUMO.TER itself) the
// caller gets -1 and counts by other means.
#pragma once

#include <cstdint>

#include "store/appointment_keys.h"

class AppointmentStore;

// The keys of the index of `kind`, or -1 (see above).
std::int32_t indexKeyCount(AppointmentStore& store, IndexKind kind);
