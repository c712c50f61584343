/*
 * Feeds a HeadsetMonitor hand-built messages and checks what comes out: the actions it returns,
 * the state its getters show and the lines it logs. Nearly every monitor here reads its time from
 * the fixture's clock member, so a test moves time by changing that member and then sends the next
 * message. The messages build on each other: a connected headset makes the link matter, a
 * link-down answer leads to an open request, and a link-up push soon after it makes the link one
 * that closeRequest will close. Returned actions are only compared, never carried out.
 */
#include "monitor/headset_monitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/hex.h"
#include "support/print_actions.h"

namespace quillby {
namespace {

using ::testing::ElementsAre;
using testing::hex;
using ::testing::IsEmpty;
using Actions = std::vector<Action>;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A Bytes argument must pick the report overload, not try to become a Reply.
static_assert(
    std::is_same_v<decltype(std::declval<HeadsetMonitor&>().received(std::declval<Bytes&>())),
                   std::vector<Action>>);

// The same six bytes sit inside the link messages below, so an address read from the wrong offset
// fails the comparisons.
const Bytes address = hex("11 22 33 44 55 66");

// One input report as the dongle delivers it: report ID, frame, zero fill.
Bytes message(std::uint32_t tag1, std::uint32_t tag2, std::string_view value) {
  return testing::report(0x12, Proto::frame(tag1, tag2, hex(value)));
}

// An answer carries its request's second tag with 0x8000 added: the connection request uses 9 and
// its answer 0x8009. The first byte of the value decides, and an empty value is ignored.
Bytes connectionAnswer(std::string_view value) {
  return message(17, 0x8009, value);
}
// Here the flag is byte 6 and the value needs at least 8 bytes, so the layout of the answer cannot
// be reused.
Bytes connectionPush(std::string_view value) {
  return message(18, 1, value);
}
// Byte 2 is the link state, with any nonzero value meaning up, and bytes 3 to 8 are the address. A
// value under 9 bytes is ignored.
Bytes linkAnswer(std::string_view value) {
  return message(17, 0x8007, value);
}
// The push puts the address first, in bytes 0 to 5, and the state in byte 8. It must be 12 bytes
// long to be accepted, although the last three do not affect the results checked here.
Bytes linkPush(std::string_view value) {
  return message(18, 2, value);
}
// The level code is byte 1 of the value; byte 0 does not change the level but is kept in the raw
// bytes.
Bytes batteryAnswer(std::string_view value) {
  return message(2, 0x8003, value);
}

const Bytes connectedYes = connectionAnswer("01");
const Bytes connectedNo = connectionAnswer("00");
const Bytes linkDownAnswer = linkAnswer("00 00 00 11 22 33 44 55 66");
const Bytes linkUpAnswer = linkAnswer("00 00 01 11 22 33 44 55 66");
const Bytes linkUpPush = linkPush("11 22 33 44 55 66 00 00 01 00 00 00");
const Bytes linkDownPush = linkPush("11 22 33 44 55 66 00 00 00 00 00 00");

class HeadsetMonitorTest : public ::testing::Test {
 protected:
  using TimePoint = HeadsetMonitor::TimePoint;

  HeadsetMonitorTest() {
    monitor.log = [this](const std::string& line) { logged.push_back(line); };
  }

  // Converts fractional seconds to the clock's own tick, so limits can be probed with values such
  // as 10.001. A negative argument moves the clock back, which the tick test relies on.
  void advance(double secs) {
    clock += std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(secs));
  }

  // Connected, link down answered, so an open request went out at the current time.
  void openRequestSent() {
    // The order matters: a link-down answer yields an open request only once the headset is known
    // to be connected.
    monitor.received(connectedYes);
    monitor.received(linkDownAnswer);
    logged.clear();
  }

