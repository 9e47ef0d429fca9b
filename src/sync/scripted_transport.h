// A transport for tests: passes each request to a handler (a real
// transport, or a function playing the server) and can spoil chosen
// exchanges on the way: an HTTP status instead of the answer, a timeout, a
// malformed or oversized body, or a server that goes away after it did the
// work (the request reaches the server, the answer is lost). Every request
// is recorded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sync/http_transport.h"

enum class Fault {
  none,
  status,        // answer with `status` and an empty body, without asking the server
  timeout,       // no answer, the server is not asked
  goneAfterWork, // the server does the request, the answer is lost
  malformedXml,  // the server's answer with its body cut in the middle
  hugeBody,      // a size-limit error, as the real transport gives it
};

struct FaultSpec {
  Fault fault = Fault::none;
  long status = 500;
};

class ScriptedTransport : public HttpTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  explicit ScriptedTransport(Handler handler) : handler_(std::move(handler)) {}

  // Spoils the exchange with this number (counted from 1).
  void failAt(int exchange, FaultSpec fault) { faults_[exchange] = fault; }
  // Spoils every exchange from `exchange` on (the server is gone for good).
  void failFrom(int exchange, FaultSpec fault) {
    from_ = exchange;
    fromFault_ = fault;
  }
  // Spoils every exchange whose method is `method`.
  void failMethod(const std::string& method, FaultSpec fault) { methodFaults_[method] = fault; }

  HttpResponse perform(const HttpRequest& request) override;

  const std::vector<HttpRequest>& requests() const { return requests_; }
  int count() const { return static_cast<int>(requests_.size()); }
  // The number of requests with that method.
  int countOf(const std::string& method) const;

 private:
  Handler handler_;
  std::map<int, FaultSpec> faults_;
  std::map<std::string, FaultSpec> methodFaults_;
  int from_ = 0;
  FaultSpec fromFault_;
  std::vector<HttpRequest> requests_;
};
