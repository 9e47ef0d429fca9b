/*
 * Carries HttpRequests over libcurl. perform() and performAll() both end in performOn(), which
 * repeats performOnce() while the failure looks temporary. The main handle is made in the
 * constructor, further ones when performAll() first needs them, and they are kept for later calls.
 * Each thread works on a handle of its own, because libcurl does not allow one to be used by two
 * threads at once. Without the library the object can still be built, and each request then
 * reports why.
 */
#include "sync/curl_transport.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include "sync/curl_library.h"
#include "sync/sync_url.h"

namespace {

// What writeBody() needs besides the data. `overflow` lets performOnce() tell its own stop from
// other write errors, as libcurl gives one code for both.
struct Sink {
  HttpResponse* response;
  std::size_t limit;
  bool overflow = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  Sink* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // A body of exactly `limit` bytes still passes: with a limit of 100 and 90 bytes held, a piece
  // of 10 is taken and one of 11 stops the transfer.
  if (sink->response->body.size() + n > sink->limit) {
    sink->overflow = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  sink->response->body.append(data, n);
  return n;
}

std::size_t writeHeader(char* data, std::size_t size, std::size_t count, void* user) {
  HttpResponse* response = static_cast<HttpResponse*>(user);
  const std::size_t n = size * count;
  // libcurl calls this once per header line and does not end the data with a NUL, hence the copy
  // by length.
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.compare(0, 5, "HTTP/") == 0) {
    response->headers.clear();  // a new response (after 100 Continue)
    return n;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return n;
  std::string name = line.substr(0, colon);
  // Header names are case-insensitive; stored in lower case, "ETag" and "etag" are both found by
  // header("etag").
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string value = line.substr(colon + 1);
  const std::size_t first = value.find_first_not_of(" \t");
  value = first == std::string::npos ? "" : value.substr(first);
  response->headers.emplace_back(name, value);
  return n;
}

// Failures that may pass by themselves. A refused address, a failed certificate check or an answer
// that is too large would come out the same again.
bool worthRetrying(const HttpResponse& r) {
  if (r.error == TransportError::connect || r.error == TransportError::timeout ||
      r.error == TransportError::broken)
    return true;
  return r.ok() && (r.status == 502 || r.status == 503 || r.status == 504);
}

}  // namespace

// The first match counts, and the comparison is exact, so `name` has to be given in lower case.
std::string HttpResponse::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return "";
}

CurlTransport::CurlTransport(CurlOptions options) : options_(std::move(options)) {
  library_ = curlLibrary(&libraryProblem_);
  if (library_) handle_ = library_->easyInit();
}

CurlTransport::~CurlTransport() {
  if (handle_) library_->easyCleanup(static_cast<CURL*>(handle_));
  for (void* h : helpers_) library_->easyCleanup(static_cast<CURL*>(h));
  // Overwrite the copy of the password before the memory goes back.
  std::fill(options_.password.begin(), options_.password.end(), '\0');
}

HttpResponse CurlTransport::perform(const HttpRequest& request) {
  return performOn(handle_, request);
}

std::vector<HttpResponse> CurlTransport::performAll(const std::vector<HttpRequest>& requests) {
  // At least 1, so that the calling thread has a handle even for an empty list. With 8 connections
  // allowed and 3 requests this is 3: the main handle and two helpers.
  const int wanted = std::max(1, std::min<int>(options_.parallelConnections,
                                               static_cast<int>(requests.size())));
  while (library_ && static_cast<int>(helpers_.size()) < wanted - 1) {
    void* h = library_->easyInit();
    // Fewer helpers only mean fewer threads; the requests are still all sent.
    if (!h) break;
    helpers_.push_back(h);
  }
  std::vector<void*> handles{handle_};
  handles.insert(handles.end(), helpers_.begin(), helpers_.end());
  // An earlier, larger call may have left more helpers than this one wants.
  handles.resize(std::min<std::size_t>(handles.size(), static_cast<std::size_t>(wanted)));
  std::vector<HttpResponse> out(requests.size());
  std::atomic<std::size_t> next{0};
  // The counter gives each index to one thread, and `out` has its full size before the threads
  // start, so they write to different elements and need no lock.
  auto work = [&](void* handle) {
    for (std::size_t i; (i = next.fetch_add(1)) < requests.size();)
      out[i] = performOn(handle, requests[i]);
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < handles.size(); ++t) threads.emplace_back(work, handles[t]);
  // The calling thread takes its share too, on the main handle.
  work(handles[0]);
  for (std::thread& t : threads) t.join();
  return out;
}

HttpResponse CurlTransport::performOn(void* handle, const HttpRequest& request) {
  HttpResponse response;
  for (int attempt = 0;; ++attempt) {
    response = performOnce(handle, request);
    // `retries` counts the repeats, not the attempts. With 2 retries and a delay of 500 ms, there
    // are up to three attempts, with waits of 500 and 1000 ms between them.
    if (attempt >= options_.retries || !worthRetrying(response)) return response;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(options_.retryDelayMilliseconds * (attempt + 1)));
  }
}

