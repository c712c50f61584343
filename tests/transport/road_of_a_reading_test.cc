#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sim/inline_queue.h"
#include "backends/sim/sim_hid.h"
#include "backends/sim/sim_system_log.h"
#include "backends/sim/virtual_main_loop.h"
#include "emulator/dongle_emulator.h"
#include "monitor/action_scheduler.h"
#include "monitor/headset_monitor.h"
#include "support/hex.h"
#include "support/post_on.h"
#include "transport/dongle_channel.h"

namespace quillby {
namespace {

using Tags = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The monitor, the scheduler and the channel wired as the application wires them, on a
// virtual-time main loop, with an emulated dongle on the other side of the simulated HID platform.
// Transmits run inline so that the whole run is decided by virtual time alone.
struct Rig {
  std::shared_ptr<VirtualMainLoop> loop =
      std::make_shared<VirtualMainLoop>(MainQueue::TimePoint{} + std::chrono::hours(500'000));
  std::shared_ptr<SimHid> hid = std::make_shared<SimHid>(loop);
  std::shared_ptr<DongleEmulator> emulator =
      std::make_shared<DongleEmulator>(testing::postOn(loop));
  std::shared_ptr<HeadsetMonitor> monitor = std::make_shared<HeadsetMonitor>(
      HeadsetMonitor::Timing{}, [loop = loop] { return loop->now(); });
  std::shared_ptr<DongleChannel> channel = std::make_shared<DongleChannel>(
      hid, std::make_shared<SimSystemLog>(), makeInlineQueue(), loop);
  std::shared_ptr<ActionScheduler> scheduler = std::make_shared<ActionScheduler>(
      [loop = loop](double seconds, std::function<void()> work) {
        loop->postAfter(seconds, std::move(work));
      },
      [monitor = monitor](const Request& request) { return monitor->permits(request); },
      [channel = channel](const Request& request) { channel->send(request); });
  std::vector<std::string> monitorLog;

  Rig() {
    monitor->log = [this](const std::string& line) { monitorLog.push_back(line); };
    channel->onAttached = [this] { scheduler->run(monitor->dongleAttached()); };
    channel->onRemoved = [this] { monitor->dongleRemoved(); };
    channel->onReport = [this](const Bytes& report) { scheduler->run(monitor->received(report)); };
    channel->start();
    loop->repeat(15, [this] {
      channel->retryOpenIfAllowed();
      scheduler->run(monitor->tick());
    });
    loop->repeat(60, [this] { scheduler->run(monitor->batteryTimer()); });
  }

  // Advances to that many seconds after the start.
  void until(double seconds) { loop->advance(seconds - loop->elapsed()); }
};

TEST(RoadOfAReading, PluggedDongleGivesTheBatteryAndUnpluggingClearsIt) {
  Rig rig;
  const auto dongle = rig.hid->plugDongle(rig.emulator);
  rig.loop->runUntilIdle();
  EXPECT_TRUE(rig.channel->isAttached());

  // The attach path asks for the connection after 1.0 s and the battery after 1.3 s; the
  // emulated dongle answers 0.05 s later.
  rig.until(1.349);
  EXPECT_EQ(rig.monitor->percent(), std::nullopt);
  rig.until(1.35);
  EXPECT_EQ(rig.monitor->percent(), 80);
  EXPECT_EQ(rig.monitor->raw(), testing::hex("00 07"));

  // The connection answer led to a link status query; the link was down, so we opened it.
  rig.until(5);
  EXPECT_TRUE(rig.emulator->linkUp());
  EXPECT_EQ(rig.monitor->linkUp(), true);
  EXPECT_EQ(rig.monitor->closeRequest(false), Request::closeLink(rig.emulator->address()));
  EXPECT_EQ(rig.emulator->received(), (Tags{{17, 9}, {2, 3}, {17, 7}, {16, 5}, {2, 3}}));
  EXPECT_EQ(rig.channel->problem(), std::nullopt);

  // A new level reaches the menu through the 60-second battery poll.
  rig.emulator->setBatteryCode(3);
  rig.until(60.049);
  EXPECT_EQ(rig.monitor->percent(), 80);
  rig.until(60.05);
  EXPECT_EQ(rig.monitor->percent(), 40);

  rig.hid->unplug(dongle);
  rig.loop->runUntilIdle();
  EXPECT_FALSE(rig.channel->isAttached());
  EXPECT_EQ(rig.monitor->percent(), std::nullopt);
}

// Everything the dongle heard and the monitor logged, with the virtual time of the last event.
std::vector<std::string> transcript() {
  Rig rig;
  rig.emulator->setCombineAnswers(true);
  rig.emulator->setJunkAroundFrames(true);
  rig.hid->plugDongle(rig.emulator);
  rig.loop->advance(200);
  std::vector<std::string> lines = rig.monitorLog;
  for (const auto& [tag1, tag2] : rig.emulator->received()) {
    lines.push_back(std::to_string(tag1) + "/" + std::to_string(tag2));
  }
  lines.push_back(std::to_string(rig.monitor->percent().value_or(-1)));
  return lines;
}

TEST(RoadOfAReading, SameSetUpGivesTheSameRun) {
  const auto first = transcript();
  EXPECT_EQ(transcript(), first);
  EXPECT_EQ(first.back(), "80");
}

}  // namespace
}  // namespace quillby
