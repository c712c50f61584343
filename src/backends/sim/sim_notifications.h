#pragma once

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
    bool operator==(const Shown&) const = default;
  };

  void notify(const std::string& title, const std::string& body) override {
    shown_.push_back({title, body});
  }

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::vector<Shown> shown_;
};

}  // namespace quillby
