/*
 * Builds the CalDAV requests, hands them to the transport and turns the answers into DavResults.
 * Requests go through send(), except for the bulk PUT, which fills its own so that the transport
 * can run them together. Those whose answer is XML mostly go through multistatus(), which accepts
 * nothing but a readable 207. Hrefs of an answer are resolved against the requested address and
 * compared by hrefKey(), not by their text. The client keeps no state between calls besides the
 * transport; tokens and ETags are the caller's to store.
 */
#include "sync/caldav_client.h"

#include <algorithm>

#include "sync/sync_url.h"

namespace {

// 450 hrefs make three reports, of 200, 200 and 50.
constexpr std::size_t kMultigetBatch = 200;

// With an answer from the server the text comes from its status, without one from the transport's
// error.
DavResult failure(const HttpResponse& r, const std::string& what) {
  DavResult out;
  out.status = r.status;
  out.message = r.ok() ? httpStatusMessage(r.status, what) : what + ": " + r.errorText;
  return out;
}

DavResult success(long status) {
  DavResult out;
  out.ok = true;
  out.status = status;
  return out;
}

bool is2xx(long status) { return status >= 200 && status < 300; }

// Hrefs compare by their decoded path, as servers differ in what they
// percent-encode.
std::string hrefKey(const std::string& href) { return decodePercent(pathOf(href)); }

}  // namespace

std::string httpStatusMessage(long status, const std::string& what) {
  const std::string code = " (HTTP " + std::to_string(status) + ")";
  switch (status) {
    case 401:
      // The literal is split after \xBC because "fe" are hex digits too and would be read as part
      // of the escape.
      return what + ": Anmeldung am Server abgelehnt" + code +
             " \xE2\x80\x93 Benutzername oder Kennwort pr\xC3\xBC" "fen.";
    case 403:
      return what + ": Der Server verweigert den Zugriff" + code + ".";
    case 404:
      return what + ": Auf dem Server nicht gefunden" + code + ".";
    case 412:
      return what + ": Der Eintrag wurde auf dem Server inzwischen ge\xC3\xA4ndert" + code + ".";
    // The range checks come after the exact cases: 503 is a server error, 302 a redirect (the
    // transport does not follow them), and what is left, such as 409, is an unexpected answer.
    default:
      if (status >= 500) return what + ": Fehler auf dem Server" + code + ".";
      if (status >= 300 && status < 400)
        return what + ": Der Server leitet auf eine andere Adresse um" + code +
               "; bitte die Serveradresse pr\xC3\xBC" "fen.";
      return what + ": unerwartete Antwort des Servers" + code + ".";
  }
}

HttpResponse CalDavClient::send(const std::string& method, const std::string& url,
                                const std::string& depth, const std::string& body,
                                HttpHeaders extra) {
  HttpRequest request;
  request.method = method;
  request.url = url;
  if (!depth.empty()) request.headers.emplace_back("Depth", depth);
  // A request without a body gets no Content-Type. PUT is the one method here that carries
  // iCalendar text; the other bodies are XML.
  if (!body.empty()) {
    const bool ics = method == "PUT";
    request.headers.emplace_back("Content-Type", ics ? "text/calendar; charset=utf-8"
                                                     : "application/xml; charset=utf-8");
  }
  for (auto& h : extra) request.headers.push_back(std::move(h));
  request.body = body;
  return transport_.perform(request);
}

DavResult CalDavClient::multistatus(const std::string& method, const std::string& url,
                                    const std::string& depth, const std::string& body,
                                    Multistatus* out) {
  const std::string what = method + " " + pathOf(url);
  const HttpResponse r = send(method, url, depth, body);
  // Even another 2xx status fails here, as only 207 promises a multistatus body. An answer over
  // the size limit is marked unusable, so that the caller can tell it from a refusal and ask for
  // less; a body that does not parse is marked the same way below.
  if (!r.ok() || r.status != 207) {
    DavResult bad = failure(r, what);
    bad.unusableAnswer = r.error == TransportError::tooLarge;
    return bad;
  }
  std::string why;
  if (!parseMultistatus(r.body, out, &why)) {
    DavResult bad;
    bad.status = r.status;
    bad.message = what + ": " + why;
    bad.unusableAnswer = true;
    return bad;
  }
  return success(r.status);
}

