/*
 * Checks how LogindWakeNotifier turns logind's PrepareForSleep signal into calls to its observers.
 * A private bus stands in for the system bus: one connection takes logind's name and sends,
 * another is handed to the notifier. Signals arrive asynchronously, so a test must flush the
 * connections or run the event loop before its counts mean anything.
 */
#include "backends/linux/desktop/logind_wake_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QTimer>
#include <memory>

#include "backends/linux/private_bus.h"
#include "backends/linux/recording_log.h"

namespace quillby {
namespace {

class LogindWakeNotifierTest : public ::testing::Test {
 protected:
  // The signal is sent for both directions: true before the computer sleeps, false after it has
  // woken.
  static QDBusMessage prepareForSleep(bool goingToSleep) {
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                             QStringLiteral("org.freedesktop.login1.Manager"),
                                             QStringLiteral("PrepareForSleep"));
    signal << goingToSleep;
    return signal;
  }
  // Returns once what sender sent before reached receiver and was handed to the main thread.
  static void flush(QDBusConnection& sender, QDBusConnection& receiver) {
    const auto ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // The order matters. The bus handles one connection's messages in turn, so the reply to the
    // sender's ping shows that its signal has been passed on. The receiver's reply then comes
    // behind that signal, and processEvents runs what is queued for the main thread.
    sender.call(ping);
    receiver.call(ping);
    QCoreApplication::processEvents();
  }

  int argc = 1;
  char name[32] = "logind_wake_notifier_test";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
};

TEST_F(LogindWakeNotifierTest, WithoutASystemBusItRunsAndSaysSoOnce) {
  const auto none =
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "no-bus");
  ASSERT_FALSE(none.isConnected());

  LogindWakeNotifier notifier(none, log);
  int woke = 0;
  notifier.observeWake([&] { ++woke; });
  // A second observer shows that the log line does not come once for each of them.
  notifier.observeWake([&] { ++woke; });
  QCoreApplication::processEvents();

  ASSERT_EQ(log->lines.size(), 1u);
  EXPECT_EQ(log->lines[0],
            "wake: No system bus to hear the computer wake from sleep: the battery is not "
            "refreshed after waking, only at the next poll.");
  EXPECT_EQ(woke, 0);
}

TEST_F(LogindWakeNotifierTest, LogindsWakeReachesEveryObserverAndGoingToSleepDoesNot) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isRunning()) << "dbus-daemon is needed";
  auto logind = bus.connect("logind");
  // The name must have an owner for a signal to count as logind's, so it is taken before the
  // notifier is made.
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  auto system = bus.connect("system");
  LogindWakeNotifier notifier(system, log);
  int first = 0;
  int second = 0;
  notifier.observeWake([&] { ++first; });
  notifier.observeWake([&] {
    ++second;
    // Ends the exec below with 0, the result that tells a wake from the timeout's 1.
    QCoreApplication::quit();
  });

  logind.send(prepareForSleep(true));
  flush(logind, system);
  EXPECT_EQ(first + second, 0) << "going to sleep is no wake";

  // Not flushed like the one before: quit has no effect unless exec is running, so a wake
  // delivered by flush would leave exec waiting for the timer.
  logind.send(prepareForSleep(false));
  // Only a safety net against a wake that never comes.
  QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(log->lines.empty());
}

TEST_F(LogindWakeNotifierTest, ASignalFromAnotherSenderIsNoWake) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isRunning()) << "dbus-daemon is needed";
  auto logind = bus.connect("logind");
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  auto impostor = bus.connect("impostor");
  auto system = bus.connect("system");
  LogindWakeNotifier notifier(system, log);
  int woke = 0;
  notifier.observeWake([&] { ++woke; });

  // Path, interface, member and argument are those of a real wake; only the sender differs.
  impostor.send(prepareForSleep(false));
  // Without this the count would be 0 simply because the signal had not arrived yet.
  flush(impostor, system);

  EXPECT_EQ(woke, 0);
}

}  // namespace
}  // namespace quillby
