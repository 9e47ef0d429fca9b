// Hands the store's notifications to the frame's children in window order.
#include "app/frame_store_listener.h"

#include "app/main_frame.h"
#include "common/ui/mdi_child.h"

// childWindows() returns a copy of the list, so a window opened by one of these calls is not told
// of this change.
void FrameStoreListener::appointmentRemoved(const Appointment& old) {
  for (MdiChildWindow* child : frame_->childWindows()) child->appointmentRemoved(old);
}

void FrameStoreListener::appointmentAdded(const Appointment& now) {
  for (MdiChildWindow* child : frame_->childWindows()) child->appointmentAdded(now);
}

// Passed on without counting: nested calls would reach the children nested as well.
void FrameStoreListener::changesBegun() {
  for (MdiChildWindow* child : frame_->childWindows()) child->changesBegun();
}

void FrameStoreListener::changesEnded() {
  for (MdiChildWindow* child : frame_->childWindows()) child->changesEnded();
}
