#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "backends/windows/desktop/notify_icon.h"
#include "ports/notifications.h"

namespace quillby {

// Notifications as the notification area's balloons (NIF_INFO), with Quillby's icon: Windows 10
// and 11 show them as toasts under the name of the Start menu's shortcut. A new one takes the
// place of the one on screen. Windows decides how long a toast stays: a critical one is not kept
// on screen longer.
class BalloonNotifications final : public Notifications {
 public:
  // largeIcon: the picture the balloon shows, which the caller keeps alive; null shows the
  // icon's own.
  BalloonNotifications(std::shared_ptr<NotifyIcon> icon, HICON largeIcon);

  void notify(const std::string& title, const std::string& body,
              NotificationUrgency urgency) override;
  void withdraw() override;

 private:
  std::shared_ptr<NotifyIcon> icon_;
  HICON largeIcon_;
};

}  // namespace quillby
