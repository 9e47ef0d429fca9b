#include "sync/sync_url.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
  const char* url;
  bool accepted;
  const char* why;  // part of the message of a refusal
};

class ServerUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ServerUrl, OnlyEncryptedOrLoopbackWithoutCredentials) {
  const UrlCase& c = GetParam();
  ParsedUrl parsed;
  std::string why;
  EXPECT_EQ(checkServerUrl(c.url, &parsed, &why), c.accepted) << c.url << ": " << why;
  if (!c.accepted) {
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerUrl,
    ::testing::Values(UrlCase{"https://dav.example.org/cal/", true, ""},
                      UrlCase{"https://dav.example.org:8443", true, ""},
                      UrlCase{"http://127.0.0.1:5232/user/", true, ""},
                      UrlCase{"http://127.1.2.3/", true, ""},
                      UrlCase{"http://localhost:8080/", true, ""},
                      UrlCase{"http://[::1]:5232/", true, ""},
                      UrlCase{"http://dav.example.org/", false, "nur zum eigenen Rechner"},
                      UrlCase{"http://128.0.0.1/", false, "nur zum eigenen Rechner"},
                      UrlCase{"http://localhost.example.org/", false, "nur zum eigenen Rechner"},
                      UrlCase{"https://anna:geheim@dav.example.org/", false, "Kennwort"},
                      UrlCase{"https://anna@dav.example.org/", false, "Benutzernamen"},
                      UrlCase{"ftp://dav.example.org/", false, "https://"},
                      UrlCase{"dav.example.org", false, "https://"},
                      UrlCase{"https://dav.example.org/a b", false, "Leer"},
                      UrlCase{"https://dav.example.org/?x=1", false, "Abfrage"},
                      UrlCase{"https://dav.example.org:99999/", false, "ung\xC3\xBCltig"},
                      UrlCase{"https:///cal/", false, "ung\xC3\xBCltig"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ServerHref, OneSpellingForEveryServer) {
  const std::string base = "http://127.0.0.1:5232/anna/";
  EXPECT_EQ(resolveHref(base, "/anna/cal/x%40y.ics"), "http://127.0.0.1:5232/anna/cal/x%40y.ics");
  EXPECT_EQ(resolveHref(base, "/anna/cal/x@y.ics"), "http://127.0.0.1:5232/anna/cal/x%40y.ics");
  EXPECT_EQ(resolveHref(base, "cal/"), "http://127.0.0.1:5232/anna/cal/");
  EXPECT_EQ(resolveHref(base, "http://127.0.0.1:5232/anna/a.ics"), "http://127.0.0.1:5232/anna/a.ics");
  // Another host is never followed.
  EXPECT_EQ(resolveHref(base, "http://127.0.0.2:5232/anna/a.ics"), "");
  EXPECT_EQ(resolveHref(base, "https://evil.example.org/a.ics"), "");
}

struct MemberCase {
  const char* href;
  bool member;
};

class CollectionMember : public ::testing::TestWithParam<MemberCase> {};

TEST_P(CollectionMember, OnlyDirectlyInsideTheCollection) {
  const std::string collection = "http://127.0.0.1:5232/anna/cal/";
  EXPECT_EQ(isMemberOf(collection, GetParam().href), GetParam().member) << GetParam().href;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CollectionMember,
    ::testing::Values(MemberCase{"/anna/cal/a.ics", true},
                      MemberCase{"a.ics", true},
                      MemberCase{"/anna/cal/x%40y.ics", true},
                      MemberCase{"http://127.0.0.1:5232/anna/cal/a.ics", true},
                      MemberCase{"/elsewhere/secret.ics", false},
                      MemberCase{"/anna/other/a.ics", false},
                      MemberCase{"/anna/cal/../secret.ics", false},
                      MemberCase{"/anna/cal/%2E%2E/secret.ics", false},
                      MemberCase{"/anna/cal/./a.ics", false},
                      MemberCase{"/anna/cal/sub/a.ics", false},
                      MemberCase{"/anna/cal/", false},
                      MemberCase{"/anna/calendar/a.ics", false},
                      MemberCase{"http://127.0.0.2:5232/anna/cal/a.ics", false},
                      MemberCase{"https://127.0.0.1:5232/anna/cal/a.ics", false},
                      MemberCase{"", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
