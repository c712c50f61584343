#include "transport/dongle_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/inline_queue.h"
#include "platform/sim/sim_hid.h"
#include "platform/sim/sim_system_log.h"
#include "platform/sim/virtual_main_loop.h"
#include "support/hex.h"

namespace quillby {
namespace {

using Strings = std::vector<std::string>;

const std::string inputMonitoring =
    "Needs Input Monitoring permission (System Settings > Privacy & Security)";
const std::string restart =
    "Allowed, but it only takes effect after a restart: quit and open Quillby again";
const std::string notResponding = "The dongle is not responding";

const Strings startCalls{"createManager",
                         "setDeviceMatching PrimaryUsagePage=12 VendorID=13585",
                         "registerDeviceMatchingHandler",
                         "registerDeviceRemovalHandler",
                         "scheduleManager",
                         "open"};

class DongleChannelTest : public ::testing::Test {
 protected:
  // sendQueue null gives every sender its own serial queue, as in the application.
  void make(std::shared_ptr<DispatchQueue> sendQueue) {
    channel = std::make_shared<DongleChannel>(hid, log, std::move(sendQueue), loop);
    channel->onAttached = [this] { events.push_back("attached"); };
    channel->onRemoved = [this] { events.push_back("removed"); };
    channel->onChange = [this] { events.push_back("change"); };
    channel->onReport = [this](const Bytes& report) {
      events.push_back("report");
      reports.push_back(report);
    };
  }

  void SetUp() override { make(makeInlineQueue()); }

  void TearDown() override {
    for (const auto& device : held) device->releaseAllReports();
    loop->discardPending();
  }

  void start() {
    channel->start();
    loop->runUntilIdle();
  }

  std::shared_ptr<SimHidDevice> plugDongle(std::string name) {
    auto device = hid->plugDongle(nullptr, std::move(name));
    loop->runUntilIdle();
    return device;
  }

  void unplug(const std::shared_ptr<SimHidDevice>& device) {
    hid->unplug(device);
    loop->runUntilIdle();
  }

  void hold(const std::shared_ptr<SimHidDevice>& device) {
    device->holdReports();
    held.push_back(device);
  }

  // Events since the last call.
  Strings takeEvents() { return std::exchange(events, {}); }

