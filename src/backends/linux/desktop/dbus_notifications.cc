/*
 * Sends notifications over D-Bus and matches the late answers to the requests that caused them.
 * notify() numbers each request; its answer brings the server's id, which the next notify() passes
 * on to replace that notification and withdraw() uses to close it. The counters live in Shown, so
 * an answer can tell whether it is still wanted.
 */
#include "backends/linux/desktop/dbus_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace quillby {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// The interface has the same name as the service, hence service twice.
QDBusMessage callOf(const QString& method) {
  return QDBusMessage::createMethodCall(service, path, service, method);
}

}  // namespace

DbusNotifications::DbusNotifications(QDBusConnection sessionBus, QString iconName)
    : bus_(std::move(sessionBus)), iconName_(std::move(iconName)) {}

void DbusNotifications::notify(const std::string& title, const std::string& body,
                               NotificationUrgency urgency) {
  if (!bus_.isConnected()) return;
  QDBusMessage call = callOf(QStringLiteral("Notify"));
  // The server shows the body as markup where it can: an ampersand or angle bracket is escaped.
  // The notification protocol's urgency levels: 1 normal, 2 critical.
  const uchar level = urgency == NotificationUrgency::critical ? 2 : 1;
  // Wrapping a uchar keeps the urgency a D-Bus byte, the type the protocol asks for.
  const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(level)},
                          {QStringLiteral("desktop-entry"), QStringLiteral("quillby")}};
  // An id of 0 asks for a new notification; -1 leaves the expiry to the server.
  call << QStringLiteral("Quillby") << shown_->id << iconName_ << QString::fromStdString(title)
       << QString::fromStdString(body).toHtmlEscaped() << QStringList() << hints << -1;
  const uint asked = ++shown_->asked;
  auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(call));
  QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer,
                   [this, asked, shown = std::weak_ptr<Shown>(shown_)](QDBusPendingCallWatcher* w) {
                     w->deleteLater();
                     const QDBusPendingReply<uint> reply = *w;
                     const auto held = shown.lock();
                     // Only this object owns Shown, so a failed lock means it has gone and close()
                     // must not be called.
                     if (!held || reply.isError()) return;
                     // If request 1 is withdrawn before its answer, withdrawnUpTo is 1 and the
                     // answer closes it here, as withdraw() had no id yet.
                     if (asked <= held->withdrawnUpTo) {
                       close(reply.value());
                     } else if (asked == held->asked) {
                       held->id = reply.value();
                     }
                   });
}

void DbusNotifications::withdraw() {
  shown_->withdrawnUpTo = shown_->asked;
  // Zeroing the id keeps a second withdraw() from closing again and makes the next notify() start
  // afresh.
  if (shown_->id != 0) close(std::exchange(shown_->id, 0));
}

void DbusNotifications::close(uint id) {
  QDBusMessage call = callOf(QStringLiteral("CloseNotification"));
  call << id;
  bus_.send(call);
}

}  // namespace quillby
