/*
 * Checks how long a full charge lasts, month by month, using made-up histories with known step
 * times. Entries go through FullChargeRuntime::stepsOf, which groups completed level steps by
 * headset; months then turns one headset's steps into calendar months up to a given now, and
 * latestTrusted, summary and text pick and word the result. The discharge, daily and join helpers
 * build the entries. The wording test skips entries and fills Month values by hand.
 */
#include "history/full_charge_runtime.h"

#include <gtest/gtest.h>

#include <functional>

#include "history/history_test_support.h"
#include "support/daily_discharges.h"

namespace quillby {
namespace {

using namespace HistoryTestSupport;
using FullChargeRuntime::Month;

// Minutes, the unit at() takes. Counted from noon on 1 January, day 30 is 31 January, day 58 is 28
// February and day 89 is 31 March, which is why the ranges below end on those days.
constexpr double day = 24 * 60;

std::vector<HistoryEntry> discharge(double start, double stepMinutes, int drops) {
  return testing::dailyDischarges(
      at(start), 1, [stepMinutes](int) { return stepMinutes; }, drops, "H");
}

// Days first to last (from 2026-01-01 12:00), one discharge each from full, its step as
// stepMinutes(day) says; drops - 1 steps each.
std::vector<HistoryEntry> daily(int first, int last, const std::function<double(int)>& stepMinutes,
                                int drops = 7, const std::string& headset = "H",
                                double minuteOfDay = 0) {
  // The helper counts its days from 0, so first is added back: in daily(11, 30, ...) index 0 asks
  // for day 11. Without that, a step time that changes over the year would start afresh with each
  // range.
  return testing::dailyDischarges(
      at(first * day + minuteOfDay), last - first + 1,
      [&stepMinutes, first](int d) { return stepMinutes(first + d); }, drops, headset);
}

// Ten levels of 48 minutes make 480, the 8 hours expected of a steady headset below.
double steady(int /*day*/) {
  return 48;
}

// Parts are appended in the order given, not sorted by time. In the cases with two headsets all of
// A's January comes before B's, so time goes back between the parts and steps must be kept apart
// by headset.
std::vector<HistoryEntry> join(std::vector<std::vector<HistoryEntry>> parts) {
  std::vector<HistoryEntry> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// What a month must show; a range for what depends on the spread.
struct Expected {
  std::string month;
  // Also decides whether the month may have minutes: the loop expects a value exactly when this is
  // true.
  bool trusted = false;
  std::optional<int> roundedMinutes{};
  // Both ends are included. Left empty, the share goes unchecked on a trusted month but must be
  // absent on an untrusted one.
  std::optional<std::pair<int, int>> percentBetween{};
  bool drop = false;
  // Compared for each month listed, so the default is a claim too: a trusted month needs 0 more.
  int dischargesNeeded = 0;
};

struct Case {
  std::string what;
  std::vector<HistoryEntry> entries;
  std::string headset;
  double nowMinutes;
  // Length of the whole list, which can exceed the months checked: the case of shrinking steps has
  // 12 and looks at three.
  std::size_t months;
  std::vector<Expected> expected;
};

TEST(FullChargeRuntimeTest, MeasuresEachMonthAgainstTheFirstTrustedOne) {
  // January averages day 15, about 47.6 minutes a step, and December day 349, about 38.8, which
  // makes some 82 %. The ranges below are set around a share of January's own average, not of the
  // 48 minutes of day 0.
  const auto wearing = [](int d) { return 48 * (1 - 0.2 * d / 365.0); };
  // Day 10 is replaced, not added, so each day still has one discharge. Its steps take 90 minutes
  // instead of 48, yet the month must still round to 480.
  const auto oddSession =
      join({daily(0, 9, steady), discharge(10 * day, 90, 7), daily(11, 30, steady)});
  // An unused month needs 8 discharges, so the five of days 0 to 4 leave 3 missing. With three
  // drops a discharge gives just two measured steps, and 31 of those in January still count for
  // nothing towards the 8. Day 45 is 15 February, so the last case lists two months though its
  // entries end in January.
  const std::vector<Case> cases = {
      {"a steady battery: ten levels of 48 minutes, the first and last from the others",
       daily(0, 30, steady),
       "H",
       30 * day,
       1,
       {{"2026-01", true, 480, std::pair{100, 100}}}},
      {"step times shrinking by 20 % over a year read about 80 % at its end",
       daily(0, 364, wearing),
       "H",
       364 * day,
       12,
       {{"2026-01", true, 480, std::pair{100, 100}},
        {"2026-07", true, std::nullopt, std::pair{88, 92}, true},
        {"2026-12", true, std::nullopt, std::pair{79, 83}, true}}},
      {"short sessions only are never trusted, however many",
       daily(0, 58, steady, 3),
       "H",
       58 * day,
       2,
       {{"2026-01", false, std::nullopt, std::nullopt, false, 8},
        {"2026-02", false, std::nullopt, std::nullopt, false, 8}}},
      {"too few discharges: what is missing is counted",
       daily(0, 4, steady),
       "H",
       4 * day,
       1,
       {{"2026-01", false, std::nullopt, std::nullopt, false, 3}}},
      {"one odd long session moves the medians little",
       oddSession,
       "H",
       30 * day,
       1,
       {{"2026-01", true, 480}}},
      {"a headset off for weeks: the month without use is not trusted, the next is as before",
       join({daily(0, 30, steady), daily(59, 89, steady)}),
       "H",
       89 * day,
       3,
       {{"2026-01", true, 480, std::pair{100, 100}},
        {"2026-02", false, std::nullopt, std::nullopt, false, 8},
        {"2026-03", true, 480, std::pair{100, 100}, false}}},
      {"two headsets on one dongle: each its own, the first",
       join({daily(0, 30, steady, 7, "A"), daily(
                                               0, 30, [](int) { return 30.0; }, 7, "B", 360)}),
       "A",
       30 * day,
       1,
       {{"2026-01", true, 480}}},
      {"two headsets on one dongle: each its own, the second",
       join({daily(0, 30, steady, 7, "A"), daily(
                                               0, 30, [](int) { return 30.0; }, 7, "B", 360)}),
       "B",
       30 * day,
       1,
       {{"2026-01", true, 300}}},
      {"the month of now is listed, used or not",
       daily(0, 30, steady),
       "H",
       45 * day,
       2,
       {{"2026-02", false, std::nullopt, std::nullopt, false, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto steps = FullChargeRuntime::stepsOf(c.entries);
    const auto found = steps.find(c.headset);
    // Stops the test here, because found->second below needs a real entry.
    ASSERT_NE(found, steps.end());
    const auto months = FullChargeRuntime::months(found->second, at(c.nowMinutes));
    ASSERT_EQ(months.size(), c.months);
    for (const auto& expected : c.expected) {
      SCOPED_TRACE(expected.month);
      const auto month = std::find_if(months.begin(), months.end(), [&](const Month& m) {
        return FullChargeRuntime::monthName(m) == expected.month;
      });
      ASSERT_NE(month, months.end());
      EXPECT_EQ(month->trusted, expected.trusted);
      EXPECT_EQ(month->minutes.has_value(), expected.trusted);
      // The expectation above does not stop the test on failure, so the value is checked again
      // before it is read.
      if (expected.roundedMinutes && month->minutes) {
        EXPECT_EQ(FullChargeRuntime::rounded(*month->minutes), *expected.roundedMinutes);
      }
      if (expected.percentBetween) {
        ASSERT_TRUE(month->percentOfFirst);
        EXPECT_GE(*month->percentOfFirst, expected.percentBetween->first);
        EXPECT_LE(*month->percentOfFirst, expected.percentBetween->second);
      } else if (!expected.trusted) {
        // Without a trusted runtime there is nothing to compare, so the share must be missing
        // rather than 0 or 100.
        EXPECT_EQ(month->percentOfFirst, std::nullopt);
      }
      EXPECT_EQ(month->drop, expected.drop);
      EXPECT_EQ(month->dischargesNeeded, expected.dischargesNeeded);
    }
  }
}

// Only both ends seen as they happened make a step: a discharge's first level, a level with the
// headset off in it and one across a gap in the record are left out.
TEST(FullChargeRuntimeTest, OnlyStepsSeenWholeAreMeasured) {
  using Kind = HistoryEntry::Kind;
  // A step with the headset off in it can come back flagged, and the filter drops it. The map is
  // not const because operator[] may insert: a headset without steps then gives an empty list.
  const auto levelsOf = [](const std::vector<HistoryEntry>& entries) {
    std::vector<int> levels;
    auto steps = FullChargeRuntime::stepsOf(entries);
    for (const auto& step : steps["H"]) {
      if (!step.spansOff) levels.push_back(step.level);
    }
    return levels;
  };
  // Readings fall from 9 to 5. When 9 began and when 5 ends is not seen, which leaves 8, 7 and 6.
  EXPECT_EQ(levelsOf(discharge(0, 48, 4)), (std::vector<int>{8, 7, 6}));
  // Level 8 lasts from 48 to 150 with the headset off from 60 to 90, so it is out; level 7 runs
  // undisturbed from 150 to 198.
  EXPECT_EQ(levelsOf({on(0), reading(0, 9), reading(48, 8), off(60), on(90), reading(90, 8),
                      reading(150, 7), reading(198, 6)}),
            (std::vector<int>{7}));
  EXPECT_EQ(levelsOf({on(0), reading(0, 9), reading(48, 8), global(60, Kind::recorderStopped),
                      global(70, Kind::recorderStarted), on(70), reading(70, 8), reading(100, 7),
                      reading(148, 6)}),
            (std::vector<int>{7}));
}

// The months begin at midnight where the user is.
TEST(FullChargeRuntimeTest, MonthsBeginInTheUsersTime) {
  // 2026-01-31 23:00 UTC is already February in Berlin.
  const std::vector<DischargeStep> steps{{at(31 * day - 13 * 60), 5, 2880, 0, false}};
  // 31 days after noon on 1 January is noon on 1 February, and 13 hours less is 23:00 on 31
  // January in UTC. An offset of one hour makes that exactly midnight.
  const auto utc = FullChargeRuntime::months(steps, at(31 * day - 13 * 60));
  const auto berlin =
      FullChargeRuntime::months(steps, at(31 * day - 13 * 60), std::chrono::hours(1));
  ASSERT_EQ(utc.size(), 1U);
  ASSERT_EQ(berlin.size(), 1U);
  EXPECT_EQ(FullChargeRuntime::monthName(utc[0]), "2026-01");
  EXPECT_EQ(FullChargeRuntime::monthName(berlin[0]), "2026-02");
  // The start is an instant, not a local clock reading, so Berlin's midnight equals 23:00 UTC. A
  // step at that very instant belongs to the month it opens.
  EXPECT_EQ(berlin[0].start, at(31 * day - 13 * 60));
  EXPECT_EQ(berlin[0].steps, 1U);
}

TEST(FullChargeRuntimeTest, SaysTheRuntimeAsTheTimeLeftIsRoundedOrWhatIsMissing) {
  const auto trusted = [](double minutes, double plusMinus, std::optional<int> percent, bool first,
                          bool differs) {
    Month month;
    month.trusted = true;
    month.minutes = minutes;
    month.plusMinusMinutes = plusMinus;
    month.percentOfFirst = percent;
    month.firstTrusted = first;
    month.differs = differs;
    // An empty optional compares as less than 100, so a month that differs but has no percent
    // would count as a drop; the cases below pass a percent each time.
    month.drop = differs && percent < 100;
    return month;
  };
  const auto untrusted = [](int needed) {
    Month month;
    month.dischargesNeeded = needed;
    return month;
  };
  struct TextCase {
    Month month;
    bool current;
    std::string text;
  };
  // Runtime and spread are rounded separately: 436 goes to 450, 110 stays, a spread of 3 is raised
  // to 10 and 64 becomes 1 h. The differs flag, not the percent, selects the wording: 98 without
  // it reads as long as the first month, while 105 with it is given as a number.
  const std::vector<TextCase> cases = {
      {trusted(480, 3, 100, true, false), true, "A full charge lasts about 8 h (± 10 min)"},
      {trusted(436, 38, 91, false, true), true,
       "A full charge lasts about 7 h 30 min (± 40 min), 91% of its first month"},
      {trusted(470, 24, 98, false, false), false,
       "A full charge lasts about 8 h (± 20 min), as long as in its first month"},
      {trusted(110, 64, 105, false, true), false,
       "A full charge lasts about 1 h 50 min (± 1 h), 105% of its first month"},
      {untrusted(5), true, "Not enough use yet: needs about 5 more full discharges"},
      {untrusted(1), true, "Not enough use yet: needs about 1 more full discharge"},
      {untrusted(8), false, "Not enough use that month: it needed about 8 more full discharges"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FullChargeRuntime::text(c.month, c.current, Language()), c.text);
  }
}

// A window's one line: the latest trusted month, even when the month of now is not; else how much
// more use is needed.
TEST(FullChargeRuntimeTest, TheSummaryIsTheLatestTrustedMonthOrWhatIsMissing) {
  const auto summaryOf = [](const std::vector<HistoryEntry>& entries, double nowMinutes) {
    auto steps = FullChargeRuntime::stepsOf(entries);
    const auto months = FullChargeRuntime::months(steps["H"], at(nowMinutes));
    return FullChargeRuntime::summary(months, Language());
  };
  // Day 40 is 10 February, a month without discharges, so January's figure is told.
  EXPECT_EQ(summaryOf(daily(0, 30, steady), 40 * day), "A full charge lasts about 8 h (± 10 min)");
  EXPECT_EQ(summaryOf(daily(0, 4, steady), 4 * day),
            "Not enough use yet: needs about 3 more full discharges");
  EXPECT_EQ(summaryOf({}, 0), "Not enough use yet: needs about 8 more full discharges");
}

TEST(FullChargeRuntimeTest, TheLatestTrustedMonthIsTheOneShownBeyondTheWindow) {
  // Three discharges in February are fewer than the 8 needed, so the newest month is not trusted
  // and January must be found behind it.
  auto steps = FullChargeRuntime::stepsOf(join({daily(0, 30, steady), daily(31, 33, steady)}));
  const auto months = FullChargeRuntime::months(steps["H"], at(40 * day));
  ASSERT_EQ(months.size(), 2U);
  const auto latest = FullChargeRuntime::latestTrusted(months);
  ASSERT_TRUE(latest);
  EXPECT_EQ(FullChargeRuntime::monthName(*latest), "2026-01");
  EXPECT_EQ(FullChargeRuntime::latestTrusted({}), std::nullopt);
}

}  // namespace
}  // namespace quillby
