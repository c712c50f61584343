#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <string>

#include "ports/notifications.h"

namespace quillby {

// Desktop notifications through the notification server on the session bus
// (org.freedesktop.Notifications). Calls are sent without waiting for the answer; without a
// session bus or a server nothing is shown. A new notification takes the place of the one still
// on screen, so that the battery's warnings never pile up.
class DbusNotifications final : public Notifications {
 public:
  // iconName is the application's icon in the icon theme.
  DbusNotifications(QDBusConnection sessionBus, QString iconName);

  void notify(const std::string& title, const std::string& body,
              NotificationUrgency urgency) override;
  void withdraw() override;

 private:
  // The server's number for the notification shown last, 0 before it answered. Shared with the
  // answers still on their way, which may come after this object has gone.
  struct Shown {
    uint id = 0;
    // Counts the notifications asked for, so that an answer to one already withdrawn closes it.
    uint asked = 0;
    uint withdrawnUpTo = 0;
  };

  void close(uint id);

  QDBusConnection bus_;
  QString iconName_;
  std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();
};

}  // namespace quillby
