/*
 * Runs DongleChannel against a simulated HID platform and records the callbacks it makes.
 * Plugging, unplugging and input reports are queued on the virtual main loop and take effect when
 * a test runs it; a send goes through the work queue to the device, and its outcome returns
 * through the same loop. Simulated answers therefore have to be set before the step that uses
 * them. Most tests write inline on their own thread, while those that hold a write back need a
 * real serial queue.
 */
#include "transport/dongle_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backends/sim/inline_queue.h"
#include "backends/sim/sim_hid.h"
#include "backends/sim/sim_system_log.h"
#include "backends/sim/virtual_main_loop.h"
#include "support/hex.h"

namespace quillby {
namespace {

using Strings = std::vector<std::string>;

// The simulated platform's own words, which the channel shows as they come.
const std::string accessWords(SimHid::accessWords);
const std::string restartWords(SimHid::restartWords);
// Spelled out here, so that a change in the wording shows up as a failing test.
const std::string notResponding = "The dongle is not responding";

// Carries a code but no words. Some cases below use a refusal with words as well, and both must
// lead to the same access text.
const auto notPermitted = HidResult::notPermitted({}, 0xE00002E2);

class DongleChannelTest : public ::testing::Test {
 protected:
  // A fresh platform and channel. sendQueue null gives every sender its own serial queue, as in
  // the application.
  void make(std::shared_ptr<WorkQueue> sendQueue) {
    // Tests that loop over cases call this again for each one. The loop and the log stay the same,
    // but the platform and channel are new, so no problem text or attached dongle carries over.
    hid = std::make_shared<SimHid>(loop);
    channel = std::make_shared<DongleChannel>(hid, log, std::move(sendQueue), loop);
    channel->onAttached = [this] { events.push_back("attached"); };
    channel->onRemoved = [this] { events.push_back("removed"); };
    channel->onChange = [this] { events.push_back("change"); };
    channel->onReport = [this](const Bytes& report) {
      events.push_back("report");
      reports.push_back(report);
    };
    // Reports are not cleared here, so a test that checks them after a second make would also see
    // the earlier ones.
    events.clear();
  }

  // With an inline queue the write has happened by the time send returns; only its outcome waits
  // for the loop.
  void SetUp() override { make(makeInlineQueue()); }

  // Held writes are let go first, so that no worker thread stays blocked in a device while the
  // fixture is torn down. Work still queued on the loop is then dropped without being run.
  void TearDown() override {
    for (const auto& device : held) device->releaseAllReports();
    loop->discardPending();
  }

  void start() {
    channel->start();
    loop->runUntilIdle();
  }

  std::shared_ptr<SimHidDevice> plugDongle(std::string name,
                                           HidResult openAnswer = HidResult::ok()) {
    auto device = hid->plugDongle(nullptr, std::move(name));
    // Still in time although the dongle is already plugged in: the channel opens it only when the
    // loop delivers the arrival on the next line.
    device->answerOpen(std::move(openAnswer));
    loop->runUntilIdle();
    return device;
  }

  void unplug(const std::shared_ptr<SimHidDevice>& device) {
    hid->unplug(device);
    loop->runUntilIdle();
  }

  void hold(const std::shared_ptr<SimHidDevice>& device) {
    device->holdReports();
    // Remembered so that TearDown can release the device even if an assertion ends the test early.
    held.push_back(device);
  }

  // Events since the last call.
  Strings takeEvents() { return std::exchange(events, {}); }

