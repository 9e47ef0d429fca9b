// The signals that end the program, carried into the message loop through
// a socket pair.
#include "app/termination_signal.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalSocket[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

void onSignal(int number) {
  if (signalled) {
    // Asked a second time: the program is ended as the signal would.
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  signalled = 1;
  const char byte = 1;
  const ssize_t written = ::write(signalSocket[0], &byte, 1);
  (void)written;
}

}  // namespace

void installTerminationHandler(std::function<void()> onTerminate) {
  if (signalSocket[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSocket) != 0) return;
  auto* notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, onTerminate = std::move(onTerminate)] {
                     char byte = 0;
                     const ssize_t got = ::read(signalSocket[1], &byte, 1);
                     (void)got;
                     notifier->setEnabled(false);
                     onTerminate();
                   });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
}
