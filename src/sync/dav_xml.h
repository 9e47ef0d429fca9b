// The WebDAV and CalDAV request bodies the client sends, and the parse of
// the multistatus answers, both over libxml2.
//
// Parsing never loads external entities or DTDs and never touches the
// network; a body that is not well-formed XML, or not a multistatus, gives
// false with a message.
#pragma once

#include <string>
#include <vector>

// One <response> of a multistatus, with the properties found with 200.
struct DavEntry {
  std::string href;      // as the server wrote it (percent-encoded path)
  int status = 200;      // the response's own status, else that of its 200 propstat
  bool isCollection = false;
  bool isCalendar = false;
  std::string etag;
  std::string displayName;
  std::string syncToken;
  std::string calendarData;
  std::string principalHref;     // current-user-principal
  std::string calendarHomeHref;  // calendar-home-set
};

struct Multistatus {
  std::vector<DavEntry> entries;
  std::string syncToken;  // of a sync-collection report
};

bool parseMultistatus(const std::string& body, Multistatus* out, std::string* why);

// PROPFIND bodies.
std::string propfindPrincipalBody();     // current-user-principal, calendar-home-set
std::string propfindCollectionsBody();   // resourcetype, displayname, sync-token, getetag
std::string propfindEtagsBody();         // getetag, resourcetype
// MKCALENDAR with a display name and VEVENT as the only component.
std::string mkcalendarBody(const std::string& displayNameUtf8);
// REPORT sync-collection; an empty token asks for everything.
std::string syncCollectionBody(const std::string& token);
// REPORT calendar-multiget of the given hrefs (paths).
std::string multigetBody(const std::vector<std::string>& hrefs);
