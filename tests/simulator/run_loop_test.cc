/*
 * Checks that run() carries out posted, delayed and repeating work on the thread that calls it,
 * and that stop() ends the run. The callbacks capture locals of the test by reference, so run()
 * has to return before those go out of scope.
 */
#include "simulator/run_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quillby {
namespace {

TEST(RunLoop, RunsPostedWorkOnTheRunningThreadUntilStopped) {
  RunLoop loop;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  // The poster only queues work and never touches the vectors, so they need no lock: the callbacks
  // fill them on the thread inside run().
  std::thread poster([&] {
    for (int i = 0; i < 20; ++i) {
      loop.post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
    // Posted last by the same thread, so the twenty pushes come before it in the queue.
    loop.post([&] { loop.stop(); });
  });
  loop.run();
  poster.join();
  ASSERT_EQ(order.size(), 20U);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(RunLoop, DelayedWorkRunsInDeadlineOrder) {
  RunLoop loop;
  std::string trace;
  // Delays far longer than posting takes, even on a loaded machine under a sanitizer.
  loop.postAfter(0.4, [&] {
    trace += "slow ";
    loop.stop();
  });
  loop.postAfter(0.2, [&] { trace += "quick "; });
  // A negative delay is accepted and runs ahead of the work posted after it.
  loop.postAfter(-1, [&] { trace += "negative "; });
  loop.post([&] { trace += "now "; });
  loop.run();
  EXPECT_EQ(trace, "negative now quick slow ");
}

TEST(RunLoop, RepeatingTimerFiresUntilStoppedAndIgnoresNonPositivePeriods) {
  RunLoop loop;
  int fired = 0;
  int never = 0;
  loop.repeat(0, [&] { ++never; });
  loop.repeat(-1, [&] { ++never; });
  loop.repeat(0.002, [&] {
    if (++fired == 3) loop.stop();
  });
  loop.run();
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(never, 0);
}

TEST(RunLoop, StopBeforeRunEndsThatRunAndWorkWaitsForTheNext) {
  RunLoop loop;
  bool ran = false;
  // A stop without a run in progress is kept for the next run(), which uses it up: the second
  // run() below does carry out its work.
  loop.stop();
  loop.run();
  loop.post([&] { ran = true; });
  EXPECT_FALSE(ran);
  loop.post([&] { loop.stop(); });
  loop.run();
  EXPECT_TRUE(ran);
}

TEST(RunLoop, NowIsTheWallClock) {
  RunLoop loop;
  const auto before = std::chrono::system_clock::now();
  const auto now = loop.now();
  const auto after = std::chrono::system_clock::now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace quillby
