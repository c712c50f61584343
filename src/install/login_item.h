#pragma once

#include <optional>
#include <string>
#include <string_view>

// LoginItemStatus comes from the login-item service port.
#include "ports/login_item_service.h"
#include "text/language.h"

namespace quillby {

// The three-way check mark of the "Launch at login" row.
class LoginMenuState {
 public:
  enum Value { on, mixed, off };

  // Implicit both ways: used as the enum it wraps.
  constexpr LoginMenuState(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor)
  // Any status but enabled or requires-approval, unlisted values included, counts as off.
  explicit LoginMenuState(LoginItemStatus status);

  constexpr operator Value() const { return value_; }  // NOLINT(google-explicit-constructor)

 private:
  Value value_;
};

namespace LaunchAtLoginNotice {
// For a caller without the platform's words for where the login item is approved.
inline constexpr const char* plainApproval = N_("Launch at login needs your approval.");

// The notice row for the login item, in the language; none hides the row. A present error wins
// over any status; an item waiting for approval shows approvalText, the platform's words for where
// to approve it.
std::optional<std::string> text(LoginItemStatus status, const std::optional<std::string>& lastError,
                                const Language& language = {},
                                const std::string& approvalText = plainApproval);
}  // namespace LaunchAtLoginNotice

}  // namespace quillby
