#include "backends/linux/poll_event_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/linux/event_loop_contract.h"

namespace quillby {
namespace {

struct PollLoop {
  using Loop = PollEventLoop;
  static std::shared_ptr<PollEventLoop> make() { return std::make_shared<PollEventLoop>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Poll, EventLoopContract, PollLoop);

// The commands' own: a watch on what poll(2) waits for, for a writer to a reader that may stop
// reading (standard output to a status bar).
class PollEventLoopTest : public EventLoopContract<PollLoop> {};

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

// Unlike the tray's loop, the commands' ignores SIGPIPE: a write to a reader that has gone fails
// with EPIPE, and the command ends as it chooses, also once the loop has closed.
TEST_F(PollEventLoopTest, OnceClosedABrokenPipeChangesNothing) {
  loop->close();
  struct sigaction action {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  std::raise(SIGPIPE);  // would end this test program otherwise
}

}  // namespace
}  // namespace quillby
