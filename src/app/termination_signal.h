// Ending the desktop program from outside (a logout, `kill`): SIGTERM,
// SIGHUP and SIGINT are turned into a call on the message loop, so that the
// program closes its files as "Beenden" does instead of dying between two
// writes. The signal handler only writes a byte into a pipe; the work runs
// when the message loop next reads it (never inside a change).
#pragma once

#include <functional>

// Installs the handlers; `onTerminate` runs once, on the message loop, for
// the first of these signals. Later ones end the program at once, so that
// a program that does not end can still be ended.
void installTerminationHandler(std::function<void()> onTerminate);