  std::shared_ptr<VirtualMainLoop> loop = std::make_shared<VirtualMainLoop>(MainQueue::TimePoint{});
  std::shared_ptr<SimSystemLog> log = std::make_shared<SimSystemLog>();
  std::shared_ptr<SimHid> hid;
  std::shared_ptr<DongleChannel> channel;
  // The names of the callbacks in the order they ran. The contents of reports are kept separately
  // in the next field.
  Strings events;
  std::vector<Bytes> reports;
  std::vector<std::shared_ptr<SimHidDevice>> held;
};

TEST_F(DongleChannelTest, NothingHappensBeforeStart) {
  // Plugged in before start and with the loop run dry, so an early open or event would have had
  // its chance to show.
  const auto dongle = hid->plugDongle();
  loop->runUntilIdle();
  EXPECT_EQ(hid->discovery(), std::nullopt);
  EXPECT_EQ(dongle->openAttempts(), 0);
  EXPECT_FALSE(channel->isAttached());
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(channel->otherShokzProductIDs().empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(DongleChannelTest, StartLooksForTheMakersDevicesOnTheDonglesUsagePage) {
  start();
  // The product ID is not part of the search, so other products of the maker are found too and the
  // channel has to tell them apart.
  EXPECT_EQ(hid->discovery(), (SimHid::Discovery{0x3511, 0x0C}));
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(events.empty());
}

TEST_F(DongleChannelTest, StartResultGivesTheProblemText) {
  struct Case {
    HidResult result;
    std::optional<std::string> problem;
    int accessRequests;
  };
  // Words are shown when the result has any, otherwise the low 32 bits of the code in hex: -1
  // becomes 0xffffffff and 0x1'0000'00AB becomes 0xab. A refused permission shows the platform's
  // access text instead and is the one kind of result that asks for access.
  const Case cases[] = {
      {HidResult::ok(), std::nullopt, 0},
      {notPermitted, accessWords, 1},
      {HidResult::notPermitted("Permission denied", 13), accessWords, 1},
      {HidResult::failed(-1), "Could not open HID (0xffffffff)", 0},
      {HidResult::failed(1), "Could not open HID (0x1)", 0},
      {HidResult::failed(0xE00002C5), "Could not open HID (0xe00002c5)", 0},
      {HidResult::failed(0x10), "Could not open HID (0x10)", 0},
      {HidResult::failed(0x1'0000'00AB), "Could not open HID (0xab)", 0},
      {HidResult::failed(24, "Too many open files"), "Could not open HID (Too many open files)", 0},
      {HidResult::gone(0xE00002C0), "Could not open HID (0xe00002c0)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result.code);
    make(makeInlineQueue());
    hid->answerOpen(c.result);
    start();
    EXPECT_EQ(channel->problem(), c.problem);
    EXPECT_EQ(hid->accessRequests(), c.accessRequests);
    // A failed start raises no change event, so a caller has to read the problem itself after
    // calling start.
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(DongleChannelTest, RetryStartsAgainOnlyWithAProblemAndAccess) {
  struct Case {
    std::string name;
    HidResult firstStart;
    bool access;
    HidResult restart;
    int restarts;
    int accessRequests;
    std::optional<std::string> problem;
  };
  // A retry needs both a problem and access. Without access the first text stays; with it the
  // platform is restarted, and a second failure of either kind shows the restart text in place of
  // its own. A restart that is again not permitted asks for access once more, hence the count of
  // 2.
  const Case cases[] = {
      {"no problem", HidResult::ok(), true, HidResult::ok(), 0, 0, std::nullopt},
      {"denied", notPermitted, false, HidResult::ok(), 0, 1, accessWords},
      {"granted and starts", notPermitted, true, HidResult::ok(), 1, 1, std::nullopt},
      {"granted, still not permitted", notPermitted, true, notPermitted, 1, 2, restartWords},
      {"granted, other failure", HidResult::failed(-1), true, HidResult::failed(-1), 1, 0,
       restartWords},
      {"other failure, starts", HidResult::failed(-1), true, HidResult::ok(), 1, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make(makeInlineQueue());
    hid->answerOpen(c.firstStart);
    start();
    hid->setAccess(c.access);
    // Set after start has used the first answer, so this one applies to the restart alone.
    hid->answerOpen(c.restart);
    // The result is there on return: nothing has to be run on the loop, and no event is raised.
    channel->retryOpenIfAllowed();
    EXPECT_EQ(hid->restarts(), c.restarts);
    EXPECT_EQ(hid->accessRequests(), c.accessRequests);
    EXPECT_EQ(channel->problem(), c.problem);
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(DongleChannelTest, RetryAfterTheRestartTextTriesAgain) {
  hid->answerOpen(HidResult::failed(-1));
  start();
  channel->retryOpenIfAllowed();
  EXPECT_EQ(channel->problem(), restartWords);
  hid->answerOpen(HidResult::ok());
  // The restart text is itself a problem, so it does not stop further attempts, and a start that
  // works clears it.
  channel->retryOpenIfAllowed();
  EXPECT_EQ(channel->problem(), std::nullopt);
}

TEST_F(DongleChannelTest, FirstDongleIsOpenedThenAttached) {
  start();
  const auto dongle = plugDongle("a");
  // Attaching raises a single event, without a change beside it.
  EXPECT_EQ(takeEvents(), Strings{"attached"});
  EXPECT_TRUE(dongle->isOpen());
  EXPECT_TRUE(channel->isAttached());
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(log->entries().empty());

  // Queued on the loop like an arrival, so the report is heard in the run below, after the send
  // has already written.
  dongle->sendInputReport(testing::hex("12 01"));
  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(dongle->reportsSet(), std::vector<Bytes>{Request::battery().report()});
  EXPECT_EQ(reports, std::vector<Bytes>{testing::hex("12 01")});
}

TEST_F(DongleChannelTest, DevicesAreReportedEvenWhenStartFailed) {
  hid->answerOpen(notPermitted);
  start();
  const auto dongle = plugDongle("a");
  EXPECT_EQ(takeEvents(), Strings{"attached"});
  EXPECT_TRUE(dongle->isOpen());
  EXPECT_TRUE(channel->isAttached());
  // The dongle opens and works, but that does not clear the start problem, which belongs to the
  // platform as a whole.
  EXPECT_EQ(channel->problem(), accessWords);
}

TEST_F(DongleChannelTest, DongleThatCannotBeOpenedIsAttachedButNeverWritten) {
  struct Case {
    HidResult open;
    std::string problem;
  };
  const Case cases[] = {
      {HidResult::notPermitted("Permission denied", 13), accessWords},
      {notPermitted, accessWords},
      {HidResult::failed(-1), "Could not open HID (0xffffffff)"},
      {HidResult::failed(5, "Input/output error"), "Could not open HID (Input/output error)"},
      {HidResult::gone(0xE00002C0), "Could not open HID (0xe00002c0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    make(makeInlineQueue());
    start();
    const auto dongle = plugDongle("a", c.open);
    EXPECT_EQ(takeEvents(), Strings{"attached"});
    EXPECT_TRUE(channel->isAttached());
    EXPECT_FALSE(dongle->isOpen());
    EXPECT_EQ(channel->problem(), c.problem);
    // A dongle that refuses permission shows the access text without asking for access; a refused
    // start does ask.
    EXPECT_EQ(hid->accessRequests(), 0);

    // Neither kind of send reaches a dongle that did not open, and there is no outcome either: no
    // change event follows and the open problem stays as it was.
    channel->send(Request::battery());
    channel->sendAndWait(Request::linkStatus(), 1);
    dongle->sendInputReport(testing::hex("12"));
    loop->runUntilIdle();
    EXPECT_TRUE(dongle->reportsSet().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(channel->problem(), c.problem);
  }
}

TEST_F(DongleChannelTest, RetryOpensTheDongleOnceAccessIsFixed) {
  start();
  const auto good = plugDongle("good");
  // The newest of the two dongles is the one that fails, so it is the one a later send depends on.
  const auto locked = plugDongle("locked", HidResult::notPermitted("Permission denied", 13));
  const auto other = hid->plug(0x3511, 0x1234, 0x0C, "other");
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), accessWords);

  channel->retryOpenIfAllowed();  // still locked
  // One attempt on arrival and one by the retry.
  EXPECT_EQ(locked->openAttempts(), 2);
  EXPECT_EQ(channel->problem(), accessWords);

  locked->answerOpen(HidResult::ok());
  takeEvents();
  channel->retryOpenIfAllowed();
  EXPECT_TRUE(locked->isOpen());
  EXPECT_EQ(channel->problem(), std::nullopt);
  // The dongle counted as attached even while it was shut, so opening it later raises neither
  // attached nor change.
  EXPECT_TRUE(events.empty());

  channel->send(Request::battery());
  locked->sendInputReport(testing::hex("14 01"));
  loop->runUntilIdle();
  EXPECT_EQ(locked->reportsSet(), std::vector<Bytes>{Request::battery().report()});
  EXPECT_EQ(reports, std::vector<Bytes>{testing::hex("14 01")});

  // With no problem left the retry touches nothing. The counts also show that the earlier retries
  // went to the locked dongle alone and passed over the open one and the other product.
  channel->retryOpenIfAllowed();  // nothing left to open
  EXPECT_EQ(good->openAttempts(), 1);
  EXPECT_EQ(locked->openAttempts(), 3);
  EXPECT_EQ(other->openAttempts(), 0);
}

TEST_F(DongleChannelTest, DeviceProblemGoesWithTheDongleThatCouldNotBeOpened) {
  // The last dongle leaving.
  start();
  const auto lone = plugDongle("lone", HidResult::failed(5));
  unplug(lone);
  EXPECT_EQ(takeEvents(), (Strings{"attached", "removed"}));
  EXPECT_EQ(channel->problem(), std::nullopt);
  channel->retryOpenIfAllowed();
  // The dongle has left, so the retry must not reach for it again: the single attempt is the one
  // made on arrival.
  EXPECT_EQ(lone->openAttempts(), 1);

  // The one that failed leaving while another stays.
  const auto a = plugDongle("a");
  const auto b = plugDongle("b", HidResult::failed(5));
  EXPECT_EQ(channel->problem(), "Could not open HID (0x5)");
  unplug(b);
  EXPECT_EQ(channel->problem(), std::nullopt);
  // With b gone, a is the dongle in use again and takes the write.
  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(a->reportsSet(), std::vector<Bytes>{Request::battery().report()});

  // Another dongle opening.
  plugDongle("c", HidResult::failed(6));
  EXPECT_EQ(channel->problem(), "Could not open HID (0x6)");
  // Its successful opening clears the problem left by c, although c is still plugged in and shut.
  plugDongle("d");
  EXPECT_EQ(channel->problem(), std::nullopt);
}

TEST_F(DongleChannelTest, NewestDongleIsWrittenToAndEveryDongleIsHeard) {
  start();
  const auto a = plugDongle("a");
  takeEvents();
  const auto b = plugDongle("b");
  // A second dongle is no news to the user of the channel, which is attached already. It leaves a
  // trace in the log and nowhere else.
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_EQ(
      log->entries(),
      (std::vector<SimSystemLog::Entry>{
          {"dongle", LogLevel::error, "a second Loop120 interface matched: using the newest"}}));

  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(b->reportsSet(), std::vector<Bytes>{Request::battery().report()});
  EXPECT_TRUE(a->reportsSet().empty());
  // The change comes from the outcome of the send, which raises one even though there was no
  // problem before or after.
  EXPECT_EQ(takeEvents(), Strings{"change"});

  // Being replaced as the target of writes does not silence a dongle: a stays open and its reports
  // still arrive.
  a->sendInputReport(testing::hex("12 01 02"));
  b->sendInputReport(testing::hex("14 03"));
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), (Strings{"report", "report"}));
  EXPECT_EQ(reports, (std::vector<Bytes>{testing::hex("12 01 02"), testing::hex("14 03")}));

  unplug(b);
  EXPECT_FALSE(b->isOpen());
  EXPECT_TRUE(a->isOpen());
  // Going back to the older dongle raises no event either; only the next write shows that a is in
  // use again.
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_TRUE(channel->isAttached());
  channel->send(Request::linkStatus());
  loop->runUntilIdle();
  EXPECT_EQ(a->reportsSet(), std::vector<Bytes>{Request::linkStatus().report()});
  EXPECT_EQ(b->reportsSet().size(), 1U);
  EXPECT_EQ(takeEvents(), Strings{"change"});
}

TEST_F(DongleChannelTest, LastDongleLeavingClearsTheSendProblem) {
  start();
  const auto a = plugDongle("a");
  const auto b = plugDongle("b");
  // The two dongles fail with different codes so the text tells which was written to: -3 shows as
  // 0xfffffffd, while -2 from a would show as 0xfffffffe.
  a->answerReports(HidResult::failed(-2));
  b->answerReports(HidResult::failed(-3));
  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), "Send failed (0xfffffffd)");
  unplug(b);
  EXPECT_EQ(channel->problem(), "Send failed (0xfffffffd)");  // only the last one clears it
  takeEvents();
  unplug(a);
  EXPECT_EQ(takeEvents(), Strings{"removed"});
  EXPECT_FALSE(channel->isAttached());
  EXPECT_FALSE(a->isOpen());
  EXPECT_EQ(channel->problem(), std::nullopt);
}

TEST_F(DongleChannelTest, OtherDevicesOfTheMakerChangeTheListAndAreNeverOpened) {
  start();
  const auto one = hid->plug(0x3511, 1, 0x0C, "one");
  const auto bare = hid->plug(0x3511, std::nullopt, 0x0C, "bare");
  const auto near = hid->plug(0x3511, 0x2F07, 0x0C, "near");
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), (Strings{"change", "change", "change"}));
  // In order of arrival, with -1 for a device that gives no product ID. 0x2F07 is listed as
  // another product and not taken for a dongle.
  EXPECT_EQ(channel->otherShokzProductIDs(), (std::vector<std::int64_t>{1, -1, 0x2F07}));
  EXPECT_FALSE(channel->isAttached());

  // Neither a send nor a retry may fall back on these devices when no dongle is there.
  channel->send(Request::battery());
  channel->retryOpenIfAllowed();
  loop->runUntilIdle();
  for (const auto& device : {one, bare, near}) {
    EXPECT_EQ(device->openAttempts(), 0) << device->name();
    EXPECT_TRUE(device->reportsSet().empty()) << device->name();
  }

  unplug(bare);
  EXPECT_EQ(takeEvents(), Strings{"change"});
  // Taking out the middle entry leaves the others in their order.
  EXPECT_EQ(channel->otherShokzProductIDs(), (std::vector<std::int64_t>{1, 0x2F07}));
  unplug(one);
  unplug(near);
  EXPECT_TRUE(channel->otherShokzProductIDs().empty());
}

TEST_F(DongleChannelTest, OtherDevicesAreNeverWrittenWhileADongleIs) {
  start();
  // Plugged in before the dongle, so the channel already knows this device when it picks a target.
  const auto other = hid->plug(0x3511, 3, 0x0C, "other");
  const auto dongle = plugDongle("a");
  channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(dongle->reportsSet().size(), 1U);
  EXPECT_EQ(other->openAttempts(), 0);
  EXPECT_TRUE(other->reportsSet().empty());
}

TEST_F(DongleChannelTest, DevicesOfNoInterestAreIgnored) {
  // Lets devices through that the search would keep out, so that the channel's own check of what
  // it is handed gets tested.
  hid->enforceMatching(false);
  start();
  // Each has one property that is wrong or absent: the usage page in the first and third, the
  // maker in the second and fourth. An absent value does not count as a match.
  const std::vector<std::shared_ptr<SimHidDevice>> devices{
      hid->plug(0x3511, 0x2F06, 0xFF00),
      hid->plug(std::nullopt, 0x2F06, 0x0C),
      hid->plug(0x3511, 0x2F06, std::nullopt),
      hid->plug(0x1234, 0x2F06, 0x0C),
  };
  loop->runUntilIdle();
  for (const auto& device : devices) EXPECT_EQ(device->openAttempts(), 0) << device->name();
  // Removal has to be ignored as well, since none of these was ever on the list.
  for (const auto& device : devices) unplug(device);
  EXPECT_TRUE(events.empty());
  hid->plug(0x3511, 3, 0x0C);  // while one of interest is heard
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), Strings{"change"});
  EXPECT_FALSE(channel->isAttached());
  EXPECT_EQ(channel->otherShokzProductIDs(), std::vector<std::int64_t>{3});
}

TEST_F(DongleChannelTest, SendsWithoutADongleDoNothing) {
  start();
  channel->send(Request::battery());
  // Also returns quietly: there is nothing to wait for, and no outcome is posted afterwards.
  channel->sendAndWait(Request::closeLink(testing::hex("11 22 33 44 55 66")), 1);
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(events.empty());
}

TEST_F(DongleChannelTest, SendOutcomeSetsOrClearsTheProblem) {
  struct Case {
    HidResult answer;
    std::optional<std::string> problem;
  };
  // The order of rows matters, because one channel goes through them all: a success has to clear
  // the failure before it, and a failure has to replace the text before it. Codes are cut to 32
  // bits, so 0x2'0000'0001 shows as 0x1.
  const Case cases[] = {
      {HidResult::failed(-1), "Send failed (0xffffffff)"},
      {HidResult::ok(), std::nullopt},
      {HidResult::gone(0xE00002C0), "Send failed (0xe00002c0)"},
      {HidResult::failed(0x1), "Send failed (0x1)"},
      {HidResult::failed(0x2'0000'0001), "Send failed (0x1)"},
      // A Windows error code: unsigned 32 bits.
      {HidResult::failed(0x8007'001F), "Send failed (0x8007001f)"},
      {HidResult::failed(5, "Input/output error"), "Send failed (Input/output error)"},
      {HidResult::gone(19, "No such device"), "Send failed (No such device)"},
      {HidResult::notPermitted("Operation not permitted", 1),
       "Send failed (Operation not permitted)"},
      {HidResult::ok(), std::nullopt},
  };
  start();
  const auto dongle = plugDongle("a");
  takeEvents();
  std::size_t written = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem.value_or("none"));
    dongle->answerReports(c.answer);
    channel->send(Request::battery());
    EXPECT_TRUE(events.empty());  // the outcome comes back through the reply queue
    loop->runUntilIdle();
    EXPECT_EQ(dongle->reportsSet().size(), ++written);
    EXPECT_EQ(dongle->reportsSet().back(), Request::battery().report());
    EXPECT_EQ(channel->problem(), c.problem);
    // Every outcome raises a change, even where two rows in a row give the same text.
    EXPECT_EQ(takeEvents(), Strings{"change"});
  }
}

TEST_F(DongleChannelTest, FifthSendToABlockedDongleIsNotResponding) {
  // The device is going to block, and on the inline queue a held write would block the test
  // itself.
  make(nullptr);
  start();
  const auto dongle = plugDongle("a");
  takeEvents();
  hold(dongle);
  // Four sends are accepted and wait for the device; the fifth is over the bound and refused at
  // once. That refusal gives the problem text and the single change.
  for (int i = 0; i < 5; ++i) channel->send(Request::battery());
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), notResponding);
  EXPECT_EQ(takeEvents(), Strings{"change"});

