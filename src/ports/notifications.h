#pragma once

#include <string>

namespace quillby {

// How pressing a notification is: a critical one stays until the user dismisses it.
enum class NotificationUrgency { normal, critical };

// Passing desktop notifications, shown outside the application's own menu.
class Notifications {
 public:
  virtual ~Notifications() = default;

  // Shows one notification and returns at once. Main thread only; a notification that cannot be
  // shown is dropped, as nothing depends on it.
  virtual void notify(const std::string& title, const std::string& body,
                      NotificationUrgency urgency) = 0;
  // Takes the notifications shown so far off the screen, those the user has not dismissed yet.
  virtual void withdraw() = 0;
};

}  // namespace quillby
