#include "clock/clock_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace quillby {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

system_clock::time_point at(std::int64_t secondsSinceEpoch) {
  return system_clock::time_point(seconds(secondsSinceEpoch));
}

TEST(ClockText, WritesTimesOfDayAndInstantsInUtc) {
  const struct {
    std::int64_t when;
    std::string timeOfDay;
    std::string iso;
  } cases[] = {
      {1767268800, "12:00:00", "2026-01-01T12:00:00Z"},
      {1767268800 + 11 * 3600 + 59 * 60 + 59, "23:59:59", "2026-01-01T23:59:59Z"},
      {0, "00:00:00", "1970-01-01T00:00:00Z"},
      // Before the epoch the day still starts at midnight.
      {-1, "23:59:59", "1969-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) {
    // The streamed seconds tell which row failed.
    EXPECT_EQ(ClockText::utcTimeOfDay(at(c.when)), c.timeOfDay) << c.when;
    EXPECT_EQ(ClockText::isoUtc(at(c.when)), c.iso) << c.when;
  }
}

TEST(ClockText, LocalTimeOfDayHasSecondsInTheCLocale) {
  const std::string text = ClockText::localTimeOfDay(at(1767268800));
  // Stops here on a wrong length, since substr throws when it starts past the end.
  ASSERT_EQ(text.size(), 8u) << text;
  EXPECT_EQ(text.substr(2, 1) + text.substr(5, 1), "::");
  // Noon UTC is a full hour in zones offset by whole hours, so 13:00:00 at +1 leaves "00:00".
  EXPECT_EQ(text.substr(3), "00:00");
}

// The zone as a POSIX rule, which needs no time zone data on the machine: Central European time,
// an hour ahead in winter and two in summer.
TEST(ClockText, TheLocalOffsetFollowsTheZoneAndItsSummerTime) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const auto winter = ClockText::localUtcOffset(at(1767268800));                // 2026-01-01
  const auto summer = ClockText::localUtcOffset(at(1767268800 + 181 * 86400));  // 2026-07-01
  if (saved) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(winter, std::chrono::hours(1));
  EXPECT_EQ(summer, std::chrono::hours(2));
  EXPECT_EQ(ClockText::noUtcOffset(at(1767268800)), seconds(0));
}

}  // namespace
}  // namespace quillby
