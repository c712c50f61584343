#pragma once

#include <optional>
#include <string>

// LoginItemStatus comes from the login-item service port.
#include "platform/login_item_service.h"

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
// The notice row for the login item; none hides the row. A present error wins over any status.
std::optional<std::string> text(LoginItemStatus status,
                                const std::optional<std::string>& lastError);
}  // namespace LaunchAtLoginNotice

}  // namespace quillby
