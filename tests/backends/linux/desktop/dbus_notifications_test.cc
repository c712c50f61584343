#include "backends/linux/desktop/dbus_notifications.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QTimer>
#include <QVariantMap>

#include "backends/linux/private_bus.h"

namespace quillby {
namespace {

// A notification server that keeps the Notify calls it gets and ends the test's wait.
class FakeServer final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Returning true tells QtDBus that the message was dealt with; false leaves it to answer with an
  // error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("CloseNotification")) {
      closed.push_back(message.arguments().value(0).toUInt());
      connection.send(message.createReply());
    } else if (message.member() == QLatin1String("GetServerInformation")) {
      // Returns before the count below, so asking for the server's information never ends a wait
      // or disturbs the totals.
      connection.send(
          message.createReply(QVariantList{QStringLiteral("fake"), QStringLiteral("test"),
                                           QStringLiteral("1"), QStringLiteral("1.2")}));
      return true;
    } else if (message.member() == QLatin1String("Notify")) {
      calls.push_back(message);
      // The call is stored first, so the first one is numbered 6 + 1 = 7, the next 8. Zero would
      // not do as a number, since it means "replaces nothing" in a Notify call.
      connection.send(message.createReply(QVariantList{uint(6 + calls.size())}));
    } else {
      return false;
    }
    // Checked after the reply is sent, and on the sum of both kinds of call: two Notify calls meet
    // an expected 2 just as one of each would.
    if (calls.size() + closed.size() == expected) QCoreApplication::quit();
    return true;
  }
  std::vector<QDBusMessage> calls;
  std::vector<uint> closed;
  // Notify and CloseNotification calls to wait for.
  std::size_t expected = 1;
};

class DbusNotificationsTest : public ::testing::Test {
 protected:
  // QCoreApplication takes argc by reference and keeps using argv, so these stand before app:
  // members are built in this order and destroyed in reverse, which keeps them alive as long as
  // it.
  int argc = 1;
  char name[32] = "dbus_notifications_test";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
};

TEST_F(DbusNotificationsTest, AsksTheSessionsServerToShowTheNotification) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isRunning()) << "dbus-daemon is needed";
  auto server = bus.connect("server");
  FakeServer fake;
  fake.expected = 2;
  // The object is registered before the name is claimed, so whoever finds the name also finds the
  // object behind it.
  ASSERT_TRUE(
      server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
  ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
  DbusNotifications notifications(bus.connect("session"), QStringLiteral("quillby"));

  notifications.notify("Headset battery low", "At 20% & <falling>", NotificationUrgency::normal);
  notifications.notify("Headset battery nearly empty", "At 10%", NotificationUrgency::critical);
  // Only a safety net against a call that never comes.
  QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(1); });
  // The fake's quit() ends the loop with 0 and the timer with 1, so a missing call fails here
  // rather than hanging.
  ASSERT_EQ(QCoreApplication::exec(), 0);

  ASSERT_EQ(fake.calls.size(), 2u);
  const QDBusMessage& call = fake.calls[0];
  EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.Notifications"));
  // Two strings around an unsigned number, then two more strings, the list of actions, the map of
  // hints and the timeout: eight arguments, indexed below in this order.
  EXPECT_EQ(call.signature(), QStringLiteral("susssasa{sv}i"));
  const auto args = call.arguments();
  ASSERT_EQ(args.size(), 8);
  EXPECT_EQ(args[0].toString(), QStringLiteral("Quillby"));
  // Zero asks for a new notification instead of replacing a shown one.
  EXPECT_EQ(args[1].toUInt(), 0u);
  EXPECT_EQ(args[2].toString(), QStringLiteral("quillby"));
  EXPECT_EQ(args[3].toString(), QStringLiteral("Headset battery low"));
  // Servers may read the body as markup, so the special characters must arrive escaped.
  EXPECT_EQ(args[4].toString(), QStringLiteral("At 20% &amp; &lt;falling&gt;"));
  // Minus one leaves the time on screen to the server.
  EXPECT_EQ(args[7].toInt(), -1);
  // The hints arrive as a still packed D-Bus map, which qdbus_cast unpacks. A missing urgency
  // would read as 0 and so match neither expected value.
  const auto urgency = [](const QDBusMessage& message) {
    return qdbus_cast<QVariantMap>(message.arguments()[6])
        .value(QStringLiteral("urgency"))
        .value<uchar>();
  };
  EXPECT_EQ(urgency(call), 1);
  EXPECT_EQ(urgency(fake.calls[1]), 2);
  // The fake is declared after server and so destroyed before it; unregistering first keeps the
  // connection from calling an object that is gone.
  server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

