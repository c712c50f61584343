/*
 * Checks the simulated HID port on a virtual main loop: discovery, opening devices, input reports,
 * writes and the access privilege. Arrivals, removals and input reports reach their handlers
 * through the loop, so a test has to run it before looking at what was recorded, while start, open
 * and write answer directly. A held write blocks its caller, so those tests write from a second
 * thread and release it before joining. One test covers the simulated system log, which limits its
 * kept entries much as a device limits its kept reports.
 */
#include "backends/sim/sim_hid.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "backends/sim/sim_system_log.h"
#include "backends/sim/virtual_main_loop.h"
#include "emulator/dongle_emulator.h"
#include "support/hex.h"
#include "support/post_on.h"

namespace quillby {
namespace {

using Strings = std::vector<std::string>;

// Gives each test a new loop and port. Tests that go through several cases replace hid and keep
// the loop.
class SimHidTest : public ::testing::Test {
 protected:
  // Discovery as the dongle channel starts it; records what its handlers see.
  HidResult startDiscovery() {
    HidPort::Handlers handlers;
    // An arrival is noted as + and the path, a removal as - and the path, so a device named late
    // leaves +late and then -late.
    handlers.arrived = [this](const HidDeviceRecord& device) { seen.push_back("+" + device.path); };
    handlers.removed = [this](const HidDeviceRecord& device) { seen.push_back("-" + device.path); };
    // The first number is matched against a device's vendor and the second against its usage page;
    // the product plays no part.
    return hid->start(0x3511, 0x0C, std::move(handlers));
  }

  // Opens the device, collecting its input reports.
  HidPort::Opened open(const std::shared_ptr<SimHidDevice>& device, std::vector<Bytes>& into) {
    // The bytes are copied because the span only views them. The vector is captured by reference,
    // so it must outlive the connection.
    return hid->open(device->record(), [&into](std::span<const std::uint8_t> report) {
      into.emplace_back(report.begin(), report.end());
    });
  }

  // Empties seen while returning it, so the next check sees only what came afterwards.
  Strings takeSeen() { return std::exchange(seen, {}); }

