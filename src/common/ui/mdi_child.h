// The base of every MDI child window of the frame (list windows, day
// overviews, calendar windows).
//
// A child carries its help context (help mode opens it on a click into
// the child), tells whether it is a view that `CloseViews` closes, enables
// the frame's view commands it handles while it is the active child, and
// receives the private messages of child_messages.h and the store's
// notifications.
#pragma once

#include <QWidget>
#include <cstdint>

struct Appointment;

class MdiChildWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MdiChildWindow(int helpContext, QWidget* parent = nullptr);

  int helpContext() const { return helpContext_; }
  // List windows and day overviews answer true.
  virtual bool isView() const { return false; }
  // The frame commands this window carries out while it is active.
  virtual bool handlesCommand(int /*command*/) const { return false; }
  virtual void runCommand(int /*command*/) {}
  // A private message (child_messages.h).
  virtual void childMessage(int /*message*/, std::intptr_t /*parameter*/) {}
  // The store's notifications, delivered in window order.
  virtual void appointmentRemoved(const Appointment& /*appointment*/) {}
  virtual void appointmentAdded(const Appointment& /*appointment*/) {}
  // A run of changes (a planning run, a paste) begins or has ended; the
  // notifications of its changes come in between as always. Views put off
  // until the end what needs doing only once.
  virtual void changesBegun() {}
  virtual void changesEnded() {}
  // Called by the frame when the window is activated or deactivated.
  virtual void activationChanged(bool /*active*/) {}

 private:
  int helpContext_;
};
