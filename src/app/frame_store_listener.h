// The link between the store and the windows of the main frame: the
// store's notifications go to the frame's children synchronously, in their
// window order.
#pragma once

#include "store/store_listener.h"

class MainFrame;

class FrameStoreListener : public StoreListener {
 public:
  explicit FrameStoreListener(MainFrame* frame) : frame_(frame) {}
  void appointmentRemoved(const Appointment& old) override;
  void appointmentAdded(const Appointment& now) override;
  void changesBegun() override;
  void changesEnded() override;

 private:
  MainFrame* frame_;
};
