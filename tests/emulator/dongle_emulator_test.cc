/*
 * Drives the emulator on a virtual clock. A test sends a host request with ask(), moves time with
 * advance(), and then compares what the sink collected, either as raw reports or as the frames
 * heard() parses out of them. Since no real time passes, a delay can be checked just before and
 * exactly when it ends. In the answers the second tag is the request's with 0x8000 added, so
 * request 2/3 is answered by 2/0x8003.
 */
#include "emulator/dongle_emulator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "backends/sim/virtual_main_loop.h"
#include "monitor/request.h"
#include "support/hex.h"
#include "support/post_on.h"

namespace quillby {
namespace {

using testing::hex;

// The address the emulator has until setAddress() changes it; link requests for another one get no
// reaction.
const Bytes address = hex("11 22 33 44 55 66");

// One frame as heard by the host: its tags and value.
struct Heard {
  std::int64_t tag1, tag2;
  Bytes value;
  friend bool operator==(const Heard&, const Heard&) = default;
};

// Used by gtest for failure messages and by SCOPED_TRACE. Bytes are cast to int because they would
// print as characters otherwise; the connection answer reads "17/32777: 1".
std::ostream& operator<<(std::ostream& out, const Heard& heard) {
  out << heard.tag1 << "/" << heard.tag2 << ":";
  for (const auto byte : heard.value) out << " " << static_cast<int>(byte);
  return out;
}

class DongleEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One time is stored for each report, but the tests that clear reports leave times alone, so
    // the two line up only in a test that never clears.
    emulator->setSink([this](Bytes report) {
      reports.push_back(report);
      times.push_back(loop->elapsed());
    });
  }

  void ask(const Request& request) { emulator->receive(request.report()); }

  // Every frame of every report heard so far, in order.
  std::vector<Heard> heard() const {
    std::vector<Heard> out;
    for (const auto& report : reports) {
      // Only frames the parser accepts come out. Junk around them is skipped and a frame with a
      // damaged checksum is lost, so this can be empty while reports is not.
      for (auto& reply : Proto::parseFrames(report)) {
        out.push_back({reply.tag1, reply.tag2, reply.value});
      }
    }
    return out;
  }

  // The loop must be declared before the emulator, whose initializer already uses it.
  std::shared_ptr<VirtualMainLoop> loop = std::make_shared<VirtualMainLoop>(MainQueue::TimePoint{});
  std::shared_ptr<DongleEmulator> emulator =
      std::make_shared<DongleEmulator>(testing::postOn(loop));
  std::vector<Bytes> reports;
  std::vector<double> times;
};