  std::shared_ptr<VirtualMainLoop> loop = std::make_shared<VirtualMainLoop>(MainQueue::TimePoint{});
  std::shared_ptr<SimHid> hid = std::make_shared<SimHid>(loop);
  std::shared_ptr<SimSystemLog> log = std::make_shared<SimSystemLog>();
  std::shared_ptr<DongleChannel> channel;
  Strings events;
  std::vector<Bytes> reports;
  std::vector<std::shared_ptr<SimHidDevice>> held;
};

TEST_F(DongleChannelTest, NothingHappensBeforeStart) {
  hid->plugDongle();
  loop->runUntilIdle();
  EXPECT_TRUE(hid->calls().empty());
  EXPECT_FALSE(channel->isAttached());
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(channel->otherShokzProductIDs().empty());
}

TEST_F(DongleChannelTest, StartCreatesMatchesRegistersSchedulesThenOpens) {
  start();
  EXPECT_EQ(hid->calls(), startCalls);
  EXPECT_EQ(hid->matching(), (std::map<std::string, std::int64_t>{{"VendorID", 0x3511},
                                                                  {"PrimaryUsagePage", 0x0C}}));
  EXPECT_TRUE(events.empty());
}

TEST_F(DongleChannelTest, OpenStatusGivesTheProblemText) {
  struct Case {
    HidStatus status;
    std::optional<std::string> problem;
    bool asksForAccess;
  };
  const Case cases[] = {
      {0, std::nullopt, false},
      {notPermitted, inputMonitoring, true},
      {-1, "Could not open HID (0xffffffff)", false},
      {1, "Could not open HID (0x1)", false},
      {static_cast<HidStatus>(0xE00002C5u), "Could not open HID (0xe00002c5)", false},
      {0x10, "Could not open HID (0x10)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    hid = std::make_shared<SimHid>(loop);
    make(makeInlineQueue());
    hid->answerOpen(c.status);
    start();
    auto expected = startCalls;
    if (c.asksForAccess) expected.push_back("requestAccess listenEvent");
    EXPECT_EQ(hid->calls(), expected);
    EXPECT_EQ(channel->problem(), c.problem);
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(DongleChannelTest, RetryOpensAgainOnlyWithAProblemAndAccess) {
  struct Case {
    std::string name;
    HidStatus firstOpen;
    HidAccess access;
    HidStatus retryOpen;
    Strings calls;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"no problem", 0, HidAccess::granted, 0, {}, std::nullopt},
      {"denied", notPermitted, HidAccess::denied, 0, {"checkAccess listenEvent"}, inputMonitoring},
      {"unknown",
       notPermitted,
       HidAccess::unknown,
       0,
       {"checkAccess listenEvent"},
       inputMonitoring},
      {"granted and opens",
       notPermitted,
       HidAccess::granted,
       0,
       {"checkAccess listenEvent", "open"},
       std::nullopt},
      {"granted, still not permitted",
       notPermitted,
       HidAccess::granted,
       notPermitted,
       {"checkAccess listenEvent", "open", "requestAccess listenEvent"},
       restart},
      {"granted, other failure",
       -1,
       HidAccess::granted,
       -1,
       {"checkAccess listenEvent", "open"},
       restart},
      {"other failure, opens",
       -1,
       HidAccess::granted,
       0,
       {"checkAccess listenEvent", "open"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hid = std::make_shared<SimHid>(loop);
    make(makeInlineQueue());
    hid->answerOpen(c.firstOpen);
    start();
    hid->clearCalls();
    hid->setAccess(c.access);
    hid->answerOpen(c.retryOpen);
    channel->retryOpenIfAllowed();
    EXPECT_EQ(hid->calls(), c.calls);
    EXPECT_EQ(channel->problem(), c.problem);
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(DongleChannelTest, RetryAfterTheRestartTextTriesAgain) {
  hid->answerOpen(-1);
  start();
  channel->retryOpenIfAllowed();
  EXPECT_EQ(channel->problem(), restart);
  hid->answerOpen(0);
  channel->retryOpenIfAllowed();
  EXPECT_EQ(channel->problem(), std::nullopt);
}

TEST_F(DongleChannelTest, FirstDongleOpensItsInterfaceThenAttaches) {
  start();
  hid->clearCalls();
  plugDongle("a");
  EXPECT_EQ(hid->calls(),
            (Strings{"a.property VendorID", "a.property ProductID", "a.property PrimaryUsagePage",
                     "a.schedule", "a.registerInputReportHandler 1024"}));
  EXPECT_EQ(takeEvents(), Strings{"attached"});
  EXPECT_TRUE(channel->isAttached());
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(DongleChannelTest, DevicesAreReportedEvenWhenTheOpenFailed) {
  hid->answerOpen(notPermitted);
  start();
  plugDongle("a");
  EXPECT_EQ(takeEvents(), Strings{"attached"});
  EXPECT_TRUE(channel->isAttached());
  EXPECT_EQ(channel->problem(), inputMonitoring);
}

TEST_F(DongleChannelTest, NewestDongleIsWrittenToAndEveryDongleIsHeard) {
  start();
  const auto a = plugDongle("a");
  takeEvents();
  const auto b = plugDongle("b");
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_EQ(
      log->entries(),
      (std::vector<SimSystemLog::Entry>{
          {"dongle", LogLevel::error, "a second Loop120 interface matched: using the newest"}}));

  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(b->reportsSet(), std::vector<Bytes>{Request::battery().report()});
  EXPECT_TRUE(a->reportsSet().empty());
  EXPECT_EQ(takeEvents(), Strings{"change"});

  a->sendInputReport(testing::hex("12 01 02"));
  b->sendInputReport(testing::hex("14 03"));
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), (Strings{"report", "report"}));
  EXPECT_EQ(reports, (std::vector<Bytes>{testing::hex("12 01 02"), testing::hex("14 03")}));

  hid->clearCalls();
  unplug(b);
  EXPECT_EQ(hid->calls(), Strings{"b.unregisterInputReportHandler 1024"});
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_TRUE(channel->isAttached());
  b->sendInputReport(testing::hex("14 04"));
  channel->send(Request::linkStatus());
  loop->runUntilIdle();
  EXPECT_EQ(a->reportsSet(), std::vector<Bytes>{Request::linkStatus().report()});
  EXPECT_EQ(takeEvents(), Strings{"change"});
}

TEST_F(DongleChannelTest, LastDongleLeavingClearsTheSendProblem) {
  start();
  const auto a = plugDongle("a");
  const auto b = plugDongle("b");
  a->answerReports(-2);
  b->answerReports(-3);
  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), "Send failed (0xfffffffd)");
  unplug(b);
  EXPECT_EQ(channel->problem(), "Send failed (0xfffffffd)");  // only the last one clears it
  takeEvents();
  unplug(a);
  EXPECT_EQ(takeEvents(), Strings{"removed"});
  EXPECT_FALSE(channel->isAttached());
  EXPECT_EQ(channel->problem(), std::nullopt);
}

TEST_F(DongleChannelTest, OtherDevicesOfTheMakerChangeTheListOnly) {
  start();
  hid->clearCalls();
  const auto one = hid->plug(0x3511, 1, 0x0C, "one");
  const auto bare = hid->plug(0x3511, std::nullopt, 0x0C, "bare");
  const auto near = hid->plug(0x3511, 0x2F07, 0x0C, "near");
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), (Strings{"change", "change", "change"}));
  EXPECT_EQ(channel->otherShokzProductIDs(), (std::vector<std::int64_t>{1, -1, 0x2F07}));
  EXPECT_FALSE(channel->isAttached());
  for (const auto& call : hid->calls()) EXPECT_NE(call.find(".property "), std::string::npos);

  unplug(bare);
  EXPECT_EQ(takeEvents(), Strings{"change"});
  EXPECT_EQ(channel->otherShokzProductIDs(), (std::vector<std::int64_t>{1, 0x2F07}));
  unplug(one);
  unplug(near);
  EXPECT_TRUE(channel->otherShokzProductIDs().empty());
}

TEST_F(DongleChannelTest, DevicesOfNoInterestAreIgnored) {
  hid->enforceMatching(false);
  start();
  const auto devices = {
      hid->plug(0x3511, 0x2F06, 0xFF00),
      hid->plug(std::nullopt, 0x2F06, 0x0C),
      hid->plug(0x3511, 0x2F06, std::nullopt),
      hid->plug(0x1234, 0x2F06, 0x0C),
  };
  loop->runUntilIdle();
  for (const auto& device : devices) unplug(device);
  EXPECT_TRUE(events.empty());
  hid->plug(0x3511, 3, 0x0C);  // while one of interest is heard
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), Strings{"change"});
  EXPECT_FALSE(channel->isAttached());
  EXPECT_EQ(channel->otherShokzProductIDs(), std::vector<std::int64_t>{3});
  for (const auto& call : hid->calls()) EXPECT_EQ(call.find(".schedule"), std::string::npos);
}

TEST_F(DongleChannelTest, SendsWithoutADongleDoNothing) {
  start();
  hid->clearCalls();
  channel->send(Request::battery());
  channel->sendAndWait(Request::closeLink(testing::hex("11 22 33 44 55 66")), 1);
  loop->runUntilIdle();
  EXPECT_TRUE(hid->calls().empty());
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(events.empty());
}

TEST_F(DongleChannelTest, SendOutcomeSetsOrClearsTheProblem) {
  struct Case {
    HidStatus status;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {-1, "Send failed (0xffffffff)"},
      {0, std::nullopt},
      {static_cast<HidStatus>(0xE00002C0u), "Send failed (0xe00002c0)"},
      {0x1, "Send failed (0x1)"},
      {0, std::nullopt},
  };
  start();
  const auto dongle = plugDongle("a");
  takeEvents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    hid->clearCalls();
    dongle->answerReports(c.status);
    channel->send(Request::battery());
    EXPECT_TRUE(events.empty());  // the outcome comes back through the reply queue
    loop->runUntilIdle();
    EXPECT_EQ(hid->calls(), Strings{"a.setReport output 20 512"});
    EXPECT_EQ(channel->problem(), c.problem);
    EXPECT_EQ(takeEvents(), Strings{"change"});
  }
}

