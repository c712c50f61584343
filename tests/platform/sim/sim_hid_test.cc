/*
 * Drives the simulated HID layer through plugging, matching, input reports, output reports and
 * access checks. Plug events and input reports wait on a virtual main loop, so a test acts first,
 * then runs the loop, then looks at what the handlers recorded. Output reports are answered within
 * the call instead, which is why holding one takes a second thread. The simulation also logs calls
 * as text, and several tests compare that log in order.
 */
#include "platform/sim/sim_hid.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "emulator/dongle_emulator.h"
#include "platform/sim/virtual_main_loop.h"
#include "support/hex.h"
#include "support/post_on.h"

namespace quillby {
namespace {

using Strings = std::vector<std::string>;

// Holds the loop, the simulated HID and the list of events that the manager's handlers write: a
// plus sign and name for an arrival, a minus sign and name for a removal.
class SimHidTest : public ::testing::Test {
 protected:
  // A manager set up as the dongle channel sets it up; records what its handlers see.
  std::shared_ptr<HidManager> manage(bool schedule = true, bool open = true) {
    auto manager = hid->createManager();
    manager->setDeviceMatching({{"VendorID", 0x3511}, {"PrimaryUsagePage", 0x0C}});
    manager->registerDeviceMatchingHandler(
        [this](const HidDeviceRef& device) { seen.push_back("+" + name(device)); });
    manager->registerDeviceRemovalHandler(
        [this](const HidDeviceRef& device) { seen.push_back("-" + name(device)); });
    // Either step can be left out, so that a test can show that nothing is reported until it is
    // done.
    if (schedule) manager->scheduleWithMainLoop();
    if (open) manager->open();
    return manager;
  }

  static std::string name(const HidDeviceRef& device) {
    // The cast is unchecked and relies on the devices here coming from SimHid.
    return static_cast<SimHidDevice&>(*device).name();
  }

  // Empties the list as it returns it, so the next expectation covers new events alone.
  Strings takeSeen() { return std::exchange(seen, {}); }