TEST_F(DongleEmulatorTest, AnswersEachQueryAfterTheAnswerDelayInARealLookingReport) {
  struct Case {
    Request request;
    std::uint8_t reportID;
    Heard answer;
  };
  const Case cases[] = {
      {Request::connectionStatus(), 0x12, {17, 0x8009, hex("01")}},
      {Request::linkStatus(), 0x12, {17, 0x8007, hex("F0 FE 00 11 22 33 44 55 66")}},
      {Request::battery(), 0x14, {2, 0x8003, hex("00 07")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    reports.clear();
    ask(c.request);
    // The default answer delay is 0.05 s: nothing may be out at 49 ms, and the report must be
    // there at 50.
    loop->advance(0.049);
    EXPECT_TRUE(reports.empty());
    loop->advance(0.001);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(heard(), std::vector<Heard>{c.answer});
    // heard() drops the report ID and the padding, so the raw bytes are compared too. The ID
    // differs by answer: 0x14 for the battery, 0x12 for the other two.
    const auto frame = Proto::frame(static_cast<std::uint32_t>(c.answer.tag1),
                                    static_cast<std::uint32_t>(c.answer.tag2), c.answer.value);
    EXPECT_EQ(reports[0], testing::report(c.reportID, frame));
  }
}

TEST_F(DongleEmulatorTest, KnobsShapeTheAnswers) {
  emulator->setBatteryCode(10);
  emulator->setAddress(hex("A1 A2 A3 A4 A5 A6"));
  emulator->setAnswerDelay(1);
  ask(Request::battery());
  ask(Request::linkStatus());
  loop->advance(0.5);
  EXPECT_TRUE(reports.empty());
  loop->advance(0.5);
  EXPECT_EQ(heard(), (std::vector<Heard>{{2, 0x8003, hex("00 0A")},
                                         {17, 0x8007, hex("F0 FE 00 A1 A2 A3 A4 A5 A6")}}));
  // Both answers fall due at the same moment and still travel in separate reports; sharing one
  // takes setCombineAnswers().
  EXPECT_EQ(reports.size(), 2U);
}

TEST_F(DongleEmulatorTest, ConnectRequestForItsAddressOpensTheLinkAfterTheLinkDelay) {
  // Only the last byte differs from the emulator's address, and that is enough for the request to
  // be ignored.
  ask(Request::openLink(hex("11 22 33 44 55 67")));
  loop->advance(5);
  EXPECT_TRUE(reports.empty());
  ask(Request::openLink(address));
  // The link delay is 0.2 s, apart from the answer delay: still down at 199 ms, up at 200.
  loop->advance(0.199);
  EXPECT_FALSE(emulator->linkUp());
  loop->advance(0.001);
  EXPECT_TRUE(emulator->linkUp());
  EXPECT_EQ(heard(), (std::vector<Heard>{{18, 2, hex("11 22 33 44 55 66 F0 FE 01 00 00 00")}}));

  ask(Request::openLink(address));  // already up: no change, nothing said
  ask(Request::linkStatus());
  loop->advance(1);
  // The answer to a status query puts the state before the address, while the pushed 18/2 frame
  // has the address first. The byte after F0 FE is 01 for up and 00 for down in both.
  EXPECT_EQ(heard().back(), (Heard{17, 0x8007, hex("F0 FE 01 11 22 33 44 55 66")}));
  reports.clear();
  ask(Request::closeLink(address));
  loop->advance(0.05);
  EXPECT_FALSE(emulator->linkUp());
  EXPECT_EQ(heard(), (std::vector<Heard>{{18, 2, hex("11 22 33 44 55 66 F0 FE 00 00 00 00")}}));
}

TEST_F(DongleEmulatorTest, SwitchingTheHeadsetPushesItsStateAndOffTakesTheLinkDown) {
  ask(Request::openLink(address));
  loop->advance(1);
  reports.clear();
  // The pushes are heard without advancing the loop, the headset's state first and then the
  // link's.
  emulator->setHeadsetOn(false);
  EXPECT_FALSE(emulator->linkUp());
  EXPECT_EQ(heard(), (std::vector<Heard>{{18, 1, hex("11 22 33 44 55 66 00 00")},
                                         {18, 2, hex("11 22 33 44 55 66 F0 FE 00 00 00 00")}}));
  reports.clear();
  ask(Request::battery());
  ask(Request::connectionStatus());
  ask(Request::openLink(address));
  loop->advance(1);
  // Of the three requests only the connection query is answered while the headset is off. One
  // second is past both the answer delay and the link delay, so a late reaction would show.
  EXPECT_EQ(heard(), (std::vector<Heard>{{17, 0x8009, hex("00")}}));
  EXPECT_FALSE(emulator->linkUp());

  reports.clear();
  emulator->setBatteryWhileOff(true);
  ask(Request::battery());
  loop->advance(1);
  EXPECT_EQ(heard(), (std::vector<Heard>{{2, 0x8003, hex("00 07")}}));

  reports.clear();
  emulator->setHeadsetOn(true);
  // The second call changes nothing and so pushes nothing. Switching on does not bring the link
  // back either, as no 18/2 frame follows.
  emulator->setHeadsetOn(true);
  EXPECT_EQ(heard(), (std::vector<Heard>{{18, 1, hex("11 22 33 44 55 66 01 00")}}));
}

TEST_F(DongleEmulatorTest, FaultsChangeWhatTheHostHears) {
  struct Case {
    std::string name;
    std::function<void(DongleEmulator&)> fault;
    std::size_t reports;
    std::vector<Heard> heard;
  };
  const std::vector<Heard> all{{17, 0x8009, hex("01")}, {2, 0x8003, hex("00 07")}};
  const Case cases[] = {
      {"none", [](DongleEmulator&) {}, 2, all},
      {"silent", [](DongleEmulator& e) { e.setSilent(true); }, 0, {}},
      {"junk", [](DongleEmulator& e) { e.setJunkAroundFrames(true); }, 2, all},
      {"damaged", [](DongleEmulator& e) { e.setDamagedChecksum(true); }, 2, {}},
      {"combined", [](DongleEmulator& e) { e.setCombineAnswers(true); }, 1, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new emulator for each case keeps one fault from leaking into the next. SetUp() has to run
    // again because the new one has no sink yet.
    emulator = std::make_shared<DongleEmulator>(testing::postOn(loop));
    SetUp();
    reports.clear();
    c.fault(*emulator);
    ask(Request::connectionStatus());
    ask(Request::battery());
    loop->advance(1);
    EXPECT_EQ(reports.size(), c.reports);
    EXPECT_EQ(heard(), c.heard);
    for (const auto& report : reports) EXPECT_EQ(report.size(), 512U);
  }
}

TEST_F(DongleEmulatorTest, JunkSurroundsEachFrame) {
  emulator->setJunkAroundFrames(true);
  ask(Request::connectionStatus());
  loop->advance(1);
  ASSERT_EQ(reports.size(), 1U);
  const auto frame = Proto::frame(17, 0x8009, hex("01"));
  // The frame starts at offset 5, right after these bytes, and three more junk bytes follow it
  // directly.
  EXPECT_EQ(Bytes(reports[0].begin(), reports[0].begin() + 5), hex("12 00 A5 13 37"));
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), reports[0].begin() + 5));
  EXPECT_EQ(Bytes(reports[0].begin() + 5 + static_cast<std::ptrdiff_t>(frame.size()),
                  reports[0].begin() + 8 + static_cast<std::ptrdiff_t>(frame.size())),
            hex("A5 5A FF"));
}

