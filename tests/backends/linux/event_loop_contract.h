#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/linux/fd_watcher.h"
#include "ports/event_loop.h"

namespace quillby {

// A pipe, both ends non-blocking, closed with the object.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    for (const int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeRead() { ::close(std::exchange(fds[0], -1)); }
  int fds[2] = {-1, -1};
};

// What every main loop of the host promises, the poll(2) loop of the commands and Qt's of the tray
// application alike. Maker::make() gives a fresh loop, an EventLoop and an FdWatcher; each test
// program instantiates the contract for its own loop (INSTANTIATE_TYPED_TEST_SUITE_P).
template <class Maker>
class EventLoopContract : public ::testing::Test {
 protected:
  // Ends the run after seconds, whatever happens, so that a broken loop fails instead of hanging.
  int runFor(double seconds) {
    loop->postAfter(seconds, [this] { loop->quit(99); });
    return loop->run();
  }

  std::shared_ptr<typename Maker::Loop> loop = Maker::make();
};

TYPED_TEST_SUITE_P(EventLoopContract);

TYPED_TEST_P(EventLoopContract, RunsPostedWorkInOrderAndDelayedWorkByItsDueTime) {
  std::vector<std::string> ran;
  this->loop->postAfter(0.05, [&] { ran.push_back("later"); });
  this->loop->post([&] { ran.push_back("first"); });
  this->loop->postAfter(0, [&] { ran.push_back("second"); });
  this->loop->postAfter(-1, [&] { ran.push_back("third"); });
  this->loop->postAfter(0.1, [&] { this->loop->quit(0); });
  EXPECT_EQ(this->loop->run(), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "later"}));
}

TYPED_TEST_P(EventLoopContract, WorkPostedFromOtherThreadsRunsOnTheLoopThread) {
  const auto loopThread = std::this_thread::get_id();
  int ranHere = 0;
  std::vector<std::thread> posters;
  for (int i = 0; i < 4; ++i) {
    posters.emplace_back([&] {
      for (int j = 0; j < 25; ++j) {
        this->loop->post([&] { ranHere += std::this_thread::get_id() == loopThread ? 1 : 0; });
      }
      this->loop->postAfter(0.01,
                            [&] { ranHere += std::this_thread::get_id() == loopThread ? 1 : 0; });
    });
  }
  // Posted while the loop waits: the post must wake it.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    this->loop->post([&] { this->loop->quit(4); });
  });
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(this->runFor(5), 4);
  late.join();
  EXPECT_EQ(ranHere, 104);
}

TYPED_TEST_P(EventLoopContract, RepeatsUntilTheLoopEndsAndIgnoresPeriodsThatNeverRest) {
  // Counted until the fifth tick, however long a busy machine takes to give the loop its turns: the
  // first no sooner than a period after the start and the fifth than five, within the millisecond
  // a timer may round to.
  constexpr double period = 0.02;
  constexpr double rounding = 0.001;
  const auto start = std::chrono::steady_clock::now();
  std::vector<double> ticks;
  this->loop->repeat(period, [&] {
    ticks.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (ticks.size() == 5) this->loop->quit(3);
  });
  this->loop->repeat(0, [&] { ADD_FAILURE() << "a zero period must not be installed"; });
  this->loop->repeat(-1, [&] { ADD_FAILURE() << "a negative period must not be installed"; });
  EXPECT_EQ(this->runFor(10), 3);
  ASSERT_EQ(ticks.size(), 5U);
  EXPECT_GE(ticks.front(), period - rounding);
  EXPECT_GE(ticks.back(), 5 * period - rounding);
}

TYPED_TEST_P(EventLoopContract, WorkThatPostsWorkLetsTheLoopServeDescriptorsAndQuitInBetween) {
  // A chain of posts that never ends by itself must not keep a readable descriptor or a quit from
  // being seen.
  std::function<void()> again = [&] { this->loop->post(again); };
  this->loop->post(again);
  Pipe pipe;
  bool read = false;
  auto watch = this->loop->watchReadable(pipe.fds[0], [&] {
    char byte;
    while (::read(pipe.fds[0], &byte, 1) == 1) read = true;
    this->loop->quit(6);
  });
  ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
  EXPECT_EQ(this->runFor(2), 6);
  EXPECT_TRUE(read);
}