// Asks at most twice. A calendar home in the first answer wins at once; otherwise the principal
// named there is asked, but only for an address whose path is "/". If neither gives a home that
// resolves, the address itself becomes the home and the call still succeeds.
DavResult CalDavClient::findHome(const std::string& url, std::string* home) {
  Multistatus ms;
  DavResult r = multistatus("PROPFIND", url, "0", propfindPrincipalBody(), &ms);
  if (!r.ok) return r;
  std::string principal;
  for (const DavEntry& e : ms.entries) {
    if (!e.calendarHomeHref.empty()) {
      *home = resolveHref(url, e.calendarHomeHref);
      // An href that does not resolve leaves `home` empty, and the search goes on.
      if (!home->empty()) return r;
    }
    if (!e.principalHref.empty()) principal = resolveHref(url, e.principalHref);
  }
  // An address below the server's root that is no principal names the home
  // itself (a folder for LumoRask's calendars); only the bare server is
  // asked for its user's principal.
  if (!principal.empty() && hrefKey(principal) != hrefKey(url) && pathOf(url) == "/") {
    // A failure of this second request ends the call; it does not fall back to the address itself.
    Multistatus p;
    r = multistatus("PROPFIND", principal, "0", propfindPrincipalBody(), &p);
    if (!r.ok) return r;
    for (const DavEntry& e : p.entries) {
      if (e.calendarHomeHref.empty()) continue;
      *home = resolveHref(url, e.calendarHomeHref);
      if (!home->empty()) return r;
    }
  }
  *home = resolveHref(url, pathOf(url));
  return r;
}

DavResult CalDavClient::makeCalendar(const std::string& url, const std::string& displayName) {
  const HttpResponse r = send("MKCALENDAR", url, "", mkcalendarBody(displayName));
  // Any 2xx will do, not just 201.
  if (r.ok() && is2xx(r.status)) return success(r.status);
  // 405: something exists there. It is ours when it is a calendar.
  if (r.ok() && (r.status == 405 || r.status == 409)) {
    Multistatus ms;
    DavResult check = multistatus("PROPFIND", url, "0", propfindCollectionsBody(), &ms);
    if (check.ok) {
      // The result is ok but keeps the status of the MKCALENDAR, so a caller sees ok with 405 or
      // 409 for a calendar that was there before.
      for (const DavEntry& e : ms.entries)
        if (e.isCalendar) return success(r.status);
      // The PROPFIND itself went well, so its result has to be turned into a failure by hand.
      check.ok = false;
      check.message = "MKCALENDAR " + pathOf(url) +
                      ": An dieser Adresse liegt auf dem Server schon etwas anderes als ein "
                      "Kalender.";
    }
    return check;
  }
  return failure(r, "MKCALENDAR " + pathOf(url));
}

// The fallback of changesSince() for servers without the report. It leaves `token` empty and can
// name no removals; `complete` tells the caller to work them out from what is absent. `outside` is
// only appended to, which relies on changesSince() having reset `changes`.
DavResult CalDavClient::listMembers(const std::string& collection, DavChanges* changes) {
  Multistatus ms;
  DavResult r = multistatus("PROPFIND", collection, "1", propfindEtagsBody(), &ms);
  if (!r.ok) return r;
  changes->changed.clear();
  changes->removed.clear();
  changes->complete = true;
  for (const DavEntry& e : ms.entries) {
    if (e.isCollection || e.status != 200) continue;
    const std::string href = resolveHref(collection, e.href);
    // A listing of depth 1 contains the collection itself, which is not one of its members.
    if (!href.empty() && hrefKey(href) == hrefKey(collection)) continue;
    // The href is tested as the server wrote it, before resolving could hide a ".." or another
    // host.
    if (!isMemberOf(collection, e.href)) {
      changes->outside.push_back(e.href);
      continue;
    }
    changes->changed.push_back(DavMember{href, e.etag});
  }
  return r;
}