TEST_F(DongleEmulatorTest, RefusedLinkStaysDownSilently) {
  emulator->setRefuseLink(true);
  ask(Request::openLink(address));
  // Far longer than the 0.2 s link delay, so a late link or a pushed refusal would be noticed.
  loop->advance(5);
  EXPECT_FALSE(emulator->linkUp());
  EXPECT_TRUE(reports.empty());
}

TEST_F(DongleEmulatorTest, ReportsFromAnotherThreadAreHandledOnTheMainQueue) {
  std::thread writer([this] { ask(Request::battery()); });
  writer.join();
  // The thread has been joined, so receive() has returned, yet nothing is handled: it only posted
  // the work to the loop.
  EXPECT_TRUE(emulator->received().empty());
  loop->runUntilIdle();
  EXPECT_EQ(emulator->received(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 3}}));
  loop->advance(0.05);
  EXPECT_EQ(heard(), (std::vector<Heard>{{2, 0x8003, hex("00 07")}}));
  // The delay counts from the handling on the loop, and runUntilIdle() did not move the clock.
  EXPECT_EQ(times, (std::vector<double>{0.05}));
}

TEST_F(DongleEmulatorTest, KeepsOnlyTheLatestFramesReceivedAndAnswersThemAll) {
  emulator->keepReceived(2);
  ask(Request::connectionStatus());
  ask(Request::linkStatus());
  ask(Request::battery());
  loop->advance(1);
  // Of the requests 17/9, 17/7 and 2/3 the oldest is dropped. The limit applies to this log alone:
  // three answers still come, and a fourth when nothing is kept.
  EXPECT_EQ(emulator->received(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{17, 7}, {2, 3}}));
  EXPECT_EQ(heard().size(), 3U);
  emulator->keepReceived(0);
  ask(Request::battery());
  loop->advance(1);
  EXPECT_TRUE(emulator->received().empty());
  EXPECT_EQ(heard().size(), 4U);
}

}  // namespace
}  // namespace quillby
