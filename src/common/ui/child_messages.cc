/*
 * Queues one call per open child, so childMessage runs later from the event loop, not inside
 * postToChildren.
 */
#include "common/ui/child_messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "common/ui/frame_host.h"
#include "common/ui/mdi_child.h"

void postToChildren(int message, std::intptr_t parameter) {
  FrameHost* host = frameHost();
  if (!host) return;
  for (MdiChildWindow* child : host->childWindows()) {
    // Turns null if the child is deleted before its call.
    QPointer<MdiChildWindow> guard(child);
    QMetaObject::invokeMethod(
        child,
        [guard, message, parameter] {
          if (guard) guard->childMessage(message, parameter);
        },
        Qt::QueuedConnection);
  }
}
