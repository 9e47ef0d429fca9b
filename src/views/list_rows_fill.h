// Filling the compact lines of a list window (list_rows.h) from the store.
//
// A list of a day, a week or a month comes from the store's range query, as
// it always did, and is then boiled down to its lines. A list of all time,
// and a text search, would hold a copy of most of the file on the way: they
// are made in one pass over LUMO.TER instead (store/appointment_scan.h),
// keeping only the keys and, until the list is sorted, the texts. Both ways
// give the same lines in the same order, lines that sort equal included.
// A window shows a list of all time from the index instead where it can
// (startIndexedRows, views/indexed_rows.h); the pass is for where it cannot.
#pragma once

#include <functional>

#include "store/appointment_list.h"
#include "views/list_rows.h"

class AppointmentStore;

// How lines of the same date, time and text stand among each other: as the
// date or department index walks them (department, then area, then record
// number), or as the area index does (area, department, record number).
enum class RowTies { departmentThenArea, areaThenDepartment };

// The lines of `list`, in its order.
bool rowsFromList(const AppointmentList& list, const LineWidth& width, ListRows* rows);

// Every appointment in use that `wanted` takes, in list order with `ties`
// among equal ones, from one pass over LUMO.TER. False when a read was
// declined or memory ran out (after its message); `rows` is then empty.
bool scanRows(AppointmentStore& store,
              const std::function<bool(const AppointmentRecord&)>& wanted, RowTies ties,
              const LineWidth& width, ListRows* rows);

// The lines of a list of all time for `query` (every appointment, or
// those of one department or area, no text filter), read from the index
// as they are shown (views/indexed_rows.h), with the query's fields set as
// fillListRows sets them. False, with `rows` untouched, where that cannot
// be: another kind of list, or an index that does not vouch for holding
// every record in use (the caller then fills the lines with fillListRows).
bool startIndexedRows(AppointmentStore& store, AppointmentList& query, ListRows* rows);

// The lines of a list window for `query`: a list with its kind, day range,
// department or area and, for a text search, `textFilter` (the compiled
// pattern) with `ignoreCase`, as a query of the store would leave it. The
// query's fields are set as the store's query sets them. False when the
// query failed.
bool fillListRows(AppointmentStore& store, AppointmentList& query, const LineWidth& width,
                  ListRows* rows);
