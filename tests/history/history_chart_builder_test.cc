/*
 * Checks how a recorded history becomes the data of a battery chart. Each test hands entries and a
 * Request to HistoryChartBuilder::build and compares the stretches of known level, the charges,
 * the first reading or the estimate with exact values. Entries hold level codes while the chart
 * holds percent: code 9 becomes 100 and code 4 becomes 50.
 */
#include "history/history_chart_builder.h"

#include <gtest/gtest.h>

#include "history/history_test_support.h"

namespace quillby {
namespace {

using namespace HistoryTestSupport;
using Kind = HistoryEntry::Kind;
using Point = HistoryChart::Point;
using Stretch = HistoryChart::Stretch;
using Charge = HistoryChart::Charge;

// A span of one day that ends at nowMinutes. The live flag says whether the level is shown at that
// moment, which decides if an open stretch runs on to now or stops at its last entry.
HistoryChartBuilder::Request day(double nowMinutes, bool live = true) {
  HistoryChartBuilder::Request request;
  request.headset = "H";
  request.now = at(nowMinutes);
  request.days = 1;
  request.live = live;
  return request;
}

TEST(HistoryChartBuilderTest, StepsRunUntilNowWhileTheLevelIsShown) {
  const std::vector<HistoryEntry> entries{global(0, Kind::recorderStarted),
                                          global(0, Kind::dongleArrived),
                                          on(0),
                                          reading(0, 9),
                                          reading(30, 8),
                                          reading(78, 7)};
  const auto chart = HistoryChartBuilder::build(entries, day(100));
  // The span starts 1440 minutes before now even where no history reaches: at minute -1340 here,
  // while the first stretch begins at 0.
  EXPECT_EQ(chart.start, at(100 - 24 * 60));
  EXPECT_EQ(chart.end, at(100));
  EXPECT_EQ(chart.stretches,
            (std::vector<Stretch>{{{{at(0), 100}, {at(30), 90}, {at(78), 80}}, at(100)}}));
  EXPECT_TRUE(chart.charges.empty());
  // Not shown now (stale): the last stretch ends with the last entry.
  EXPECT_EQ(HistoryChartBuilder::build(entries, day(100, false)).stretches.back().end, at(78));
}

TEST(HistoryChartBuilderTest, GapsWhileOffOrAwayAndChargesBetween) {
  const std::vector<HistoryEntry> entries{
      on(0),
      reading(0, 5),
      off(60),  // off: a gap
      on(120),
      reading(120, 4),
      global(200, Kind::dongleLeft),  // unplugged: a gap
      global(300, Kind::dongleArrived),
      on(300),
      reading(300, 9),  // charged meanwhile
      reading(340, 8),
      reading(350, 9),  // charged while on
      global(400, Kind::recorderStopped),
  };
  const auto chart = HistoryChartBuilder::build(entries, day(500, false));
  // A stretch ends at the event that breaks it, not at its last reading: the second has its one
  // point at 120 but ends at 200. The recorder stopping at 400 closes the third.
  EXPECT_EQ(chart.stretches, (std::vector<Stretch>{
                                 {{{at(0), 60}}, at(60)},
                                 {{{at(120), 50}}, at(200)},
                                 {{{at(300), 100}, {at(340), 90}, {at(350), 100}}, at(400)},
                             }));
  // A charge is a rise, dated at the reading that shows it. The one at 300 compares 100 with the
  // 50 held before the dongle left, so the level is remembered across a gap; the fall from 60 to
  // 50 gives none.
  EXPECT_EQ(chart.charges, (std::vector<Charge>{{at(300), 50, 100}, {at(350), 90, 100}}));
}

TEST(HistoryChartBuilderTest, ClipsToTheSpanAndLeavesOtherHeadsetsOut) {
  const std::vector<HistoryEntry> entries{
      on(0),
      reading(0, 9),
      reading(100, 8),
      reading(110, 1, "other"),  // another headset's
      reading(2000, 7),
      reading(2900, 6),
  };
  const auto chart = HistoryChartBuilder::build(entries, day(3000));
  // The level held at the span's start shows from the start.
  const auto start = at(3000 - 24 * 60);
  // The span starts at minute 1560, so its first point carries the 90 read at 100. The other
  // headset's reading at 110 must not replace it.
  EXPECT_EQ(chart.stretches,
            (std::vector<Stretch>{{{{start, 90}, {at(2000), 80}, {at(2900), 70}}, at(3000)}}));
  auto week = day(3000);
  // Seven days reach back beyond minute 0, so the first reading keeps its own time.
  week.days = 7;
  EXPECT_EQ(HistoryChartBuilder::build(entries, week).stretches.front().points.front(),
            (Point{at(0), 100}));
  // Stretches over before the span are not drawn; the history still has them.
  const auto before = HistoryChartBuilder::build({{on(0), reading(0, 9), off(10)}}, day(3000));
  EXPECT_TRUE(before.stretches.empty());
  EXPECT_EQ(before.firstReading, at(0));
  // The history begins with the headset's first reading, whoever's came before.
  EXPECT_EQ(HistoryChartBuilder::build({{reading(5, 1, "other"), on(9), reading(10, 9)}}, day(30))
                .firstReading,
            at(10));
  EXPECT_EQ(HistoryChartBuilder::build({{on(0), reading(0, 9, "other")}}, day(30)).firstReading,
            std::nullopt);
}

TEST(HistoryChartBuilderTest, AClockSetBackStartsANewStretch) {
  // Joining 60 to 30 would draw the line backwards. The first stretch closes at 60 and the second
  // runs from 30 to now, so the two overlap in time.
  const std::vector<HistoryEntry> entries{on(0), reading(0, 9), reading(60, 8), reading(30, 7)};
  EXPECT_EQ(
      HistoryChartBuilder::build(entries, day(100)).stretches,
      (std::vector<Stretch>{{{{at(0), 100}, {at(60), 90}}, at(60)}, {{{at(30), 80}}, at(100)}}));
}

TEST(HistoryChartBuilderTest, EstimateAndThresholds) {
  auto request = day(100);
  request.minutesLeft = 90;
  request.percent = 30;
  request.lowPercent = 30;
  // No entries are needed here: the request alone gives the point at now and the empty time, 100 +
  // 90 = 190.
  auto chart = HistoryChartBuilder::build({}, request);
  EXPECT_EQ(chart.now, (Point{at(100), 30}));
  EXPECT_EQ(chart.emptyAt, at(190));
  EXPECT_EQ(chart.lowPercent, 30);
  EXPECT_EQ(chart.criticalPercent, 10);
  // A threshold of 10 % is the critical line too; without an estimate, no line down.
  request.lowPercent = 10;
  request.minutesLeft.reset();
  chart = HistoryChartBuilder::build({}, request);
  EXPECT_EQ(chart.criticalPercent, std::nullopt);
  // The reused request still has its percent of 30, yet without minutes left the point at now goes
  // too.
  EXPECT_EQ(chart.now, std::nullopt);
  EXPECT_EQ(chart.emptyAt, std::nullopt);
}

}  // namespace
}  // namespace quillby