  // A fixed starting time keeps every computed age independent of when the tests run.
  const TimePoint start = TimePoint{} + seconds(1'700'000'000);
  TimePoint clock = start;
  // The lambda reads the member at each call, so changing clock takes effect at once for a monitor
  // that already exists.
  HeadsetMonitor monitor{HeadsetMonitor::Timing{}, [this] { return clock; }};
  std::vector<std::string> logged;
};

// Unknown is a state of its own: the connection and the link start unset, not false, and later
// tests depend on the difference.
TEST_F(HeadsetMonitorTest, FreshMonitorKnowsNothing) {
  EXPECT_EQ(monitor.percent(), std::nullopt);
  EXPECT_EQ(monitor.connected(), std::nullopt);
  EXPECT_EQ(monitor.linkUp(), std::nullopt);
  EXPECT_EQ(monitor.level(), std::nullopt);
  EXPECT_THAT(monitor.raw(), IsEmpty());
  EXPECT_EQ(monitor.updatedAt(), std::nullopt);
  EXPECT_FALSE(monitor.unrecognised());
  EXPECT_EQ(monitor.headsetAddress(), std::nullopt);
  EXPECT_EQ(monitor.closeRequest(false), std::nullopt);
}

TEST_F(HeadsetMonitorTest, DefaultMonitorRunsWithoutALogSink) {
  HeadsetMonitor plain;
  EXPECT_THAT(plain.received(connectedYes), ElementsAre(Action(Request::linkStatus(), 1.0)));
  // An empty sink must be as harmless as one that was never assigned. The next report changes the
  // connection, so there is a line to log.
  plain.log = nullptr;
  EXPECT_THAT(plain.received(connectedNo), IsEmpty());
  EXPECT_EQ(plain.connected(), false);
}

struct ConnectionCase {
  const char* name;
  Bytes report;
  std::optional<bool> connected;
  std::vector<std::string> log;
  Actions actions;
};

// Any nonzero first byte of an answer means connected, so 80 counts like 01. In the "push byte 6
// clear" case every other byte is 01 and the result is still disconnected. The 7-byte push is
// ignored even though its byte 6 is present.
TEST_F(HeadsetMonitorTest, ConnectionMessagesOnAFreshMonitor) {
  const std::vector<ConnectionCase> cases = {
      {"answer 01",
       connectionAnswer("01"),
       true,
       {"headset connected = true"},
       {Action(Request::linkStatus(), 1.0)}},
      {"answer any nonzero",
       connectionAnswer("80 00"),
       true,
       {"headset connected = true"},
       {Action(Request::linkStatus(), 1.0)}},
      {"answer 00", connectionAnswer("00"), false, {"headset connected = false"}, {}},
      {"answer empty", connectionAnswer(""), std::nullopt, {}, {}},
      {"push byte 6 set",
       connectionPush("00 00 00 00 00 00 01 00"),
       true,
       {"headset connected = true"},
       {Action(Request::linkStatus(), 1.0)}},
      {"push byte 6 clear",
       connectionPush("01 01 01 01 01 01 00 01"),
       false,
       {"headset connected = false"},
       {}},
      {"push of 7 bytes", connectionPush("00 00 00 00 00 00 01"), std::nullopt, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    // Each case needs its own monitor, because a repeated connection state is neither logged nor
    // acted on and would hide the result of a later case.
    HeadsetMonitor fresh(HeadsetMonitor::Timing{}, [this] { return clock; });
    fresh.log = [&lines](const std::string& line) { lines.push_back(line); };
    EXPECT_EQ(fresh.received(c.report), c.actions);
    EXPECT_EQ(fresh.connected(), c.connected);
    EXPECT_EQ(lines, c.log);
  }
}

// The first answer counts as a change because the state starts unset. Unset to true, true to false
// and false to true give the three log lines; the repeats between them give nothing. Losing the
// headset is logged but asks for nothing.
TEST_F(HeadsetMonitorTest, OnlyAChangeOfConnectionIsLoggedAndAsksForTheLink) {
  EXPECT_THAT(monitor.received(connectedYes), ElementsAre(Action(Request::linkStatus(), 1.0)));
  EXPECT_THAT(monitor.received(connectedYes), IsEmpty());
  EXPECT_THAT(monitor.received(connectedNo), IsEmpty());
  EXPECT_THAT(monitor.received(connectedNo), IsEmpty());
  EXPECT_THAT(monitor.received(connectedYes), ElementsAre(Action(Request::linkStatus(), 1.0)));
  EXPECT_THAT(logged, ElementsAre("headset connected = true", "headset connected = false",
                                  "headset connected = true"));
}

TEST_F(HeadsetMonitorTest, LinkDownAnswerWhileConnectedOpensTheLink) {
  monitor.received(connectedYes);
  logged.clear();

  // The open request takes its address from the answer that reported the link down.
  EXPECT_THAT(monitor.received(linkDownAnswer), ElementsAre(Action(Request::openLink(address))));
  EXPECT_EQ(monitor.headsetAddress(), address);
  EXPECT_EQ(monitor.linkUp(), false);
  EXPECT_THAT(logged, ElementsAre("opening control link"));

  // A status answer does not wait for the pending open request.
  advance(1);
  EXPECT_THAT(monitor.received(linkDownAnswer), ElementsAre(Action(Request::openLink(address))));
  EXPECT_THAT(logged, ElementsAre("opening control link", "opening control link"));

  // The renewed request is the one the claim window counts from: 10 s after it, not 11 s
  // after the first.
  advance(10);
  monitor.received(linkUpPush);
  EXPECT_EQ(monitor.closeRequest(false), Request::closeLink(address));
}

TEST_F(HeadsetMonitorTest, LinkDownAnswerWithoutAConnectedHeadsetOnlyStoresIt) {
  EXPECT_THAT(monitor.received(linkDownAnswer), IsEmpty());
  EXPECT_EQ(monitor.headsetAddress(), address);
  EXPECT_EQ(monitor.linkUp(), false);
  EXPECT_THAT(logged, IsEmpty());

  // A known disconnection behaves like an unknown connection here: opening the link needs a
  // definite yes.
  monitor.received(connectedNo);
  logged.clear();
  EXPECT_THAT(monitor.received(linkDownAnswer), IsEmpty());
  EXPECT_THAT(logged, IsEmpty());
}

TEST_F(HeadsetMonitorTest, LinkUpAnswerAsksForTheBatteryAtOnce) {
  monitor.received(connectedYes);
  // State byte 07 means up, and the trailing 99 lies past the address and is ignored. An answer
  // asks for the battery without delay, while a link-up push asks for it after 0.5 s.
  EXPECT_THAT(monitor.received(linkAnswer("00 00 07 AA BB CC DD EE FF 99")),
              ElementsAre(Action(Request::battery())));
  EXPECT_EQ(monitor.linkUp(), true);
  EXPECT_EQ(monitor.headsetAddress(), hex("AA BB CC DD EE FF"));
  // Nobody asked to open it, so it is not ours.
  EXPECT_EQ(monitor.closeRequest(false), std::nullopt);
}

// Each value is one byte short, 8 of 9 for the answer and 11 of 12 for the push. Nothing is taken
// from them, not even the address, which the push does hold in full.
TEST_F(HeadsetMonitorTest, ShortLinkMessagesAreIgnored) {
  monitor.received(connectedYes);
  logged.clear();
  EXPECT_THAT(monitor.received(linkAnswer("00 00 00 11 22 33 44 55")), IsEmpty());
  EXPECT_THAT(monitor.received(linkPush("11 22 33 44 55 66 00 00 01 00 00")), IsEmpty());
  EXPECT_EQ(monitor.linkUp(), std::nullopt);
  EXPECT_EQ(monitor.headsetAddress(), std::nullopt);
  EXPECT_THAT(logged, IsEmpty());
}

// The window includes its end: with the default of 10 s, a push at 10 s claims the link and one at
// 10.001 s does not. A late push still marks the link as up and still asks for the battery; only
// closeRequest stays unset.
TEST_F(HeadsetMonitorTest, LinkUpPushClaimsTheLinkOnlyWithinTheClaimWindow) {
  const struct {
    double secondsAfterOpen;
    bool claimed;
  } cases[] = {{0, true}, {4, true}, {10, true}, {10.001, false}, {11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsAfterOpen);
    clock = start;
    HeadsetMonitor fresh(HeadsetMonitor::Timing{}, [this] { return clock; });
    std::vector<std::string> lines;
    fresh.log = [&lines](const std::string& line) { lines.push_back(line); };
    fresh.received(connectedYes);
    fresh.received(linkDownAnswer);
    lines.clear();

    advance(c.secondsAfterOpen);
    EXPECT_THAT(fresh.received(linkUpPush), ElementsAre(Action(Request::battery(), 0.5)));
    EXPECT_THAT(lines, ElementsAre("control link up = true"));
    EXPECT_EQ(fresh.linkUp(), true);
    EXPECT_EQ(fresh.closeRequest(false),
              c.claimed ? std::optional(Request::closeLink(address)) : std::nullopt);

    // The open request is settled: a down push right after it asks again at once.
    EXPECT_THAT(fresh.received(linkDownPush), ElementsAre(Action(Request::linkStatus())));
  }
}

TEST_F(HeadsetMonitorTest, ClaimIsKeptUntilTheHeadsetGoesAway) {
  openRequestSent();
  advance(2);
  monitor.received(linkUpPush);
  // A later confirmation outside any window does not take the claim back.
  advance(60);
  monitor.received(linkUpAnswer);
  EXPECT_EQ(monitor.closeRequest(false), Request::closeLink(address));
  // With true as the argument no close request is returned, even for a claimed link.
  EXPECT_EQ(monitor.closeRequest(true), std::nullopt);

  monitor.received(connectedNo);
  EXPECT_EQ(monitor.closeRequest(false), std::nullopt);
}

// Up to and including 10 s after the open request, a down push is recorded and logged but asks for
// nothing. At 12 s the pending request no longer holds it back, and the link status is asked for
// at once, just as when nothing was pending.
TEST_F(HeadsetMonitorTest, LinkDownPushWaitsForAPendingOpenRequest) {
  const struct {
    const char* name;
    std::optional<double> secondsAfterOpen;  // unset: no open request was sent
    Actions actions;
  } cases[] = {
      {"3 s after opening", 3, {}},
      {"exactly at the claim window", 10, {}},
      {"12 s after opening", 12, {Action(Request::linkStatus())}},
      {"nothing pending", std::nullopt, {Action(Request::linkStatus())}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock = start;
    HeadsetMonitor fresh(HeadsetMonitor::Timing{}, [this] { return clock; });
    std::vector<std::string> lines;
    fresh.log = [&lines](const std::string& line) { lines.push_back(line); };
    fresh.received(connectedYes);
    // The down answer is what sends the open request, so skipping it sets up the "nothing pending"
    // case.
    if (c.secondsAfterOpen) {
      fresh.received(linkDownAnswer);
      advance(*c.secondsAfterOpen);
    }
    lines.clear();
    EXPECT_EQ(fresh.received(linkDownPush), c.actions);
    EXPECT_THAT(lines, ElementsAre("control link up = false"));
    EXPECT_EQ(fresh.linkUp(), false);
  }
}

TEST_F(HeadsetMonitorTest, LinkDownPushWithoutAConnectedHeadsetAsksNothing) {
  EXPECT_THAT(monitor.received(linkDownPush), IsEmpty());
  monitor.received(connectedNo);
  // Drops the lines of the first push and of the disconnect, so the check below counts only the
  // two pushes that follow.
  logged.clear();
  EXPECT_THAT(monitor.received(linkDownPush), IsEmpty());
  // Logged on every push, changed or not.
  EXPECT_THAT(monitor.received(linkDownPush), IsEmpty());
  EXPECT_THAT(logged, ElementsAre("control link up = false", "control link up = false"));
  EXPECT_EQ(monitor.headsetAddress(), address);
}

TEST_F(HeadsetMonitorTest, BatteryReadingIsShownUntilItIsStale) {
  monitor.received(connectedYes);
  logged.clear();
  EXPECT_THAT(monitor.received(batteryAnswer("00 07")), IsEmpty());
  EXPECT_EQ(monitor.level(), 7);
  EXPECT_EQ(monitor.raw(), hex("00 07"));
  EXPECT_EQ(monitor.updatedAt(), start);
  EXPECT_FALSE(monitor.unrecognised());
  EXPECT_THAT(logged, ElementsAre("battery raw 0007 level Optional(7)"));

  // The default limit is 180 s and excludes its end: at 179.999 s the reading still shows, at 180
  // s it does not. Code 7 shows as (7 + 1) * 10 = 80 percent.
  const struct {
    double age;
    std::optional<int> percent;
  } cases[] = {{0, 80}, {179, 80}, {179.999, 80}, {180, std::nullopt}, {1000, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    clock = start;
    advance(c.age);
    EXPECT_EQ(monitor.percent(), c.percent);
  }
  // Staleness hides the reading without clearing it.
  EXPECT_EQ(monitor.level(), 7);
}

// Codes 0 to 9 show as (code + 1) * 10 percent, so 4 gives 50 and 9 gives 100. 0A and FF leave
// level and percent unset and set the unrecognised mark, but their raw bytes are still kept.
TEST_F(HeadsetMonitorTest, BatteryCodesMapToPercentOrUnrecognised) {
  const struct {
    const char* value;
    std::optional<int> level;
    std::optional<int> percent;
    bool unrecognised;
    // The line prints all bytes of the value in lower case, and writes a missing level as nil.
    const char* line;
  } cases[] = {
      {"00 00", 0, 10, false, "battery raw 0000 level Optional(0)"},
      {"00 04", 4, 50, false, "battery raw 0004 level Optional(4)"},
      {"ff 09", 9, 100, false, "battery raw ff09 level Optional(9)"},
      {"00 0A", std::nullopt, std::nullopt, true, "battery raw 000a level nil"},
      {"00 FF", std::nullopt, std::nullopt, true, "battery raw 00ff level nil"},
      {"01 05 AB CD", 5, 60, false, "battery raw 0105abcd level Optional(5)"},
  };
  // One monitor serves all cases, so each reading must replace the previous one completely. The
  // last case follows 00 FF and thereby shows that a good code clears the unrecognised mark.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    logged.clear();
    EXPECT_THAT(monitor.received(batteryAnswer(c.value)), IsEmpty());
    EXPECT_EQ(monitor.level(), c.level);
    EXPECT_EQ(monitor.percent(), c.percent);
    EXPECT_EQ(monitor.unrecognised(), c.unrecognised);
    EXPECT_EQ(monitor.raw(), hex(c.value));
    EXPECT_THAT(logged, ElementsAre(c.line));
  }
}

TEST_F(HeadsetMonitorTest, BatteryAnswerWhileDisconnectedAsksForTheConnection) {
  // Accepted because the connection is still unknown; it supplies the record that must survive the
  // rest of the test.
  monitor.received(batteryAnswer("00 03"));
  const auto firstReading = monitor.updatedAt();
  monitor.received(connectedNo);
  logged.clear();
  // Without this step both answers would carry the same time, and an overwritten updatedAt would
  // go unnoticed.
  advance(5);

  // A battery answer contradicts the known disconnection, so the monitor stores nothing from it
  // and asks for the connection state instead.
  EXPECT_THAT(monitor.received(batteryAnswer("00 07")),
              ElementsAre(Action(Request::connectionStatus())));
  EXPECT_EQ(monitor.raw(), hex("00 03"));
  EXPECT_EQ(monitor.updatedAt(), firstReading);
  EXPECT_EQ(monitor.level(), std::nullopt);
  EXPECT_EQ(monitor.percent(), std::nullopt);
  EXPECT_THAT(logged, IsEmpty());
}

TEST_F(HeadsetMonitorTest, ShortBatteryAnswerIsIgnored) {
  monitor.received(connectedNo);
  logged.clear();
  // The length is checked before the connection: one byte gives no action at all, whereas a full
  // answer in this state would ask for the connection.
  EXPECT_THAT(monitor.received(batteryAnswer("07")), IsEmpty());
  EXPECT_THAT(monitor.raw(), IsEmpty());
  EXPECT_THAT(logged, IsEmpty());
}

// An unknown connection does not hide a reading, so code 2 shows as 30 percent before any
// connection message has arrived.
TEST_F(HeadsetMonitorTest, FreshReadingIsShownWhileConnectionIsUnknown) {
  monitor.received(batteryAnswer("00 02"));
  EXPECT_EQ(monitor.connected(), std::nullopt);
  EXPECT_EQ(monitor.percent(), 30);
}

TEST_F(HeadsetMonitorTest, OneReportWithTwoFramesIsHandledInOrder) {
  // The frames are joined back to back before the report is wrapped around them, so parsing must
  // carry on after the first frame and cope with the zero fill behind the second.
  auto report = Proto::frame(17, 0x8009, hex("01"));
  const auto battery = Proto::frame(2, 0x8003, hex("00 04"));
  report.insert(report.end(), battery.begin(), battery.end());

  EXPECT_THAT(monitor.received(testing::report(0x12, report)),
              ElementsAre(Action(Request::linkStatus(), 1.0)));
  EXPECT_EQ(monitor.percent(), 50);
  EXPECT_THAT(logged,
              ElementsAre("headset connected = true", "battery raw 0004 level Optional(4)"));
}

// The second frame yields an open request only because the first has already marked the headset as
// connected, so every frame must see the state left by the one before. The frames are passed bare
// here, without report ID or fill.
TEST_F(HeadsetMonitorTest, ActionsOfAllFramesAreConcatenated) {
  auto frames = Proto::frame(17, 0x8009, hex("01"));
  const auto down = Proto::frame(17, 0x8007, hex("00 00 00 11 22 33 44 55 66"));
  frames.insert(frames.end(), down.begin(), down.end());
  EXPECT_THAT(monitor.received(frames),
              ElementsAre(Action(Request::linkStatus(), 1.0), Action(Request::openLink(address))));
}

TEST_F(HeadsetMonitorTest, RepliesItDoesNotKnowChangeNothing) {
  // Several of these are near misses: 3 and 0x8003, or 9 and 0x8009, differ only in the 0x8000
  // bit, so a comparison that dropped it would take a request for its answer.
  const Bytes reports[] = {
      message(2, 3, "00 07"),                      // the battery request echoed
      message(16, 0x8005, "01"),                   // answer to an open request
      message(17, 9, "01"),                        // connection request, not its answer
      message(18, 3, "00 07"),                     // unknown push
      hex("A5 5A 04 00 01 01 00 00 00 00 FF FF"),  // a frame without tags
      Bytes(512, 0),
  };
  for (const auto& report : reports) {
    EXPECT_THAT(monitor.received(report), IsEmpty());
  }
  EXPECT_EQ(monitor.connected(), std::nullopt);
  EXPECT_THAT(monitor.raw(), IsEmpty());
  EXPECT_THAT(logged, IsEmpty());
}

TEST_F(HeadsetMonitorTest, ParsedRepliesCanBeFedOneByOne) {
  // received also accepts a single parsed reply, and this must lead to the same state as the raw
  // bytes would: code 6 shows as 70 percent.
  const auto replies = Proto::parseFrames(Proto::frame(2, 0x8003, hex("00 06")));
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_THAT(monitor.received(replies[0]), IsEmpty());
  EXPECT_EQ(monitor.percent(), 70);
}

TEST_F(HeadsetMonitorTest, TimingValuesAreHonoured) {
  HeadsetMonitor quick(
      HeadsetMonitor::Timing{.staleSeconds = 5, .linkRecheckSeconds = 2, .connectClaimSeconds = 1},
      [this] { return clock; });
  quick.received(connectedYes);
  quick.received(linkDownAnswer);
  // 1.5 s is past the 1 s claim window set above, so the push that follows does not claim the
  // link. The default of 10 s would have allowed it.
  advance(1.5);
  quick.received(linkUpPush);
  EXPECT_EQ(quick.closeRequest(false), std::nullopt);

  quick.received(batteryAnswer("00 01"));
  advance(4.9);
  EXPECT_EQ(quick.percent(), 20);
  // At 4.9 s the reading is within the 5 s limit and still shown, but past the 2 s recheck limit,
  // so the tick asks for the link as well.
  EXPECT_THAT(quick.tick(),
              ElementsAre(Action(Request::connectionStatus()), Action(Request::linkStatus())));
  // Brings the age to 5 s, the limit itself, where the reading already counts as stale.
  advance(0.1);
  EXPECT_EQ(quick.percent(), std::nullopt);

  // Naming one field leaves the others at their defaults.
  const HeadsetMonitor::Timing partial{.staleSeconds = 5};
  EXPECT_EQ(partial.linkRecheckSeconds, 90);
  EXPECT_EQ(partial.connectClaimSeconds, 10);
}

TEST_F(HeadsetMonitorTest, DisconnectForgetsTheHeadsetButKeepsTheLastRecord) {
  openRequestSent();
  monitor.received(linkUpPush);
  monitor.received(batteryAnswer("00 0B"));
  ASSERT_TRUE(monitor.unrecognised());
  // Replaces the unrecognised reading, so the raw bytes and time that outlive the disconnect must
  // be those of this one.
  monitor.received(batteryAnswer("00 07"));
  const auto readAt = monitor.updatedAt();

  monitor.received(connectedNo);
  EXPECT_EQ(monitor.connected(), false);
  EXPECT_EQ(monitor.level(), std::nullopt);
  EXPECT_EQ(monitor.percent(), std::nullopt);
  EXPECT_FALSE(monitor.unrecognised());
  // The link goes back to unknown, not to down, since it was the headset that went away.
  EXPECT_EQ(monitor.linkUp(), std::nullopt);
  EXPECT_EQ(monitor.closeRequest(false), std::nullopt);
  EXPECT_EQ(monitor.raw(), hex("00 07"));
  EXPECT_EQ(monitor.updatedAt(), readAt);
  // The address outlives a disconnect, but not the removal of the dongle.
  EXPECT_EQ(monitor.headsetAddress(), address);
}

TEST_F(HeadsetMonitorTest, DisconnectDropsAPendingOpenRequest) {
  openRequestSent();
  advance(2);
  monitor.received(connectedNo);
  monitor.received(connectedYes);
  // Within 10 s of the open request, but that request was forgotten with the headset.
  EXPECT_THAT(monitor.received(linkDownPush), ElementsAre(Action(Request::linkStatus())));
  // Only 2 s have passed since the forgotten request, yet the link is not claimed.
  monitor.received(linkUpPush);
  EXPECT_EQ(monitor.closeRequest(false), std::nullopt);
}

// Polling and gating.

TEST_F(HeadsetMonitorTest, FreshMonitorPolls) {
  EXPECT_THAT(monitor.tick(), ElementsAre(Action(Request::connectionStatus())));
  EXPECT_THAT(monitor.batteryTimer(), ElementsAre(Action(Request::battery())));
  EXPECT_TRUE(monitor.permits(Request::battery()));
}

// permits and batteryTimer have to agree: both hold the battery request back only on a known
// disconnection. The connection request must stay allowed in that state, because its answer can
// tell the monitor that the headset is back.
TEST_F(HeadsetMonitorTest, BatteryIsTheOnlyGatedRequest) {
  const struct {
    const char* name;
    std::optional<Bytes> answer;
    bool batteryAllowed;
  } cases[] = {
      {"connection unknown", std::nullopt, true},
      {"connected", connectedYes, true},
      {"disconnected", connectedNo, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadsetMonitor fresh(HeadsetMonitor::Timing{}, [this] { return clock; });
    if (c.answer) fresh.received(*c.answer);
    EXPECT_EQ(fresh.permits(Request::battery()), c.batteryAllowed);
    EXPECT_EQ(fresh.batteryTimer(),
              c.batteryAllowed ? Actions{Action(Request::battery())} : Actions{});
    for (const auto& other : {Request::connectionStatus(), Request::linkStatus(),
                              Request::openLink(address), Request::closeLink(address)}) {
      EXPECT_TRUE(fresh.permits(other));
    }
  }
}

// The link is asked about only while connected. If it is unknown or down, each tick asks; if it is
// up, the tick asks once more than 90 s have passed since the later of the last reading and the
// connection. A reading 200 s old with a connection 10 s old counts as 10 s of quiet, so nothing
// is asked.
TEST_F(HeadsetMonitorTest, TickAsksForTheLinkWhenItMayHaveGoneQuiet) {
  enum class Link { unknown, down, up };
  const Actions statusOnly{Action(Request::connectionStatus())};
  const Actions statusAndLink{Action(Request::connectionStatus()), Action(Request::linkStatus())};
  const struct {
    const char* name;
    std::optional<bool> connected;
    Link link;
    // Both ages are seconds counted back from the moment of the tick; an unset readingAgo means
    // that no battery answer is sent.
    double connectedAgo;
    std::optional<double> readingAgo;
    Actions actions;
  } cases[] = {
      {"connection unknown", std::nullopt, Link::down, 300, std::nullopt, statusOnly},
      {"disconnected", false, Link::down, 300, std::nullopt, statusOnly},
      {"link unknown", true, Link::unknown, 0, std::nullopt, statusAndLink},
      {"link down", true, Link::down, 0, 0, statusAndLink},
      {"recent reading", true, Link::up, 300, 60, statusOnly},
      {"reading 91 s ago", true, Link::up, 300, 91, statusAndLink},
      {"reading exactly 90 s ago", true, Link::up, 300, 90, statusOnly},
      {"no reading, connected 100 s ago", true, Link::up, 100, std::nullopt, statusAndLink},
      {"no reading, connected 90 s ago", true, Link::up, 90, std::nullopt, statusOnly},
      {"old reading, recent connection", true, Link::up, 10, 200, statusOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves enough room that even the largest age, 300 s, falls after start.
    const TimePoint tickAt = start + seconds(1000);
    const auto at = [&](double ago) {
      clock = tickAt;
      advance(-ago);
    };
    HeadsetMonitor fresh(HeadsetMonitor::Timing{}, [this] { return clock; });
    // Events must reach the monitor in time order, so a reading older than the connection is sent
    // before it. For the 200 s and 10 s case the battery answer arrives while the connection is
    // unknown, and is accepted.
    const bool readingFirst = c.readingAgo && *c.readingAgo > c.connectedAgo;
    if (readingFirst) {
      at(*c.readingAgo);
      fresh.received(batteryAnswer("00 05"));
    }
    at(c.connectedAgo);
    if (c.connected) fresh.received(connectionAnswer(*c.connected ? "01" : "00"));
    // The actions these pushes return are dropped, since only the tick is compared.
    if (c.link == Link::up) fresh.received(linkUpPush);
    if (c.link == Link::down) fresh.received(linkDownPush);
    if (c.readingAgo && !readingFirst) {
      at(*c.readingAgo);
      fresh.received(batteryAnswer("00 05"));
    }
    clock = tickAt;
    EXPECT_EQ(fresh.tick(), c.actions);
  }
}

// Refresh lists the battery request even when the headset is known to be disconnected. The 0.3 s
// delay leaves time for a new connection answer before the request falls due.
TEST_F(HeadsetMonitorTest, RefreshAndAttachAskForConnectionThenBattery) {
  const Actions refreshed{Action(Request::connectionStatus()), Action(Request::battery(), 0.3)};
  EXPECT_EQ(monitor.refresh(), refreshed);
  monitor.received(connectedNo);
  EXPECT_EQ(monitor.refresh(), refreshed);

  monitor.received(connectedYes);
  monitor.received(linkUpAnswer);
  monitor.received(batteryAnswer("00 08"));
  logged.clear();
  // The same pair as a refresh, shifted by one second: 1.0 s and 1.0 + 0.3 = 1.3 s.
  EXPECT_THAT(monitor.dongleAttached(), ElementsAre(Action(Request::connectionStatus(), 1.0),
                                                    Action(Request::battery(), 1.3)));
  // Only the connection is forgotten until the answers arrive.
  EXPECT_EQ(monitor.connected(), std::nullopt);
  EXPECT_EQ(monitor.linkUp(), true);
  EXPECT_EQ(monitor.headsetAddress(), address);
  EXPECT_EQ(monitor.level(), 8);
  EXPECT_EQ(monitor.percent(), 90);
  EXPECT_THAT(logged, IsEmpty());
}

// Unlike a disconnect, removal leaves the connection unset instead of false, forgets the address
// as well and logs nothing. The raw bytes and their time stay as the last record.
TEST_F(HeadsetMonitorTest, DongleRemovalForgetsTheHeadsetButKeepsTheLastRecord) {
  openRequestSent();
  monitor.received(linkUpPush);
  monitor.received(batteryAnswer("00 07"));
  ASSERT_EQ(monitor.closeRequest(false), Request::closeLink(address));
  logged.clear();

  monitor.dongleRemoved();
  EXPECT_EQ(monitor.percent(), std::nullopt);
  EXPECT_EQ(monitor.level(), std::nullopt);
  EXPECT_EQ(monitor.connected(), std::nullopt);
  EXPECT_EQ(monitor.linkUp(), std::nullopt);
  EXPECT_EQ(monitor.headsetAddress(), std::nullopt);
  EXPECT_EQ(monitor.closeRequest(false), std::nullopt);
  EXPECT_EQ(monitor.raw(), hex("00 07"));
  EXPECT_EQ(monitor.updatedAt(), start);
  EXPECT_THAT(logged, IsEmpty());
}

// The mark belongs to the raw bytes, so it stays as long as they do, even though the level is
// gone.
TEST_F(HeadsetMonitorTest, DongleRemovalKeepsTheUnrecognisedMark) {
  monitor.received(batteryAnswer("00 0C"));
  monitor.dongleRemoved();
  EXPECT_TRUE(monitor.unrecognised());
  EXPECT_EQ(monitor.raw(), hex("00 0C"));
}

TEST_F(HeadsetMonitorTest, DongleRemovalDropsAPendingOpenRequest) {
  openRequestSent();
  advance(1);
  monitor.dongleRemoved();
  // Removal made the connection unknown, and a down push asks for nothing until the headset is
  // known to be connected again.
  monitor.received(connectedYes);
  // Only 1 s after the open request a push would normally be held back; asking at once shows that
  // the request was forgotten.
  EXPECT_THAT(monitor.received(linkDownPush), ElementsAre(Action(Request::linkStatus())));
}

}  // namespace
}  // namespace quillby