// Tries up to three ways: the report with the token, the report with an empty token, then a plain
// listing. With a token and a server that answers 403 to each report, that is REPORT, REPORT,
// PROPFIND. It uses send() instead of multistatus() because the choice of the next step hangs on
// the status.
DavResult CalDavClient::changesSince(const std::string& collection, const std::string& token,
                                     DavChanges* changes) {
  *changes = DavChanges();
  Multistatus ms;
  const std::string what = "REPORT " + pathOf(collection);
  const HttpResponse response =
      send("REPORT", collection, "0", syncCollectionBody(token));
  if (response.ok() && response.status == 207) {
    std::string why;
    if (!parseMultistatus(response.body, &ms, &why)) {
      DavResult bad;
      bad.status = response.status;
      bad.message = what + ": " + why;
      return bad;
    }
    changes->token = ms.syncToken;
    // Only a report asked for without a token lists everything. After one with a token, a member
    // that is not mentioned is unchanged, and taking it for gone would lose it.
    changes->complete = token.empty();
    for (const DavEntry& e : ms.entries) {
      const std::string href = resolveHref(collection, e.href);
      if (!href.empty() && hrefKey(href) == hrefKey(collection)) continue;
      if (!isMemberOf(collection, e.href)) {
        changes->outside.push_back(e.href);
        continue;
      }
      // A removed member is reported as an entry with status 404 and has no ETag to keep.
      if (e.status == 404) changes->removed.push_back(href);
      else if (!e.isCollection) changes->changed.push_back(DavMember{href, e.etag});
    }
    return success(response.status);
  }
  if (!response.ok()) return failure(response, what);
  // A token the server no longer knows (403/409 with valid-sync-token): start over.
  if (!token.empty() && (response.status == 403 || response.status == 409 ||
                         response.status == 400 || response.status == 412))
    return changesSince(collection, "", changes);
  // No sync-collection at all: compare ETags of a full listing.
  if (response.status == 400 || response.status == 403 || response.status == 405 ||
      response.status == 501 || response.status == 415)
    return listMembers(collection, changes);
  return failure(response, what);
}

DavResult CalDavClient::collectionTokens(const std::string& home,
                                         std::map<std::string, std::string>* tokens) {
  tokens->clear();
  Multistatus ms;
  DavResult r = multistatus("PROPFIND", home, "1", propfindCollectionsBody(), &ms);
  if (!r.ok) return r;
  for (const DavEntry& e : ms.entries) {
    if (!e.isCollection || e.syncToken.empty()) continue;
    std::string href = resolveHref(home, e.href);
    if (href.empty()) continue;
    // Servers may leave off the final slash of a collection; adding it gives each collection one
    // spelling as a key.
    if (href.back() != '/') href += '/';
    (*tokens)[href] = e.syncToken;
  }
  return r;
}

// Gives one resource for each requested href, found or missing, but within a batch in the order of
// the server's answers, with the unanswered ones last. An empty list sends nothing and succeeds.
DavResult CalDavClient::fetch(const std::string& collection,
                              const std::vector<std::string>& hrefs,
                              std::vector<DavResource>* resources) {
  resources->clear();
  for (std::size_t start = 0; start < hrefs.size(); start += kMultigetBatch) {
    const std::size_t end = std::min(hrefs.size(), start + kMultigetBatch);
    std::vector<std::string> paths;
    for (std::size_t i = start; i < end; ++i) paths.push_back(pathOf(hrefs[i]));
    Multistatus ms;
    DavResult r = multistatus("REPORT", collection, "1", multigetBody(paths), &ms);
    // The resources of earlier batches stay in `resources` when a later one fails.
    if (!r.ok) return r;
    std::vector<bool> seen(end - start, false);
    // Each href's key once per batch, not once per answer entry.
    std::vector<std::string> keys;
    for (std::size_t i = start; i < end; ++i) keys.push_back(hrefKey(hrefs[i]));
    for (const DavEntry& e : ms.entries) {
      const std::string key = hrefKey(resolveHref(collection, e.href));
      // `end` stands for "not found", being one past the batch. With start 200 and end 400, an
      // href at position 250 gives index 250 and its flag is seen[50]. Positions already answered
      // are passed over, so a repeated entry for an href asked for once adds no second resource.
      std::size_t index = end;
      for (std::size_t i = start; i < end; ++i)
        if (!seen[i - start] && keys[i - start] == key) index = i;
      if (index == end) continue;
      seen[index - start] = true;
      DavResource res;
      // The caller's spelling, not the server's, so that the caller can look the resource up by
      // the href it passed in.
      res.href = hrefs[index];
      res.etag = e.etag;
      res.data = e.calendarData;
      // A 200 without calendar data holds nothing to use and counts as missing. Other statuses,
      // such as 403, do not: they do not show that the resource is gone.
      res.missing = e.status == 404 || (e.status == 200 && e.calendarData.empty());
      resources->push_back(std::move(res));
    }
    // An href the server passed over in silence is reported as missing as well.
    for (std::size_t i = start; i < end; ++i) {
      if (seen[i - start]) continue;
      DavResource res;
      res.href = hrefs[i];
      res.missing = true;
      resources->push_back(std::move(res));
    }
  }
  return success(207);
}

