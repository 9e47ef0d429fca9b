// The HTTP transport over libcurl.
//
// Certificates are checked against the system's CAs (libcurl's defaults,
// never switched off); only http and https are spoken, plain http only to
// loopback addresses (sync_url.h); redirects are not followed, so that a
// server cannot send the password elsewhere. Every exchange has a connect
// timeout and a total timeout, a response body above the size limit is cut
// off as an error, and a failed connection, a timeout or a 502/503/504 is
// tried again a bounded number of times. The password lives only in memory
// and is given to libcurl for the exchange; no message shows it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sync/http_transport.h"

struct CurlLibrary;

struct CurlOptions {
  std::string user;
  std::string password;
  long connectTimeoutSeconds = 10;
  long totalTimeoutSeconds = 120;
  // A transfer slower than 1 byte a second for this long counts as a timeout.
  long stallSeconds = 30;
  std::size_t maxResponseBytes = 64u << 20;
  int retries = 2;
  // For independent requests (performAll): a few, so that a small
  // office server is not flooded.
  int parallelConnections = 4;
  long retryDelayMilliseconds = 500;
};

class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(CurlOptions options);
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  HttpResponse perform(const HttpRequest& request) override;
  // On `parallelConnections` connections at once (each kept for the run).
  std::vector<HttpResponse> performAll(const std::vector<HttpRequest>& requests) override;

 private:
  HttpResponse performOn(void* handle, const HttpRequest& request);
  HttpResponse performOnce(void* handle, const HttpRequest& request);
  std::vector<void*> helpers_;  // CURL* of the further connections

  CurlOptions options_;
  const CurlLibrary* library_ = nullptr;  // null when libcurl could not be loaded
  std::string libraryProblem_;
  void* handle_ = nullptr;  // CURL*, reused so that connections are kept
};
