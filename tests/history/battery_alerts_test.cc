#include "history/battery_alerts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillby {
namespace {

// The percentages shown at each render with a threshold, and what was told at which render:
// "L" the low notification, "C" the critical one.
struct Case {
  std::string what;
  int lowPercent;
  std::vector<std::optional<int>> percents;
  std::vector<std::string> told;
};

TEST(BatteryAlertsTest, EachOnceACrossing) {
  const auto none = std::nullopt;
  const std::vector<Case> cases = {
      {"never low", 20, {none, 100, 50, 30, 21}, {}},
      {"falls to the default 20, then to 10", 20, {none, 40, 30, 20, 20, 10, 10}, {"3L", "5C"}},
      {"a threshold of 40", 40, {60, 50, 40, 30}, {"2L"}},
      {"a threshold of 10: one notification, the critical one", 10, {30, 20, 10, 10}, {"2C"}},
      {"falls past both at once: the critical one says it all", 30, {60, 10, 10}, {"1C"}},
      {"the first reading low", 20, {none, 20, 20}, {"1L"}},
      {"none at start when the first reading is above", 20, {none, 50}, {}},
      {"re-armed above each threshold only",
       20,
       {20, 10, 20, 10, 30, 20, 10},
       {"0L", "1C", "3C", "5L", "6C"}},
      {"unknown readings (off, stale, not understood) change nothing",
       20,
       {20, none, 20, none, 10, none, 10},
       {"0L", "4C"}},
  };
  for (const auto& c : cases) {
    BatteryAlerts alerts;
    std::vector<std::string> told;
    for (std::size_t i = 0; i < c.percents.size(); ++i) {
      if (const auto notice = alerts.update(c.percents[i], {c.lowPercent, true})) {
        told.push_back(std::to_string(i) + (notice->critical ? "C" : "L"));
      }
    }
    EXPECT_EQ(told, c.told) << c.what;
  }
}

TEST(BatteryAlertsTest, ThresholdChangesAndNotificationsOff) {
  BatteryAlerts alerts;
  EXPECT_EQ(alerts.update(30, {20, true}), std::nullopt);
  // Raised above the level shown: the user wants to know now.
  EXPECT_EQ(alerts.update(30, {40, true}), BatteryAlerts::lowNotice(30));
  EXPECT_EQ(alerts.update(30, {40, true}), std::nullopt);
  // Notifications off: crossings count, nothing is told, nor later for them.
  EXPECT_EQ(alerts.update(10, {40, false}), std::nullopt);
  EXPECT_EQ(alerts.update(10, {40, true}), std::nullopt);
}

}  // namespace
}  // namespace quillby