  // The four accepted writes now finish and bring one change each. Their success clears the text
  // that the refused send left behind.
  dongle->releaseAllReports();
  while (events.size() < 4) ASSERT_TRUE(loop->runNextPosted(10));
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_EQ(dongle->reportsSet().size(), 4U);
}

TEST_F(DongleChannelTest, WritesInFlightKeepTheConnectionAfterTheDongleLeaves) {
  make(nullptr);
  start();
  const auto dongle = plugDongle("a");
  hold(dongle);
  channel->send(Request::battery());
  channel->send(Request::linkStatus());
  // Makes sure the first write is inside the device before it is unplugged, so that one write is
  // in progress and the other still queued.
  ASSERT_TRUE(dongle->waitForHeldReports(1, 10));
  unplug(dongle);
  // The channel has let the dongle go by now; the accepted writes are what keeps its connection
  // open.
  EXPECT_TRUE(dongle->isOpen());
  takeEvents();

  dongle->releaseAllReports();
  // The last write's work item lets the connection go on the worker thread, after it has posted
  // its outcome.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polled because the connection closes on the worker thread and nothing on the loop announces
  // it. The deadline turns a connection that stays open into a failed test, not a hang.
  while (dongle->isOpen() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(dongle->isOpen());
  loop->runUntilIdle();
  EXPECT_EQ(dongle->reportsSet().size(), 2U);
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(events.empty());  // a dongle that left changes nothing
}

TEST_F(DongleChannelTest, OutcomesOfADongleNoLongerCurrentChangeNothing) {
  // The outcome is still on its way when the dongle stops being current: either a newer dongle
  // arrives or the dongle leaves while an older one stays.
  for (const bool newerArrives : {true, false}) {
    SCOPED_TRACE(newerArrives ? "newer arrives" : "current leaves");
    make(makeInlineQueue());
    start();
    const auto a = plugDongle("a");
    std::shared_ptr<SimHidDevice> b;
    if (!newerArrives) b = plugDongle("b");
    // The dongle that is current when the send is made, and so the one written to in either case.
    const auto target = newerArrives ? a : b;
    target->answerReports(HidResult::failed(-1));
    if (newerArrives) {
      // Bypasses the fixture's helper, which would run the loop. The arrival has to be still
      // waiting when the send below queues its outcome behind it.
      hid->plugDongle(nullptr, "b");
    } else {
      hid->unplug(b);
    }
    // Queued behind the arrival or removal, as an outcome from the worker thread would be.
    channel->send(Request::battery());
    // The write is done and two items are waiting: first the arrival or removal, then the failed
    // outcome. The first changes which dongle is current, so the second belongs to a dongle no
    // longer in use and must not set a problem.
    takeEvents();
    loop->runUntilIdle();
    EXPECT_EQ(target->reportsSet().size(), 1U);
    EXPECT_EQ(channel->problem(), std::nullopt);
    EXPECT_TRUE(channel->isAttached());
    EXPECT_TRUE(takeEvents().empty());
  }
}

TEST_F(DongleChannelTest, StartProblemShowsFirstThenTheDeviceProblemThenTheSendProblem) {
  hid->answerOpen(HidResult::failed(-1));
  start();
  const auto a = plugDongle("a");
  a->answerReports(HidResult::failed(5));
  channel->send(Request::battery());
  loop->runUntilIdle();
  // All three problems now exist at once: -1 from the start, 7 from opening b and 5 from the send
  // to a. The retries below take away the top one each time and uncover the next.
  const auto b = plugDongle("b", HidResult::failed(7));
  EXPECT_EQ(channel->problem(), "Could not open HID (0xffffffff)");

  hid->answerOpen(HidResult::ok());
  channel->retryOpenIfAllowed();
  // The restart worked, but b was set to fail with 7 and still does, so its text comes to the
  // front.
  EXPECT_EQ(channel->problem(), "Could not open HID (0x7)");

  b->answerOpen(HidResult::ok());
  channel->retryOpenIfAllowed();
  // The send problem was kept underneath the whole time; neither the arrival of b nor its opening
  // cleared it.
  EXPECT_EQ(channel->problem(), "Send failed (0x5)");
}

TEST_F(DongleChannelTest, InputReportsArriveAsTheyCameEmptyOnesIncluded) {
  start();
  const auto dongle = plugDongle("a");
  takeEvents();
  // One empty report and one of 1024 bytes, to show that neither is dropped, cut or merged with
  // the other.
  const Bytes full(1024, 0xAB);
  dongle->sendInputReport({});
  dongle->sendInputReport(full);
  loop->runUntilIdle();
  EXPECT_EQ(takeEvents(), (Strings{"report", "report"}));
  EXPECT_EQ(reports, (std::vector<Bytes>{{}, full}));
}

TEST_F(DongleChannelTest, ReportHandlerMaySendAtOnce) {
  start();
  const auto dongle = plugDongle("a");
  // Replaces the recording handler. The channel has to cope with a send made while it is still
  // delivering a report, since a client may answer that way.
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
  // The released write finishes on the worker thread, so the test has to wait for it before it
  // looks at what was written.
  ASSERT_TRUE(dongle->waitForReportsSet(1, 10));
  EXPECT_EQ(dongle->reportsSet(), std::vector<Bytes>{close.report()});

  // Such a failure would set the problem text after a plain send. Here the outcome is not passed
  // on, so the checks after the loop has run find no problem and no event.
  dongle->answerReports(HidResult::failed(-1));
  channel->sendAndWait(close, 10);
  // Can be checked straight away: this time the write is not held, and sendAndWait returns once it
  // has finished.
  EXPECT_EQ(dongle->reportsSet().size(), 2U);
  loop->runUntilIdle();
  EXPECT_EQ(channel->problem(), std::nullopt);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace quillby
