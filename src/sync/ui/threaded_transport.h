// The transport of the desktop program: each exchange runs over libcurl on
// a worker thread while the calling (main) thread keeps the windows alive
// in a local event loop. So the sync engine itself, and with it every
// change of the store, stays on the main thread, and the windows never
// freeze while the server answers.
#pragma once

#include "sync/curl_transport.h"
#include "sync/http_transport.h"

class ThreadedTransport : public HttpTransport {
 public:
  explicit ThreadedTransport(CurlOptions options) : curl_(std::move(options)) {}
  HttpResponse perform(const HttpRequest& request) override;

 private:
  CurlTransport curl_;
};
