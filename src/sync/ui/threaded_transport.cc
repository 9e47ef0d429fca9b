#include "sync/ui/threaded_transport.h"

#include <QEventLoop>
#include <QThread>

HttpResponse ThreadedTransport::perform(const HttpRequest& request) {
  HttpResponse response;
  QEventLoop loop;
  QThread* worker = QThread::create([&] { response = curl_.perform(request); });
  QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  // Input still reaches the windows; the sync's own commands are locked
  // while it runs (sync_commands.cc).
  loop.exec();
  worker->wait();
  delete worker;
  return response;
}
