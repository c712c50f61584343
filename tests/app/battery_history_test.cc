#include "app/battery_history.h"

#include <gtest/gtest.h>

#include "backends/sim/sim_history_store.h"
#include "backends/sim/sim_system_log.h"

namespace quillby {
namespace {

using TimePoint = std::chrono::system_clock::time_point;
using Kind = HistoryEntry::Kind;

TimePoint at(double minutes) {
  using namespace std::chrono;
  const TimePoint start = sys_days{year{2026} / January / 1} + hours{12};
  return start + duration_cast<system_clock::duration>(duration<double, std::ratio<60>>(minutes));
}

const std::vector<std::uint8_t> address{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr const char* key = "11:22:33:44:55:66";

HeadsetObservation on(int level) {
  return {true, true, level, address};
}

class BatteryHistoryTest : public ::testing::Test {
 protected:
  std::shared_ptr<SimHistoryStore> store_ = std::make_shared<SimHistoryStore>(
      "/home/user/.local/state/quillby/history.sqlite3", [] { return at(0); });
  std::shared_ptr<SimSystemLog> log_ = std::make_shared<SimSystemLog>();

  std::vector<std::string> logged() const {
    std::vector<std::string> lines;
    for (const auto& entry : log_->entries()) lines.push_back(entry.message);
    return lines;
  }
};

TEST_F(BatteryHistoryTest, RecordsChangesAndEstimatesFromThem) {
  BatteryHistory history(store_, log_);
  history.start(at(0));
  // 9, then a step every 48 minutes, observed at every 15 s poll.
  for (double minute = 0; minute <= 126; minute += 0.25) {
    const int level = minute < 30 ? 9 : minute < 78 ? 8 : minute < 126 ? 7 : 6;
    history.observe(on(level), at(minute));
  }
  EXPECT_EQ(history.headset(), key);
  // Started, arrived, on, and four readings: each change once, nothing for the polls between.
  EXPECT_EQ(store_->entries().size(), 7u);
  EXPECT_EQ(store_->writes(), 5u);
  EXPECT_NEAR(*history.minutesLeft(6, at(126)), 7 * 48.0, 1e-6);
  EXPECT_EQ(history.minutesLeft(std::nullopt, at(126)), std::nullopt);

  history.stop(at(130));
  EXPECT_EQ(store_->entries().back().kind, Kind::recorderStopped);
  EXPECT_TRUE(logged().empty());
}

TEST_F(BatteryHistoryTest, AStartReadsThePastYear) {
  store_->seed({
      {at(-400 * 24 * 60), Kind::reading, key, 3},  // older than a year: pruned, not read
      {at(-100), Kind::headsetOn, key, {}},
      {at(-100), Kind::reading, key, 9},
      {at(-70), Kind::reading, key, 8},
      {at(-22), Kind::reading, key, 7},
      {at(26), Kind::reading, key, 6},  // a clock set back since: kept, read in its order
  });
  BatteryHistory history(store_, log_);
  history.start(at(0));
  history.observe(on(6), at(0));
  EXPECT_EQ(store_->entries().front().time, at(-100));
  // The session goes on from what was read; the restart is a gap, so half of the level is left.
  EXPECT_NEAR(*history.minutesLeft(6, at(1)), 6.5 * 48, 1e-6);
}

TEST_F(BatteryHistoryTest, ABrokenFileIsToldOnceAndANewHistoryStarts) {
  store_->seed({{at(-10), Kind::reading, key, 9}});
  store_->breakFile();
  BatteryHistory history(store_, log_);
  history.start(at(0));
  history.observe(on(7), at(0));
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "The battery history could not be read; it is kept as "
                          "/home/user/.local/state/quillby/history.sqlite3.broken-20260101T120000Z "
                          "and a new one starts"}));
  EXPECT_EQ(store_->entries().front().kind, Kind::recorderStarted);
  EXPECT_EQ(store_->entries().size(), 4u);
}

