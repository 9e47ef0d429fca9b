/*
 * Checks the server address and turns hrefs into full URLs on that same server. checkServerUrl
 * splits and validates a URL; resolveHrefAsGiven uses it for the base and for absolute hrefs, and
 * gives an empty string when either is refused or their origins differ. resolveHref then puts the
 * path into one spelling, and isMemberOf compares such spellings to tell whether an href lies
 * directly in a collection. Callers have to test for the empty string.
 */
#include "sync/sync_url.h"

#include <arpa/inet.h>

#include <cctype>

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool validPort(const std::string& port) {
  // Five digits at most keep stol from overflowing; 0 and 65536 are refused by the range test.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  const long value = std::stol(port);
  return value > 0 && value < 65536;
}

}  // namespace

bool isLoopbackHost(const std::string& host) {
  const std::string h = lower(host);
  if (h == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1)
    return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

bool checkServerUrl(const std::string& url, ParsedUrl* parsed, std::string* why) {
  ParsedUrl p;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) {
      *why = "Die Serveradresse enth\xC3\xA4lt Leer- oder Steuerzeichen.";
      return false;
    }
  }
  const std::size_t colon = url.find("://");
  if (colon == std::string::npos) {
    *why = "Die Serveradresse muss mit https:// beginnen.";
    return false;
  }
  p.scheme = lower(url.substr(0, colon));
  std::string rest = url.substr(colon + 3);
  const std::size_t slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  p.path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (p.path[0] != '/' || p.path.find_first_of("?#") != std::string::npos) {
    *why = "Die Serveradresse darf keine Abfrage (?) und keinen Anker (#) enthalten.";
    return false;
  }
  if (authority.find('@') != std::string::npos) {
    *why = "Die Serveradresse darf keinen Benutzernamen und kein Kennwort enthalten; "
           "bitte --user und --password-file verwenden.";
    return false;
  }
  // An IPv6 address has colons of its own, so the brackets mark where it ends: "[::1]:8443" gives
  // host "::1" and port "8443".
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) {
      *why = "Die Serveradresse ist ung\xC3\xBCltig.";
      return false;
    }
    p.host = authority.substr(1, close - 1);
    std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        *why = "Die Serveradresse ist ung\xC3\xBCltig.";
        return false;
      }
      p.port = after.substr(1);
    }
  } else {
    const std::size_t portColon = authority.rfind(':');
    p.host = authority.substr(0, portColon);
    if (portColon != std::string::npos) p.port = authority.substr(portColon + 1);
  }
  // A colon with nothing after it, as in "host:", is refused. Bracketed hosts skip that test
  // because their address holds colons anyway.
  if (p.host.empty() || (!p.port.empty() && !validPort(p.port)) ||
      (authority.find(':') != std::string::npos && p.port.empty() && authority[0] != '[')) {
    *why = "Die Serveradresse ist ung\xC3\xBCltig.";
    return false;
  }
  if (p.scheme == "http") {
    if (!isLoopbackHost(p.host)) {
      *why = "Unverschl\xC3\xBCsseltes http:// ist nur zum eigenen Rechner (127.0.0.1, ::1, "
             "localhost) erlaubt; bitte https:// verwenden.";
      return false;
    }
  } else if (p.scheme != "https") {
    *why = "Die Serveradresse muss mit https:// beginnen.";
    return false;
  }
  if (p.path.back() != '/') p.path += '/';
  if (parsed) *parsed = p;
  return true;
}

std::string originOf(const ParsedUrl& url) {
  // The host was stored without brackets; they come back for IPv6, or the port could not be told
  // from the address.
  std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  return url.scheme + "://" + host + (url.port.empty() ? "" : ":" + url.port);
}

std::string pathOf(const std::string& urlOrPath) {
  const std::size_t scheme = urlOrPath.find("://");
  if (scheme == std::string::npos) return urlOrPath;
  const std::size_t slash = urlOrPath.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : urlOrPath.substr(slash);
}

namespace {

// Servers differ in what they percent-encode ("@" or "%40"): every href is
// kept in one spelling, each path segment decoded and encoded again.
std::string canonicalPath(const std::string& path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string segment =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Splitting comes first, so an encoded slash stays inside its segment: "a%2Fb" is decoded to
    // "a/b" and encoded to "a%2Fb" again.
    out += encodePathSegment(decodePercent(segment));
    if (slash == std::string::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

}  // namespace

std::string resolveHref(const std::string& base, const std::string& href) {
  const std::string resolved = resolveHrefAsGiven(base, href);
  if (resolved.empty()) return resolved;
  const std::size_t slash = resolved.find('/', resolved.find("://") + 3);
  return resolved.substr(0, slash) + canonicalPath(resolved.substr(slash));
}

bool isMemberOf(const std::string& collection, const std::string& href) {
  const std::string given = resolveHrefAsGiven(collection, href);
  if (given.empty()) return false;
  const std::string path = pathOf(given);
  std::size_t start = 0;
  // Dot segments are looked for in decoded text, so "%2e%2e" is found as well. Without this,
  // "/cal/.." would pass the prefix test below as a member of "/cal/".
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string segment = decodePercent(
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (segment == "." || segment == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  const std::string member = resolveHref(collection, href);
  std::string base = resolveHref(collection, pathOf(collection));
  if (member.empty() || base.empty()) return false;
  // The slash keeps "/cal" from matching "/calendar".
  if (base.back() != '/') base += '/';
  // The member has to be longer than the base, so the collection itself is no member. Another
  // slash after the base means the href lies deeper, as "/cal/sub/1.ics" does.
  if (member.size() <= base.size() || member.compare(0, base.size(), base) != 0) return false;
  return member.find('/', base.size()) == std::string::npos;
}

std::string resolveHrefAsGiven(const std::string& base, const std::string& href) {
  ParsedUrl b;
  std::string why;
  if (!checkServerUrl(base, &b, &why)) return "";
  if (href.find("://") != std::string::npos) {
    ParsedUrl h;
    if (!checkServerUrl(href, &h, &why) || originOf(h) != originOf(b)) return "";
    return href;
  }
  if (href.empty()) return "";
  if (href[0] == '/') return originOf(b) + href;
  // A relative reference: against the directory of the base path.
  std::string dir = b.path.substr(0, b.path.rfind('/') + 1);
  return originOf(b) + dir + href;
}

std::string encodePathSegment(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Bytes are encoded one by one, so a two-byte UTF-8 letter such as C3 BC becomes "%C3%BC".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Decodes in one pass, so "%2540" becomes "%40" and not "@". A percent sign without two hex digits
// after it is kept as it stands.
std::string decodePercent(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}