HttpResponse CurlTransport::performOnce(void* handle, const HttpRequest& request) {
  HttpResponse response;
  std::string why;
  // Checked before the handle is looked at, so a refused address is reported as such even without
  // the library.
  if (!checkServerUrl(request.url, nullptr, &why)) {
    response.error = TransportError::refusedUrl;
    response.errorText = why;
    return response;
  }
  CURL* curl = static_cast<CURL*>(handle);
  if (!curl) {
    response.error = TransportError::connect;
    response.errorText = library_ ? "Die Netzwerkbibliothek lie\xC3\x9F sich nicht starten."
                                  : libraryProblem_;
    return response;
  }
  const CurlLibrary& lib = *library_;
  // Clears the options of the request before, including its pointers to objects that are gone by
  // now, but keeps open connections for reuse.
  lib.easyReset(curl);
  Sink sink{&response, options_.maxResponseBytes};
  lib.easySetopt(curl, CURLOPT_URL, request.url.c_str());
  lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back to the caller as its 3xx status; the login and the body are not sent on
  // to another address.
  lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  lib.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  lib.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for timeouts, which does not work with several threads.
  lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
  lib.easySetopt(curl, CURLOPT_TIMEOUT, options_.totalTimeoutSeconds);
  // Gives up when less than 1 byte per second arrives over `stallSeconds`, which ends a dead
  // transfer before the total time is up.
  lib.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib.easySetopt(curl, CURLOPT_LOW_SPEED_TIME, options_.stallSeconds);
  // Stops early when the server announces a length over the limit; writeBody() counts what really
  // arrives, for answers that announce none.
  lib.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(options_.maxResponseBytes));
  lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
  lib.easySetopt(curl, CURLOPT_WRITEDATA, &sink);
  lib.easySetopt(curl, CURLOPT_HEADERFUNCTION, &writeHeader);
  lib.easySetopt(curl, CURLOPT_HEADERDATA, &response);
  lib.easySetopt(curl, CURLOPT_USERAGENT, "LumoRask");
  if (!options_.user.empty()) {
    // Sent with the first request: a server that lets anyone in (a test
    // server, a proxy that authenticates) never asks for it.
    lib.easySetopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    lib.easySetopt(curl, CURLOPT_USERNAME, options_.user.c_str());
    lib.easySetopt(curl, CURLOPT_PASSWORD, options_.password.c_str());
  }
  // Sets only the word in the request line. The branches below decide how libcurl treats the body,
  // so both are needed.
  lib.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "GET") {
    lib.easySetopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (!request.body.empty() || request.method == "PUT") {
    // libcurl keeps the pointer and does not copy the body, so `request` has to live until
    // easyPerform returns. The explicit size allows for NUL bytes and for an empty PUT.
    lib.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  } else {
    lib.easySetopt(curl, CURLOPT_NOBODY, request.method == "HEAD" ? 1L : 0L);
  }
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers)
    headers = lib.slistAppend(headers, (name + ": " + value).c_str());
  // libcurl would otherwise wait for "100 Continue" before a large body.
  headers = lib.slistAppend(headers, "Expect:");
  lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);

  const CURLcode code = lib.easyPerform(curl);
  // Only now, as libcurl reads the list during the transfer.
  lib.slistFreeAll(headers);
  lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  // Any complete answer counts as carried, a 404 or 503 too; judging the status is left to
  // worthRetrying() and the caller.
  if (code == CURLE_OK) return response;

  // Part of a body may have arrived before the failure and must not be taken for an answer.
  response.body.clear();
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      response.error = TransportError::timeout;
      response.errorText = "Der Server antwortet nicht (Zeit\xC3\xBC" "berschreitung).";
      break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      response.error = TransportError::connect;
      response.errorText = "Keine Verbindung zum Server.";
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      response.error = TransportError::tls;
      response.errorText = "Die sichere Verbindung zum Server kam nicht zustande (Zertifikat "
                           "nicht best\xC3\xA4tigt).";
      break;
    case CURLE_FILESIZE_EXCEEDED:
      response.error = TransportError::tooLarge;
      response.errorText = "Die Antwort des Servers ist zu gro\xC3\x9F.";
      break;
    case CURLE_WRITE_ERROR:
      if (sink.overflow) {
        response.error = TransportError::tooLarge;
        response.errorText = "Die Antwort des Servers ist zu gro\xC3\x9F.";
        break;
      }
      [[fallthrough]];
    default:
      response.error = TransportError::broken;
      response.errorText = std::string("Die Verbindung zum Server brach ab (") +
                           lib.easyStrerror(code) + ").";
  }
  // The status line may have come in before the transfer broke; 0 keeps a failed request from
  // looking answered.
  response.status = 0;
  return response;
}
