/*
 * Drives BoundedSender with a transmit the test can hold back, to check its bound, its outcomes
 * and the queue its completions run on. A send goes to the work queue, which calls Gate::transmit;
 * the outcome is then posted to the virtual main loop and recorded when the test runs that loop.
 * Outcomes are therefore touched on the test's thread alone, while Gate's state is shared with
 * worker threads and locked. With an inline work queue the gate has to be open before the first
 * send, because transmit would otherwise block the test itself.
 */
#include "transport/bounded_sender.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "backends/sim/inline_queue.h"
#include "backends/sim/virtual_main_loop.h"
#include "dispatch/serial_queue.h"

namespace quillby {
namespace {

using Outcome = BoundedSender::Outcome;

// A transmit that holds every call until the test lets it through, and records what it sent.
class Gate {
 public:
  // Counts the call before waiting, so waitStarted can see a call that is still held.
  Outcome transmit(const Bytes& bytes) {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_ || permits_ > 0; });
    // Once the gate is open permits no longer matter; before that each passing call uses one up,
    // so release(1) lets exactly one held call through.
    if (!open_) --permits_;
    sent_.push_back(bytes);
    changed_.notify_all();
    // Read after the wait, so an answer set while a call is held applies to that call as well.
    return answer_;
  }

  BoundedSender::Transmit function() {
    // Captures a bare pointer: the gate must outlive any transmit still queued.
    return [this](const Bytes& bytes) { return transmit(bytes); };
  }

  void release(int calls) {
    update([&] { permits_ += calls; });
  }
  void open() {
    update([&] { open_ = true; });
  }
  void answer(Outcome outcome) {
    update([&] { answer_ = std::move(outcome); });
  }

  // Blocks until that many calls have started, or finished; false after timeout seconds.
  bool waitStarted(int calls, double timeout = 10) {
    return waitFor(timeout, [&] { return started_ >= calls; });
  }
  bool waitSent(std::size_t calls, double timeout = 10) {
    return waitFor(timeout, [&] { return sent_.size() >= calls; });
  }

