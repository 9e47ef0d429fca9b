/*
 * Keeps the keyboard shortcuts as one constant table and hands it out as a pointer with a length,
 * so callers read the static data itself and own nothing.
 */
#include "resources/accelerator_resource.h"

#include <iterator>

#include "resources/command_ids.h"

namespace {

using K = AcceleratorKey;

// The two flags are shift, then control: del with true, false is Shift+Del.
const Accelerator kAccelerators[] = {
    {K::f2, false, false, kCmdNewAppointment},
    {K::del, true, false, kCmdCut},
    {K::insert, false, true, kCmdCopy},
    {K::insert, true, false, kCmdPaste},
    {K::del, false, true, kCmdDelete},
    {K::f3, false, false, kCmdNewList},
    {K::f4, false, false, kCmdNewOverview},
    {K::f9, false, false, kCmdCalendarGrid},
    {K::f9, false, true, kCmdCalendarInfo},
    {K::f9, true, false, kCmdCalendarCalculator},
    {K::f2, true, false, kCmdSaveCalendar},
    {K::f5, true, false, kCmdTile},
    {K::f4, true, false, kCmdCascade},
    {K::f1, false, false, kCmdHelpIndex},
};

}  // namespace

const Accelerator* lumoAccelerators(std::size_t* count) {
  *count = std::size(kAccelerators);
  return kAccelerators;
}
