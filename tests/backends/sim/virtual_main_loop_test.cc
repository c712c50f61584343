/*
 * Checks a main loop whose clock is moved by hand, so timed work can be tested without real
 * waiting. Work is queued with a delay or a period, and advance() then steps the clock through the
 * due times, running what falls due on the calling thread. The tests record what ran in a string
 * or counter, and cover ties, work added while advancing, posts from another thread and the end of
 * the clock's range.
 */
#include "backends/sim/virtual_main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "backends/sim/inline_queue.h"

namespace quillby {
namespace {

using std::chrono::seconds;

const MainQueue::TimePoint start = MainQueue::TimePoint{} + seconds(1'700'000'000);

TEST(VirtualMainLoop, TimeMovesOnlyWhenAdvanced) {
  VirtualMainLoop loop(start);
  bool ran = false;
  loop.postAfter(2, [&] { ran = true; });
  EXPECT_EQ(loop.now(), start);
  EXPECT_EQ(loop.runUntilIdle(), 0U);
  EXPECT_EQ(loop.advance(1.5), 0U);
  EXPECT_FALSE(ran);
  EXPECT_DOUBLE_EQ(loop.elapsed(), 1.5);
  // 1.5 + 0.5 lands exactly on the due time of 2, which counts as due.
  EXPECT_EQ(loop.advance(0.5), 1U);
  EXPECT_TRUE(ran);
  EXPECT_EQ(loop.now(), start + seconds(2));
}

TEST(VirtualMainLoop, RunsDueWorkInTimeOrderWithTiesInSubmissionOrder) {
  VirtualMainLoop loop(start);
  std::string trace;
  auto at = [&](double when, std::string name) {
    loop.postAfter(when, [&trace, &loop, name] {
      trace += name + "@" + std::to_string(loop.elapsed()).substr(0, 3) + " ";
    });
  };
  at(3, "c");
  at(1, "a");
  at(1, "b");
  at(0, "now");
  // A negative delay counts as due now: it runs at 0.0, after "now", which was submitted earlier.
  at(-5, "past");
  at(2, "m");
  at(10, "beyond");
  loop.advance(5);
  EXPECT_EQ(trace, "now@0.0 past@0.0 a@1.0 b@1.0 m@2.0 c@3.0 ");
  EXPECT_DOUBLE_EQ(loop.elapsed(), 5);
  EXPECT_EQ(loop.pending(), 1U);
}

TEST(VirtualMainLoop, WorkAddedWhileAdvancingRunsInTheSameAdvanceWhenDue) {
  VirtualMainLoop loop(start);
  std::string trace;
  loop.postAfter(1, [&] {
    trace += "first ";
    loop.post([&] { trace += "posted-now "; });
    loop.postAfter(0.5, [&] { trace += "half-later "; });
    loop.postAfter(5, [&] { trace += "too-late "; });
  });
  loop.postAfter(1.2, [&] { trace += "queued-before "; });
  // Runs up to 2: "first" at 1 with its post at the same instant, then 1.2, then 1 + 0.5 = 1.5.
  // The last, due at 1 + 5 = 6, stays queued.
  loop.advance(2);
  EXPECT_EQ(trace, "first posted-now queued-before half-later ");
}

TEST(VirtualMainLoop, RepeatFiresEveryPeriodFromOnePeriodOn) {
  VirtualMainLoop loop(start);
  std::string trace;
  loop.repeat(15, [&] { trace += std::to_string(static_cast<int>(loop.elapsed())) + " "; });
  loop.repeat(0, [&] { trace += "never "; });
  loop.advance(14);
  EXPECT_EQ(trace, "");
  loop.advance(46);
  EXPECT_EQ(trace, "15 30 45 60 ");
  // What is left is the 15 second timer's next turn, at 75; a period of 0 queues nothing.
  EXPECT_EQ(loop.pending(), 1U);
}

std::string scenario() {
  VirtualMainLoop loop(start);
  std::string trace;
  for (int i = 0; i < 40; ++i) {
    // Gives 11 instants from 0 to 2.5 for 40 pieces of work, so many tie: i = 0, 11, 22 and 33 all
    // fall at 0.
    const double when = (i * 7 % 11) * 0.25;
    loop.postAfter(when, [&trace, &loop, i] {
      trace += std::to_string(i) + ":" + std::to_string(loop.elapsed()) + " ";
      if (i % 3 == 0) loop.postAfter(0.1 * i, [&trace, i] { trace += "+" + std::to_string(i); });
    });
  }
  loop.repeat(0.7, [&trace] { trace += "tick "; });
  for (int step = 0; step < 10; ++step) loop.advance(0.6);
  return trace;
}

TEST(VirtualMainLoop, SameInputsGiveTheSameRun) {
  const auto first = scenario();
  EXPECT_FALSE(first.empty());
  for (int run = 0; run < 3; ++run) EXPECT_EQ(scenario(), first);
}

TEST(VirtualMainLoop, WorkPostedFromAnotherThreadIsDueNowAndCanBeAwaited) {
  VirtualMainLoop loop(start);
  loop.advance(4);
  EXPECT_FALSE(loop.waitForWork(0));
  std::thread::id ranOn;
  std::thread poster([&] { loop.post([&] { ranOn = std::this_thread::get_id(); }); });
  ASSERT_TRUE(loop.runNextPosted(10));
  poster.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // Running posted work leaves the virtual clock where it was.
  EXPECT_DOUBLE_EQ(loop.elapsed(), 4);
  EXPECT_FALSE(loop.runNextPosted(0));
}

TEST(VirtualMainLoop, WaitingIgnoresWorkThatIsNotYetDue) {
  VirtualMainLoop loop(start);
  loop.postAfter(1, [] {});
  EXPECT_FALSE(loop.waitForWork(0));
  EXPECT_FALSE(loop.runNextPosted(0));
  EXPECT_EQ(loop.pending(), 1U);
}

TEST(InlineQueue, RunsWorkBeforePostReturns) {
  auto queue = makeInlineQueue();
  std::thread::id ranOn;
  queue->post([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(VirtualMainLoopEndOfTime, TimeStopsAtTheLatestInstantWithoutWrappingRound) {
  using namespace std::chrono;
  const auto noon = sys_days{year{2026} / January / 1} + hours{12};
  VirtualMainLoop loop(noon);
  EXPECT_EQ(loop.latest(), MainQueue::TimePoint::max());
  // The clock counts nanoseconds in 64 bits, so it ends 9223372036.85 seconds after the epoch;
  // noon is at 1767268800, which leaves 7456103236.85.
  EXPECT_NEAR(loop.remaining(), 7456103236.854775807, 1e-3);

  int ranFar = 0, ticks = 0;
  loop.postAfter(1e300, [&] { ++ranFar; });
  loop.repeat(3e9, [&] { ++ticks; });
  // Passes the turn at 3e9 but not the one at 6e9, which the next advance reaches before the clock
  // stops.
  loop.advance(5e9);
  EXPECT_EQ(ticks, 1);
  EXPECT_GT(loop.now(), noon);
  loop.advance(1e300);
  EXPECT_EQ(loop.now(), MainQueue::TimePoint::max());
  EXPECT_EQ(loop.remaining(), 0);
  // The timer's next turn would lie past the end; work due beyond it never runs.
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(ranFar, 0);
  loop.discardPending();
}

}  // namespace
}  // namespace quillby
