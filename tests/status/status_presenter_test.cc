/*
 * Checks how battery state becomes the texts of a StatusDisplay. The first tests fill a
 * StatusInput by hand and pass it through StatusPresenter::display, mostly by way of present(),
 * which fixes the clock text. The fixture at the end starts one stage earlier: it feeds framed
 * reports to a HeadsetMonitor, copies its state with StatusInput::fromMonitor and, in most of its
 * tests, presents the result. Time there is a plain variable that a test moves forward by hand.
 */
#include "status/status_presenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "monitor/headset_monitor.h"
#include "support/hex.h"

namespace quillby {
namespace {

using testing::hex;
using TimePoint = std::chrono::system_clock::time_point;

const TimePoint readingTime = TimePoint{} + std::chrono::seconds(1'700'000'000);

// Ignores its argument, so expected rows depend on neither time zone nor locale. That the right
// time is handed over is checked separately, with a formatter that records what it is asked.
std::string clockText(TimePoint) {
  return "12:00:07";
}

StatusDisplay present(const StatusInput& input, const AlertSettings& alerts = {}) {
  return StatusPresenter::display(input, alerts, {}, clockText);
}

TEST(StatusPresenter, DefaultInputShowsThatNothingIsThere) {
  // The values follow StatusDisplay's member order. timeLeftRow is not listed and keeps its
  // default, so a member added in between would shift the meaning of these lists.
  EXPECT_EQ(present(StatusInput{}),
            (StatusDisplay{std::nullopt, " –", false, "Dongle not found", "Raw reading: none yet",
                           "No reading yet", std::nullopt}));
  // A space and U+2013 EN DASH, in UTF-8.
  EXPECT_EQ(present(StatusInput{}).menuBarText, "\x20\xE2\x80\x93");
}

// The cases pin an order of precedence. A percentage beats everything, then comes a problem. With
// a dongle, "off" beats "not understood", which beats "no reading yet". Without one, the first
// other device is named, and failing that the dongle is reported as not found; connected and
// unrecognised then change nothing. The default threshold is inclusive: 20 is low, 21 is not.
TEST(StatusPresenter, BatteryStateMapsToTitleLowFlagAndRow) {
  const std::string dash = " –";
  const struct {
    const char* name;
    StatusInput input;
    std::string menuBarText;
    bool isLow;
    std::string batteryRow;
  } cases[] = {
      {"100 percent", {.percent = 100}, " 100%", false, "Headset battery: 100%"},
      {"21 is not low", {.percent = 21}, " 21%", false, "Headset battery: 21%"},
      {"20 is low", {.percent = 20}, " 20%", true, "Headset battery: 20%"},
      {"10 is low", {.percent = 10}, " 10%", true, "Headset battery: 10%"},
      {"a percentage ignores everything else",
       {.percent = 80,
        .connected = false,
        .unrecognised = true,
        .dongleAttached = false,
        .otherShokzProductIDs = {0x5A},
        .problem = "Could not open the dongle"},
       " 80%",
       false,
       "Headset battery: 80%"},
      {"problem wins over every other message",
       {.connected = false,
        .unrecognised = true,
        .dongleAttached = true,
        .otherShokzProductIDs = {0x5A},
        .problem = "Sending to the dongle failed (0xe00002c5)"},
       dash,
       false,
       "Sending to the dongle failed (0xe00002c5)"},
      {"problem without a dongle",
       {.problem = "Input Monitoring is not allowed"},
       dash,
       false,
       "Input Monitoring is not allowed"},
      {"headset off wins over an unrecognised value",
       {.connected = false, .unrecognised = true, .dongleAttached = true},
       dash,
       false,
       "Headset is off or not connected"},
      {"unrecognised while connected",
       {.connected = true, .unrecognised = true, .dongleAttached = true},
       dash,
       false,
       "Battery value not understood (see raw reading)"},
      {"unrecognised while connection unknown",
       {.unrecognised = true, .dongleAttached = true},
       dash,
       false,
       "Battery value not understood (see raw reading)"},
      {"dongle, connection unknown",
       {.dongleAttached = true},
       dash,
       false,
       "No battery reading yet"},
      {"dongle, headset connected",
       {.connected = true, .dongleAttached = true},
       dash,
       false,
       "No battery reading yet"},
      {"dongle wins over other devices",
       {.dongleAttached = true, .otherShokzProductIDs = {0x5A}},
       dash,
       false,
       "No battery reading yet"},
      {"other devices, first one named in lower-case hex",
       {.otherShokzProductIDs = {0x0ABC, 0x5A}},
       dash,
       false,
       "A Shokz device (product id 0xabc) is plugged in, but it is not a Loop120 dongle"},
      {"unrecognised without a dongle names the other device",
       {.connected = true, .unrecognised = true, .otherShokzProductIDs = {0x2F07}},
       dash,
       false,
       "A Shokz device (product id 0x2f07) is plugged in, but it is not a Loop120 dongle"},
      {"unrecognised without a dongle is ignored",
       {.connected = false, .unrecognised = true},
       dash,
       false,
       "Dongle not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto display = present(c.input);
    EXPECT_EQ(display.menuBarText, c.menuBarText);
    EXPECT_EQ(display.isLow, c.isLow);
    EXPECT_EQ(display.batteryRow, c.batteryRow);
  }
}

// Each byte takes two digits, so 0x0A is "0a" and 0x00 is "00". The bytes are shown beside a
// percentage and for an unrecognised value alike.
TEST(StatusPresenter, RawRowListsEveryByteInLowerCaseHex) {
  const struct {
    StatusInput input;
    std::string rawRow;
  } cases[] = {
      {{}, "Raw reading: none yet"},
      {{.raw = hex("00")}, "Raw reading: 00"},
      {{.raw = hex("0A FF 01")}, "Raw reading: 0a ff 01"},
      {{.percent = 80, .raw = hex("00 AB 7F")}, "Raw reading: 00 ab 7f"},
      {{.unrecognised = true, .raw = hex("00 0A"), .dongleAttached = true}, "Raw reading: 00 0a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rawRow);
    EXPECT_EQ(present(c.input).rawRow, c.rawRow);
  }
}

TEST(StatusPresenter, UpdatedRowFormatsTheReadingTimeOnce) {
  std::vector<TimePoint> asked;
  // Records each time it is asked for. The list is not cleared between the two calls, so the final
  // comparison proves one call in total, with the reading's time unchanged.
  const auto formatTime = [&asked](TimePoint time) {
    asked.push_back(time);
    return std::string("12:00:07");
  };

  EXPECT_EQ(StatusPresenter::display(StatusInput{}, {}, {}, formatTime).updatedRow,
            "No reading yet");
  EXPECT_TRUE(asked.empty());

  EXPECT_EQ(StatusPresenter::display(StatusInput{.updatedAt = readingTime}, {}, {}, formatTime)
                .updatedRow,
            "Updated: 12:00:07");
  EXPECT_EQ(asked, std::vector<TimePoint>{readingTime});
}

TEST(StatusPresenter, NoticeIsShownUnchangedWhateverTheBatteryState) {
  const std::string notice = "Quillby could not be added to the login items.";
  const StatusInput states[] = {
      {},
      {.percent = 15},
      {.problem = "Dongle could not be opened"},
      {.connected = false, .dongleAttached = true},
  };
  // Taken by value, since the table is const and the notice is set on the copy. Each state is
  // first shown without a notice, then with one.
  for (auto input : states) {
    EXPECT_EQ(present(input).noticeRow, std::nullopt);
    input.notice = notice;
    EXPECT_EQ(present(input).noticeRow, notice);
  }
}

// The threshold itself counts as low: 40 at 40 is low, 50 at 40 is not. 20 at 10 is not low
// either, although 20 is low under the default settings.
TEST(StatusPresenter, LowFollowsTheUsersThreshold) {
  const struct {
    int percent;
    int lowPercent;
    bool isLow;
  } cases[] = {{20, 20, true},  {30, 20, false}, {40, 40, true},
               {50, 40, false}, {10, 10, true},  {20, 10, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(present({.percent = c.percent}, {.lowPercent = c.lowPercent}).isLow, c.isLow)
        << c.percent << "% at " << c.lowPercent;
  }
}

// Minutes are split into hours and a remainder: 330 is 5 times 60 plus 30, hence "5 h 30 min".
// Below an hour the hours are left out, as with 40.
TEST(StatusPresenter, TimeLeftShowsOnlyBesideACurrentReading) {
  EXPECT_EQ(present({.percent = 60, .minutesLeft = 330}).timeLeftRow,
            "Time left: about 5 h 30 min");
  EXPECT_EQ(present({.percent = 20, .minutesLeft = 40}).timeLeftRow, "Time left: about 40 min");
  EXPECT_EQ(present({.percent = 60}).timeLeftRow, std::nullopt);
  // Stale, off or not understood: no percentage, so no estimate whatever is passed.
  EXPECT_EQ(present({.connected = false, .dongleAttached = true, .minutesLeft = 330}).timeLeftRow,
            std::nullopt);
  EXPECT_EQ(present({.unrecognised = true, .dongleAttached = true, .minutesLeft = 330}).timeLeftRow,
            std::nullopt);
}

class StatusInputFromMonitor : public ::testing::Test {
 protected:
  // Takes the value as hex text, frames it under the two tags and wraps it as a report with ID
  // 0x12, so the monitor gets its input as whole reports.
  void feed(std::uint32_t tag1, std::uint32_t tag2, const char* value) {
    monitor.received(testing::report(0x12, Proto::frame(tag1, tag2, hex(value))));
  }

  // Declared before monitor, whose time source reads it through this. Advancing it ages a reading
  // without any waiting.
  TimePoint clock = readingTime;
  HeadsetMonitor monitor{HeadsetMonitor::Timing{}, [this] { return clock; }};
};

// The value "00 07" comes out as 80 percent. The clock moves on 30 seconds before the copy, so
// updatedAt must be the time the reading came in, not the time of the call. Dongle, other devices,
// problem and notice come from the arguments, not the monitor.
TEST_F(StatusInputFromMonitor, CopiesTheMonitorsStateAndTheGivenValues) {
  feed(17, 0x8009, "01");
  feed(2, 0x8003, "00 07");
  clock += std::chrono::seconds(30);

  const auto input =
      StatusInput::fromMonitor(monitor, true, {0x5A}, std::string("problem"), std::string("note"));
  EXPECT_EQ(input.percent, 80);
  EXPECT_EQ(input.connected, true);
  EXPECT_FALSE(input.unrecognised);
  EXPECT_EQ(input.raw, hex("00 07"));
  EXPECT_EQ(input.updatedAt, readingTime);
  EXPECT_TRUE(input.dongleAttached);
  EXPECT_EQ(input.otherShokzProductIDs, std::vector<std::int64_t>{0x5A});
  EXPECT_EQ(input.problem, "problem");
  EXPECT_EQ(input.notice, "note");

  // A copy: later changes of the monitor do not reach it.
  feed(17, 0x8009, "00");
  EXPECT_EQ(input.connected, true);
  EXPECT_EQ(input.percent, 80);
}

TEST_F(StatusInputFromMonitor, TakesTheShownPercentNotTheLevel) {
  feed(2, 0x8003, "00 07");
  clock += std::chrono::seconds(180);
  // The monitor must still hold level 7 after 180 seconds, or the empty percentage below would not
  // show that the two differ.
  ASSERT_EQ(monitor.level(), 7);

  const auto input = StatusInput::fromMonitor(monitor, true, {}, std::nullopt, std::nullopt);
  EXPECT_EQ(input.percent, std::nullopt);
  EXPECT_EQ(input.connected, std::nullopt);
  // The battery row falls back to "No battery reading yet", while the raw bytes and the time of
  // the last reading stay visible.
  EXPECT_EQ(present(input),
            (StatusDisplay{std::nullopt, " –", false, "No battery reading yet",
                           "Raw reading: 00 07", "Updated: 12:00:07", std::nullopt}));
}

// The dongle is passed as attached on purpose: without it an unrecognised value is ignored and the
// row would not point to the raw bytes.
TEST_F(StatusInputFromMonitor, UnrecognisedReadingPointsToTheRawBytes) {
  feed(17, 0x8009, "01");
  feed(2, 0x8003, "00 0A");
  const auto display =
      present(StatusInput::fromMonitor(monitor, true, {}, std::nullopt, std::nullopt));
  EXPECT_EQ(display, (StatusDisplay{std::nullopt, " –", false,
                                    "Battery value not understood (see raw reading)",
                                    "Raw reading: 00 0a", "Updated: 12:00:07", std::nullopt}));
}

// Red is represented here by isLow alone. The value "00 01" gives 20 percent, which just reaches
// the default threshold.
TEST_F(StatusInputFromMonitor, FreshLowReadingIsShownInRed) {
  feed(17, 0x8009, "01");
  feed(2, 0x8003, "00 01");
  const auto display = present(StatusInput::fromMonitor(monitor, true, {}, std::nullopt, "n"));
  EXPECT_EQ(display, (StatusDisplay{20, " 20%", true, "Headset battery: 20%", "Raw reading: 00 01",
                                    "Updated: 12:00:07", "n"}));
}

}  // namespace
}  // namespace quillby
