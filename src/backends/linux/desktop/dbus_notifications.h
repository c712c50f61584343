#pragma once

#include <QDBusConnection>
#include <string>

#include "ports/notifications.h"

namespace quillby {

// Desktop notifications through the notification server on the session bus
// (org.freedesktop.Notifications). The call is sent without waiting for the answer; without a
// session bus or a server nothing is shown.
class DbusNotifications final : public Notifications {
 public:
  explicit DbusNotifications(QDBusConnection sessionBus);

  void notify(const std::string& title, const std::string& body,
              NotificationUrgency urgency) override;

 private:
  QDBusConnection bus_;
};

}  // namespace quillby
