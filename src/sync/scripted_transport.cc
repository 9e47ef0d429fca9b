/*
 * Plays a server by passing requests to a handler function and, where a fault is planned, spoiling
 * the exchange. Each request is recorded before its fault is chosen, so countOf() includes the
 * failed ones.
 */
#include "sync/scripted_transport.h"

int ScriptedTransport::countOf(const std::string& method) const {
  int n = 0;
  for (const HttpRequest& r : requests_) n += r.method == method;
  return n;
}

HttpResponse ScriptedTransport::perform(const HttpRequest& request) {
  requests_.push_back(request);
  const int number = count();
  FaultSpec fault;
  // A fault for this exact request number comes first, then the one that holds from a given number
  // on, then the one for the method.
  if (auto it = faults_.find(number); it != faults_.end()) fault = it->second;
  else if (from_ > 0 && number >= from_) fault = fromFault_;
  else if (auto m = methodFaults_.find(request.method); m != methodFaults_.end()) fault = m->second;

  HttpResponse response;
  switch (fault.fault) {
    case Fault::none:
      return handler_(request);
    case Fault::status:
      response.status = fault.status;
      return response;
    case Fault::timeout:
      response.error = TransportError::timeout;
      response.errorText = "Der Server antwortet nicht (Zeit\xC3\xBC" "berschreitung).";
      return response;
    case Fault::goneAfterWork:
      // The handler runs and its answer is dropped: the server has done the work, but the client
      // sees a broken connection.
      handler_(request);
      response.error = TransportError::broken;
      response.errorText = "Die Verbindung zum Server brach ab.";
      return response;
    case Fault::malformedXml:
      response = handler_(request);
      // Cutting the body in half and adding "<<&" makes it ill-formed even if it was empty, while
      // status and headers stay as the handler set them.
      response.body.resize(response.body.size() / 2);
      response.body += "<<&";
      return response;
    case Fault::hugeBody:
      response.error = TransportError::tooLarge;
      response.errorText = "Die Antwort des Servers ist zu gro\xC3\x9F.";
      return response;
  }
  return response;
}
