// The CalDAV requests of the sync (RFC 4791, RFC 6578) over an
// HttpTransport: discovery of the calendar home, the calendars in it,
// MKCALENDAR, the sync-collection report with its fallbacks, multiget,
// PUT and DELETE with preconditions.
//
// Every call gives a `DavResult`; a failed one carries a German message
// (UTF-8) naming what failed, never the password.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sync/dav_xml.h"
#include "sync/http_transport.h"

struct DavResult {
  bool ok = false;
  long status = 0;     // 0 when no answer came
  std::string message; // when !ok
  // The server answered, but the answer could not be taken: over the size
  // limit or not readable. Asking for fewer resources at once may help.
  bool unusableAnswer = false;
};

// One member of a collection: where it lives and its current ETag.
struct DavMember {
  std::string href;  // absolute URL
  std::string etag;
};

struct DavChanges {
  std::vector<DavMember> changed;
  std::vector<std::string> removed;  // absolute URLs
  std::string token;                 // "" when the server keeps none
  bool complete = false;             // a full listing: whatever is not in it is gone
  // Hrefs of the answer (as the server gave them) that are not members of
  // the collection: another path, "..", another host or scheme. Left out
  // of `changed` and `removed`.
  std::vector<std::string> outside;
};

struct DavResource {
  std::string href;
  std::string etag;
  std::string data;  // the iCalendar text
  bool missing = false;
};

class CalDavClient {
 public:
  explicit CalDavClient(HttpTransport& transport) : transport_(transport) {}

  // The calendar home behind `url`: its calendar-home-set; for the bare
  // server ("/") that of the current user's principal; else `url` itself.
  DavResult findHome(const std::string& url, std::string* home);
  // Creates a calendar collection; an existing one at that address counts
  // as made.
  DavResult makeCalendar(const std::string& url, const std::string& displayNameUtf8);
  // What changed since `token`; an empty token (or one the server no longer
  // knows, or a server without sync tokens) gives a complete listing.
  DavResult changesSince(const std::string& collection, const std::string& token,
                         DavChanges* changes);
  // The sync token of every collection in `home` (one PROPFIND, depth 1),
  // by absolute URL in the spelling of resolveHref; a collection without
  // one is left out.
  DavResult collectionTokens(const std::string& home, std::map<std::string, std::string>* tokens);
  // The resources, in batches; hrefs the server does not have come back
  // with `missing`.
  DavResult fetch(const std::string& collection, const std::vector<std::string>& hrefs,
                  std::vector<DavResource>* resources);
  // PUT with If-None-Match: * (`etag` empty) or If-Match; the new ETag in
  // `newEtag` (asked for when the answer had none). A failed precondition
  // is status 412 with ok false.
  DavResult put(const std::string& href, const std::string& ics, const std::string& etag,
                std::string* newEtag);
  // New resources (If-None-Match: *), sent through the transport's
  // performAll; results and ETags in the order of `items` (href, text).
  void putAllNew(const std::vector<std::pair<std::string, std::string>>& items,
                 std::vector<DavResult>* results, std::vector<std::string>* etags);
  // DELETE with If-Match (`etag` empty: unconditionally). 404 counts as done.
  DavResult remove(const std::string& href, const std::string& etag);

 private:
  HttpResponse send(const std::string& method, const std::string& url, const std::string& depth,
                    const std::string& body, HttpHeaders extra = {});
  DavResult multistatus(const std::string& method, const std::string& url,
                        const std::string& depth, const std::string& body, Multistatus* out);
  DavResult listMembers(const std::string& collection, DavChanges* changes);

  HttpTransport& transport_;
};

// The message for an HTTP status the sync did not expect (UTF-8).
std::string httpStatusMessage(long status, const std::string& what);