TEST_F(DongleChannelTest, FifthSendToABlockedDongleIsNotResponding) {
  make(nullptr);
  start();
  const auto dongle = plugDongle("a");
  takeEvents();
  hold(dongle);
  for (int i = 0; i < 5; ++i) channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), notResponding);
  EXPECT_EQ(takeEvents(), Strings{"change"});

  dongle->releaseAllReports();
  while (events.size() < 4) ASSERT_TRUE(loop->runNextPosted(10));
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_EQ(dongle->reportsSet().size(), 4U);
}

TEST_F(DongleChannelTest, OutcomesOfADongleNoLongerCurrentChangeNothing) {
  // The outcome is still on its way when the dongle stops being current: either a newer dongle
  // arrives or the dongle leaves while an older one stays.
  for (const bool newerArrives : {true, false}) {
    SCOPED_TRACE(newerArrives ? "newer arrives" : "current leaves");
    hid = std::make_shared<SimHid>(loop);
    make(makeInlineQueue());
    start();
    const auto a = plugDongle("a");
    std::shared_ptr<SimHidDevice> b;
    if (!newerArrives) b = plugDongle("b");
    const auto target = newerArrives ? a : b;
    target->answerReports(-1);
    if (newerArrives) {
      hid->plugDongle(nullptr, "b");
    } else {
      hid->unplug(b);
    }
    // Queued behind the arrival or removal, as an outcome from the worker thread would be.
    channel->send(Request::battery());
    takeEvents();
    loop->runUntilIdle();
    EXPECT_EQ(target->reportsSet().size(), 1U);
    EXPECT_EQ(channel->problem(), std::nullopt);
    EXPECT_TRUE(channel->isAttached());
    EXPECT_TRUE(takeEvents().empty());
  }
}

