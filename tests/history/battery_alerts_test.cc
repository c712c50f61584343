#include "history/battery_alerts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillby {
namespace {

// The percentages shown at each render with a threshold, and what was told at which render:
// "L" the low notification, "C" the critical one, "W" what is still shown withdrawn.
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
       {"0L", "1C", "3C", "4W", "5L", "6C"}},
      {"back above the threshold withdraws the warning, once",
       20,
       {40, 20, 30, 40, 20},
       {"1L", "2W", "4L"}},
      {"above 10 but still low: the critical warning stays", 20, {10, 15, 25}, {"0C", "2W"}},
      {"unknown readings (off, stale, not understood) change nothing",
       20,
       {20, none, 20, none, 10, none, 10},
       {"0L", "4C"}},
  };
  for (const auto& c : cases) {
    BatteryAlerts alerts;
    std::vector<std::string> told;
    for (std::size_t i = 0; i < c.percents.size(); ++i) {
      const auto step = alerts.update(c.percents[i], {c.lowPercent, true});
      if (step.withdraw) told.push_back(std::to_string(i) + "W");
      if (step.notice) told.push_back(std::to_string(i) + (step.notice->critical ? "C" : "L"));
    }
    EXPECT_EQ(told, c.told) << c.what;
  }
}

TEST(BatteryAlertsTest, ThresholdChangesAndNotificationsOff) {
  BatteryAlerts alerts;
  EXPECT_EQ(alerts.update(30, {20, true}), AlertStep{});
  // Raised above the level shown: the user wants to know now.
  EXPECT_EQ(alerts.update(30, {40, true}).notice, BatteryAlerts::lowNotice(30));
  EXPECT_EQ(alerts.update(30, {40, true}), AlertStep{});
  // Lowered below it again: the warning no longer holds.
  EXPECT_EQ(alerts.update(30, {20, true}), AlertStep({std::nullopt, true}));
  // Notifications off: crossings count, nothing is told, nor later for them, nor withdrawn.
  EXPECT_EQ(alerts.update(10, {40, false}), AlertStep{});
  EXPECT_EQ(alerts.update(10, {40, true}), AlertStep{});
  EXPECT_EQ(alerts.update(50, {40, true}), AlertStep{});
}

}  // namespace
}  // namespace quillby
