/*
 * Runs a real message loop on the test's thread and checks what it runs, in which order and with
 * which exit code. Work is queued first, then run blocks until some callback calls quit, whose
 * argument run returns. Most tests go through runFor, which adds a late quit with 99, so a wrong
 * code tells a timeout from the expected end. Other threads, event handles and window messages are
 * used to wake the loop from outside.
 */
#include "backends/windows/message_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "backends/windows/power_wake_notifier.h"

namespace quillby {
namespace {

class MessageLoopTest : public ::testing::Test {
 protected:
  // Ends the run after seconds, whatever happens, so that a broken loop fails instead of hanging.
  int runFor(double seconds) {
    loop->postAfter(seconds, [this] { loop->quit(99); });
    return loop->run();
  }

  std::shared_ptr<MessageLoop> loop = std::make_shared<MessageLoop>();
};

TEST_F(MessageLoopTest, RunsPostedWorkInOrderAndDelayedWorkByItsDueTime) {
  std::vector<std::string> ran;
  loop->postAfter(0.05, [&] { ran.push_back("later"); });
  loop->post([&] { ran.push_back("first"); });
  loop->postAfter(0, [&] { ran.push_back("second"); });
  // A negative delay counts as none, so this keeps its place behind the work posted before it.
  loop->postAfter(-1, [&] { ran.push_back("third"); });
  loop->postAfter(0.1, [&] { loop->quit(0); });
  EXPECT_EQ(loop->run(), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "later"}));
}

TEST_F(MessageLoopTest, WorkPostedFromAnotherThreadWakesTheWait) {
  // The thread and the work it posts each hold a share of the loop, so neither can be left with a
  // dangling pointer.
  std::thread poster([loop = loop] { loop->post([loop] { loop->quit(7); }); });
  EXPECT_EQ(runFor(5), 7);
  poster.join();
}

TEST_F(MessageLoopTest, RepeatsUntilQuitAndRefusesAPeriodThatNeverRests) {
  int ticks = 0;
  loop->repeat(0.01, [&] {
    if (++ticks == 3) loop->quit(0);
  });
  bool never = false;
  loop->repeat(0, [&] { never = true; });
  loop->repeat(-1, [&] { never = true; });
  EXPECT_EQ(runFor(5), 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(never);
}

TEST_F(MessageLoopTest, AHandleSignalledRunsItsWatchUntilTheWatchIsLetGo) {
  // An auto-reset event, not signalled at first: each wait that succeeds resets it, so one
  // SetEvent gives one run of the watch.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  int signalled = 0;
  std::unique_ptr<MessageLoop::Watch> watch;
  watch = loop->watchHandle(event, [&] {
    // The watch is let go of from inside its own callback, which then goes on to use its captures.
    // The callback must therefore stay alive until it returns.
    if (++signalled == 2) watch.reset();
    SetEvent(event);  // let go of at the second: no third
  });
  std::thread setter([event] { SetEvent(event); });
  // Nothing else quits here, so 99 is the expected end and leaves time for an unwanted third run
  // to show.
  EXPECT_EQ(runFor(0.3), 99);
  setter.join();
  EXPECT_EQ(signalled, 2);
  CloseHandle(event);
}

TEST_F(MessageLoopTest, ARequestToEndReachesTheHandlerOrQuitsWithZero) {
  // No handler is set yet, so the request itself ends the run with 0.
  loop->post([&] { loop->requestTermination(); });
  EXPECT_EQ(runFor(5), 0);

  int requests = 0;
  loop->onTerminationRequest([&] {
    ++requests;
    loop->quit(3);
  });
  std::thread requester([loop = loop] { loop->requestTermination(); });
  EXPECT_EQ(runFor(5), 3);
  requester.join();
  EXPECT_EQ(requests, 1);
}

TEST_F(MessageLoopTest, MessagesToTheWindowReachTheirWatches) {
  constexpr UINT message = WM_APP + 1;
  WPARAM seen = 0;
  auto watch = loop->watchMessage(message, [&](WPARAM wParam, LPARAM) {
    seen = wParam;
    loop->quit(0);
    return LRESULT{0};
  });
  ASSERT_NE(loop->window(), nullptr);
  // The message waits in the thread's queue until run starts to fetch it.
  PostMessageW(loop->window(), message, 42, 0);
  EXPECT_EQ(runFor(5), 0);
  EXPECT_EQ(seen, 42U);
}

TEST_F(MessageLoopTest, AResumeFromSleepReachesTheWakeObserversAndOtherPowerEventsDoNot) {
  PowerWakeNotifier wake(*loop);
  int woken = 0;
  wake.observeWake([&] { ++woken; });
  wake.observeWake([&] { loop->quit(0); });
  // The two events that must not count are posted first, so they are handled before the resume
  // makes the second observer quit.
  PostMessageW(loop->window(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  PostMessageW(loop->window(), WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
  PostMessageW(loop->window(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  EXPECT_EQ(runFor(5), 0);
  EXPECT_EQ(woken, 1);
}

TEST_F(MessageLoopTest, AfterCloseNothingRunsAndNothingIsKept) {
  auto held = std::make_shared<int>(1);
  loop->post([held] {});
  loop->close();
  loop->post([held] {});
  // Both the work queued before close and the work offered after it must be destroyed, leaving the
  // test's own share as the last.
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace quillby
