#pragma once

#include <optional>
#include <string>

namespace quillby {

// What the login-item service reports for this application.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The platform's login-item service for this application's own bundle. Every call is made on the
// main thread and answers synchronously; the status is read afresh each time, never cached.
class LoginItemService {
 public:
  virtual ~LoginItemService() = default;

  virtual LoginItemStatus status() const = 0;
  // None on success, else the failure's user-facing description. A register that succeeds may
  // still leave the status at requires-approval.
  virtual std::optional<std::string> registerItem() = 0;
  virtual std::optional<std::string> unregisterItem() = 0;
  // Opens the system settings at the Login Items list.
  virtual void openLoginItemsSettings() = 0;
};

}  // namespace quillby
