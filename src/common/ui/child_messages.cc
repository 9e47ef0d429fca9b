/*
 * Delivers a message to the open children of the installed frame, either queued through the event
 * loop or by direct calls; without a frame nothing is sent.
 */
#include "common/ui/child_messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "common/ui/frame_host.h"
#include "common/ui/mdi_child.h"

// Only the number is kept until delivery, so an object whose address it carries must live that
// long.
void postToChildren(int message, std::intptr_t parameter) {
  FrameHost* host = frameHost();
  if (!host) return;
  for (MdiChildWindow* child : host->childWindows()) {
    QPointer<MdiChildWindow> guard(child);
    QMetaObject::invokeMethod(
        child,
        [guard, message, parameter] {
          if (guard) guard->childMessage(message, parameter);
        },
        Qt::QueuedConnection);
  }
}

void sendToChildren(int message, std::intptr_t parameter) {
  FrameHost* host = frameHost();
  if (!host) return;
  // A handler may destroy other children, so guarded pointers are collected first and dead ones
  // skipped.
  std::vector<QPointer<MdiChildWindow>> children;
  for (MdiChildWindow* child : host->childWindows()) children.emplace_back(child);
  for (const QPointer<MdiChildWindow>& child : children)
    if (child) child->childMessage(message, parameter);
}
