// The store's zone: TZ when it names a zone, the fallback Europe/Berlin when
// it names none, and libical's zone data behind every name.
#include "ical/local_time_zone.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// Sets TZ for the length of one test and puts the environment back at its end, so that one case's
// zone doesn't reach the tests that run after it in the same process.
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    // The old value is copied before setenv runs, because setenv may overwrite the storage getenv
    // points to.
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", value, 1);
  }
  ~ScopedTz() {
    // had_ tells an unset TZ from an empty one: a TZ that was unset is removed again, not set to
    // an empty string.
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

struct ZoneCase {
  const char* tz;
  const char* zone;
};

// GoogleTest finds this by argument-dependent lookup and prints the TZ text of a failing case
// instead of the struct's raw bytes.
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.tz; }

class LocalTimeZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LocalTimeZone, FollowsTzOrFallsBackToBerlin) {
  ScopedTz tz(GetParam().tz);
  EXPECT_EQ(localZoneName(), GetParam().zone);
  icaltimezone* zone = localTimeZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zoneTzid(zone), GetParam().zone);
}

// A leading colon is dropped, so ":America/New_York" names New York. A POSIX rule such as
// "CET-1CEST", a path and an unknown name all end at the fallback.
INSTANTIATE_TEST_SUITE_P(Names, LocalTimeZone,
                         ::testing::Values(ZoneCase{"Europe/Berlin", "Europe/Berlin"},
                                           ZoneCase{":America/New_York", "America/New_York"},
                                           ZoneCase{"UTC", "UTC"},
                                           ZoneCase{"CET-1CEST", "Europe/Berlin"},
                                           ZoneCase{"../../etc/passwd", "Europe/Berlin"},
                                           ZoneCase{"Mars/Olympus_Mons", "Europe/Berlin"}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                           std::string name;
                           // GoogleTest wants letters, digits and underscores in these names, so
                           // ":America/New_York" becomes "_America_New_York". The cast keeps
                           // isalnum defined where char is signed and negative.
                           for (char c : std::string(info.param.tz))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(LocalTimeZoneData, KnowsTheSummerTimeOfBerlin) {
  // 30 March 2025, 01:00 UTC is 03:00 in Berlin: the clocks went forward.
  icaltimetype t = icaltime_from_string("20250330T010000Z");
  t = icaltime_convert_to_zone(t, zoneByName("Europe/Berlin"));
  EXPECT_EQ(t.hour, 3);
  EXPECT_EQ(zoneByName("Nowhere/Nothing"), nullptr);
}

// The TZIDs of foreign files without VTIMEZONE: Olson names, names behind
// a path prefix, Windows names through ICU's table; anything else none.
TEST(ForeignTzid, MapsToItsOlsonZone) {
  const struct {
    const char* tzid;
    const char* zone;  // "" for none
  } cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {"/mozilla.org/20070129_1/Europe/Berlin", "Europe/Berlin"},
      {"/freeassociation.sourceforge.net/Tzfile/America/New_York", "America/New_York"},
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"Eastern Standard Time", "America/New_York"},
      {"GMT Standard Time", "Europe/London"},
      {"Tokyo Standard Time", "Asia/Tokyo"},
      {"Mars Standard Time", ""},
      {"../../etc/passwd", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    icaltimezone* zone = zoneForTzid(c.tzid);
    // An empty zone in the table stands for a null result, so zoneTzid is reached with a real zone
    // only.
    if (!*c.zone) {
      EXPECT_EQ(zone, nullptr) << c.tzid;
    } else {
      ASSERT_NE(zone, nullptr) << c.tzid;
      EXPECT_EQ(zoneTzid(zone), c.zone) << c.tzid;
    }
  }
}

}  // namespace
