#pragma once

#include <optional>
#include <string>
#include <string_view>

// LoginItemStatus comes from the login-item service port.
#include "ports/login_item_service.h"

namespace quillby {

// The three-way check mark of the "Launch at login" row.
class LoginMenuState {
 public:
  enum Value { on, mixed, off };

  constexpr LoginMenuState(Value value) : value_(value) {}
  // Any status but enabled or requires-approval, unlisted values included, counts as off.
  explicit LoginMenuState(LoginItemStatus status);

  constexpr operator Value() const { return value_; }

 private:
  Value value_;
};

namespace LaunchAtLoginNotice {
// For a caller without the platform's words for where the login item is approved.
inline constexpr std::string_view plainApproval = "Launch at login needs your approval.";

// The notice row for the login item; none hides the row. A present error wins over any status;
// an item waiting for approval shows approvalText, the platform's words for where to approve it.
std::optional<std::string> text(LoginItemStatus status, const std::optional<std::string>& lastError,
                                std::string_view approvalText = plainApproval);
}  // namespace LaunchAtLoginNotice

}  // namespace quillby
