// Walking a long list selection in pieces, so that lumo's listing commands
// never hold the whole list.
//
// The pieces are runs of days holding about `kListPieceSize` appointments,
// each starting at a day the selection's index has keys for, read with the
// store's list queries in list order. Without usable indexes (a reader
// beside an interrupted run) the selection is read as one piece.
#pragma once

#include <cstdint>
#include <functional>

#include "store/appointment_list.h"
#include "store/appointment_store.h"
#include "views/list_selection.h"

constexpr int kListPieceSize = 20000;

// Calls `visit` with each piece in list order; `visit` gives false to stop.
// False when a query failed.
// `kind` is kListOneDepartment, kListOneArea or kListAll; `id` the
// department or area.
// `*damaged` (when given) tells whether indexes were found damaged (and
// repaired) on the way: pieces visited before may then lack appointments,
// and the caller walks again.
bool forEachListPiece(AppointmentStore& store, int kind, std::int16_t id, const DayRange& range,
                      const std::function<bool(const AppointmentList&)>& visit,
                      bool* damaged = nullptr);
