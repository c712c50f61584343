/*
 * Passes notifications to the shared notify icon as balloons: the texts are widened for Windows,
 * the urgency is ignored, and a withdrawal goes to the same icon.
 */
#include "backends/windows/desktop/balloon_notifications.h"

#include <utility>

#include "backends/windows/wide_text.h"

namespace quillby {

BalloonNotifications::BalloonNotifications(std::shared_ptr<NotifyIcon> icon, HICON largeIcon)
    : icon_(std::move(icon)), largeIcon_(largeIcon) {}

void BalloonNotifications::notify(const std::string& title, const std::string& body,
                                  NotificationUrgency /*urgency*/) {
  icon_->balloon(widen(title), widen(body), largeIcon_);
}

void BalloonNotifications::withdraw() {
  icon_->withdrawBalloon();
}

}  // namespace quillby
