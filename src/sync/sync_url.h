// Checks and arithmetic on the server addresses of the sync.
//
// Only https is accepted, except plain http to a loopback address
// (127.0.0.0/8, ::1, "localhost"): anything else would send the password
// and the appointments readable over the network. An address with a user
// name or password in it is refused, because it would end up in the
// settings file and in messages.
#pragma once

#include <string>

struct ParsedUrl {
  std::string scheme;  // lower-case
  std::string host;    // without brackets for IPv6
  std::string port;    // "" when none given
  std::string path;    // begins with "/"; "/" when none given
};

// False with a German message in `why` when the address is malformed or not
// allowed.
bool checkServerUrl(const std::string& url, ParsedUrl* parsed, std::string* why);
bool isLoopbackHost(const std::string& host);
// "scheme://host[:port]" of a checked URL.
std::string originOf(const ParsedUrl& url);
// Resolves an href from a server answer (absolute path, or absolute URL of
// the same origin) against `base`; "" when it points elsewhere. The path
// comes back in one spelling: each segment percent-encoded as
// encodePathSegment does, so that hrefs compare as strings.
std::string resolveHref(const std::string& base, const std::string& href);
// Whether `href` (as the server gave it) names a member of `collection`
// (an absolute URL ending in "/"): the same origin, directly inside the
// collection's path, and without "." or ".." segments (also not
// percent-encoded). The sync never fetches, stores or deletes anything else.
bool isMemberOf(const std::string& collection, const std::string& href);
// The same without the respelling.
std::string resolveHrefAsGiven(const std::string& base, const std::string& href);
// The path of an absolute URL or of an absolute path, for comparing hrefs.
std::string pathOf(const std::string& urlOrPath);
// Percent-encodes everything outside the unreserved characters.
std::string encodePathSegment(const std::string& text);
// Decodes %XX sequences (invalid ones stay as they are).
std::string decodePercent(const std::string& text);
