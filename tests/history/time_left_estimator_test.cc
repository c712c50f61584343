/*
 * Checks the estimate of the minutes of battery left, its rounding and its wording. The estimate
 * helper replays entries into a DischargeHistory, takes the current session and past rates of
 * headset H from it, and passes both to TimeLeftEstimator::minutesLeft with the level shown and
 * the time. The result is a rate in minutes per level times the levels left: as many whole ones as
 * the code says, plus the unused part of the present one. Two completed steps give a session its
 * own rate; with fewer, the median of past sessions serves.
 */
#include "history/time_left_estimator.h"

#include <gtest/gtest.h>

#include "history/discharge_history.h"
#include "history/history_test_support.h"

namespace quillby {
namespace {

using namespace HistoryTestSupport;
using Kind = HistoryEntry::Kind;

// A headset's history, and the estimate at a moment with a level code shown.
struct Case {
  std::string what;
  std::vector<HistoryEntry> entries;
  double nowMinutes;
  int level;
  // Empty means that no estimate may be given, which is not the same as 0 minutes.
  std::optional<double> minutes;  // unrounded
};

// A session that drains a step every 48 minutes from code 9, entered at `start`: readings of 9,
// then 8 at start + 30, and one step every 48 minutes down to `down`.
std::vector<HistoryEntry> drain(double start, int down, double stepMinutes = 48) {
  std::vector<HistoryEntry> entries{on(start), reading(start, 9)};
  // Level 9 gets 30 minutes, unlike the later steps, because its beginning is not known and it
  // must not count. If it did, drain(0, 6) would average 42 minutes instead of 48.
  double time = start + 30;
  for (int level = 8; level >= down; --level, time += stepMinutes) {
    entries.push_back(reading(time, level));
  }
  return entries;
}

// The history takes entries one after another, so the callers list the parts by time.
std::vector<HistoryEntry> join(std::vector<std::vector<HistoryEntry>> parts) {
  std::vector<HistoryEntry> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::optional<double> estimate(const std::vector<HistoryEntry>& entries, double nowMinutes,
                               int level) {
  DischargeHistory history;
  for (const auto& entry : entries) history.add(entry);
  // Points to the session held for the headset, so history has to stay alive until minutesLeft
  // returns.
  const auto* current = history.current("H");
  if (!current) return std::nullopt;
  return TimeLeftEstimator::minutesLeft(*current, history.pastRates("H"), level, at(nowMinutes));
}

TEST(TimeLeftEstimatorTest, EstimatesFromTheSessionAndThePastOnes) {
  // 9 at 0, 8 at 30, 7 at 78, 6 at 126: two completed steps of 48 minutes.
  const auto steady = drain(0, 6);
  // At 150, 24 of level 6's 48 minutes are gone, which leaves 6.5 steps. At 226 the level has
  // outlasted its 48, so its share is 0, not negative. With time off, level 8 counts 30 to 50 and
  // 170 to 198, again 48. Where the level's start is unknown, as after charging, half a step is
  // taken. Past rates of 40, 48 and 100 give the median 48, where a mean would give about 63.
  const std::vector<Case> cases = {
      {"no history", {}, 0, 9, std::nullopt},
      {"one reading", {on(0), reading(0, 9)}, 10, 9, std::nullopt},
      {"one completed step is not yet a rate", drain(0, 7), 78, 7, std::nullopt},
      {"steady drain, a level just entered: 6 whole steps and all of this one", steady, 126, 6,
       7 * 48.0},
      {"steady drain, half way through the level", steady, 150, 6, 6.5 * 48},
      {"a level held longer than the rate counts as used up, not less", steady, 126 + 100, 6,
       6 * 48.0},
      {"the code shown differs from the session's: half a step of it", steady, 130, 5, 5.5 * 48},
      {"the last level, just entered", drain(0, 0), 30 + 8 * 48, 0, 48},
      {"a step that takes twice as long: the mean of the steps",
       {on(0), reading(0, 9), reading(30, 8), reading(78, 7), reading(174, 6)},
       174,
       6,
       7 * 72.0},
      {"time off does not count: 20 + 28 minutes on in level 8",
       {on(0), reading(0, 9), reading(30, 8), off(50), on(170), reading(171, 8), reading(198, 7),
        reading(246, 6)},
       246,
       6,
       7 * 48.0},
      {"a drop seen first after coming on happened while off: its level's start is not known",
       {on(0), reading(0, 9), reading(30, 8), reading(78, 7), off(90), on(300), reading(300, 6),
        reading(348, 5), reading(396, 4)},
       396,
       4,
       5 * 48.0},
      {"a reading before the dongle said the headset is on: its drops are still watched",
       {global(0, Kind::dongleArrived), reading(0, 9), on(1), reading(30, 8), reading(78, 7),
        reading(126, 6)},
       126,
       6,
       7 * 48.0},
      {"a gap in the record leaves the step it falls in out",
       join({drain(0, 6),
             {global(130, Kind::recorderStopped), global(200, Kind::recorderStarted),
              reading(201, 6), reading(230, 5)}}),
       230, 5, 6 * 48.0},
      {"one past session, after charging: its rate, half of the first level",
       join({drain(0, 5), {off(300), on(400), reading(400, 9)}}), 400, 9, 9.5 * 48},
      {"the median of past sessions",
       join({drain(0, 5, 40),
             {off(300)},
             drain(400, 5, 48),
             {off(700)},
             drain(800, 5, 100),
             {off(1400)},
             {on(1500), reading(1500, 8)}}),
       1500, 8, 8.5 * 48},
      {"a session with two steps of its own uses them",
       join({drain(0, 5, 40), {off(300)}, drain(400, 5, 60)}), 400 + 30 + 3 * 60, 5, 6 * 60.0},
      {"a headset of its own: another's sessions do not count",
       join({{reading(0, 9, "other"), reading(30, 8, "other"), reading(78, 7, "other"),
              reading(126, 6, "other")},
             {on(200), reading(200, 9)}}),
       200, 9, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = estimate(c.entries, c.nowMinutes, c.level);
    // A mismatch ends the whole test, so later cases do not run. Past this point got and c.minutes
    // are both set or both empty, which makes the two dereferences below valid.
    ASSERT_EQ(got.has_value(), c.minutes.has_value()) << c.what;
    if (got) {
      EXPECT_NEAR(*got, *c.minutes, 1e-6) << c.what;
    }
  }
}

TEST(TimeLeftEstimatorTest, AClockSetBackNeverGivesANegativeStep) {
  // 9 at 0, 8 at 30, 7 at 78 (a step of 48), then the clock goes back an hour: 6 at 20 and 5 at
  // 68. Neither the step across the jump (-58) nor the one that began at it counts, until 4 at
  // 116 completes a step of 48 in the new time.
  const std::vector<HistoryEntry> entries{on(0),          reading(0, 9),  reading(30, 8),
                                          reading(78, 7), reading(20, 6), reading(68, 5)};
  // One usable step so far, the 48 minutes of level 8, is not enough for a rate.
  EXPECT_EQ(estimate(entries, 68, 5), std::nullopt);
  auto more = entries;
  more.push_back(reading(116, 4));
  const auto got = estimate(more, 116, 4);
  ASSERT_TRUE(got);
  // Levels 8 and 5 each took 48 minutes. Level 4 is entered at this very moment, so it counts
  // whole along with the four below it.
  EXPECT_NEAR(*got, 5 * 48.0, 1e-6);
  // Now before the level's start (the clock went back since): half a step.
  EXPECT_NEAR(*estimate(more, 100, 4), 4.5 * 48, 1e-6);
}

TEST(TimeLeftEstimatorTest, MedianOfRates) {
  // The middle is found by size, so the input need not be sorted: 4, 1, 9, 5 is ordered as 1, 4,
  // 5, 9 and an even count averages 4 and 5. No rates give no median rather than 0.
  const std::vector<std::pair<std::vector<double>, std::optional<double>>> cases = {
      {{}, std::nullopt}, {{5}, 5}, {{9, 1, 5}, 5}, {{4, 1, 9, 5}, 4.5}};
  for (const auto& [rates, expected] : cases) {
    EXPECT_EQ(TimeLeftEstimator::median(rates), expected);
  }
}

TEST(TimeLeftEstimatorTest, RoundsAndWritesAsAbout) {
  // Below two hours the value goes to the nearest 10 minutes, with 10 as the least; from there on
  // to the nearest 30. A half goes up: 45 becomes 50 and 135 becomes 150, while 134 falls to 120.
  // 119.9 must read as 2 h, not as 1 h 60 min.
  const std::vector<std::tuple<double, int, std::string>> cases = {
      {0, 10, "about 10 min"},
      {4, 10, "about 10 min"},
      {44.9, 40, "about 40 min"},
      {45, 50, "about 50 min"},
      {60, 60, "about 1 h"},
      {84, 80, "about 1 h 20 min"},
      {114.9, 110, "about 1 h 50 min"},
      {115, 120, "about 2 h"},
      {119.9, 120, "about 2 h"},
      {134, 120, "about 2 h"},
      {135, 150, "about 2 h 30 min"},
      {336, 330, "about 5 h 30 min"},
      {312, 300, "about 5 h"},
      {1000, 990, "about 16 h 30 min"},
  };
  for (const auto& [minutes, rounded, text] : cases) {
    EXPECT_EQ(TimeLeftEstimator::roundedMinutes(minutes), rounded) << minutes;
    // The text is made from the rounded value, so rounding has to come first.
    EXPECT_EQ(TimeLeftEstimator::aboutText(rounded, {}), text) << minutes;
  }
}

}  // namespace
}  // namespace quillby
