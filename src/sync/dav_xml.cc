/*
 * Builds XML request bodies and reads multistatus answers with libxml2. The body functions fill a
 * Builder, which owns the document and the two namespaces, and return its text as UTF-8.
 * parseMultistatus walks the answer's top level and makes one DavEntry of each response that has
 * an href, with readProp copying the properties out of its successful propstat blocks. Elements
 * are matched through is() by namespace and local name, and the strings are copied out before the
 * document is freed.
 */
#include "sync/dav_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char kDav[] = "DAV:";
const char kCalDav[] = "urn:ietf:params:xml:ns:caldav";

using XmlChars = const xmlChar*;
XmlChars x(const char* s) { return reinterpret_cast<XmlChars>(s); }

// Compares the namespace URI, not the prefix, since servers choose prefixes freely: <D:href>,
// <d:href> and <href xmlns="DAV:"> all match. A null node, a text node or an element without a
// namespace gives false.
bool is(const xmlNode* node, const char* ns, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// libxml2 returns a newly allocated copy of all text below the node, which has to be released with
// xmlFree once it is in the string.
std::string textOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string out = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return out;
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// "HTTP/1.1 404 Not Found" -> 404.
int statusCode(const std::string& line) {
  // Without a space, or without a number behind it, the result is 0, which parseMultistatus treats
  // as "no status given".
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return 0;
  return std::atoi(line.c_str() + space + 1);
}

// Looks only at direct children and returns the first match; a null parent gives null.
const xmlNode* child(const xmlNode* parent, const char* ns, const char* name) {
  for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
    if (is(c, ns, name)) return c;
  return nullptr;
}

std::string hrefIn(const xmlNode* parent) {
  const xmlNode* h = child(parent, kDav, "href");
  return h ? trimmed(textOf(h)) : "";
}

// Copies the known properties of one prop element and ignores the others. Tags, tokens and hrefs
// are trimmed because servers may indent them, while the display name and the calendar data keep
// their white space. Fields whose property is absent stay as they were, so several propstat blocks
// can add to the same entry.
void readProp(const xmlNode* prop, DavEntry* e) {
  for (const xmlNode* p = prop->children; p; p = p->next) {
    if (is(p, kDav, "getetag")) e->etag = trimmed(textOf(p));
    else if (is(p, kDav, "displayname")) e->displayName = textOf(p);
    else if (is(p, kDav, "sync-token")) e->syncToken = trimmed(textOf(p));
    else if (is(p, kCalDav, "calendar-data")) e->calendarData = textOf(p);
    else if (is(p, kDav, "current-user-principal")) e->principalHref = hrefIn(p);
    else if (is(p, kCalDav, "calendar-home-set")) e->calendarHomeHref = hrefIn(p);
    else if (is(p, kDav, "resourcetype")) {
      e->isCollection = child(p, kDav, "collection") != nullptr;
      e->isCalendar = child(p, kCalDav, "calendar") != nullptr;
    }
  }
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// A document under construction with the DAV: namespace as "D" and CalDAV
// as "C" on its root.
class Builder {
 public:
  // Both namespaces are declared on the root so that children can use them without declaring them
  // again. `davRoot` picks the root's own one: true gives <D:propfind>, false <C:mkcalendar>.
  Builder(bool davRoot, const char* rootName) {
    doc_.reset(xmlNewDoc(x("1.0")));
    root_ = xmlNewNode(nullptr, x(rootName));
    xmlDocSetRootElement(doc_.get(), root_);
    dav_ = xmlNewNs(root_, x(kDav), x("D"));
    cal_ = xmlNewNs(root_, x(kCalDav), x("C"));
    xmlSetNs(root_, davRoot ? dav_ : cal_);
  }
  xmlNode* root() { return root_; }
  xmlNode* dav(xmlNode* parent, const char* name, const std::string& text = "") {
    // xmlNewTextChild escapes the text, which xmlNewChild does not do fully: a name like "A & B"
    // is written as "A &amp; B". Display names, tokens and hrefs from outside depend on this.
    return xmlNewTextChild(parent, dav_, x(name), text.empty() ? nullptr : x(text.c_str()));
  }
  xmlNode* cal(xmlNode* parent, const char* name) {
    return xmlNewChild(parent, cal_, x(name), nullptr);
  }
  std::string text() {
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc_.get(), &buffer, &size, "UTF-8");
    std::string out(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    return out;
  }

 private:
  // Owns the whole tree; the pointers below, and the nodes that dav() and cal() return, point into
  // it and end with the Builder.
  std::unique_ptr<xmlDoc, DocFree> doc_;
  xmlNode* root_ = nullptr;
  xmlNs* dav_ = nullptr;
  xmlNs* cal_ = nullptr;
};

// The bool of each pair selects the namespace, true for DAV: and false for CalDAV.
std::string propfind(std::initializer_list<std::pair<bool, const char*>> props) {
  Builder b(true, "propfind");
  xmlNode* prop = b.dav(b.root(), "prop");
  for (const auto& [dav, name] : props) dav ? b.dav(prop, name) : b.cal(prop, name);
  return b.text();
}

void silentErrors(void*, const char*, ...) {}

}  // namespace

bool parseMultistatus(const std::string& body, Multistatus* out, std::string* why) {
  *out = Multistatus();
  // Keeps libxml2 from printing its messages to stderr. The handler stays installed after the
  // call.
  xmlSetGenericErrorFunc(nullptr, &silentErrors);
  // No recovery option is given, so a body that is not well-formed yields a null document rather
  // than a partial tree. "answer.xml" is merely a label for the parser; no such file is opened.
  std::unique_ptr<xmlDoc, DocFree> doc(
      xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root) {
    *why = "Die Antwort des Servers ist kein g\xC3\xBCltiges XML.";
    return false;
  }
  if (!is(root, kDav, "multistatus")) {
    *why = "Die Antwort des Servers ist keine WebDAV-Statusliste (multistatus).";
    return false;
  }
  for (const xmlNode* r = root->children; r; r = r->next) {
    if (is(r, kDav, "sync-token")) {
      out->syncToken = trimmed(textOf(r));
      continue;
    }
    if (!is(r, kDav, "response")) continue;
    DavEntry e;
    e.href = hrefIn(r);
    // An entry without an href could not be tied to any resource.
    if (e.href.empty()) continue;
    // Replaces the default of 200 by 0, meaning "not known yet". The response's own status comes
    // first: a member reported as 404 without any propstat keeps 404.
    e.status = 0;
    if (const xmlNode* s = child(r, kDav, "status")) e.status = statusCode(textOf(s));
    for (const xmlNode* ps = r->children; ps; ps = ps->next) {
      if (!is(ps, kDav, "propstat")) continue;
      const xmlNode* s = child(ps, kDav, "status");
      // A propstat without a status counts as successful. If getetag comes with 200 and
      // displayname with 404, the entry gets status 200 and its etag, and displayName stays empty.
      const int code = s ? statusCode(textOf(s)) : 200;
      if (code != 200) continue;
      if (e.status == 0) e.status = 200;
      if (const xmlNode* prop = child(ps, kDav, "prop")) readProp(prop, &e);
    }
    // Reached with 0 when no propstat succeeded, for instance when all requested properties are
    // 404: the resource is there, it just lacks them.
    if (e.status == 0) e.status = 200;
    out->entries.push_back(std::move(e));
  }
  return true;
}

std::string propfindPrincipalBody() {
  return propfind({{true, "current-user-principal"}, {false, "calendar-home-set"}});
}

std::string propfindCollectionsBody() {
  return propfind({{true, "resourcetype"}, {true, "displayname"}, {true, "sync-token"},
                   {true, "getetag"}});
}

std::string propfindEtagsBody() { return propfind({{true, "getetag"}, {true, "resourcetype"}}); }

// The properties of the new calendar sit in set/prop, as in a PROPPATCH. The display name is in
// DAV:, the component set in CalDAV.
std::string mkcalendarBody(const std::string& displayNameUtf8) {
  Builder b(false, "mkcalendar");
  xmlNode* set = b.dav(b.root(), "set");
  xmlNode* prop = b.dav(set, "prop");
  b.dav(prop, "displayname", displayNameUtf8);
  xmlNode* components = b.cal(prop, "supported-calendar-component-set");
  xmlNode* comp = b.cal(components, "comp");
  xmlNewProp(comp, x("name"), x("VEVENT"));
  return b.text();
}

std::string syncCollectionBody(const std::string& token) {
  Builder b(true, "sync-collection");
  b.dav(b.root(), "sync-token", token);
  // Level 1 limits the report to direct members of the collection.
  b.dav(b.root(), "sync-level", "1");
  xmlNode* prop = b.dav(b.root(), "prop");
  b.dav(prop, "getetag");
  return b.text();
}

std::string multigetBody(const std::vector<std::string>& hrefs) {
  Builder b(false, "calendar-multiget");
  xmlNode* prop = b.dav(b.root(), "prop");
  b.dav(prop, "getetag");
  b.cal(prop, "calendar-data");
  // The hrefs are escaped for XML only and not percent-encoded, so they can be passed on as
  // DavEntry::href holds them.
  for (const std::string& h : hrefs) b.dav(b.root(), "href", h);
  return b.text();
}