TEST_F(BatteryHistoryTest, AFailedWriteIsToldOnceRetriedLessOftenAndNothingIsLost) {
  BatteryHistory history(store_, log_);
  std::vector<double> retries;
  history.retryAfter = [&retries](double seconds) { retries.push_back(seconds); };
  history.start(at(0));
  store_->failWrites("database or disk is full");
  for (double minute = 0; minute <= 126; minute += 0.25) {
    const int level = minute < 30 ? 9 : minute < 78 ? 8 : minute < 126 ? 7 : 6;
    history.observe(on(level), at(minute));
    // The retries come as asked, and fail as long as the disk is full.
    if (retries.size() < 12) history.retry(at(minute));
  }
  EXPECT_EQ(
      logged(),
      (std::vector<std::string>{"The battery history is not kept: database or disk is full"}));
  EXPECT_EQ(retries, (std::vector<double>{1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300, 300}));
  EXPECT_TRUE(history.writing());
  EXPECT_EQ(store_->entries().size(), 1u);  // only what came before
  EXPECT_EQ(history.unwritten(), 6u);       // arrived, on and four readings
  EXPECT_NEAR(*history.minutesLeft(6, at(126)), 7 * 48.0, 1e-6);

  // Room again: the next retry writes everything in its order, and the waits start over.
  store_->failWrites(std::nullopt);
  history.retry(at(127));
  EXPECT_EQ(history.unwritten(), 0u);
  std::vector<int> levels;
  for (const auto& entry : store_->entries()) {
    if (entry.level) levels.push_back(*entry.level);
  }
  EXPECT_EQ(levels, (std::vector<int>{9, 8, 7, 6}));
  EXPECT_EQ(store_->entries().front().kind, Kind::recorderStarted);
  // A retry not asked for writes nothing twice.
  history.retry(at(128));
  EXPECT_EQ(store_->entries().size(), 7u);

  // A later failure is a new episode: told again, retried from the first wait.
  store_->failWrites("disk I/O error");
  history.observe(on(5), at(174));
  EXPECT_EQ(logged().size(), 2u);
  EXPECT_EQ(logged().back(), "The battery history is not kept: disk I/O error");
  EXPECT_EQ(retries.back(), 1);
}

TEST_F(BatteryHistoryTest, AReaderTakesOverWhenTheWriterEnds) {
  store_->setWrittenElsewhere(true);
  BatteryHistory history(store_, log_);
  history.start(at(0));
  history.observe(on(7), at(0.1));
  EXPECT_FALSE(history.writing());
  EXPECT_TRUE(store_->entries().empty());

  store_->setWrittenElsewhere(false);
  history.observe(on(7), at(0.2));  // within the claim interval: not yet
  EXPECT_TRUE(store_->entries().empty());
  history.observe(on(7), at(0.5));
  EXPECT_TRUE(history.writing());
  std::vector<Kind> kinds;
  for (const auto& entry : store_->entries()) kinds.push_back(entry.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::recorderStarted, Kind::dongleArrived, Kind::headsetOn,
                                      Kind::reading}));
}

TEST_F(BatteryHistoryTest, TakesOverAtOnceWhenTheWriterEndsWithWhatIsSeenThen) {
  store_->setWrittenElsewhere(true);
  BatteryHistory history(store_, log_);
  history.start(at(0));
  history.observe(on(7), at(0.1));
  history.observe(on(6), at(5));
  EXPECT_TRUE(store_->entries().empty());
  store_->setWrittenElsewhere(false);
  history.takeOver(at(5.01));
  EXPECT_TRUE(history.writing());
  std::vector<Kind> kinds;
  for (const auto& entry : store_->entries()) {
    kinds.push_back(entry.kind);
    EXPECT_EQ(entry.time, at(5.01));
  }
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::recorderStarted, Kind::dongleArrived, Kind::headsetOn,
                                      Kind::reading}));
  EXPECT_EQ(store_->entries().back().level, 6);
  // Taken over once: a second word of it changes nothing.
  history.takeOver(at(5.02));
  EXPECT_EQ(store_->entries().size(), 4u);
}

TEST_F(BatteryHistoryTest, PrunesWhatIsOlderThanAYearAtStartAndDaily) {
  store_->seed(
      {{at(-366 * 24 * 60), Kind::reading, key, 9}, {at(-364 * 24 * 60), Kind::reading, key, 8}});
  BatteryHistory history(store_, log_);
  history.start(at(0));
  EXPECT_EQ(store_->entries().front().time, at(-364 * 24 * 60));
  history.observe(on(7), at(2 * 24 * 60));
  EXPECT_EQ(store_->entries().front().kind, Kind::recorderStarted);
}

}  // namespace
}  // namespace quillby