  std::vector<Bytes> sent() {
    const std::lock_guard lock(mutex_);
    return sent_;
  }
  int started() {
    const std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  template <class F>
  void update(F change) {
    {
      // The inner scope releases the mutex before the notification, so a woken thread does not run
      // straight into a lock that is still held.
      const std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  template <class P>
  bool waitFor(double timeout, P done) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a count reached earlier returns at once, and on
    // timeout its last value is the result.
    return changed_.wait_for(lock, std::chrono::duration<double>(timeout), done);
  }

  // Guards all the fields below except the condition variable, which serves both the held
  // transmits and the waiting test; hence notify_all throughout.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int permits_ = 0;
  int started_ = 0;
  Outcome answer_ = Outcome::sent();
  std::vector<Bytes> sent_;
};

class BoundedSenderTest : public ::testing::Test {
 protected:
  // Outcomes land in the order the reply queue ran them, tagged with the first byte sent.
  std::function<void(Outcome)> record(std::uint8_t tag) {
    return [this, tag](Outcome outcome) { outcomes.emplace_back(tag, outcome); };
  }
  // Runs completions posted from worker threads until that many have arrived.
  void collect(std::size_t count) {
    while (outcomes.size() < count) ASSERT_TRUE(loop->runNextPosted(10)) << "no completion came";
  }

  std::shared_ptr<VirtualMainLoop> loop = std::make_shared<VirtualMainLoop>(MainQueue::TimePoint{});
  Gate gate;
  std::vector<std::pair<std::uint8_t, Outcome>> outcomes;
};

using Tagged = std::vector<std::pair<std::uint8_t, Outcome>>;

TEST_F(BoundedSenderTest, FifthUnfinishedSendIsDroppedUntilOneTransmitReturns) {
  // Send 0 is stuck in the gate and 1 to 3 wait behind it. All four count as unfinished, so send 4
  // finds the bound used up.
  auto sender = std::make_shared<BoundedSender>(gate.function(), 4, makeSerialQueue("test"), loop);
  for (std::uint8_t i = 0; i < 5; ++i) sender->send({i}, record(i));
  // The refusal is posted at once, ahead of the four accepted sends.
  loop->runUntilIdle();
  EXPECT_EQ(outcomes, (Tagged{{4, Outcome::dropped()}}));

  ASSERT_TRUE(gate.waitStarted(1));
  gate.release(1);
  // Two outcomes: the refusal of 4 and the result of 0. By the time the completion of 0 runs its
  // slot has to be free, or send 5 below would be refused.
  collect(2);
  EXPECT_EQ(outcomes.back(), std::make_pair(std::uint8_t{0}, Outcome::sent()));
  sender->send({5}, record(5));  // one slot is free again
  sender->send({6}, record(6));  // but only one
  gate.open();
  // Seven sends make seven outcomes, refusals included. The refusal of 6 comes before the result
  // of 1 because the gate was still shut when it was posted.
  collect(7);
  EXPECT_EQ(outcomes, (Tagged{{4, Outcome::dropped()},
                              {0, Outcome::sent()},
                              {6, Outcome::dropped()},
                              {1, Outcome::sent()},
                              {2, Outcome::sent()},
                              {3, Outcome::sent()},
                              {5, Outcome::sent()}}));
  EXPECT_EQ(gate.sent(), (std::vector<Bytes>{{0}, {1}, {2}, {3}, {5}}));
}

TEST_F(BoundedSenderTest, TheTransmitsOutcomeReachesTheCompletionWithItsCodeAndWords) {
  const Outcome answers[] = {
      Outcome::sent(),
      Outcome::failed(1),
      Outcome::failed(-1),
      Outcome::failed(INT32_MIN),
      Outcome::failed(INT32_MAX),
      Outcome::failed(static_cast<std::int32_t>(0xE00002C0u)),
      Outcome::failed(5, "Input/output error"),
      Outcome::failed(0, "No such device"),
  };
  gate.open();
  auto sender = std::make_shared<BoundedSender>(gate.function(), 4, makeInlineQueue(), loop);
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.code);
    // One sender serves all rows, so the previous outcome has to go before the count of one is
    // checked.
    outcomes.clear();
    gate.answer(answer);
    sender->send({1}, record(1));
    loop->runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_EQ(outcomes[0].second, answer);
  }
}

TEST_F(BoundedSenderTest, BoundOfZeroDropsEverySendWithoutTransmitting) {
  gate.open();
  auto sender = std::make_shared<BoundedSender>(gate.function(), 0, makeInlineQueue(), loop);
  sender->send({1}, record(1));
  sender->send({2}, record(2));
  loop->runUntilIdle();
  EXPECT_EQ(outcomes, (Tagged{{1, Outcome::dropped()}, {2, Outcome::dropped()}}));
  EXPECT_EQ(gate.started(), 0);
}

TEST_F(BoundedSenderTest, CompletionsRunOnlyAfterTheCallersWorkItemFinishes) {
  // Even with a transmit that runs inline, and for a refusal, nothing is called back inside send.
  gate.open();
  // Bound 0 takes the refusal path and bound 4 the accepted one, where the inline queue finishes
  // the transmit before send returns.
  for (const std::int64_t bound : {0, 4}) {
    auto sender = std::make_shared<BoundedSender>(gate.function(), bound, makeInlineQueue(), loop);
    std::string trace;
    // Sending from inside a loop work item is what makes the order visible: a completion called
    // directly from send would put "completion" first in the trace.
    loop->post([&] {
      sender->send({1}, [&](Outcome) { trace += "completion "; });
      trace += "after-send ";
    });
    loop->runUntilIdle();
    EXPECT_EQ(trace, "after-send completion ") << "bound " << bound;
  }
}

