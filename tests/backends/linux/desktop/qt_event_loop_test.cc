#include "backends/linux/desktop/qt_event_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace quillby {
namespace {

class QtEventLoopTest : public ::testing::Test {
 protected:
  QtEventLoopTest() {
    static int argc = 1;
    static char name[] = "qt_event_loop_test";
    static char* argv[] = {name, nullptr};
    loop = std::make_shared<QtEventLoop>(std::make_unique<QCoreApplication>(argc, argv));
  }

  // Ends the run after seconds, whatever happens, so that a broken loop fails instead of hanging.
  int runFor(double seconds) {
    loop->postAfter(seconds, [this] { loop->quit(99); });
    return loop->run();
  }

  std::shared_ptr<QtEventLoop> loop;
};

TEST_F(QtEventLoopTest, RunsPostedWorkInOrderAndDelayedWorkByItsDueTime) {
  std::vector<std::string> ran;
  loop->postAfter(0.05, [&] { ran.push_back("later"); });
  loop->post([&] { ran.push_back("first"); });
  loop->postAfter(0, [&] { ran.push_back("second"); });
  loop->postAfter(-1, [&] { ran.push_back("third"); });
  loop->postAfter(0.1, [&] { loop->quit(0); });
  EXPECT_EQ(loop->run(), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "later"}));
}

TEST_F(QtEventLoopTest, WorkPostedFromOtherThreadsRunsOnTheLoopThread) {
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
  for (auto& poster : posters) poster.join();
  loop->postAfter(0.2, [&] { loop->quit(0); });
  EXPECT_EQ(loop->run(), 0);
  EXPECT_EQ(ranHere, 104);
}

TEST_F(QtEventLoopTest, RepeatsUntilTheLoopEndsAndIgnoresPeriodsThatNeverRest) {
  int ticks = 0;
  loop->repeat(0.02, [&] { ++ticks; });
  loop->repeat(0, [&] { ADD_FAILURE() << "a zero period must not be installed"; });
  loop->repeat(-1, [&] { ADD_FAILURE() << "a negative period must not be installed"; });
  runFor(0.25);
  EXPECT_GE(ticks, 5);
}

TEST_F(QtEventLoopTest, TellsWhenADescriptorIsReadableUntilTheWatchIsLetGo) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  std::string received;
  auto watch = loop->watchReadable(fds[0], [&] {
    char buffer[16];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, buffer + n);
  });
  std::thread writer([&] { ASSERT_EQ(::write(fds[1], "abc", 3), 3); });
  writer.join();
  loop->postAfter(0.1, [&] {
    watch.reset();
    ASSERT_EQ(::write(fds[1], "def", 3), 3);
  });
  runFor(0.2);
  EXPECT_EQ(received, "abc");
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(QtEventLoopTest, ATerminationSignalReachesTheHandlerOnTheLoop) {
  const auto loopThread = std::this_thread::get_id();
  bool onLoop = false;
  loop->onTerminationRequest([&] {
    onLoop = std::this_thread::get_id() == loopThread;
    loop->quit(7);
  });
  loop->postAfter(0.01, [] { std::raise(SIGTERM); });
  EXPECT_EQ(runFor(2), 7);
  EXPECT_TRUE(onLoop);
}

TEST_F(QtEventLoopTest, WithoutAHandlerATerminationSignalQuitsCleanly) {
  loop->postAfter(0.01, [] { std::raise(SIGINT); });
  EXPECT_EQ(runFor(2), 0);
}

TEST_F(QtEventLoopTest, TheProcessCanAskToEndTheWayASignalDoes) {
  int handled = 0;
  loop->onTerminationRequest([&] {
    ++handled;
    loop->quit(3);
  });
  std::thread([&] { loop->requestTermination(); }).join();
  EXPECT_EQ(runFor(2), 3);
  EXPECT_EQ(handled, 1);
}

TEST_F(QtEventLoopTest, ALoopThatQtEndsByItselfStillRunsTheHandler) {
  int handled = 0;
  loop->onTerminationRequest([&] { ++handled; });
  loop->post([] { QCoreApplication::exit(0); });
  EXPECT_EQ(runFor(2), 0);
  EXPECT_EQ(handled, 1);
}

TEST_F(QtEventLoopTest, QuittingItselfIsNotATerminationRequest) {
  int handled = 0;
  loop->onTerminationRequest([&] { ++handled; });
  loop->post([&] { loop->quit(5); });
  EXPECT_EQ(loop->run(), 5);
  EXPECT_EQ(handled, 0);
}

// The tray application's way out: once its loop has closed, a termination signal changes nothing,
// never taking its default action, which would end the process with another status.
TEST_F(QtEventLoopTest, OnceClosedTerminationSignalsAreIgnored) {
  loop->close();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN) << signal;
    std::raise(signal);  // would end this test program otherwise
  }
}

// What a sender thread may still hold when the main thread ends the process: the loop itself and
// a watch on a device. Once closed, the loop has let go of Qt, and both go quietly from there.
TEST_F(QtEventLoopTest, AClosedLoopDropsLatePostsAndOutlivingWatchesGoQuietly) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  int calls = 0;
  auto watch = loop->watchReadable(fds[0], [&] { ++calls; });
  loop->post([&] { ++calls; });

  loop->close();
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the application went with the close";

  std::thread sender([held = loop, watch = std::move(watch), &fds, &calls]() mutable {
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    held->post([&calls] { ++calls; });
    held->postAfter(0.01, [&calls] { ++calls; });
    watch.reset();
  });
  sender.join();
  loop->close();  // closing twice, as the destructor will, does nothing more
  loop.reset();
  EXPECT_EQ(calls, 0);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace quillby
