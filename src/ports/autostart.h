#pragma once

#include <optional>
#include <string>

namespace quillby {

// Whether the application starts when the user logs in. Where the platform asks the user to
// approve it first, turning it on may leave it waiting for that approval.
enum class AutostartState { off, on, waitingForApproval };

// Starting this application when the user logs in. Every call is made on the main thread and
// answers synchronously; the state is read afresh each time, never cached.
class Autostart {
 public:
  virtual ~Autostart() = default;

  virtual AutostartState state() const = 0;
  // None on success, else the failure's user-facing description. Enabling that succeeds may still
  // leave the state waiting for approval.
  virtual std::optional<std::string> enable() = 0;
  virtual std::optional<std::string> disable() = 0;
  // Opens the system's settings where the user approves or removes what starts at login.
  virtual void openAutostartSettings() = 0;
};

}  // namespace quillby