TYPED_TEST_P(EventLoopContract, TellsWhenADescriptorIsReadableUntilTheWatchIsLetGo) {
  Pipe pipe;
  std::string received;
  auto watch = this->loop->watchReadable(pipe.fds[0], [&] {
    char buffer[16];
    ssize_t n;
    while ((n = ::read(pipe.fds[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, buffer + n);
  });
  std::thread writer([&] { ASSERT_EQ(::write(pipe.fds[1], "abc", 3), 3); });
  writer.join();
  this->loop->postAfter(0.1, [&] {
    watch.reset();
    ASSERT_EQ(::write(pipe.fds[1], "def", 3), 3);
  });
  this->runFor(0.2);
  EXPECT_EQ(received, "abc");
}

TYPED_TEST_P(EventLoopContract, AWatchLetGoByAnotherInTheSameRoundIsNotCalled) {
  Pipe first, second;
  std::unique_ptr<FdWatcher::Watch> watchA, watchB;
  int calls = 0;
  const auto drop = [&] {
    ++calls;
    watchA.reset();
    watchB.reset();
  };
  watchA = this->loop->watchReadable(first.fds[0], drop);
  watchB = this->loop->watchReadable(second.fds[0], drop);
  ASSERT_EQ(::write(first.fds[1], "x", 1), 1);
  ASSERT_EQ(::write(second.fds[1], "x", 1), 1);
  this->runFor(0.1);
  EXPECT_EQ(calls, 1);
}

TYPED_TEST_P(EventLoopContract, TerminationSignalsReachTheHandlerOnTheLoop) {
  struct Case {
    int signal;
    bool fromAnotherThread;  // a signal sent to the process may land on any of its threads
  };
  for (const auto [signal, fromAnotherThread] :
       {Case{SIGINT, false}, Case{SIGHUP, false}, Case{SIGTERM, true}}) {
    SCOPED_TRACE(signal);
    const auto loopThread = std::this_thread::get_id();
    bool onLoop = false;
    this->loop->onTerminationRequest([&] {
      onLoop = std::this_thread::get_id() == loopThread;
      this->loop->quit(7);
    });
    this->loop->postAfter(0.01, [signal, fromAnotherThread] {
      if (fromAnotherThread) {
        std::thread([signal] { ::kill(::getpid(), signal); }).join();
      } else {
        std::raise(signal);
      }
    });
    EXPECT_EQ(this->runFor(2), 7);
    EXPECT_TRUE(onLoop);
  }
}

// A signal that lands while the loop waits comes before work posted after it was sent, even when
// the loop thread runs again only once that work is there.
TYPED_TEST_P(EventLoopContract, ATerminationSignalDuringTheWaitComesBeforeWorkPostedAfterIt) {
  std::vector<std::string> order;
  this->loop->onTerminationRequest([&] {
    order.emplace_back("termination");
    this->loop->quit(7);
  });
  const pthread_t loopThread = ::pthread_self();
  std::thread sender([&] {
    // The loop is waiting by then (were it not, the signal would only be seen on its next wait).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(loopThread, SIGTERM);
    this->loop->post([&] { order.emplace_back("work"); });
  });
  EXPECT_EQ(this->runFor(5), 7);
  sender.join();
  EXPECT_EQ(order, std::vector<std::string>{"termination"});
}

TYPED_TEST_P(EventLoopContract, WithoutAHandlerATerminationSignalQuitsCleanly) {
  this->loop->postAfter(0.01, [] { std::raise(SIGINT); });
  EXPECT_EQ(this->runFor(2), 0);
}

TYPED_TEST_P(EventLoopContract, QuittingItselfIsNotATerminationRequest) {
  int handled = 0;
  this->loop->onTerminationRequest([&] { ++handled; });
  this->loop->post([&] { this->loop->quit(5); });
  EXPECT_EQ(this->loop->run(), 5);
  EXPECT_EQ(handled, 0);
}

// The way out: once closed, a termination signal changes nothing to the end of the process, never
// taking its default action, which would end it with another status.
TYPED_TEST_P(EventLoopContract, OnceClosedTerminationSignalsAreIgnored) {
  this->loop->close();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN) << signal;
    std::raise(signal);  // would end this test program otherwise
  }
}

// What a sender thread may still hold when the main thread ends the process: the loop itself and
// a watch on a device. Once closed, both go quietly.
TYPED_TEST_P(EventLoopContract, AClosedLoopDropsLatePostsAndOutlivingWatchesGoQuietly) {
  Pipe pipe;
  int calls = 0;
  auto watch = this->loop->watchReadable(pipe.fds[0], [&] { ++calls; });
  this->loop->post([&] { ++calls; });

  this->loop->close();
  std::thread sender([held = this->loop, watch = std::move(watch), &pipe, &calls]() mutable {
    ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
    held->post([&calls] { ++calls; });
    held->postAfter(0.01, [&calls] { ++calls; });
    watch.reset();
  });
  sender.join();
  this->loop->close();  // closing twice, as the destructor will, does nothing more
  auto late = this->loop->watchReadable(pipe.fds[0], [&] { ++calls; });
  this->loop.reset();
  late.reset();  // outlives the loop
  EXPECT_EQ(calls, 0);
}

REGISTER_TYPED_TEST_SUITE_P(EventLoopContract, RunsPostedWorkInOrderAndDelayedWorkByItsDueTime,
                            WorkPostedFromOtherThreadsRunsOnTheLoopThread,
                            RepeatsUntilTheLoopEndsAndIgnoresPeriodsThatNeverRest,
                            WorkThatPostsWorkLetsTheLoopServeDescriptorsAndQuitInBetween,
                            TellsWhenADescriptorIsReadableUntilTheWatchIsLetGo,
                            AWatchLetGoByAnotherInTheSameRoundIsNotCalled,
                            TerminationSignalsReachTheHandlerOnTheLoop,
                            ATerminationSignalDuringTheWaitComesBeforeWorkPostedAfterIt,
                            WithoutAHandlerATerminationSignalQuitsCleanly,
                            QuittingItselfIsNotATerminationRequest,
                            OnceClosedTerminationSignalsAreIgnored,
                            AClosedLoopDropsLatePostsAndOutlivingWatchesGoQuietly);

}  // namespace quillby
