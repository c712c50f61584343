#include "app/battery_history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "backends/sim/sim_history_store.h"
#include "backends/sim/sim_system_log.h"
#include "backends/sqlite/sqlite_history_store.h"
#include "support/in_child.h"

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

// With no dongle plugged in yet, the history window still shows the headset's history.
TEST_F(BatteryHistoryTest, BeforeAHeadsetIsSeenTheChartIsTheLastOnes) {
  store_->seed({
      {at(-300), Kind::headsetOn, "AA:BB:CC:DD:EE:FF", {}},
      {at(-300), Kind::reading, "AA:BB:CC:DD:EE:FF", 5},
      {at(-100), Kind::headsetOn, key, {}},
      {at(-100), Kind::reading, key, 9},
      {at(-70), Kind::headsetOff, key, {}},
      {at(-60), Kind::dongleLeft, {}, {}},
  });
  BatteryHistory history(store_, log_);
  history.start(at(0));
  EXPECT_EQ(history.headset(), "");
  const auto chart = history.chart(1, std::nullopt, 20, at(0));
  EXPECT_EQ(chart.firstReading, at(-100));
  ASSERT_EQ(chart.stretches.size(), 1u);
  EXPECT_EQ(chart.stretches[0].points.front().percent, 100);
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

std::vector<Kind> kindsOf(const std::vector<HistoryEntry>& entries) {
  std::vector<Kind> kinds;
  for (const auto& entry : entries) kinds.push_back(entry.kind);
  return kinds;
}

// A disk full before the start: the history cannot even be opened to write. What is seen is kept
// as when a write fails while running, and written once there is room, by the next retry or by
// the last try at the end.
TEST_F(BatteryHistoryTest, AHistoryThatCannotBeOpenedKeepsWhatIsSeenAndWritesItOnceItCan) {
  struct Case {
    const char* name;
    // Whether the disk has room again before the end, and whether a retry comes before it.
    bool room;
    bool retryBeforeTheEnd;
    std::vector<Kind> written;
    std::vector<std::string> logged;
  };
  const std::string full =
      "The battery history is not kept: cannot open "
      "/home/user/.local/state/quillby/history.sqlite3: "
      "database or disk is full";
  const std::vector<Kind> seen = {Kind::recorderStarted, Kind::dongleArrived, Kind::headsetOn,
                                  Kind::reading,         Kind::reading,       Kind::reading,
                                  Kind::reading,         Kind::reading,       Kind::reading};
  auto stopped = seen;
  stopped.push_back(Kind::recorderStopped);
  const std::vector<Case> cases = {
      {"room again, then a retry", true, true, stopped, {full}},
      {"room again, then the end", true, false, stopped, {full}},
      {"no room until the end",
       false,
       false,
       {},
       {full, "The battery history lost 10 entries that could not be written"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store_ = std::make_shared<SimHistoryStore>("/home/user/.local/state/quillby/history.sqlite3",
                                               [] { return at(0); });
    log_ = std::make_shared<SimSystemLog>();
    store_->failWrites("database or disk is full");
    BatteryHistory history(store_, log_);
    std::vector<double> retries;
    history.retryAfter = [&retries](double seconds) { retries.push_back(seconds); };
    history.start(at(0));
    // Five changes of the level, each after the retries asked for so far.
    for (int level = 9; level >= 4; --level) {
      history.observe(on(level), at(9 - level));
      history.retry(at(9 - level));
    }
    EXPECT_FALSE(history.writing());
    EXPECT_TRUE(store_->entries().empty());
    EXPECT_EQ(history.unwritten(), seen.size());
    // The same waits as for a failed write, and no claim at each poll besides.
    EXPECT_EQ(retries, (std::vector<double>{1, 2, 4, 8, 16, 32, 64}));
    // The estimate does not wait for the disk.
    EXPECT_NEAR(*history.minutesLeft(4, at(5)), 5, 1e-6);

    if (c.room) store_->failWrites(std::nullopt);
    if (c.retryBeforeTheEnd) {
      history.retry(at(6));
      EXPECT_TRUE(history.writing());
      EXPECT_EQ(kindsOf(store_->entries()), seen);
    }
    history.stop(at(7));
    EXPECT_EQ(kindsOf(store_->entries()), c.written);
    EXPECT_EQ(logged(), c.logged);
  }
}

TEST_F(BatteryHistoryTest, WhatWaitsForTheDiskIsBoundedTheNewestKeptAfterAGap) {
  store_->failWrites("database or disk is full");
  BatteryHistory history(store_, log_);
  history.start(at(0));
  // Off and on again, over and over: two entries a minute.
  const auto changes = static_cast<int>(BatteryHistory::unwrittenLimit);
  for (int minute = 0; minute < changes; ++minute) {
    history.observe({true, minute % 2 == 0, {}, address}, at(minute));
  }
  EXPECT_EQ(history.unwritten(), BatteryHistory::unwrittenLimit);
  store_->failWrites(std::nullopt);
  history.retry(at(changes));
  const auto& written = store_->entries();
  ASSERT_EQ(written.size(), BatteryHistory::unwrittenLimit);
  // What was dropped is a gap, as after a restart; the newest change is there.
  EXPECT_EQ(written.front().kind, Kind::recorderStarted);
  EXPECT_EQ(written.front().time, written[1].time);
  EXPECT_EQ(written.back().time, at(changes - 1));
  EXPECT_EQ(written.back().kind, Kind::headsetOff);
  EXPECT_EQ(logged().size(), 2u);
  EXPECT_EQ(logged().back(),
            "The battery history waits for the disk with 10000 entries; older ones are dropped");
}

// While this process waited to open the history, another began to write it: that one records
// from its start; what only this one saw before is written when it takes over.
TEST_F(BatteryHistoryTest, WhatWaitedToOpenIsWrittenWhenTheWritingIsTakenOver) {
  store_->failWrites("database or disk is full");
  BatteryHistory history(store_, log_);
  history.start(at(0));
  history.observe(on(7), at(0.5));
  store_->failWrites(std::nullopt);
  store_->setWrittenElsewhere(true);
  history.retry(at(1));
  EXPECT_FALSE(history.writing());
  history.observe(on(6), at(20));
  store_->setWrittenElsewhere(false);
  history.takeOver(at(30));
  EXPECT_TRUE(history.writing());
  EXPECT_EQ(history.unwritten(), 0u);
  std::vector<std::optional<int>> levels;
  for (const auto& entry : store_->entries()) {
    if (entry.kind == Kind::reading) levels.push_back(entry.level);
  }
  EXPECT_EQ(kindsOf(store_->entries()),
            (std::vector<Kind>{Kind::recorderStarted, Kind::dongleArrived, Kind::headsetOn,
                               Kind::reading, Kind::recorderStarted, Kind::dongleArrived,
                               Kind::headsetOn, Kind::reading}));
  EXPECT_EQ(levels, (std::vector<std::optional<int>>{7, 6}));
}

using testing::inChild;

// The same on the real store: the soft file size limit stands in for a disk full before the
// start (no file of the history may grow: it cannot be made), and raising it for room made again.
TEST(BatteryHistoryOnDiskTest, AHistoryThatCannotBeMadeOnAFullDiskIsWrittenWholeOnceThereIsRoom) {
  for (const bool retryBeforeTheEnd : {true, false}) {
    SCOPED_TRACE(retryBeforeTheEnd ? "room again, then a retry" : "room again, then the end");
    char name[] = "/tmp/quillby-history-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::filesystem::path root = name;
    const auto path = root / "state" / "quillby" / "history.sqlite3";
    const int status = inChild([&path, retryBeforeTheEnd] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      const rlimit full{0, limit.rlim_max};
      if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 10;
      const auto store = std::make_shared<SqliteHistoryStore>(path, [] { return at(0); });
      const auto log = std::make_shared<SimSystemLog>();
      BatteryHistory history(store, log);
      int retries = 0;
      history.retryAfter = [&retries](double) { ++retries; };
      history.start(at(0));
      for (int level = 9; level >= 4; --level) {
        history.observe(on(level), at(9 - level));
        history.retry(at(9 - level));
      }
      if (history.writing() || retries == 0 || log->entries().size() != 1) return 11;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
      if (retryBeforeTheEnd) {
        history.retry(at(6));
        if (!history.writing() || history.unwritten() != 0) return 13;
      }
      history.stop(at(7));
      return history.unwritten() == 0 && log->entries().size() == 1 ? 0 : 14;
    });
    EXPECT_EQ(status, 0);

    SqliteHistoryStore written(path, [] { return at(0); });
    ASSERT_TRUE(written.open(HistoryAccess::read).readable);
    const auto read = written.read(at(-1));
    std::vector<int> levels;
    for (const auto& entry : read.entries) {
      if (entry.level) levels.push_back(*entry.level);
    }
    EXPECT_EQ(levels, (std::vector<int>{9, 8, 7, 6, 5, 4}));
    ASSERT_FALSE(read.entries.empty());
    EXPECT_EQ(read.entries.front(), (HistoryEntry{at(0), Kind::recorderStarted, {}, {}}));
    EXPECT_EQ(read.entries.back(), (HistoryEntry{at(7), Kind::recorderStopped, {}, {}}));
    std::filesystem::remove_all(root);
  }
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

// A process that only reads (quillby status) estimates as the writer does at the same moment: its
// own start is no gap in the discharge the writer watches.
TEST_F(BatteryHistoryTest, AReaderEstimatesAsTheWriterDoes) {
  BatteryHistory writer(store_, log_);
  writer.start(at(0));
  for (double minute = 0; minute <= 140; minute += 0.25) {
    writer.observe(on(minute < 30 ? 9 : minute < 78 ? 8 : minute < 126 ? 7 : 6), at(minute));
  }
  BatteryHistory reader(store_, log_, HistoryAccess::read);
  reader.start(at(140));
  reader.observe({true, std::nullopt, std::nullopt, std::nullopt}, at(140));
  reader.observe(on(6), at(141));
  // Six steps of 48 minutes, and what is left of the one entered 16 minutes ago.
  ASSERT_TRUE(writer.minutesLeft(6, at(142)));
  EXPECT_NEAR(*writer.minutesLeft(6, at(142)), 6 * 48.0 + 32, 1e-6);
  EXPECT_EQ(reader.minutesLeft(6, at(142)), writer.minutesLeft(6, at(142)));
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
