/*
 * Runs the status and watch commands against simulated dongles and checks what they print, how
 * they exit and which requests reach a device. Both commands share a fixture that holds a virtual
 * main loop, a simulated platform built on it and a log of request tags. Requests go from the
 * command to a dongle's emulator, whose delayed replies are posted on the same loop, so timing is
 * exact and a test must advance the loop to see an effect. A status run lives inside one helper
 * call, while a watch stays in its fixture so that a test can change the hardware or settings
 * between advances.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/alert_preferences.h"
#include "app/status_command.h"
#include "app/watch_command.h"
#include "backends/macos/rules/mac_install_rules.h"
#include "backends/sim/sim_platform.h"
#include "backends/sim/virtual_main_loop.h"
#include "emulator/dongle_emulator.h"
#include "protocol/proto.h"
#include "support/daily_discharges.h"

namespace quillby {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The fixed start of virtual time. Expected timestamps follow from it: a reading a little over one
// second into a run is printed as 12:00:01.
std::chrono::system_clock::time_point noon() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{12};
}

// The simulated platform in virtual time, with dongles whose emulators answer, and a record of
// every request that reached any device.
class DeviceCommandsTest : public ::testing::Test {
 protected:
  // Work still queued can own an emulator, and each emulator's scheduler owns the loop. Dropping
  // the queue breaks that circle and destroys the closures while the members of this base are
  // still alive.
  ~DeviceCommandsTest() override { loop->discardPending(); }

  std::shared_ptr<DongleEmulator> plugDongle() {
    auto emulator = std::make_shared<DongleEmulator>(
        [queue = loop](double seconds, std::function<void()> work) {
          // The emulator's delays are spent in virtual time, so its answers arrive only while a
          // test advances the loop.
          queue->postAfter(seconds, std::move(work));
        });
    emulator->onReceive = [this](std::span<const std::uint8_t> report) {
      // One report may hold several frames; each is logged separately, as its two tags in decimal,
      // in order of arrival.
      for (const auto& reply : Proto::parseFrames(report)) {
        written.push_back(std::to_string(reply.tag1) + "/" + std::to_string(reply.tag2));
      }
    };
    // The newest device is at the back, which is how tests reach it to unplug it or to send raw
    // input.
    dongles.push_back(sim.hid->plugDongle(emulator));
    return emulator;
  }

  BatterySession::Ports ports() const { return sim.ports; }

  // Must stay declared before the platform, whose initializer uses it.
  std::shared_ptr<VirtualMainLoop> loop = std::make_shared<VirtualMainLoop>(noon());
  SimPlatform sim = makeSimPlatform(loop, std::make_shared<MacInstallRules>());
  std::vector<std::shared_ptr<SimHidDevice>> dongles;
  std::vector<std::string> written;  // tag pairs of every request that reached a device
  std::ostringstream out, err;
};

struct StatusRun {
  // Stays empty if the command has not ended within the horizon, so a comparison with any status
  // then fails.
  std::optional<int> exit;
  double at = -1;  // seconds of virtual time when it ended
};

class StatusCommandTest : public DeviceCommandsTest {
 protected:
  // The horizon has to be longer than the command's own timeout, or the run is cut off with no
  // exit status. The command is a local and is destroyed on return, so a run sees only what was
  // plugged in, set or scheduled beforehand.
  StatusRun runStatus(StatusCommand::Options options, double horizon = 30) {
    StatusRun run;
    StatusCommand command(ports(), options, out, err);
    command.onFinished = [&](int status) {
      run.exit = status;
      run.at = loop->elapsed();
    };
    // Started from inside the loop rather than directly, so that a command which ends at once does
    // so at virtual time 0.
    loop->post([&] { command.start(); });
    loop->advance(horizon);
    return run;
  }
};

TEST_F(StatusCommandTest, ReadsThePercentageFromTheAttachPathAndStopsWritingThen) {
  plugDongle();
  const auto run = runStatus({.json = true});
  ASSERT_EQ(run.exit, 0);
  EXPECT_NEAR(run.at, 1.35, 0.01);
  // Level 7 reads as (7 + 1) * 10 = 80%. The three runtime fields are null because no history was
  // seeded.
  EXPECT_EQ(out.str(),
            "{\"percent\":80,\"level\":7,\"raw\":\"0007\",\"connected\":true,\"low\":false,"
            "\"battery\":\"Headset battery: 80%\",\"updated\":\"2026-01-01T12:00:01Z\","
            "\"problem\":null,\"minutes_left\":null,\"full_charge_minutes\":null,"
            "\"full_charge_percent_of_first\":null}\n");
  EXPECT_THAT(err.str(), IsEmpty());
  // The link was not opened yet: no close request, and nothing after the reading.
  EXPECT_EQ(written, (std::vector<std::string>{"17/9", "2/3"}));
}

TEST_F(StatusCommandTest, TextOutputIsTheBatteryRow) {
  plugDongle()->setBatteryCode(1);
  EXPECT_EQ(runStatus({}).exit, 0);
  EXPECT_EQ(out.str(), "Headset battery: 20%\n");
}

TEST_F(StatusCommandTest, AHeadsetThatIsOffGetsNoBatteryQuery) {
  plugDongle()->setHeadsetOn(false);
  const auto run = runStatus({.json = true});
  EXPECT_EQ(run.exit, 3);
  EXPECT_THAT(out.str(), HasSubstr("\"percent\":null"));
  EXPECT_THAT(out.str(), HasSubstr("\"connected\":false"));
  EXPECT_THAT(out.str(), HasSubstr("\"battery\":\"Headset is off or not connected\""));
  // Only the first request goes out; the 2/3 that follows it when the headset is on is absent.
  // With JSON asked for, the object is still printed although the exit status is 3.
  EXPECT_EQ(written, (std::vector<std::string>{"17/9"}));
  EXPECT_THAT(err.str(), HasSubstr("Headset is off or not connected"));
}

TEST_F(StatusCommandTest, OnlyOtherDevicesMeanNoDongleAndNothingWritten) {
  // Both devices have the dongle's usage page, so that alone must not make a dongle. The first has
  // the maker's vendor ID and is named in the message; the second has another vendor's and is not
  // mentioned.
  sim.hid->plug(Proto::vendorID, 0x0ABC, Proto::usagePage);
  sim.hid->plug(0x046D, 0xC52B, Proto::usagePage);
  const auto run = runStatus({});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.at, 0);
  // Said once, on standard error: standard output is for a reading.
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_EQ(err.str(),
            "quillby: A Shokz device (product id 0xabc) is plugged in, but it is not a Loop120 "
            "dongle\n");
  EXPECT_THAT(written, IsEmpty());
}

TEST_F(StatusCommandTest, ASilentDongleEndsAtTheTimeoutWithoutAPercentage) {
  plugDongle()->setSilent(true);
  // The exit time shows that the option is honoured: the run lasts exactly the 2.5 seconds given.
  const auto run = runStatus({.json = false, .timeout = 2.5});
  EXPECT_EQ(run.exit, 3);
  EXPECT_NEAR(run.at, 2.5, 0.01);
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_EQ(err.str(), "quillby: no battery percentage from the dongle: No battery reading yet\n");
}

TEST_F(StatusCommandTest, ClosesTheLinkItOpenedWhenTheReadingCameLate) {
  // The first battery answer is not understood; the second comes after the link was opened.
  const auto emulator = plugDongle();
  emulator->setBatteryCode(12);
  // Scheduled before the run starts, so both count from the same zero. The first answer, due at
  // about 1.35 seconds, still carries code 12; from 2 seconds on the code is 4, which reads as (4
  // + 1) * 10 = 50%.
  loop->postAfter(2.0, [emulator] { emulator->setBatteryCode(4); });
  const auto run = runStatus({});
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(out.str(), "Headset battery: 50%\n");
  ASSERT_FALSE(written.empty());
  // The close request comes last, after the reading, unlike in the quick run, where no link was
  // opened and none is sent.
  EXPECT_EQ(written.back(), "16/6");
}

// The threshold is the one the tray application keeps in the settings; one not among its choices
// reads as the default.
struct ThresholdCase {
  std::optional<std::string> setting;
  std::uint8_t batteryCode;  // k shows as (k+1)*10 %
  bool low;

  // GoogleTest calls this to describe a failing case. The code is widened to int because a stream
  // would print an eight-bit value as a character.
  friend void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.setting.value_or("no setting") << ", code " << int{c.batteryCode};
  }
};

class StatusThresholdTest : public StatusCommandTest,
                            public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(StatusThresholdTest, LowFollowsTheThresholdInTheSettings) {
  const auto& c = GetParam();
  // Set before the run, since the command exists only inside it. With no setting the key is left
  // absent, which is a different case from an unknown value.
  if (c.setting) sim.settings->set(AlertPreferences::lowPercentKey, *c.setting);
  plugDongle()->setBatteryCode(c.batteryCode);
  ASSERT_EQ(runStatus({.json = true}).exit, 0);
  EXPECT_THAT(out.str(), HasSubstr(c.low ? "\"low\":true" : "\"low\":false"));
}

// The cases sit in pairs on either side of a limit, and a level equal to the threshold counts as
// low: with "40", code 3 is 40% and low, code 4 is 50% and not.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, StatusThresholdTest,
    ::testing::Values(ThresholdCase{std::nullopt, 1, true}, ThresholdCase{std::nullopt, 2, false},
                      ThresholdCase{"40", 3, true}, ThresholdCase{"40", 4, false},
                      ThresholdCase{"10", 1, false}, ThresholdCase{"10", 0, true},
                      ThresholdCase{"25", 1, true}, ThresholdCase{"25", 2, false}));

// The lines written, as a reader that keeps up reads them.
class RecordingOutput final : public LineOutput {
 public:
  void writeLine(std::string line) override { lines.push_back(std::move(line)); }
  std::vector<std::string> lines;
};

class WatchCommandTest : public DeviceCommandsTest {
 protected:
  // Returns with the command still running and its first line already written. The exit status
  // stays empty until the command reports its end.
  void startWatch(bool json) {
    command = std::make_unique<WatchCommand>(ports(), json, output);
    command->onFinished = [this](int status) { exit = status; };
    loop->post([this] { command->start(); });
    loop->runUntilIdle();
  }

  // Returns a copy, so a list taken earlier in a test can be compared with a later one.
  std::vector<std::string> lines() const { return output->lines; }

  std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
  std::unique_ptr<WatchCommand> command;
  std::optional<int> exit;
};

TEST_F(WatchCommandTest, FollowsPlugUnplugHeadsetAndBattery) {
  startWatch(false);
  EXPECT_THAT(lines(), ElementsAre("Dongle not found"));
  const auto emulator = plugDongle();
  loop->advance(5);
  emulator->setHeadsetOn(false);
  loop->advance(5);
  emulator->setHeadsetOn(true);
  loop->advance(5);
  // The minute that follows adds a single line: polls that find nothing new print nothing.
  // Switching the headset on again, by contrast, first shows that there is no reading, not the old
  // 80%.
  emulator->setBatteryCode(3);
  loop->advance(60);
  sim.hid->unplug(dongles.back());
  loop->runUntilIdle();
  EXPECT_THAT(lines(),
              ElementsAre("Dongle not found", "No battery reading yet", "Headset battery: 80%",
                          "Headset is off or not connected", "No battery reading yet",
                          "Headset battery: 80%", "Headset battery: 40%", "Dongle not found"));
}

TEST_F(WatchCommandTest, JsonLinesCarryTheStatusBarKeys) {
  startWatch(true);
  plugDongle()->setBatteryCode(1);
  loop->advance(2);
  const auto all = lines();
  // Dongle not found; found, nothing known; headset connected; the reading.
  ASSERT_EQ(all.size(), 4U);
  // The dash is the character itself in the output, whereas the tooltip's line breaks are JSON
  // escapes. Without a reading the "percentage" key is left out altogether, while "percent" is
  // present as null.
  EXPECT_EQ(
      all[0],
      "{\"text\":\"\u2013\",\"tooltip\":\"Dongle not found\\nRaw reading: none yet\\nNo reading "
      "yet\",\"class\":\"none\",\"percent\":null,\"level\":null,\"raw\":null,\"connected\":null,"
      "\"low\":false,\"battery\":\"Dongle not "
      "found\",\"updated\":null,\"problem\":null,\"minutes_left\":null,\"full_charge_minutes\":"
      "null,\"full_charge_percent_of_first\":null}");
  EXPECT_EQ(
      all[3],
      "{\"text\":\"20%\",\"tooltip\":\"Headset battery: 20%\\nRaw reading: 00 01\\nUpdated: "
      "12:00:01\",\"class\":\"low\",\"percentage\":20,\"percent\":20,\"level\":1,\"raw\":"
      "\"0001\",\"connected\":true,\"low\":true,\"battery\":\"Headset battery: 20%\",\"updated\":"
      "\"2026-01-01T12:00:01Z\",\"problem\":null,\"minutes_left\":null,\"full_charge_minutes\":"
      "null,\"full_charge_percent_of_first\":null}");
}

// A December of daily use of this headset, and of another one that runs shorter: the lines give
// this one's runtime once its address is known, against its first trusted month.
TEST_F(WatchCommandTest, JsonLinesCarryTheRuntimeOfAFullChargeOfThisHeadset) {
  const auto december = noon() - std::chrono::hours(24) * 31;
  auto seeded = testing::dailyDischarges(
      december, 31, [](int) { return 48.0; }, 7, "11:22:33:44:55:66");
  // Six hours later each day and 30 minutes a level instead of 48. The expected 480 is ten levels
  // of 48 minutes, so a figure that mixed in this headset would miss it. Every day is alike, hence
  // 100% of the first month.
  const auto other = testing::dailyDischarges(
      december + std::chrono::hours(6), 31, [](int) { return 30.0; }, 7, "AA:BB:CC:DD:EE:FF");
  seeded.insert(seeded.end(), other.begin(), other.end());
  sim.history->seed(seeded);
  startWatch(true);
  EXPECT_THAT(lines().front(),
              HasSubstr("\"full_charge_minutes\":null,\"full_charge_percent_of_first\":null}"));
  plugDongle();
  loop->advance(5);
  EXPECT_THAT(lines().back(),
              HasSubstr("\"full_charge_minutes\":480,\"full_charge_percent_of_first\":100}"));
}

TEST_F(WatchCommandTest, LowFollowsTheThresholdChosenInTheTrayWhileItRuns) {
  // Code 2 is 30%: low at a threshold of 30, no longer low at 20. The reading stays the same
  // throughout, so only the setting can change the line.
  sim.settings->set(AlertPreferences::lowPercentKey, "30");
  startWatch(true);
  plugDongle()->setBatteryCode(2);
  loop->advance(2);
  ASSERT_FALSE(lines().empty());
  EXPECT_THAT(lines().back(), HasSubstr("\"class\":\"low\""));
  EXPECT_THAT(lines().back(), HasSubstr("\"low\":true"));

  // Shown at the next status poll, with nothing else changed.
  sim.settings->set(AlertPreferences::lowPercentKey, "20");
  loop->advance(BatterySession::statusPollSeconds);
  EXPECT_THAT(lines().back(), HasSubstr("\"class\":\"ok\""));
  EXPECT_THAT(lines().back(), HasSubstr("\"low\":false"));
}

TEST_F(WatchCommandTest, TerminationClosesTheLinkItOpenedAndEnds) {
  startWatch(false);
  plugDongle();
  loop->advance(5);
  ASSERT_TRUE(command);
  // After five seconds the address is known, so the command ends inside this call, with no further
  // virtual time needed.
  command->terminate();
  EXPECT_EQ(exit, 0);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), "16/6");
  const auto before = written.size();
  // Long enough for polls to come due; none may reach the device after the end.
  loop->advance(120);
  EXPECT_EQ(written.size(), before);
}

// Ended after the first reading, before the link's status told the headset's address: it asks for
// the address, opens no link, and what it recorded names the headset.
TEST_F(WatchCommandTest, TerminationBeforeTheAddressAsksForItFirst) {
  startWatch(false);
  plugDongle();
  // Just after the reading at about 1.35 seconds and before the link is opened.
  loop->advance(1.5);
  ASSERT_TRUE(command);
  command->terminate();
  command->terminate();  // a second request while it waits changes nothing
  EXPECT_EQ(exit, std::nullopt);
  loop->advance(WatchCommand::addressWaitSeconds);
  EXPECT_EQ(exit, 0);
  // The address request, 17/7, is the only one added, and no 16/6 follows because there is no link
  // to close.
  EXPECT_EQ(written, (std::vector<std::string>{"17/9", "2/3", "17/7"}));
  std::vector<std::string> headsets;
  for (const auto& entry : sim.history->entries()) {
    // Entries about the recorder itself name no headset and are passed over.
    if (!entry.headset.empty()) headsets.push_back(entry.headset);
  }
  EXPECT_THAT(headsets, ElementsAre("11:22:33:44:55:66", "11:22:33:44:55:66"));
}

TEST_F(WatchCommandTest, AReaderThatGoesAwayEndsItWithTheLinkClosed) {
  startWatch(true);
  const auto emulator = plugDongle();
  loop->advance(5);
  const auto shown = lines().size();
  // Stands for the output finding its reader gone. The command ends within the call, as the status
  // checked next shows.
  output->onClosed();
  EXPECT_EQ(exit, 0);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), "16/6");
  // Nothing more is shown or sent, and a second end changes nothing.
  const auto before = written.size();
  // A running watch would print a new line for this code, so the unchanged count proves that it
  // has stopped.
  emulator->setBatteryCode(2);
  loop->advance(120);
  command->terminate();
  EXPECT_EQ(lines().size(), shown);
  EXPECT_EQ(written.size(), before);
}

TEST_F(WatchCommandTest, ReportsOfOddSizesChangeNothingShownAndLaterOnesAreRead) {
  startWatch(true);
  const auto emulator = plugDongle();
  loop->advance(5);
  const auto shown = lines();
  ASSERT_FALSE(shown.empty());
  ASSERT_THAT(shown.back(), HasSubstr("\"raw\":\"0007\""));

  // Empty, one byte, the largest a Linux read takes and larger: none carries a frame.
  Bytes framed(4096, 0xA5);
  // A correct report ID followed by filler: the ID alone must not make the rest pass as a reading.
  framed[0] = Proto::batteryReportID;
  for (const auto& report : {Bytes{}, Bytes{Proto::batteryReportID}, framed, Bytes(20000, 0)}) {
    // Sent from the device directly, past the emulator, which would only produce well-formed
    // replies.
    dongles.back()->sendInputReport(report);
  }
  loop->runUntilIdle();
  EXPECT_EQ(lines(), shown);

  emulator->setBatteryCode(3);
  loop->advance(60);
  // Exactly one more line: the odd reports neither stopped the reading of later input nor left a
  // delayed line behind.
  ASSERT_EQ(lines().size(), shown.size() + 1);
  EXPECT_THAT(lines().back(), HasSubstr("\"raw\":\"0003\""));
}

}  // namespace
}  // namespace quillby