TEST_F(DongleChannelTest, OpenProblemShowsBeforeTheSendProblem) {
  hid->answerOpen(-1);
  start();
  const auto dongle = plugDongle("a");
  dongle->answerReports(5);
  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), "Could not open HID (0xffffffff)");
  hid->answerOpen(0);
  channel->retryOpenIfAllowed();
  EXPECT_EQ(channel->problem(), "Send failed (0x5)");
}

TEST_F(DongleChannelTest, InputReportsArriveAsTheyCameEmptyOnesIncluded) {
  start();
  const auto dongle = plugDongle("a");
  takeEvents();
  Bytes full(1024, 0xAB);
  dongle->sendInputReport({});
  dongle->sendInputReport(full);
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), (Strings{"report", "report"}));
  EXPECT_EQ(reports, (std::vector<Bytes>{{}, full}));
}

TEST_F(DongleChannelTest, ReportHandlerMaySendAtOnce) {
  start();
  const auto dongle = plugDongle("a");
  channel->onReport = [this](const Bytes&) { channel->send(Request::battery()); };
  dongle->sendInputReport(testing::hex("12"));
  loop->runUntilIdle();
  EXPECT_EQ(dongle->reportsSet(), std::vector<Bytes>{Request::battery().report()});
}

TEST_F(DongleChannelTest, SendAndWaitWaitsNoLongerThanItsTimeoutAndChangesNothing) {
  make(nullptr);
  start();
  const auto dongle = plugDongle("a");
  takeEvents();
  hold(dongle);
  const auto close = Request::closeLink(testing::hex("11 22 33 44 55 66"));
  channel->sendAndWait(close, 0.02);  // returns although the write is held
  dongle->releaseAllReports();
  ASSERT_TRUE(dongle->waitForReportsSet(1, 10));
  EXPECT_EQ(dongle->reportsSet(), std::vector<Bytes>{close.report()});

  dongle->answerReports(-1);
  channel->sendAndWait(close, 10);
  EXPECT_EQ(dongle->reportsSet().size(), 2U);
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace quillby
