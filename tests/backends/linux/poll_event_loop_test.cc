#include "backends/linux/poll_event_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace quillby {
namespace {

class PollEventLoopTest : public ::testing::Test {
 protected:
  // Ends the run after seconds, whatever happens, so that a broken loop fails instead of hanging.
  int runFor(double seconds) {
    loop->postAfter(seconds, [this] { loop->quit(99); });
    return loop->run();
  }

  std::shared_ptr<PollEventLoop> loop = std::make_shared<PollEventLoop>();
};

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    for (const int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void closeRead() { ::close(std::exchange(fds[0], -1)); }
  int fds[2] = {-1, -1};
};

TEST_F(PollEventLoopTest, RunsPostedWorkInOrderAndDelayedWorkByItsDueTime) {
  std::vector<std::string> ran;
  loop->postAfter(0.05, [&] { ran.push_back("later"); });
  loop->post([&] { ran.push_back("first"); });
  loop->postAfter(0, [&] { ran.push_back("second"); });
  loop->postAfter(-1, [&] { ran.push_back("third"); });
  loop->postAfter(0.1, [&] { loop->quit(0); });
  EXPECT_EQ(loop->run(), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "later"}));
}

TEST_F(PollEventLoopTest, WorkPostedFromOtherThreadsRunsOnTheLoopThread) {
  const auto loopThread = std::this_thread::get_id();
  int ranHere = 0;
  std::vector<std::thread> posters;
  for (int i = 0; i < 4; ++i) {
    posters.emplace_back([&] {
      for (int j = 0; j < 25; ++j) {
        loop->post([&] { ranHere += std::this_thread::get_id() == loopThread ? 1 : 0; });
      }
      loop->postAfter(0.01, [&] { ranHere += std::this_thread::get_id() == loopThread ? 1 : 0; });
    });
  }
  // Posted while the loop waits in poll: the post must wake it.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop->post([&] { loop->quit(4); });
  });
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(runFor(5), 4);
  late.join();
  EXPECT_EQ(ranHere, 104);
}

TEST_F(PollEventLoopTest, RepeatsUntilTheLoopEndsAndIgnoresPeriodsThatNeverRest) {
  int ticks = 0;
  loop->repeat(0.02, [&] { ++ticks; });
  loop->repeat(0, [&] { ADD_FAILURE() << "a zero period must not be installed"; });
  loop->repeat(-1, [&] { ADD_FAILURE() << "a negative period must not be installed"; });
  runFor(0.25);
  EXPECT_GE(ticks, 5);
  EXPECT_LE(ticks, 13);
}

TEST_F(PollEventLoopTest, WorkThatPostsWorkLetsTheLoopServeDescriptorsAndQuitInBetween) {
  // A chain of posts that never ends by itself must not keep a readable descriptor or a quit from
  // being seen.
  std::function<void()> again = [&] { loop->post(again); };
  loop->post(again);
  Pipe pipe;
  bool read = false;
  auto watch = loop->watchReadable(pipe.fds[0], [&] {
    char byte;
    while (::read(pipe.fds[0], &byte, 1) == 1) read = true;
    loop->quit(6);
  });
  ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
  EXPECT_EQ(runFor(2), 6);
  EXPECT_TRUE(read);
}