DavResult CalDavClient::put(const std::string& href, const std::string& ics,
                            const std::string& etag, std::string* newEtag) {
  HttpHeaders extra;
  // "*" lets the PUT succeed only if nothing exists at the address; with an ETag it succeeds only
  // if the server still has that version. Either way a change made there in the meantime gives 412
  // and is not overwritten.
  if (etag.empty()) extra.emplace_back("If-None-Match", "*");
  else extra.emplace_back("If-Match", etag);
  const HttpResponse r = send("PUT", href, "", ics, extra);
  if (!r.ok() || !is2xx(r.status)) return failure(r, "PUT " + pathOf(href));
  *newEtag = r.header("etag");
  // A weak ETag (W/) or none: the server may have changed the data on the
  // way in; ask for the one it now has.
  if (newEtag->empty() || newEtag->compare(0, 2, "W/") == 0) {
    Multistatus ms;
    DavResult check = multistatus("PROPFIND", href, "0", propfindEtagsBody(), &ms);
    if (!check.ok) return check;
    for (const DavEntry& e : ms.entries)
      if (!e.etag.empty()) *newEtag = e.etag;
  }
  return success(r.status);
}

void CalDavClient::putAllNew(const std::vector<std::pair<std::string, std::string>>& items,
                             std::vector<DavResult>* results, std::vector<std::string>* etags) {
  std::vector<HttpRequest> requests;
  requests.reserve(items.size());
  for (const auto& [href, ics] : items) {
    HttpRequest request;
    request.method = "PUT";
    request.url = href;
    request.headers = {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-None-Match", "*"}};
    request.body = ics;
    requests.push_back(std::move(request));
  }
  // The answers are matched to the items by index alone, so performAll has to keep the order of
  // the requests and give one answer for each.
  const std::vector<HttpResponse> answers = transport_.performAll(requests);
  results->assign(items.size(), DavResult());
  etags->assign(items.size(), std::string());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const HttpResponse& r = answers[i];
    const std::string& href = items[i].first;
    if (!r.ok() || !is2xx(r.status)) {
      (*results)[i] = failure(r, "PUT " + pathOf(href));
      continue;
    }
    std::string etag = r.header("etag");
    // The same rule as in put(). These lookups run one after the other, once all the PUTs are
    // through.
    if (etag.empty() || etag.compare(0, 2, "W/") == 0) {
      Multistatus ms;
      DavResult check = multistatus("PROPFIND", href, "0", propfindEtagsBody(), &ms);
      if (!check.ok) {
        (*results)[i] = check;
        continue;
      }
      for (const DavEntry& e : ms.entries)
        if (!e.etag.empty()) etag = e.etag;
    }
    (*etags)[i] = etag;
    (*results)[i] = success(r.status);
  }
}

DavResult CalDavClient::remove(const std::string& href, const std::string& etag) {
  HttpHeaders extra;
  if (!etag.empty()) extra.emplace_back("If-Match", etag);
  const HttpResponse r = send("DELETE", href, "", "", extra);
  // 404 means the resource is already gone, which is what the caller wanted.
  if (r.ok() && (is2xx(r.status) || r.status == 404)) return success(r.status);
  return failure(r, "DELETE " + pathOf(href));
}
