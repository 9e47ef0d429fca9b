/*
 * Checks both directions of the DAV XML code: server answers parsed into a Multistatus, and
 * request bodies built as text. The parsing tests feed literal XML and look at the entries, the
 * sync token or the reason given for a refusal. The body tests search the built text for
 * fragments, so they do not depend on its exact layout.
 */
#include "sync/dav_xml.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// One answer holds the three kinds of response: a changed event, a removed one and a collection.
TEST(DavAnswers, SyncCollectionWithChangesRemovalsAndToken) {
  const std::string body =
      "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
      "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
      "<d:response><d:href>/a/1.ics</d:href><d:propstat><d:prop><d:getetag>\"e1\"</d:getetag>"
      "<c:calendar-data>BEGIN:VCALENDAR&#13;\nEND:VCALENDAR</c:calendar-data></d:prop>"
      "<d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
      "<d:propstat><d:prop><d:displayname/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status>"
      "</d:propstat></d:response>"
      "<d:response><d:href> /a/2.ics </d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>"
      "<d:response><d:href>/a/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
      "<c:calendar/></d:resourcetype><d:displayname>R\xC3\xA4ume</d:displayname></d:prop>"
      "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
      "<d:sync-token>tok-7</d:sync-token></d:multistatus>";
  Multistatus ms;
  std::string why;
  ASSERT_TRUE(parseMultistatus(body, &ms, &why)) << why;
  ASSERT_EQ(ms.entries.size(), 3u);
  EXPECT_EQ(ms.syncToken, "tok-7");
  EXPECT_EQ(ms.entries[0].etag, "\"e1\"");
  // The first response also has a 404 propstat for a property the server lacks; the entry must
  // still report 200.
  EXPECT_EQ(ms.entries[0].status, 200);
  // XML parsers turn a literal CR LF into LF, so the body writes the CR as `&#13;`, which survives
  // parsing.
  EXPECT_EQ(ms.entries[0].calendarData, "BEGIN:VCALENDAR\r\nEND:VCALENDAR");
  // The href has blanks around it in the body and must come out trimmed.
  EXPECT_EQ(ms.entries[1].href, "/a/2.ics");
  EXPECT_EQ(ms.entries[1].status, 404);
  EXPECT_TRUE(ms.entries[2].isCalendar);
  EXPECT_EQ(ms.entries[2].displayName, "R\xC3\xA4ume");
}

// Covers an empty answer, XML cut off in the middle, well-formed HTML such as a login page, and
// bytes that are not XML. Each must also give a reason.
TEST(DavAnswers, BrokenOrForeignAnswersAreRefused) {
  for (const char* body : {"", "<d:multistatus xmlns:d=\"DAV:\"><d:response>",
                           "<html><body>Anmeldung</body></html>", "\x01\x02garbage"}) {
    Multistatus ms;
    std::string why;
    EXPECT_FALSE(parseMultistatus(body, &ms, &why)) << body;
    EXPECT_FALSE(why.empty());
  }
}

TEST(DavAnswers, ExternalEntitiesAreNotRead) {
  TempDir dir;
  const std::string secret = dir.path() + "secret.txt";
  std::ofstream(secret) << "GEHEIM";
  const std::string body = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file://" +
                           secret + "\">]><d:multistatus xmlns:d=\"DAV:\"><d:response>"
                           "<d:href>/a</d:href><d:propstat><d:prop><d:displayname>&x;"
                           "</d:displayname></d:prop></d:propstat></d:response></d:multistatus>";
  Multistatus ms;
  std::string why;
  // Refusing the document and parsing it without the entity both pass; what matters is that the
  // file's content does not reach a display name.
  if (parseMultistatus(body, &ms, &why)) {
    for (const DavEntry& e : ms.entries) EXPECT_EQ(e.displayName.find("GEHEIM"), std::string::npos);
  }
}

TEST(DavBodies, TextIsEscapedAndNamespacesSet) {
  const std::string mk = mkcalendarBody("Raum <1> & \"2\"");
  // The quotes stay as they are, since in element text only the markup characters need escaping.
  EXPECT_NE(mk.find("Raum &lt;1&gt; &amp; \"2\""), std::string::npos) << mk;
  EXPECT_NE(mk.find("urn:ietf:params:xml:ns:caldav"), std::string::npos);
  Multistatus ms;
  std::string why;
  const std::string get = multigetBody({"/a/x&y.ics"});
  EXPECT_NE(get.find("/a/x&amp;y.ics"), std::string::npos) << get;
  // An empty token, as in a first sync, must still produce the sync-token element.
  EXPECT_NE(syncCollectionBody("").find("sync-token"), std::string::npos);
}

}  // namespace
