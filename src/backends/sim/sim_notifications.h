#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ports/notifications.h"

namespace quillby {

// Keeps every notification shown, in order.
class SimNotifications final : public Notifications {
 public:
  struct Shown {
    std::string title;
    std::string body;
    NotificationUrgency urgency = NotificationUrgency::normal;
    bool operator==(const Shown&) const = default;
  };

  // Called with every notification as it is shown, after it is kept.
  std::function<void(const Shown&)> onShow = [](const Shown&) {};
  // Called when the shown ones are withdrawn.
  std::function<void()> onWithdraw = [] {};

  void notify(const std::string& title, const std::string& body,
              NotificationUrgency urgency) override {
    shown_.push_back({title, body, urgency});
    onShow(shown_.back());
  }

  void withdraw() override { onWithdraw(); }

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::vector<Shown> shown_;
};

}  // namespace quillby
