// What the windows of every subsystem need of the main frame, without
// depending on the frame itself: a place to open MDI children, the list of
// open children in window order, and the frame's shared menu state.
//
// The main frame installs itself with `setFrameHost` for its lifetime; a
// test may install a stand-in.
#pragma once

#include <Qt>
#include <vector>

class MdiChildWindow;

class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Shows `child` as a new MDI child; the frame takes ownership.
  virtual void addChildWindow(MdiChildWindow* child) = 0;
  // The open children in the order they were opened.
  virtual std::vector<MdiChildWindow*> childWindows() const = 0;
  // The keyboard handling of the MDI client: children pass keys they do not
  // use themselves here (Escape in help mode, F1).
  virtual void clientKey(int key, Qt::KeyboardModifiers modifiers) = 0;
  // Keeps "&Symbole anordnen" in step with the iconic calendar windows.
  virtual void setArrangeIconsEnabled(bool iconic) = 0;
  // A child gained or lost the commands it enables while active.
  virtual void updateCommands() = 0;
};

FrameHost* frameHost();
void setFrameHost(FrameHost* host);