// The server numbers the notifications 7, 8, ...: a notification takes the place of the one still
// shown, and withdrawing closes the one on screen, even when its number was still on its way.
TEST_F(DbusNotificationsTest, ANewWarningReplacesTheShownOneAndWithdrawingClosesIt) {
  PrivateBus bus;
  if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon to run a bus of the test's own";
  auto server = bus.connect("server");
  FakeServer fake;
  ASSERT_TRUE(
      server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
  ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
  // Kept by the test as well, so that answered() can send on the connection the notifications use
  // and rely on the order of its messages.
  auto session = bus.connect("session");
  DbusNotifications notifications(session, QStringLiteral("quillby"));
  // Counts Notify and CloseNotification calls together since the start of the test. It gives false
  // on a timeout, and also when more calls came than asked for.
  const auto waitFor = [&](std::size_t calls) {
    const QDeadlineTimer deadline(20000);
    while (fake.calls.size() + fake.closed.size() < calls && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return fake.calls.size() + fake.closed.size() == calls;
  };
  // The server answers in order: once a later call of ours is answered, so is the Notify.
  const auto answered = [&] {
    // BlockWithGui keeps events running during the wait. The fake answers from this same thread,
    // so a plain blocking call would stop it from ever replying.
    session.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                QStringLiteral("/org/freedesktop/Notifications"),
                                                QStringLiteral("org.freedesktop.Notifications"),
                                                QStringLiteral("GetServerInformation")),
                 QDBus::BlockWithGui, 20000);
    QCoreApplication::processEvents();
  };

  notifications.notify("Headset battery low", "At 20%", NotificationUrgency::normal);
  ASSERT_TRUE(waitFor(1));
  answered();
  notifications.notify("Headset battery nearly empty", "At 10%", NotificationUrgency::critical);
  ASSERT_TRUE(waitFor(2));
  // The second call must carry the 7 given to the first. The fake still numbers its own reply 8,
  // so that is the number to close from here on.
  EXPECT_EQ(fake.calls[1].arguments()[1].toUInt(), 7u);
  answered();

  notifications.withdraw();
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(fake.closed, std::vector<uint>{8});

  // Withdrawn before the server answered: closed as soon as its number comes.
  notifications.notify("Headset battery low", "At 20%", NotificationUrgency::normal);
  // No events run between these two calls, so the number 9 cannot be known yet. The total goes
  // from 3 to 5: one more Notify and its delayed close.
  notifications.withdraw();
  ASSERT_TRUE(waitFor(5));
  EXPECT_EQ(fake.closed, (std::vector<uint>{8, 9}));
  server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

// A session without a notification server (none running, none to start): the warning is lost,
// and what the server that comes later gets is a warning of its own, replacing nothing, with no
// close for what was never shown.
TEST_F(DbusNotificationsTest, WithoutAServerNothingIsShownAndALaterServerGetsAFreshWarning) {
  PrivateBus bus;
  if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon to run a bus of the test's own";
  auto session = bus.connect("session");
  DbusNotifications notifications(session, QStringLiteral("quillby"));
  // The bus answers each connection in order: once a later call is answered, so was the one
  // before it, with an error here.
  const auto answered = [&session] {
    const auto reply = session.call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
        QDBus::BlockWithGui, 20000);
    QCoreApplication::processEvents();
    return reply.type() == QDBusMessage::ReplyMessage;
  };
  notifications.notify("Headset battery low", "At 20%", NotificationUrgency::normal);
  ASSERT_TRUE(answered());

  auto server = bus.connect("server");
  FakeServer fake;
  ASSERT_TRUE(
      server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
  ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
  notifications.withdraw();
  notifications.notify("Headset battery nearly empty", "At 10%", NotificationUrgency::critical);
  const QDeadlineTimer deadline(20000);
  while (fake.calls.empty() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  ASSERT_TRUE(answered());
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].arguments()[3].toString(),
            QStringLiteral("Headset battery nearly empty"));
  EXPECT_EQ(fake.calls[0].arguments()[1].toUInt(), 0u);
  EXPECT_EQ(fake.closed, std::vector<uint>{});
  server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

}  // namespace
}  // namespace quillby
