/*
 * Tests the file that keeps copies of the server's texts. Each add appends a text and fills in a
 * reference, and a read needs the href together with that reference. Compacting moves the copies
 * and updates the references in the map it is given, so that map must hold the ones still in use.
 */
#include "sync/server_copies.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(ServerCopies, ACopyIsOnlyReadUnderItsOwnHrefAndEtag) {
  TempDir dir;
  const std::string path = dir.path() + kServerCopiesFileName;
  std::map<std::string, ServerCopyRef> refs;
  std::string why;
  {
    // The inner scope ends this object, so the reads below come from the file through a new one.
    ServerCopies copies(path);
    ASSERT_TRUE(copies.add("/cal/a.ics", "\"1\"", "BEGIN:VCALENDAR\r\nA\r\n", &refs["/cal/a.ics"], &why)) << why;
    // Same ETag as the first copy, so the ETag alone cannot expose the swapped reference below.
    ASSERT_TRUE(copies.add("/cal/b.ics", "\"1\"", "B", &refs["/cal/b.ics"], &why)) << why;
    ASSERT_TRUE(copies.sync(&why)) << why;
  }
  ServerCopies copies(path);
  std::string ics;
  ASSERT_TRUE(copies.read("/cal/a.ics", refs["/cal/a.ics"], &ics));
  EXPECT_EQ(ics, "BEGIN:VCALENDAR\r\nA\r\n");
  // A reference that points at another record, or names another ETag,
  // finds nothing rather than the wrong text.
  EXPECT_FALSE(copies.read("/cal/a.ics", refs["/cal/b.ics"], &ics));
  ServerCopyRef stale = refs["/cal/a.ics"];
  stale.etag = "\"2\"";
  EXPECT_FALSE(copies.read("/cal/a.ics", stale, &ics));
  ServerCopyRef beyond = refs["/cal/b.ics"];
  // Points past the end of this small file.
  beyond.offset += 1000;
  EXPECT_FALSE(copies.read("/cal/b.ics", beyond, &ics));
}

TEST(ServerCopies, CompactingKeepsTheLiveCopiesOnly) {
  TempDir dir;
  const std::string path = dir.path() + kServerCopiesFileName;
  ServerCopies copies(path);
  std::map<std::string, ServerCopyRef> refs;
  std::string why;
  const std::string big(300000, 'x');
  // Each round overwrites the same reference, so of eight texts of about 300 kB only the last,
  // ending in 7, is live.
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(copies.add("/cal/a.ics", std::to_string(i), big + std::to_string(i),
                           &refs["/cal/a.ics"], &why));
  ASSERT_TRUE(copies.add("/cal/b.ics", "b", "B", &refs["/cal/b.ics"], &why));
  ASSERT_TRUE(copies.compact(&refs, &why)) << why;
  // a.ics now lies at offset 0 with b.ics straight behind it.
  EXPECT_EQ(refs["/cal/b.ics"].offset, refs["/cal/a.ics"].length);
  std::string ics;
  ASSERT_TRUE(copies.read("/cal/a.ics", refs["/cal/a.ics"], &ics));
  EXPECT_EQ(ics, big + "7");
  ASSERT_TRUE(copies.read("/cal/b.ics", refs["/cal/b.ics"], &ics));
  EXPECT_EQ(ics, "B");
  // Appending goes on behind the compacted copies.
  ASSERT_TRUE(copies.add("/cal/c.ics", "c", "C", &refs["/cal/c.ics"], &why)) << why;
  ASSERT_TRUE(copies.read("/cal/c.ics", refs["/cal/c.ics"], &ics));
  EXPECT_EQ(ics, "C");
}

}  // namespace
