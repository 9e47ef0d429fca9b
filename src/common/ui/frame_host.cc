/*
 * Holds the one current frame, not owned, null until set.
 */
#include "common/ui/frame_host.h"

namespace {
FrameHost* currentHost = nullptr;
}

FrameHost* frameHost() { return currentHost; }
void setFrameHost(FrameHost* host) { currentHost = host; }
