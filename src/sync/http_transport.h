// The HTTP exchange the CalDAV client needs, behind an interface so that the
// sync logic runs against the real network (curl_transport.h) or against a
// scripted server that fails on purpose (scripted_transport.h).
//
// A transport reports failures as a `TransportError` with a German text for
// the user; it never throws. A response is only "received" when the whole
// body arrived within the size limit.
#pragma once

#include <string>
#include <utility>
#include <vector>

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;  // "GET", "PUT", "DELETE", "PROPFIND", "REPORT", "MKCALENDAR"
  std::string url;     // absolute
  HttpHeaders headers;
  std::string body;
};

enum class TransportError {
  none,
  refusedUrl,    // scheme, host or credentials in the URL not allowed
  connect,       // no connection (server not there, name not found)
  timeout,
  tls,           // certificate or handshake
  tooLarge,      // the response passed the size limit
  broken,        // the connection broke off during the exchange
};

struct HttpResponse {
  TransportError error = TransportError::none;
  std::string errorText;  // UTF-8, for the user; empty without error
  long status = 0;
  HttpHeaders headers;  // names lower-case
  std::string body;

  bool ok() const { return error == TransportError::none; }
  // The first header of that (lower-case) name, or "".
  std::string header(const std::string& name) const;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse perform(const HttpRequest& request) = 0;
  // Independent requests (the first sync's PUTs), answers in the same
  // order. One after the other unless a transport can do better (the
  // libcurl one runs a few connections at once).
  virtual std::vector<HttpResponse> performAll(const std::vector<HttpRequest>& requests) {
    std::vector<HttpResponse> out;
    out.reserve(requests.size());
    for (const HttpRequest& r : requests) out.push_back(perform(r));
    return out;
  }
};
