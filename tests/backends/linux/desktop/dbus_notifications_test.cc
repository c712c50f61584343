#include "backends/linux/desktop/dbus_notifications.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QVariantMap>

#include "backends/linux/private_bus.h"

namespace quillby {
namespace {

// A notification server that keeps the Notify calls it gets and ends the test's wait.
class FakeServer final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Notify")) return false;
    calls.push_back(message);
    connection.send(message.createReply(QVariantList{uint{7}}));
    if (calls.size() == expected) QCoreApplication::quit();
    return true;
  }
  std::vector<QDBusMessage> calls;
  std::size_t expected = 1;
};

class DbusNotificationsTest : public ::testing::Test {
 protected:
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
  ASSERT_TRUE(
      server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
  ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
  DbusNotifications notifications(bus.connect("session"));

  notifications.notify("Headset battery low", "At 20% & <falling>", NotificationUrgency::normal);
  notifications.notify("Headset battery nearly empty", "At 10%", NotificationUrgency::critical);
  // Only a safety net against a call that never comes.
  QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(1); });
  ASSERT_EQ(QCoreApplication::exec(), 0);

  ASSERT_EQ(fake.calls.size(), 2u);
  const QDBusMessage& call = fake.calls[0];
  EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.Notifications"));
  EXPECT_EQ(call.signature(), QStringLiteral("susssasa{sv}i"));
  const auto args = call.arguments();
  ASSERT_EQ(args.size(), 8);
  EXPECT_EQ(args[0].toString(), QStringLiteral("Quillby"));
  EXPECT_EQ(args[1].toUInt(), 0u);
  EXPECT_EQ(args[3].toString(), QStringLiteral("Headset battery low"));
  EXPECT_EQ(args[4].toString(), QStringLiteral("At 20% &amp; &lt;falling&gt;"));
  EXPECT_EQ(args[7].toInt(), -1);
  const auto urgency = [](const QDBusMessage& message) {
    return qdbus_cast<QVariantMap>(message.arguments()[6])
        .value(QStringLiteral("urgency"))
        .value<uchar>();
  };
  EXPECT_EQ(urgency(call), 1);
  EXPECT_EQ(urgency(fake.calls[1]), 2);
  server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

TEST_F(DbusNotificationsTest, WithoutASessionBusNothingIsShownAndNothingBreaks) {
  DbusNotifications notifications(
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "no-session"));
  notifications.notify("Headset battery low", "At 20%", NotificationUrgency::normal);
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace quillby
