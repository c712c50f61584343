/*
 * Feeds sequences of displayed percentages to the alert and checks at which of them a notification
 * is due.
 */
#include "app/low_battery_alert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillby {
namespace {

// The percentages shown at each render, and at which renders a notification is due.
struct Case {
  // Named in the failure message, since one test runs all the cases.
  std::string what;
  std::vector<std::optional<int>> percents;
  // Indexes into percents, counted from 0.
  std::vector<std::size_t> notifiedAt;
};

TEST(LowBatteryAlertTest, TellsOncePerFallToTheLowLevel) {
  const auto none = std::nullopt;
  // 20 is low and 21 is not. In 30, 20, 30, 20 the alert fires at 1, is re-armed by the 30 at 2
  // and fires again at 3; an unknown value neither fires nor re-arms it.
  const std::vector<Case> cases = {
      {"never low", {none, 100, 50, 30, 21}, {}},
      {"falls to 20", {none, 40, 30, 20}, {3}},
      {"falls past 20 at once", {60, 10}, {1}},
      {"stays low", {30, 20, 20, 10, 20}, {1}},
      {"the first reading is low", {none, none, 20, 20}, {2}},
      {"low, back up, low again", {30, 20, 30, 20}, {1, 3}},
      {"charging past the level re-arms it", {20, 21, 20, 100, 10}, {0, 2, 4}},
      {"an unknown reading changes nothing", {20, none, 20, none, none, 10}, {0}},
      {"unknown between above and low", {50, none, 20}, {2}},
      {"nothing known", {none, none}, {}},
  };
  for (const auto& c : cases) {
    // A new alert for each case, since it remembers between updates whether it has already told.
    LowBatteryAlert alert;
    std::vector<std::size_t> notified;
    for (std::size_t i = 0; i < c.percents.size(); ++i) {
      if (alert.update(c.percents[i])) notified.push_back(i);
    }
    EXPECT_EQ(notified, c.notifiedAt) << c.what;
  }
}

}  // namespace
}  // namespace quillby
