#include "backends/linux/desktop/dbus_notifications.h"

#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace quillby {

DbusNotifications::DbusNotifications(QDBusConnection sessionBus) : bus_(std::move(sessionBus)) {}

void DbusNotifications::notify(const std::string& title, const std::string& body,
                               NotificationUrgency urgency) {
  if (!bus_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // The server shows the body as markup where it can: an ampersand or angle bracket is escaped.
  // The notification protocol's urgency levels: 1 normal, 2 critical.
  const uchar level = urgency == NotificationUrgency::critical ? 2 : 1;
  const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(level)},
                          {QStringLiteral("desktop-entry"), QStringLiteral("quillby")}};
  call << QStringLiteral("Quillby") << uint{0} << QString() << QString::fromStdString(title)
       << QString::fromStdString(body).toHtmlEscaped() << QStringList() << hints << -1;
  bus_.send(call);
}

}  // namespace quillby