  // Must stay declared before hid, whose initializer uses it; members are initialized in
  // declaration order.
  std::shared_ptr<VirtualMainLoop> loop = std::make_shared<VirtualMainLoop>(MainQueue::TimePoint{});
  std::shared_ptr<SimHid> hid = std::make_shared<SimHid>(loop);
  Strings seen;
};

TEST_F(SimHidTest, ReportsMatchingDevicesOnTheMainQueueOnceScheduledAndOpened) {
  // Just the first of these three meets both criteria: the second has page 0xFF00 instead of 0x0C,
  // and the third has no vendor at all.
  hid->plug(0x3511, 1, 0x0C, "early");
  hid->plug(0x3511, 1, 0xFF00, "otherPage");
  hid->plug(std::nullopt, 1, 0x0C, "noVendor");
  const auto manager = manage(true, false);
  loop->runUntilIdle();
  EXPECT_TRUE(seen.empty());  // not opened yet
  manager->open();
  EXPECT_TRUE(seen.empty());  // nothing inside the call
  loop->runUntilIdle();
  EXPECT_EQ(takeSeen(), Strings{"+early"});
  const auto late = hid->plug(0x3511, 2, 0x0C, "late");
  loop->runUntilIdle();
  EXPECT_EQ(takeSeen(), Strings{"+late"});
  manager->open();  // opening again reports nothing twice
  loop->runUntilIdle();
  EXPECT_TRUE(seen.empty());
  hid->unplug(late);
  // The second unplug of the same device must add no second removal event.
  hid->unplug(late);
  loop->runUntilIdle();
  EXPECT_EQ(takeSeen(), Strings{"-late"});
}

TEST_F(SimHidTest, WithoutMatchingEveryDeviceIsReportedAndUnreportedOnesLeaveQuietly) {
  hid->enforceMatching(false);
  // Page 0xFF00 fails the manager's criteria, so its arrival below shows that matching is off.
  const auto odd = hid->plug(0x3511, 1, 0xFF00, "odd");
  const auto manager = manage();
  loop->runUntilIdle();
  EXPECT_EQ(takeSeen(), Strings{"+odd"});

  hid->enforceMatching(true);
  // Vendor 0x1 does not match 0x3511, so neither the arrival nor the removal is reported.
  const auto gone = hid->plug(0x1, 1, 0x0C, "foreign");
  loop->runUntilIdle();
  hid->unplug(gone);
  const auto brief = hid->plug(0x3511, 1, 0x0C, "brief");
  hid->unplug(brief);  // gone before the main queue ran: never reported
  loop->runUntilIdle();
  EXPECT_TRUE(seen.empty());
}

TEST_F(SimHidTest, InputReportsGoThroughTheRegisteredBuffer) {
  const auto device = hid->plugDongle(nullptr, "d");
  std::uint8_t buffer[4] = {};
  std::vector<Bytes> got;
  // Dropped rather than kept for later: the handler registered below does not receive it.
  device->sendInputReport(testing::hex("01"));  // no handler yet
  loop->runUntilIdle();
  device->scheduleWithMainLoop();
  device->registerInputReportHandler(
      buffer, sizeof buffer,
      [&](HidStatus, HidReportType, std::uint32_t, const std::uint8_t* report, std::size_t length) {
        EXPECT_EQ(report, buffer);
        got.emplace_back(report, report + length);
      });
  // Five bytes meet a four-byte buffer, so the handler gets 12 34 56 78 and the last byte is cut
  // off.
  device->sendInputReport(testing::hex("12 34 56 78 9A"));
  // An empty report still reaches the handler, with length 0.
  device->sendInputReport({});
  EXPECT_TRUE(got.empty());
  loop->runUntilIdle();
  EXPECT_EQ(got, (std::vector<Bytes>{testing::hex("12 34 56 78"), {}}));

  std::uint8_t other[4] = {};
  // Same size but another address: the log marks it as the wrong buffer, so the pointer itself is
  // compared.
  device->unregisterInputReportHandler(other, sizeof other);
  device->unregisterInputReportHandler(buffer, sizeof buffer);
  device->sendInputReport(testing::hex("01"));
  loop->runUntilIdle();
  EXPECT_EQ(got.size(), 2U);
  EXPECT_EQ(hid->calls(), (Strings{"d.schedule", "d.registerInputReportHandler 4",
                                   "d.unregisterInputReportHandler 4 wrong buffer",
                                   "d.unregisterInputReportHandler 4"}));
}

TEST_F(SimHidTest, SetReportAnswersAsScriptedAndBlocksWhileHeld) {
  const auto device = hid->plug(0x3511, 0x2F06, 0x0C, "d");
  const Bytes report = testing::hex("14 A5 5A");
  EXPECT_EQ(device->setReport(HidReportType::output, 0x14, report), 0);
  device->answerReports(-7);
  EXPECT_EQ(device->setReport(HidReportType::output, 0x14, report), -7);

  device->holdReports();
  // Starts at a value that is neither 0 nor -7, so the final check proves the thread stored the
  // answer.
  HidStatus status = 1;
  std::thread writer([&] { status = device->setReport(HidReportType::output, 0x14, report); });
  // Without this wait the size check below could run before the writer has reached setReport.
  ASSERT_TRUE(device->waitForHeldReports(1, 10));
  // The held report is not counted yet; it joins the two earlier ones once released.
  EXPECT_EQ(device->reportsSet().size(), 2U);
  device->releaseReports(1);
  // Joining first makes it safe to read status, a plain variable written by the other thread.
  writer.join();
  EXPECT_EQ(status, -7);
  EXPECT_EQ(device->reportsSet().size(), 3U);

  device->releaseAllReports();
  hid->unplug(device);
  EXPECT_EQ(device->setReport(HidReportType::output, 0x14, report), SimHidDevice::noDevice);
  // Parentheses make four equal entries. 20 is 0x14 in decimal and 3 is the report length; the
  // call refused after unplugging is logged too.
  EXPECT_EQ(hid->calls(), Strings(4, "d.setReport output 20 3"));
}

TEST_F(SimHidTest, WiredDongleTalksToItsEmulator) {
  auto emulator = std::make_shared<DongleEmulator>(testing::postOn(loop));
  const auto device = hid->plugDongle(emulator, "d");
  std::uint8_t buffer[1024] = {};
  std::vector<Proto::Reply> replies;
  device->scheduleWithMainLoop();
  device->registerInputReportHandler(
      buffer, sizeof buffer,
      [&](HidStatus, HidReportType, std::uint32_t, const std::uint8_t* report, std::size_t length) {
        for (auto& reply : Proto::parseFrames({report, length})) replies.push_back(reply);
      });
  const auto request = Proto::batteryRequest();
  // Two identical requests are sent, but the failed one must not reach the emulator, hence one
  // reply and one received entry below.
  device->answerReports(-1);  // not written: the emulator hears nothing
  device->setReport(HidReportType::output, request[0], request);
  device->answerReports(0);
  device->setReport(HidReportType::output, request[0], request);
  // The emulator posts on this same loop, so the loop has to move on before the reply is checked.
  loop->advance(1);
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].tag1, 2);
  EXPECT_EQ(replies[0].tag2, 0x8003);
  EXPECT_EQ(emulator->received().size(), 1U);
}

TEST_F(SimHidTest, AccessIsScriptedAndRecorded) {
  EXPECT_EQ(hid->checkAccess(HidRequestType::listenEvent), HidAccess::granted);
  hid->setAccess(HidAccess::denied);
  EXPECT_EQ(hid->checkAccess(HidRequestType::listenEvent), HidAccess::denied);
  // The log keeps checks and requests apart, in call order.
  hid->requestAccess(HidRequestType::listenEvent);
  EXPECT_EQ(hid->calls(), (Strings{"checkAccess listenEvent", "checkAccess listenEvent",
                                   "requestAccess listenEvent"}));
}

}  // namespace
}  // namespace quillby