TEST_F(BoundedSenderTest, SendAndWaitIsTrueWhenTheTransmitFinishesWhateverItsOutcome) {
  gate.open();
  gate.answer(Outcome::failed(-5));
  auto sender = std::make_shared<BoundedSender>(gate.function(), 4, makeSerialQueue("test"), loop);
  // True reports that the transmit returned in time, not that it worked: the answer here is a
  // failure with code -5.
  EXPECT_TRUE(sender->sendAndWait({9}, 10));
  EXPECT_EQ(gate.sent(), (std::vector<Bytes>{{9}}));
  EXPECT_EQ(loop->pending(), 0U);  // no completion of any kind
}

TEST_F(BoundedSenderTest, SendAndWaitTimesOutAndTheTransmitStillCompletesLater) {
  auto sender = std::make_shared<BoundedSender>(gate.function(), 4, makeSerialQueue("test"), loop);
  // The gate is shut, so the wait runs out. The bytes stay queued and are sent once the gate
  // opens.
  EXPECT_FALSE(sender->sendAndWait({9}, 0.02));
  gate.open();
  ASSERT_TRUE(gate.waitSent(1));
  EXPECT_EQ(gate.sent(), (std::vector<Bytes>{{9}}));
}

TEST_F(BoundedSenderTest, SendAndWaitIsNotBoundedButWaitsBehindQueuedTransmits) {
  auto sender = std::make_shared<BoundedSender>(gate.function(), 4, makeSerialQueue("test"), loop);
  for (std::uint8_t i = 0; i < 4; ++i) sender->send({i}, record(i));
  // Four unfinished sends have used up the bound, yet 9 is queued rather than refused: it turns up
  // last in the sent list below.
  EXPECT_FALSE(sender->sendAndWait({9}, 0.02));
  gate.open();
  ASSERT_TRUE(gate.waitSent(5));
  EXPECT_EQ(gate.sent(), (std::vector<Bytes>{{0}, {1}, {2}, {3}, {9}}));
  // Four completions for five transmits, since sendAndWait posts none.
  collect(4);
  EXPECT_TRUE(sender->sendAndWait({10}, 10));
}

TEST_F(BoundedSenderTest, LetGoSenderFinishesAcceptedSendsOnItsOwnQueue) {
  // Default work queue; the queued work keeps the sender, and with it its queue, alive.
  auto sender = std::make_shared<BoundedSender>(gate.function(), 4, nullptr, loop);
  // A weak pointer watches the sender without adding an owner, so what it shows after the reset is
  // the hold of the queued work.
  std::weak_ptr<BoundedSender> watch = sender;
  for (std::uint8_t i = 0; i < 3; ++i) sender->send({i}, record(i));
  sender.reset();
  // Has to be checked while the gate is shut; once open, the queued work could finish and let the
  // sender go before this line.
  EXPECT_FALSE(watch.expired());
  gate.open();
  collect(3);
  EXPECT_EQ(outcomes, (Tagged{{0, Outcome::sent()}, {1, Outcome::sent()}, {2, Outcome::sent()}}));
}

TEST(BoundedSenderOutcome, EqualityLooksAtCodeAndWordsOnlyForFailures) {
  EXPECT_EQ(Outcome::failed(3), Outcome::failed(3));
  EXPECT_NE(Outcome::failed(3), Outcome::failed(4));
  EXPECT_EQ(Outcome::failed(3, "Busy"), Outcome::failed(3, "Busy"));
  EXPECT_NE(Outcome::failed(3, "Busy"), Outcome::failed(3, "Gone"));
  EXPECT_NE(Outcome::failed(3, "Busy"), Outcome::failed(3));
  // A failure with code 0 is still a failure: the kind of outcome counts before its code.
  EXPECT_NE(Outcome::failed(0), Outcome::sent());
  EXPECT_EQ(Outcome::dropped(), Outcome::dropped());
  EXPECT_NE(Outcome::sent(), Outcome::dropped());
}

}  // namespace
}  // namespace quillby