  // Members are initialised in the order declared, and hid is built from loop, so loop must come
  // first.
  std::shared_ptr<VirtualMainLoop> loop = std::make_shared<VirtualMainLoop>(MainQueue::TimePoint{});
  std::shared_ptr<SimHid> hid = std::make_shared<SimHid>(loop);
  Strings seen;
};

TEST_F(SimHidTest, ReportsMatchingDevicesOnTheMainQueueOnceDiscoveryStarts) {
  hid->plug(0x3511, 1, 0x0C, "early");
  hid->plug(0x3511, 1, 0xFF00, "otherPage");
  hid->plug(std::nullopt, 1, 0x0C, "noVendor");
  loop->runUntilIdle();
  EXPECT_EQ(hid->discovery(), std::nullopt);
  EXPECT_TRUE(seen.empty());  // not started yet

  EXPECT_EQ(startDiscovery(), HidResult::ok());
  EXPECT_EQ(hid->discovery(), (SimHid::Discovery{0x3511, 0x0C}));
  EXPECT_TRUE(seen.empty());  // nothing inside the call
  loop->runUntilIdle();
  // early was plugged before discovery began and is still reported; the other two fail the match
  // on usage page or vendor.
  EXPECT_EQ(takeSeen(), Strings{"+early"});

  const auto late = hid->plug(0x3511, 2, 0x0C, "late");
  loop->runUntilIdle();
  EXPECT_EQ(takeSeen(), Strings{"+late"});
  EXPECT_EQ(startDiscovery(), HidResult::ok());  // reports nothing twice
  loop->runUntilIdle();
  EXPECT_TRUE(seen.empty());
  hid->unplug(late);
  // Unplugging the same device twice must report a single removal.
  hid->unplug(late);
  loop->runUntilIdle();
  EXPECT_EQ(takeSeen(), Strings{"-late"});
}

TEST_F(SimHidTest, RecordsCarryTheirPropertiesMissingOnesIncluded) {
  hid->enforceMatching(false);
  const auto bare = hid->plug(0x3511, std::nullopt, 0x0C);
  const auto dongle = hid->plugDongle();
  EXPECT_EQ(bare->record().vendor, 0x3511);
  EXPECT_EQ(bare->record().product, std::nullopt);
  EXPECT_EQ(bare->record().usagePage, 0x0C);
  EXPECT_EQ(dongle->record().product, 0x2F06);
  EXPECT_NE(bare->record().id, dongle->record().id);
  // Devices plugged without a name are numbered in one sequence across both kinds, so the dongle,
  // plugged second, is dongle2 and not dongle1.
  EXPECT_EQ(bare->name(), "device1");
  EXPECT_EQ(dongle->name(), "dongle2");
}

TEST_F(SimHidTest, DevicesAreReportedWhateverStartAnswered) {
  // answer is what opening the manager is scripted to say, and started is what start returns for
  // it. The refused privilege comes back with accessWords as its text and its code kept; the plain
  // failure comes back unchanged.
  const struct {
    HidResult answer;
    HidResult started;
  } cases[] = {
      {HidResult::notPermitted({}, 0xE00002E2),
       HidResult::notPermitted(std::string(SimHid::accessWords), 0xE00002E2)},
      {HidResult::failed(-1), HidResult::failed(-1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.code);
    // A new port for each case lets restarts count from zero.
    hid = std::make_shared<SimHid>(loop);
    hid->plugDongle(nullptr, "d");
    hid->answerOpen(c.answer);
    EXPECT_EQ(startDiscovery(), c.started);
    loop->runUntilIdle();
    EXPECT_EQ(takeSeen(), Strings{"+d"});
    hid->answerOpen(HidResult::ok());
    // The first start failed, so this one opens the manager again, which counts as one restart.
    EXPECT_EQ(startDiscovery(), HidResult::ok());
    EXPECT_EQ(hid->restarts(), 1);
  }
}

TEST_F(SimHidTest, WithoutMatchingEveryDeviceIsReportedAndUnreportedOnesLeaveQuietly) {
  hid->enforceMatching(false);
  hid->plug(0x3511, 1, 0xFF00, "odd");
  startDiscovery();
  loop->runUntilIdle();
  EXPECT_EQ(takeSeen(), Strings{"+odd"});

  // With matching on again, foreign is not reported because its vendor is 0x1. Its removal must
  // then be silent too, since its arrival was never told.
  hid->enforceMatching(true);
  const auto foreign = hid->plug(0x1, 1, 0x0C, "foreign");
  loop->runUntilIdle();
  hid->unplug(foreign);
  const auto brief = hid->plug(0x3511, 1, 0x0C, "brief");
  hid->unplug(brief);  // gone before the main queue ran: never reported
  loop->runUntilIdle();
  EXPECT_TRUE(seen.empty());
}

TEST_F(SimHidTest, InputReportsReachOpenConnectionsOnTheMainQueue) {
  const auto device = hid->plugDongle(nullptr, "d");
  std::vector<Bytes> got;
  device->sendInputReport(testing::hex("01"));  // not open yet
  loop->runUntilIdle();

  auto opened = open(device, got);
  ASSERT_EQ(opened.result, HidResult::ok());
  ASSERT_NE(opened.connection, nullptr);
  EXPECT_TRUE(device->isOpen());
  device->sendInputReport(testing::hex("12 34 56 78 9A"));
  // An empty report is delivered like any other, as the empty entry expected below shows.
  device->sendInputReport({});
  EXPECT_TRUE(got.empty());
  loop->runUntilIdle();
  EXPECT_EQ(got, (std::vector<Bytes>{testing::hex("12 34 56 78 9A"), {}}));

  device->sendInputReport(testing::hex("02"));  // queued, but closed before it runs
  // The device stays open as long as a connection to it lives; dropping the last reference closes
  // it.
  opened.connection.reset();
  EXPECT_FALSE(device->isOpen());
  loop->runUntilIdle();
  EXPECT_EQ(got.size(), 2U);
}

TEST_F(SimHidTest, AnUnpluggedDeviceDeliversNothingMore) {
  const auto device = hid->plugDongle(nullptr, "d");
  std::vector<Bytes> got;
  const auto opened = open(device, got);
  device->sendInputReport(testing::hex("01"));
  // The report is already queued when the device goes, and must still be dropped when the loop
  // reaches it.
  hid->unplug(device);
  loop->runUntilIdle();
  EXPECT_TRUE(got.empty());
}

TEST_F(SimHidTest, OpenAnswersAsScriptedAndCountsEveryAttempt) {
  const auto device = hid->plugDongle(nullptr, "d");
  std::vector<Bytes> got;
  // refusal is scripted on the device, and answered is what open returns. As with start, a refused
  // privilege gets accessWords and keeps its code, while another failure passes through.
  const struct {
    HidResult refusal;
    HidResult answered;
  } refusals[] = {
      // A device the privilege keeps closed says what the Mac says.
      {HidResult::notPermitted("Permission denied", 13),
       HidResult::notPermitted(std::string(SimHid::accessWords), 13)},
      {HidResult::failed(5, "Input/output error"), HidResult::failed(5, "Input/output error")},
  };
  for (const auto& [refusal, answered] : refusals) {
    device->answerOpen(refusal);
    const auto opened = open(device, got);
    EXPECT_EQ(opened.result, answered);
    EXPECT_EQ(opened.connection, nullptr);
    EXPECT_FALSE(device->isOpen());
  }
  device->answerOpen(HidResult::ok());
  const auto first = open(device, got);
  const auto second = open(device, got);
  // Two refused attempts and two successful ones make four.
  EXPECT_EQ(device->openAttempts(), 4);
  device->sendInputReport(testing::hex("07"));
  loop->runUntilIdle();
  EXPECT_EQ(got.size(), 2U);  // one for each connection

  hid->unplug(device);
  const auto afterUnplug = open(device, got);
  // The device is still scripted to answer ok, but being unplugged takes precedence.
  EXPECT_EQ(afterUnplug.result, HidResult::gone(SimHidDevice::noDevice));
  EXPECT_EQ(afterUnplug.connection, nullptr);
}

TEST_F(SimHidTest, WritesAnswerAsScriptedAndBlockWhileHeld) {
  const auto device = hid->plugDongle(nullptr, "d");
  std::vector<Bytes> got;
  const auto connection = open(device, got).connection;
  ASSERT_NE(connection, nullptr);
  const Bytes report = testing::hex("14 A5 5A");
  EXPECT_EQ(connection->write(report), HidResult::ok());
  const auto refused = HidResult::failed(5, "Input/output error");
  device->answerReports(refused);
  EXPECT_EQ(connection->write(report), refused);

  device->holdReports();
  // Written by the thread and read here only after join, so it needs no lock.
  HidResult result;
  std::thread writer([&] { result = connection->write(report); });
  // Without this wait, the count below and the release could come before the writer has reached
  // its hold.
  ASSERT_TRUE(device->waitForHeldReports(1, 10));
  // The accepted and the refused write are both recorded; the held one is not until it is
  // released.
  EXPECT_EQ(device->reportsSet().size(), 2U);
  device->releaseReports(1);
  writer.join();
  EXPECT_EQ(result, refused);
  EXPECT_EQ(device->reportsSet().size(), 3U);

  // The next write runs on this thread, where nobody would be left to release it if it were held.
  device->releaseAllReports();
  hid->unplug(device);
  const auto gone = connection->write(report);
  EXPECT_EQ(gone.kind, HidResult::Kind::gone);
  EXPECT_EQ(gone.code, 0xE00002C0);
  EXPECT_EQ(gone.description, "");
  // Four writes are recorded: accepted, refused, held and then released, and the one answered with
  // gone.
  EXPECT_EQ(device->reportsSet(), std::vector<Bytes>(4, report));
}

TEST_F(SimHidTest, KeepsOnlyTheLatestReportsButCountsEveryWrite) {
  const auto device = hid->plugDongle(nullptr, "d");
  std::vector<Bytes> got;
  const auto connection = open(device, got).connection;
  device->keepReports(2);
  for (const auto byte : {1, 2, 3}) connection->write(Bytes{0x14, static_cast<std::uint8_t>(byte)});
  // Writing 1, 2 and 3 with room for two drops the oldest and leaves 2 and 3.
  EXPECT_EQ(device->reportsSet(), (std::vector<Bytes>{{0x14, 2}, {0x14, 3}}));
  // The wait counts writes made, three by now, and not the two reports kept. A timeout of 0 only
  // asks.
  EXPECT_TRUE(device->waitForReportsSet(3, 0));

  device->keepReports(0);
  connection->write(Bytes{0x14, 4});
  EXPECT_TRUE(device->reportsSet().empty());
  EXPECT_TRUE(device->waitForReportsSet(4, 0));
}

TEST(SimSystemLogTest, KeepsOnlyTheLatestEntriesButTellsEveryOne) {
  SimSystemLog log;
  std::vector<std::string> told;
  // Called for each entry written, even when none are kept, so told ends with four messages while
  // entries is empty.
  log.onEntry = [&](const SimSystemLog::Entry& entry) { told.push_back(entry.message); };
  log.keep(2);
  for (const auto* message : {"a", "b", "c"}) log.write("state", LogLevel::info, message);
  EXPECT_EQ(log.entries(), (std::vector<SimSystemLog::Entry>{{"state", LogLevel::info, "b"},
                                                             {"state", LogLevel::info, "c"}}));
  log.keep(0);
  log.write("state", LogLevel::info, "d");
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(told, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(SimHidTest, APendingWriteKeepsTheConnectionOpen) {
  const auto device = hid->plugDongle(nullptr, "d");
  std::vector<Bytes> got;
  auto connection = open(device, got).connection;
  device->holdReports();
  // held is a second owner of the connection, so the reset below drops only the test's own
  // reference and the blocked write keeps a live object.
  std::thread writer([device, held = connection] { held->write(testing::hex("14")); });
  ASSERT_TRUE(device->waitForHeldReports(1, 10));
  connection.reset();
  EXPECT_TRUE(device->isOpen());
  device->releaseAllReports();
  writer.join();
  // Once the thread has ended its copy is gone too, and with it the last reference.
  EXPECT_FALSE(device->isOpen());
}

TEST_F(SimHidTest, WiredDongleTalksToItsEmulator) {
  auto emulator = std::make_shared<DongleEmulator>(testing::postOn(loop));
  const auto device = hid->plugDongle(emulator, "d");
  std::vector<Proto::Reply> replies;
  const auto connection = hid->open(device->record(),
                                    [&](std::span<const std::uint8_t> report) {
                                      // parseFrames can give several replies for one report, so
                                      // each is added.
                                      for (auto& reply : Proto::parseFrames(report))
                                        replies.push_back(reply);
                                    })
                              .connection;
  const auto request = Proto::batteryRequest();
  device->answerReports(HidResult::failed(-1));  // not written: the emulator hears nothing
  connection->write(request);
  device->answerReports(HidResult::ok());
  connection->write(request);
  // The reply comes back through the loop, so nothing has arrived until time is advanced.
  loop->advance(1);
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].tag1, 2);
  EXPECT_EQ(replies[0].tag2, 0x8003);
  EXPECT_EQ(emulator->received().size(), 1U);
}

// The Mac's privilege: asked for when opening the manager is refused; a later start opens it
// again only once the privilege is granted, and then says that a restart is needed if it still
// fails.
TEST_F(SimHidTest, StartingAgainFollowsThePrivilege) {
  const auto refused = HidResult::notPermitted({}, 0xE00002E2);
  // first is scripted for the first start and second for the next, with granted set between them.
  // answer is what the second start returns, and the two counts are taken at the end.
  struct Case {
    std::string name;
    HidResult first;
    bool granted;
    HidResult second;
    HidResult answer;
    int restarts;
    int accessRequests;
  };
  // In the first row the second opening would succeed but is not tried without the privilege, so
  // restarts stays 0 and the refusal is repeated. In the third row it is tried and refused: one
  // restart, and two access requests, one for each refusal. The plain failures request no access,
  // yet failing again after a grant still answers with restartWords.
  const Case cases[] = {
      {"refused, not granted", refused, false, HidResult::ok(),
       HidResult::notPermitted(std::string(SimHid::accessWords), 0xE00002E2), 0, 1},
      {"refused, granted, opens", refused, true, HidResult::ok(), HidResult::ok(), 1, 1},
      {"refused, granted, still refused", refused, true, refused,
       HidResult::notPermitted(std::string(SimHid::restartWords)), 1, 2},
      {"failed, not granted", HidResult::failed(-1), false, HidResult::ok(), HidResult::failed(-1),
       0, 0},
      {"failed, fails again", HidResult::failed(-1), true, HidResult::failed(-1),
       HidResult::notPermitted(std::string(SimHid::restartWords)), 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hid = std::make_shared<SimHid>(loop);
    hid->answerOpen(c.first);
    startDiscovery();
    hid->setAccess(c.granted);
    hid->answerOpen(c.second);
    EXPECT_EQ(startDiscovery(), c.answer);
    EXPECT_EQ(hid->restarts(), c.restarts);
    EXPECT_EQ(hid->accessRequests(), c.accessRequests);
  }
}

}  // namespace
}  // namespace quillby
