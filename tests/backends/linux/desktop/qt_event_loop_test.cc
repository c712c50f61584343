#include "backends/linux/desktop/qt_event_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <thread>

#include "backends/linux/event_loop_contract.h"

namespace quillby {
namespace {

// A loop on an application of its own for each test.
struct QtLoop {
  using Loop = QtEventLoop;
  static std::shared_ptr<QtEventLoop> make() {
    static int argc = 1;
    static char name[] = "qt_event_loop_test";
    static char* argv[] = {name, nullptr};
    return std::make_shared<QtEventLoop>(std::make_unique<QCoreApplication>(argc, argv));
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, EventLoopContract, QtLoop);

// The tray application's own: the way to end that its Quit takes, Qt's own ending (the session
// manager's order on logout), and the Qt application it holds.
class QtEventLoopTest : public EventLoopContract<QtLoop> {};

TEST_F(QtEventLoopTest, TheProcessCanAskToEndTheWayASignalDoes) {
  int handled = 0;
  loop->onTerminationRequest([&] {
    ++handled;
    loop->quit(3);
  });
  // The thread is joined before the loop starts, so the request has to be kept until run() can act
  // on it.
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

TEST_F(QtEventLoopTest, TheApplicationGoesWithTheClose) {
  loop->close();
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
}  // namespace quillby