TEST_F(PollEventLoopTest, TellsWhenADescriptorIsReadableUntilTheWatchIsLetGo) {
  Pipe pipe;
  std::string received;
  auto watch = loop->watchReadable(pipe.fds[0], [&] {
    char buffer[16];
    ssize_t n;
    while ((n = ::read(pipe.fds[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, buffer + n);
  });
  std::thread writer([&] { ASSERT_EQ(::write(pipe.fds[1], "abc", 3), 3); });
  writer.join();
  loop->postAfter(0.1, [&] {
    watch.reset();
    ASSERT_EQ(::write(pipe.fds[1], "def", 3), 3);
  });
  runFor(0.2);
  EXPECT_EQ(received, "abc");
}

TEST_F(PollEventLoopTest, AWatchLetGoByAnotherInTheSameRoundIsNotCalled) {
  Pipe first, second;
  std::unique_ptr<FdWatcher::Watch> watchA, watchB;
  int calls = 0;
  const auto drop = [&] {
    ++calls;
    watchA.reset();
    watchB.reset();
  };
  watchA = loop->watchReadable(first.fds[0], drop);
  watchB = loop->watchReadable(second.fds[0], drop);
  ASSERT_EQ(::write(first.fds[1], "x", 1), 1);
  ASSERT_EQ(::write(second.fds[1], "x", 1), 1);
  runFor(0.1);
  EXPECT_EQ(calls, 1);
}

TEST_F(PollEventLoopTest, AWatchForNothingStillHearsThatTheReaderHasGoneAndCanAskForRoom) {
  Pipe pipe;
  std::vector<short> seen;
  auto watch = loop->watch(pipe.fds[1], 0, [&](short revents) {
    seen.push_back(revents);
    loop->quit(0);
  });
  // An idle writer's end is not reported while the reader is there.
  EXPECT_EQ(runFor(0.1), 99);
  EXPECT_TRUE(seen.empty());

  watch->setEvents(POLLOUT);
  EXPECT_EQ(runFor(2), 0);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_NE(seen[0] & POLLOUT, 0);

  watch->setEvents(0);
  pipe.closeRead();
  seen.clear();
  EXPECT_EQ(runFor(2), 0);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_NE(seen[0] & POLLERR, 0);
}

TEST_F(PollEventLoopTest, TerminationSignalsReachTheHandlerOnTheLoop) {
  struct Case {
    int signal;
    bool fromAnotherThread;  // a signal sent to the process may land on any of its threads
  };
  for (const auto [signal, fromAnotherThread] :
       {Case{SIGINT, false}, Case{SIGHUP, false}, Case{SIGTERM, true}}) {
    SCOPED_TRACE(signal);
    const auto loopThread = std::this_thread::get_id();
    bool onLoop = false;
    loop->onTerminationRequest([&] {
      onLoop = std::this_thread::get_id() == loopThread;
      loop->quit(7);
    });
    loop->postAfter(0.01, [signal, fromAnotherThread] {
      if (fromAnotherThread) {
        std::thread([signal] { ::kill(::getpid(), signal); }).join();
      } else {
        std::raise(signal);
      }
    });
    EXPECT_EQ(runFor(2), 7);
    EXPECT_TRUE(onLoop);
  }
}

TEST_F(PollEventLoopTest, WithoutAHandlerATerminationSignalQuitsCleanly) {
  loop->postAfter(0.01, [] { std::raise(SIGINT); });
  EXPECT_EQ(runFor(2), 0);
}

TEST_F(PollEventLoopTest, QuittingItselfIsNotATerminationRequest) {
  int handled = 0;
  loop->onTerminationRequest([&] { ++handled; });
  loop->post([&] { loop->quit(5); });
  EXPECT_EQ(loop->run(), 5);
  EXPECT_EQ(handled, 0);
}

// The way out: once closed, the termination signals and SIGPIPE are ignored to the end of the
// process, never back to their default action, which would end it with another status.
TEST_F(PollEventLoopTest, OnceClosedTerminationSignalsAndBrokenPipesChangeNothing) {
  loop->close();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction action {};
    ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN) << signal;
    std::raise(signal);  // would end this test program otherwise
  }
}

// What a sender thread may still hold when the main thread ends the process: the loop itself and
// a watch on a device. Once closed, both go quietly.
TEST_F(PollEventLoopTest, AClosedLoopDropsLatePostsAndOutlivingWatchesGoQuietly) {
  Pipe pipe;
  int calls = 0;
  auto watch = loop->watchReadable(pipe.fds[0], [&] { ++calls; });
  loop->post([&] { ++calls; });

  loop->close();
  std::thread sender([held = loop, watch = std::move(watch), &pipe, &calls]() mutable {
    ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
    held->post([&calls] { ++calls; });
    held->postAfter(0.01, [&calls] { ++calls; });
    watch.reset();
  });
  sender.join();
  loop->close();  // closing twice, as the destructor will, does nothing more
  auto late = loop->watchReadable(pipe.fds[0], [&] { ++calls; });
  loop.reset();
  late.reset();  // outlives the loop
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quillby
